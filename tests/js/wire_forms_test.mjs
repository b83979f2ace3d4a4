// The commands and arguments the page-side API sends, as the bridge's own payload encoder writes
// them, for the window, webview and menu modules (their command sets answer here with canned
// values). Run by node: node wire_forms_test.mjs <dist-dir> <payload-encoder.js>
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [dist, encoderFile] = process.argv.slice(2);
const encode = new Function(`${readFileSync(encoderFile, 'utf8')}; return processIpcMessage;`)();

// A stand-in for the injected bridge: records each call as its wire JSON, answers from `answers`.
const sent = [];
const answers = new Map([
  ['plugin:window|get_all_windows', ['main']],
  ['plugin:menu|new', [1, 'menu-1']],
]);
let nextCallback = 100;
globalThis.window = globalThis;
globalThis.__CORVEL_INTERNALS__ = {
  invoke(cmd, payload = {}) {
    const { data } = encode(payload);
    sent.push([cmd, typeof data === 'string' ? JSON.parse(data) : Array.from(data)]);
    return Promise.resolve(answers.has(cmd) ? answers.get(cmd) : null);
  },
  transformCallback: () => nextCallback++,
  unregisterCallback() {},
  convertFileSrc: (path, protocol) => `${protocol}://localhost/${encodeURIComponent(path)}`,
  metadata: { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } },
  plugins: { path: { sep: '/', delimiter: ':' } },
};
globalThis.__CORVEL_EVENT_PLUGIN_INTERNALS__ = { unregisterListener() {} };

const load = (name) => import(pathToFileURL(`${dist}/${name}.js`).href);
const { Window, LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, UserAttentionType, getAllWindows } =
  await load('window');
const { LogicalUnit, PhysicalUnit } = await load('dpi');
const { Webview, WebviewWindow, getAllWebviews } = await load('webview');
const { Menu, Submenu, MenuItem, CheckMenuItem, IconMenuItem, PredefinedMenuItem, NativeIcon } = await load('menu');
const { Image } = await load('image');

const main = new Window('main');
const other = new Window('other');
const icon = new Image(7);

// [what the page does, the one call it sends]
const cases = [
  [() => main.setTitle('Hi'), ['plugin:window|set_title', { label: 'main', value: 'Hi' }]],
  [() => main.title(), ['plugin:window|title', { label: 'main' }]],
  [() => other.setSize(new LogicalSize(800, 600)),
    ['plugin:window|set_size', { label: 'other', value: { Logical: { width: 800, height: 600 } } }]],
  [() => main.setSize(new PhysicalSize(800, 600)),
    ['plugin:window|set_size', { label: 'main', value: { Physical: { width: 800, height: 600 } } }]],
  [() => main.setMinSize(null), ['plugin:window|set_min_size', { label: 'main', value: null }]],
  [() => main.setPosition(new PhysicalPosition(-5, 10)),
    ['plugin:window|set_position', { label: 'main', value: { Physical: { x: -5, y: 10 } } }]],
  [() => main.setCursorPosition(new LogicalPosition(1.5, 2)),
    ['plugin:window|set_cursor_position', { label: 'main', value: { Logical: { x: 1.5, y: 2 } } }]],
  [() => main.setSizeConstraints({ minWidth: 300, maxHeight: new PhysicalUnit(900), minHeight: new LogicalUnit(2) }),
    ['plugin:window|set_size_constraints', { label: 'main', value: {
      minWidth: { Logical: 300 }, minHeight: { Logical: 2 }, maxWidth: null, maxHeight: { Physical: 900 } } }]],
  [() => main.requestUserAttention(UserAttentionType.Informational),
    ['plugin:window|request_user_attention', { label: 'main', value: { type: 'Informational' } }]],
  [() => main.requestUserAttention(null), ['plugin:window|request_user_attention', { label: 'main', value: null }]],
  [() => main.setIcon(icon), ['plugin:window|set_icon', { label: 'main', value: 7 }]],
  [() => main.setIcon({ rgba: new Uint8Array([1, 2, 3, 4]), width: 1, height: 1 }),
    ['plugin:window|set_icon', { label: 'main', value: { rgba: [1, 2, 3, 4], width: 1, height: 1 } }]],
  [() => main.setFullscreenOnMonitor(new PhysicalPosition(10, 20)),
    ['plugin:window|set_fullscreen_on_monitor', { label: 'main', value: { x: 10, y: 20 } }]],
  [() => main.monitorFromPoint(3, 4), ['plugin:window|monitor_from_point', { label: 'main', x: 3, y: 4 }]],
  [() => main.startResizeDragging('NorthEast'),
    ['plugin:window|start_resize_dragging', { label: 'main', value: 'NorthEast' }]],
  [() => main.setProgressBar({ status: 'paused', progress: 40 }),
    ['plugin:window|set_progress_bar', { label: 'main', value: { status: 'paused', progress: 40 } }]],
  [() => Window.create('bare', { title: 'Bare', width: 300 }),
    ['plugin:window|create', { options: { title: 'Bare', width: 300, label: 'bare' } }]],
  [() => getAllWindows(), ['plugin:window|get_all_windows', {}]],
  [() => WebviewWindow.create('settings', { url: 'settings.html' }),
    ['plugin:webview|create_webview_window', { options: { url: 'settings.html', label: 'settings' } }]],
  [() => new Webview(main, 'side').setZoom(1.5), ['plugin:webview|set_webview_zoom', { label: 'side', value: 1.5 }]],
  [() => new Webview(main, 'side').reparent(other), ['plugin:webview|reparent', { label: 'side', window: 'other' }]],
  [() => new Webview(main, 'side').close(), ['plugin:webview|webview_close', { label: 'side' }]],
  [() => new WebviewWindow('main').setZoom(2), ['plugin:webview|set_webview_zoom', { label: 'main', value: 2 }]],
  [() => new WebviewWindow('main').close(), ['plugin:window|close', { label: 'main' }]],
  [() => MenuItem.new({ text: 'Run', accelerator: 'Ctrl+R', action() {} }),
    ['plugin:menu|new', { kind: 'MenuItem', options: { text: 'Run', accelerator: 'Ctrl+R' }, handler: '__CHANNEL__:100' }]],
  [() => CheckMenuItem.new({ text: 'Dark', checked: true }),
    ['plugin:menu|new', { kind: 'Check', options: { text: 'Dark', checked: true }, handler: '__CHANNEL__:100' }]],
  [() => IconMenuItem.new({ text: 'Home', icon: NativeIcon.Home }),
    ['plugin:menu|new', { kind: 'Icon', options: { text: 'Home', icon: 'Home' }, handler: '__CHANNEL__:100' }]],
  [() => IconMenuItem.new({ text: 'Pic', icon }),
    ['plugin:menu|new', { kind: 'Icon', options: { text: 'Pic', icon: 7 }, handler: '__CHANNEL__:100' }]],
  [() => PredefinedMenuItem.new({ item: { About: { name: 'X', icon } } }),
    ['plugin:menu|new', { kind: 'Predefined', options: { item: { About: { name: 'X', icon: 7 } } }, handler: '__CHANNEL__:100' }]],
  [() => Menu.new({ items: [{ text: 'A', action() {} }, { text: 'Sub', items: [{ item: 'Separator' }, { text: 'C', checked: false }] }] }),
    ['plugin:menu|new', { kind: 'Menu', handler: '__CHANNEL__:100', options: { items: [
      { text: 'A', handler: '__CHANNEL__:101' },
      { text: 'Sub', items: [{ item: 'Separator' }, { text: 'C', checked: false }] }] } }]],
];

