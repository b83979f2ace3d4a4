// The sender of invoke messages. It posts each call to the `ipc` custom scheme; once that
// transport fails in this document, every call goes through window.ipc.postMessage instead.
;(function () {
  const processIpcMessage = __RAW_process_ipc_message_fn__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__
  const invokeKey = __TEMPLATE_invoke_key__

  // Set when the custom scheme failed once; never cleared within a document.
  let customProtocolIpcFailed = false

  function canUseCustomProtocol(cmd) {
    return !customProtocolIpcFailed && (osName !== 'android' || cmd === fetchChannelDataCommand)
  }

  // A plain object unless the caller adds headers of its own: it is the cheaper form for fetch.
  function requestHeaders(message, contentType) {
    const own = {
      'Content-Type': contentType,
      'Corvel-Callback': String(message.callback),
      'Corvel-Error': String(message.error),
      'Corvel-Invoke-Key': invokeKey
    }
    const extra = message.options && message.options.headers
    if (!extra) return own
    const headers = new Headers(extra)
    for (const name in own) headers.set(name, own[name])
    return headers
  }

  // The body as its content type says: JSON, text, or bytes.
  function readBody(response) {
    const header = response.headers.get('content-type') || ''
    const comma = header.indexOf(',')
    switch (comma < 0 ? header : header.slice(0, comma)) {
      case 'application/json':
        return response.json()
      case 'text/plain':
        return response.text()
      default:
        return response.arrayBuffer()
    }
  }

  function fallBackToPostMessage(message, e) {
    console.warn('IPC custom protocol failed, Corvel will now use the postMessage interface instead', e)
    customProtocolIpcFailed = true
    sendIpcMessage(message)
  }

  function sendOverCustomProtocol(message) {
    const { contentType, data } = processIpcMessage(message.payload)
    const failed = (e) => fallBackToPostMessage(message, e)
    fetch(window.__CORVEL_INTERNALS__.convertFileSrc(message.cmd, 'ipc'), {
      method: 'POST',
      // fetch would send a plain array as its text ("1,2,3"); its numbers are the bytes.
      body: Array.isArray(data) ? new Uint8Array(data) : data,
      headers: requestHeaders(message, contentType)
    }).then((response) => {
      const id = response.headers.get('Corvel-Response') === 'ok' ? message.callback : message.error
      // Only a failed request or body falls back: a throwing callback must not re-send the call.
      return readBody(response).then((body) => {
        window.__CORVEL_INTERNALS__.runCallback(id, body)
      }, failed)
    }, failed)
  }

  function sendOverPostMessage(message) {
    const { data } = processIpcMessage({
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      options: { ...message.options, customProtocolIpcBlocked: customProtocolIpcFailed },
      payload: message.payload,
      __CORVEL_INVOKE_KEY__: invokeKey
    })
    window.ipc.postMessage(data)
  }

  function sendIpcMessage(message) {
    if (canUseCustomProtocol(message.cmd)) {
      sendOverCustomProtocol(message)
    } else {
      sendOverPostMessage(message)
    }
  }

  Object.defineProperty(window.__CORVEL_INTERNALS__, 'postMessage', { value: sendIpcMessage })
})()
