// Page zoom with Control (Command on macOS) and "-", "=", "+", "0", or with the wheel.
;(function () {
  const osName = __TEMPLATE_os_name__
  const MIN_LEVEL = 0.2
  const MAX_LEVEL = 10
  const STEP = 0.2
  let level = 1

  function modifierHeld(event) {
    return osName === 'macos' ? event.metaKey : event.ctrlKey
  }

  // Rounding to one decimal keeps repeated steps exact (1.2, 1.4, ... rather than 1.4000000000000001).
  function setLevel(next) {
    const bounded = Math.min(MAX_LEVEL, Math.max(MIN_LEVEL, Math.round(next * 10) / 10))
    if (bounded === level) return
    level = bounded
    window.__CORVEL_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: level })
  }

  window.addEventListener('keydown', (event) => {
    if (!modifierHeld(event)) return
    switch (event.key) {
      case '-':
        setLevel(level - STEP)
        break
      case '=':
      case '+':
        setLevel(level + STEP)
        break
      case '0':
        setLevel(1)
        break
    }
  })

  window.addEventListener(
    'wheel',
    (event) => {
      if (!modifierHeld(event) || event.deltaY === 0) return
      event.preventDefault()
      setLevel(event.deltaY < 0 ? level + STEP : level - STEP)
    },
    { passive: false }
  )
})()
