// Elements marked with data-corvel-drag-region move the window when pressed with the primary
// button, and maximize or restore it when double-clicked.
;(function () {
  const attribute = 'data-corvel-drag-region'
  const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'])
  const clickableRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'])

  function isClickable(element) {
    if (clickableTags.has(element.tagName)) return true
    if (element.hasAttribute('contenteditable') && element.getAttribute('contenteditable') !== 'false') return true
    if (element.hasAttribute('tabindex') && element.getAttribute('tabindex') !== '-1') return true
    return clickableRoles.has(element.getAttribute('role'))
  }

  function isDragRegion(event) {
    const path = event.composedPath()
    for (const element of path) {
      if (!(element instanceof HTMLElement)) continue
      const value = element.getAttribute(attribute)
      if (value === null) {
        if (isClickable(element)) return false
        continue
      }
      if (value === 'false') return false
      if (value === 'deep') return true
      if (value === '' || value === 'true') return element === path[0]
    }
    return false
  }

  document.addEventListener('mousedown', (event) => {
    const internals = window.__CORVEL_INTERNALS__
    if (!internals || event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return
    if (!isDragRegion(event)) return
    event.preventDefault()
    event.stopImmediatePropagation()
    internals.invoke(event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging')
  })
})()
