(function () {
  const listeners = (window['__RAW_listeners_object_name__'] || {})[__RAW_event__]
  if (listeners) {
    const listener = listeners[__RAW_event_id__]
    if (listener) {
      window.__CORVEL_INTERNALS__.unregisterCallback(listener.handlerId)
    }
  }
})()
