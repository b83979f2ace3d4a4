// The pattern the bridge runs under, frozen all the way down.
;(function () {
  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const value = object[name]
      if (value !== null && typeof value === 'object') {
        deepFreeze(value)
      }
    }
    return Object.freeze(object)
  }

  Object.defineProperty(window.__CORVEL_INTERNALS__, '__CORVEL_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern__)
  })
})()
