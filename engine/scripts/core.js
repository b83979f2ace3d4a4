// The bridge core: callback registry, invoke, and custom-scheme URLs.
;(function () {
  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__
  const internals = window.__CORVEL_INTERNALS__

  function define(name, value) {
    Object.defineProperty(internals, name, { value: value })
  }

  define('convertFileSrc', function (filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath)
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`
  })

  const callbacks = new Map()

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  // Ids stay random; one already taken is drawn again, or two calls would share an answer. One
  // array serves every draw: a new one per id cost the page more than the draw itself.
  const draw = new Uint32Array(1)

  function freeCallbackId() {
    do {
      window.crypto.getRandomValues(draw)
    } while (callbacks.has(draw[0]))
    return draw[0]
  }

  function transformCallback(callback, once = false) {
    const id = freeCallbackId()
    callbacks.set(id, (data) => {
      if (once) unregisterCallback(id)
      return callback && callback(data)
    })
    return id
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id)
    if (callback) {
      callback(data)
    } else {
      console.warn(
        `[CORVEL] Couldn't find callback id ${id}. This can happen when the page was reloaded while native code was still running an asynchronous operation.`
      )
    }
  }

  define('transformCallback', transformCallback)
  define('unregisterCallback', unregisterCallback)
  define('runCallback', runCallback)
  define('callbacks', callbacks)

  // Calls made before `ipc` exists wait in order; a 50 ms poll releases them.
  const ipcQueue = []
  let waitingForIpc = false

  function waitForIpc() {
    if ('ipc' in internals) {
      for (const action of ipcQueue.splice(0)) action()
    } else {
      setTimeout(waitForIpc, 50)
    }
  }

  define('invoke', function (cmd, payload = {}, options) {
    return new Promise(function (resolve, reject) {
      const callback = transformCallback((result) => {
        resolve(result)
        unregisterCallback(error)
      }, true)
      const error = transformCallback((e) => {
        reject(e)
        unregisterCallback(callback)
      }, true)
      const action = () => internals.ipc({ cmd, callback, error, payload, options })
      if ('ipc' in internals) {
        action()
        return
      }
      ipcQueue.push(action)
      if (!waitingForIpc) {
        waitingForIpc = true
        setTimeout(waitForIpc, 50)
      }
    })
  })
})()
