// Routes every invoke message by the bridge pattern. Under "isolation" the messages take a detour
// through the isolation frame, which hands them back ready to send.
;(function () {
  const isolationOrigin = __TEMPLATE_isolation_origin__
  const pattern = window.__CORVEL_INTERNALS__.__CORVEL_PATTERN__.pattern
  const isolationFrameSelector = 'iframe#__corvel_isolation__'

  function isPlainObject(value) {
    if (value === null || typeof value !== 'object') return false
    const prototype = Object.getPrototypeOf(value)
    return prototype === Object.prototype || prototype === null
  }

  // An isolation message carries a payload with exactly the keys contentType, nonce and payload.
  function isIsolationMessage(data) {
    if (data === null || typeof data !== 'object') return false
    const inner = data.payload
    if (inner === null || typeof inner !== 'object') return false
    const keys = Object.keys(inner)
    return keys.length === 3 && ['contentType', 'nonce', 'payload'].every((key) => keys.includes(key))
  }

  function isIsolationInput(message) {
    return (
      message !== null &&
      typeof message === 'object' &&
      'callback' in message &&
      'error' in message &&
      !isIsolationMessage(message)
    )
  }

  // The isolation frame receives the payload through structured cloning.
  function cloneSafe(value) {
    if (Array.isArray(value)) {
      return value.map(cloneSafe)
    }
    if (value !== null && typeof value === 'object' && '__CORVEL_TO_IPC_KEY__' in value) {
      return cloneSafe(value.__CORVEL_TO_IPC_KEY__())
    }
    if (isPlainObject(value)) {
      const copy = {}
      for (const [key, item] of Object.entries(value)) {
        copy[key] = cloneSafe(item)
      }
      return copy
    }
    return value
  }

  function isolationFrame() {
    const frame = document.querySelector(isolationFrameSelector)
    if (!frame || !isolationOrigin || !frame.src.startsWith(isolationOrigin)) {
      console.error('Corvel IPC found no isolation frame serving the isolation origin ' + isolationOrigin)
      return null
    }
    if (!frame.contentWindow) {
      console.error('Corvel IPC found the isolation frame, but it has no window to post to')
      return null
    }
    return frame
  }

  let isolationReady = false
  const isolationQueue = []

  function postToIsolation(message) {
    const frame = isolationFrame()
    if (!frame) return
    let payload
    try {
      payload = cloneSafe(message.payload)
    } catch (e) {
      console.error('Corvel IPC could not prepare the payload for the isolation frame', e)
      return
    }
    frame.contentWindow.postMessage({ ...message, payload: payload }, '*')
  }

  function sendThroughIsolation(message) {
    if (!isIsolationInput(message)) {
      console.error('Corvel IPC received an invalid message for the isolation frame', message)
      return
    }
    if (isolationReady) {
      postToIsolation(message)
    } else {
      isolationQueue.push(message)
    }
  }

  function fromIsolationFrame(event) {
    const frame = document.querySelector(isolationFrameSelector)
    return !!frame && !!frame.contentWindow && event.source === frame.contentWindow
  }

  if (pattern === 'isolation') {
    window.addEventListener('message', (event) => {
      if (!fromIsolationFrame(event)) return
      if (event.data === '__CORVEL_ISOLATION_READY__') {
        isolationReady = true
        for (const message of isolationQueue.splice(0)) {
          postToIsolation(message)
        }
      } else if (isIsolationMessage(event.data)) {
        window.__CORVEL_INTERNALS__.postMessage(event.data)
      }
    })
  }

  Object.defineProperty(window.__CORVEL_INTERNALS__, 'ipc', {
    value: Object.freeze(function (message) {
      switch (pattern) {
        case 'brownfield':
          window.__CORVEL_INTERNALS__.postMessage(message)
          break
        case 'isolation':
          sendThroughIsolation(message)
          break
        case 'error':
          console.error(
            'Corvel IPC found a Corvel Pattern, but it was an error. Check for other log messages to find the cause.'
          )
          break
        default:
          console.error('Corvel IPC did not find a Corvel Pattern that it understood.')
      }
    })
  })
})()
