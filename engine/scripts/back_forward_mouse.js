// Back and forward mouse buttons: the page sees the button event first and may cancel the
// history step it stands for.
;(function () {
  const x = __RAW_x__
  const y = __RAW_y__
  const button = __RAW_button__
  const target = document.elementFromPoint(x, y) || document.documentElement
  const event = new MouseEvent('__RAW_event_name__', {
    view: window,
    button: button,
    buttons: __RAW_buttons__,
    x: x,
    clientX: x,
    layerX: x,
    pageX: x,
    y: y,
    clientY: y,
    layerY: y,
    pageY: y,
    screenX: window.screenX + x,
    screenY: window.screenY + y,
    bubbles: true,
    detail: __RAW_detail__,
    cancelBubble: false,
    cancelable: true,
    composed: true,
    ctrlKey: __RAW_ctrl_key__,
    metaKey: __RAW_meta_key__,
    shiftKey: __RAW_shift_key__,
    altKey: __RAW_alt_key__
  })
  const notCancelled = target.dispatchEvent(event)
  if (event.type === 'mouseup' && notCancelled) {
    if (button === 3) window.history.back()
    else if (button === 4) window.history.forward()
  }
})()
