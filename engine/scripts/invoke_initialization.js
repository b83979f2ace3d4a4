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

  // Resolves to [callback id, decoded body].
  function decodeResponse(response, message) {
    const id = response.headers.get('Corvel-Response') === 'ok' ? message.callback : message.error
    const contentType = (response.headers.get('content-type') || '').split(',')[0]
    switch (contentType) {
      case 'application/json':
        return response.json().then((data) => [id, data])
      case 'text/plain':
        return response.text().then((data) => [id, data])
      default:
        return response.arrayBuffer().then((data) => [id, data])
    }
  }

  function sendOverCustomProtocol(message) {
    const { contentType, data } = processIpcMessage(message.payload)
    fetch(window.__CORVEL_INTERNALS__.convertFileSrc(message.cmd, 'ipc'), {
      method: 'POST',
      // fetch would send a plain array as its text ("1,2,3"); its numbers are the bytes.
      body: Array.isArray(data) ? new Uint8Array(data) : data,
      headers: requestHeaders(message, contentType)
    })
      .then((response) => decodeResponse(response, message))
      .then(
        ([id, data]) => {
          window.__CORVEL_INTERNALS__.runCallback(id, data)
        },
        // Only a failed request or body lands here: a throwing callback must not re-send the call.
        (e) => {
          console.warn('IPC custom protocol failed, Corvel will now use the postMessage interface instead', e)
          customProtocolIpcFailed = true
          sendIpcMessage(message)
        }
      )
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
