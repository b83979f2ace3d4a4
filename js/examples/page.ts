// A page of an engine application that uses every module of the package.
import { getName, getVersion, defaultWindowIcon } from 'corvel/app';
import { Channel, convertFileSrc, invoke, isCorvel } from 'corvel/core';
import { LogicalPosition, LogicalSize, PhysicalSize } from 'corvel/dpi';
import { CorvelEvent, emit, emitTo, listen, once, type ResizedPayload } from 'corvel/event';
import { Image } from 'corvel/image';
import { CheckMenuItem, Menu, MenuItem, NativeIcon, PredefinedMenuItem, Submenu } from 'corvel/menu';
import { BaseDirectory, appDataDir, join, resolveDirectory } from 'corvel/path';
import { getAllWebviews, getCurrentWebview, WebviewWindow } from 'corvel/webview';
import { getAllWindows, getCurrentWindow, Window } from 'corvel/window';

async function main(): Promise<void> {
  if (!isCorvel()) return;
  const win: Window = getCurrentWindow();
  await win.setTitle(`${await getName()} ${await getVersion()}`);
  const title: string = await win.title();

  const stopResize = await win.onResized(({ payload }) => {
    const size: PhysicalSize = payload;
    console.log('resized', size.width, size.height, size.toLogical(2).width);
  });
  await win.setSize(new LogicalSize(640, 480));
  await stopResize();

  const stopClose = await win.onCloseRequested(async (event) => {
    if (!confirm('Close?')) event.preventDefault();
  });
  const stopDrag = await win.onDragDropEvent(({ payload }) => {
    if (payload.type === 'drop') console.log(payload.paths, payload.position.x);
  });

  await listen<ResizedPayload>(CorvelEvent.WINDOW_RESIZED, (e) => console.log(e.payload.width), { target: 'main' });
  await once<string>('ready', (e) => console.log(e.payload.toUpperCase()));
  await emit('page-ready', { title });
  await emitTo({ kind: 'Window', label: 'main' }, 'greeting', 'hello');

  const quit = await MenuItem.new({ text: 'Quit', accelerator: 'Ctrl+Q', action: (id) => console.log('activated', id) });
  const dark = await CheckMenuItem.new({ text: 'Dark', checked: false });
  const menu = await Menu.new({
    items: [
      await Submenu.new({ text: 'File', items: [quit, await PredefinedMenuItem.new({ item: 'Separator' })] }),
      { text: 'View', items: [dark, { text: 'Home', icon: NativeIcon.Home, action: () => {} }] },
    ],
  });
  await menu.setAsWindowMenu(win);
  await menu.popup(new LogicalPosition(10, 10));
  await dark.setChecked(!(await dark.isChecked()));

  const image = await Image.new(new Uint8Array([255, 0, 0, 255]), 1, 1);
  const { width, height } = await image.size();
  const pixels: Uint8Array = await image.rgba();
  await win.setIcon(image);
  await image.close();
  const icon = await defaultWindowIcon();
  await icon?.close();

  const data = await join(await appDataDir(), 'notes', `${width}x${height}-${pixels.length}.txt`);
  const cache = await resolveDirectory(BaseDirectory.AppCache, 'thumbs');
  console.log(data, cache, convertFileSrc(data));

  const windows: Window[] = await getAllWindows();
  const webviews = await getAllWebviews();
  const here = getCurrentWebview();
  await here.setZoom(1.25);
  const settings = await WebviewWindow.create('settings', { url: 'settings.html', title: 'Settings', width: 400 });
  await settings.onMoved(({ payload }) => console.log(payload.x, payload.y));
  console.log(windows.length, webviews.map((w) => `${w.window.label}/${w.label}`));

  const progress = new Channel<number>((percent) => console.log('progress', percent));
  await invoke('plugin:my-plugin|download', { url: 'https://example.com/file', onProgress: progress });

  await Promise.all([stopClose(), stopDrag()]);
}

main().catch((error: unknown) => console.error(error));
