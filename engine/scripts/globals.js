// Engine globals: the flag pages test for, and the internals object every other script fills.
// Members are defined with a value only: read-only, non-enumerable, not redefinable.
;(function () {
  Object.defineProperty(window, 'isCorvel', { value: true })
  if (!('__CORVEL_INTERNALS__' in window)) {
    Object.defineProperty(window, '__CORVEL_INTERNALS__', { value: { plugins: {} } })
  }
})()