for (const [act, expected] of cases) {
  sent.length = 0;
  nextCallback = 100;
  await act();
  assert.deepEqual(sent, [expected], `${act}`);
}

// Menus name their children by resource id and kind, and turn item references into handles.
const bar = await Menu.new();
const sub = await Submenu.new({ text: 'File' });
sent.length = 0;
await bar.append([sub, { text: 'B' }]);
await bar.insert(sub, 2);
await bar.remove(sub);
await bar.popup(new LogicalPosition(4, 5), 'other');
await bar.setAsWindowMenu();
assert.deepEqual(sent, [
  ['plugin:menu|append', { rid: 1, kind: 'Menu', items: [[1, 'Submenu'], { text: 'B' }] }],
  ['plugin:menu|insert', { rid: 1, kind: 'Menu', items: [[1, 'Submenu']], position: 2 }],
  ['plugin:menu|remove', { rid: 1, kind: 'Menu', item: [1, 'Submenu'] }],
  ['plugin:menu|popup', { rid: 1, kind: 'Menu', window: 'other', at: { Logical: { x: 4, y: 5 } } }],
  ['plugin:menu|set_as_window_menu', { rid: 1, window: null }],
]);
answers.set('plugin:menu|items', [[5, 'a', 'Check'], [6, 'b', 'Submenu'], [7, 'c', 'Predefined']]);
const children = await bar.items();
assert.deepEqual(children.map((c) => [c.constructor.name, c.rid, c.id, c.kind]),
  [['CheckMenuItem', 5, 'a', 'Check'], ['Submenu', 6, 'b', 'Submenu'], ['PredefinedMenuItem', 7, 'c', 'Predefined']]);
sent.length = 0;
await children[0].setChecked(true);
await children[0].setText('t');
assert.deepEqual(sent, [
  ['plugin:menu|set_checked', { rid: 5, checked: true }],
  ['plugin:menu|set_text', { rid: 5, kind: 'Check', text: 't' }],
]);

// Webview lists carry their window's label in snake case.
answers.set('plugin:webview|get_all_webviews', [{ window_label: 'main', label: 'side' }]);
const [side] = await getAllWebviews();
assert.deepEqual([side.window.label, side.label], ['main', 'side']);

console.log(`${cases.length + 3} wire form checks passed`);
