// The platform's path separators, for the page's path helpers.
;(function () {
  Object.defineProperty(window.__CORVEL_INTERNALS__.plugins, 'path', {
    value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ }
  })
})()
