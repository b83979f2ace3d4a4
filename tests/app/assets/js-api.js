// Cases for the page-side API: each uses the package built into corvel://localhost/corvel/ and
// nothing else of the bridge, and reports what it saw to the loopback address in the query.
import { app, core, dpi, event, image, menu, path, window as win } from '/corvel/index.js';

const query = new URLSearchParams(location.search);
// Also shown on the page, for whoever looks at the screen.
const report = (o) => {
  document.body.append(Object.assign(document.createElement('pre'), { textContent: JSON.stringify(o, null, 1) }));
  return fetch(query.get('report'), { method: 'POST', body: JSON.stringify(o) });
};
// Functions that answer nothing resolve to undefined, reported as null.
const settle = (p) => p.then((v) => ({ ok: v ?? null }), (e) => ({ error: e }));
// A promise and the function that settles it.
const waiter = () => {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
};

// Resolves once `condition` holds, looking again at each frame.
const until = (condition) =>
  new Promise((resolve) => {
    const look = () => (condition() ? resolve() : requestAnimationFrame(look));
    look();
  });

const cases = {
  async channel() {
    // A message above the inline limit is fetched later, so it arrives after the small one
    // sent behind it; the channel hands them on in the order sent, and ends after the last.
    const big = 'x'.repeat(20000);
    const got = [];
    const all = waiter();
    const channel = new core.Channel((m) => {
      got.push(m.length > 10 ? `long ${m.length}` : m);
      if (got.length === 4) all.resolve();
    });
    const answer = await settle(core.invoke('plugin:test|stream', { channel, messages: ['a', big, 'c', 'd'] }));
    await all.promise;
    // The end signal follows the last message; once it is in, the channel's callback is gone.
    await until(() => !window.__CORVEL_INTERNALS__.callbacks.has(channel.id));
    return { answer, got, wire: JSON.stringify({ channel }) === `{"channel":"__CHANNEL__:${channel.id}"}` };
  },

  async core() {
    const rid = await core.invoke('plugin:image|new', { rgba: [1, 2, 3, 4], width: 1, height: 1 });
    const resource = new core.Resource(rid);
    return {
      isCorvel: core.isCorvel(),
      fileSrc: core.convertFileSrc('/tmp/a b.png'),
      ipcSrc: core.convertFileSrc('plugin:x|y', 'ipc'),
      name: await settle(core.invoke('plugin:app|name')),
      unknown: await settle(core.invoke('plugin:app|register_listener')),
      refused: await settle(core.invoke('plugin:app|nope')),
      firstClose: await settle(resource.close()),
      secondClose: await settle(resource.close()),
      rid,
    };
  },

  async app() {
    const icon = await app.defaultWindowIcon();
    const out = {
      name: await app.getName(),
      version: await app.getVersion(),
      identifier: await app.getIdentifier(),
      engine: await app.getCorvelVersion(),
      bundle: await app.getBundleType(),
      multiple: await app.supportsMultipleWindows(),
      stores: await app.fetchDataStoreIdentifiers(),
      iconIsImage: icon instanceof image.Image,
      iconSize: await icon.size(),
      iconRgba: Array.from(await icon.rgba()),
      iconClose: await settle(icon.close()),
      exitWithoutCode: await settle(core.invoke('plugin:app|exit', {})),
    };
    return out;
  },

  async path() {
    return {
      sep: path.sep(),
      delimiter: path.delimiter(),
      appData: await path.appDataDir(),
      appLog: await path.appLogDir(),
      resource: await path.resolveResource('../x'),
      resourceDir: await path.resourceDir(),
      join: await path.join('a', '/b', '../c'),
      joinNothing: await path.join(),
      resolve: await path.resolve('/tmp', 'x', '../y'),
      normalize: await path.normalize('a/b/../c/'),
      basename: await path.basename('dir/file.txt', '.txt'),
      extname: await path.extname('dir/file.tar.gz'),
      dirname: await path.dirname('/a/b'),
      isAbsolute: await path.isAbsolute('/a'),
      noParent: await settle(path.dirname('/')),
      noExtension: await settle(path.extname('.bashrc')),
      badDirectory: await settle(path.resolveDirectory(24)),
    };
  },

  async image() {
    const made = await image.Image.new(new Uint8Array([10, 20, 30, 40, 50, 60, 70, 80]), 2, 1);
    const out = {
      rid: made.rid,
      size: await made.size(),
      rgba: Array.from(await made.rgba()),
      close: await settle(made.close()),
    };
    out.afterClose = await settle(made.size());
    out.fromBytes = await settle(image.Image.fromBytes([137, 80, 78, 71]));
    out.badArgs = await settle(image.Image.new([1, 2, 3], -1, 1));
    return out;
  },

  async event() {
    // A page listener, through a target and once; then an unlisten that holds.
    const seen = [];
    const heard = waiter();
    await event.listen('probe', (e) => {
      seen.push(e.payload);
      if (e.payload.n === 2) heard.resolve();
    });
    const stop = await event.listen('probe-stop', () => seen.push('stopped listener ran'));
    const onceSeen = [];
    await event.once('probe-once', (e) => onceSeen.push(e.payload));
    const targeted = waiter();
    await event.listen('probe-target', (e) => targeted.resolve(e.payload), { target: 'main' });
    await stop();
    await event.emit('probe-stop', 'after unlisten');
    await event.emit('probe-once', 'first');
    await event.emit('probe-once', 'second');
    await event.emit('probe', { n: 1 });
    await event.emitTo({ kind: 'Window', label: 'main' }, 'probe-target', 'for main');
    await event.emit('probe', { n: 2 });
    // Emitted in order and delivered in order: 'probe' 2 comes after everything above.
    await heard.promise;
    return {
      seen,
      onceSeen,
      targeted: await targeted.promise,
      badName: await settle(event.emit('a b', 1)),
      badListen: await settle(event.listen('a.b', () => {})),
      native: await settle(event.emit('native-probe', { from: 'page', n: 7 })),
      names: [event.CorvelEvent.WINDOW_RESIZED, event.CorvelEvent.DRAG_DROP],
    };
  },

  async window() {
    const current = win.getCurrentWindow();
    await current.setTitle('Set through the API');
    const title = await current.title();
    // A resize from setSize reaches the listener; after unlistening, the next one does not.
    const resizes = [];
    const first = waiter();
    const stop = await current.onResized((e) => {
      resizes.push({ width: e.payload.width, height: e.payload.height, physical: e.payload instanceof dpi.PhysicalSize });
      if (e.payload.width === 500 && e.payload.height === 400) first.resolve();
    });
    await current.setSize(new dpi.LogicalSize(500, 400));
    await first.promise;
    await stop();
    // A second listener sees the next resize; by then the first would have seen it too.
    const second = waiter();
    await current.onResized((e) => {
      if (e.payload.width === 520 && e.payload.height === 420) second.resolve();
    });
    await current.setSize(new dpi.PhysicalSize(520, 420));
    await second.promise;
    return {
      title,
      resizes,
      innerSize: await current.innerSize(),
      all: (await win.getAllWindows()).map((w) => w.label),
      unknown: await settle(new win.Window('nowhere').title()),
    };
  },

  async menu() {
    const activated = waiter();
    const run = await menu.MenuItem.new({ id: 'run-item', text: 'Run', action: (id) => activated.resolve(id) });
    const bar = await menu.Menu.new({ items: [run] });
    // The bar takes its room from the page: once the page is shorter, the bar is laid out.
    const before = innerHeight;
    const shrunk = waiter();
    addEventListener('resize', () => innerHeight < before && shrunk.resolve());
    await bar.setAsWindowMenu();
    await shrunk.promise;
    const items = await bar.items();
    report({ kind: 'menu-ready', items: items.map((i) => [i.id, i.kind]) });
    return { activated: await activated.promise, text: await run.text() };
  },
};

// A failed case answers every report its test may be waiting for.
const waitedFor = { menu: ['menu-ready', 'menu'] };
const name = query.get('case');
cases[name]().then(
  (result) => report({ kind: name, ...result }),
  (error) => {
    for (const kind of waitedFor[name] ?? [name]) report({ kind, failed: String(error?.stack ?? error) });
  },
);
