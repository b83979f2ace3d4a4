Object.defineProperty(window, '__CORVEL_EVENT_PLUGIN_INTERNALS__', {
  value: {
    unregisterListener: __RAW_unregister_listener__
  }
})
