// The page-side API of the Corvel engine, one namespace per module.
export * as core from './core.js';
export * as dpi from './dpi.js';
export * as event from './event.js';
export * as window from './window.js';
export * as webview from './webview.js';
export * as app from './app.js';
export * as path from './path.js';
export * as image from './image.js';
export * as menu from './menu.js';
export * as dialog from './dialog.js';
export * as clipboard from './clipboard.js';
export * as opener from './opener.js';
