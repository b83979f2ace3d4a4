// Who hosts this page: the labels of its window and webview.
;(function () {
  Object.defineProperty(window.__CORVEL_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __RAW_window_label__ },
      currentWebview: { label: __RAW_webview_label__ }
    }
  })
})()
