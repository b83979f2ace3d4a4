// Delivers one emission to the listeners registered under the given event ids.
Object.defineProperty(window, '__RAW_function_name__', {
  value: function (eventData, ids) {
    const listeners =
      (window['__RAW_listeners_object_name__'] && window['__RAW_listeners_object_name__'][eventData.event]) || []
    for (const id of ids) {
      const listener = listeners[id]
      if (listener) {
        eventData.id = id
        window.__CORVEL_INTERNALS__.runCallback(listener.handlerId, eventData)
      }
    }
  }
})
