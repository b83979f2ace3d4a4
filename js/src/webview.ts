// Webviews and webview windows: every command of the engine's webview set, by label.
import { internals, invoke } from './core.js';
import { PhysicalPosition, PhysicalSize, type Position, type Size } from './dpi.js';
import {
  emit,
  emitTo,
  listen,
  once,
  type EventCallback,
  type EventName,
  type EventTarget,
  type UnlistenFn,
} from './event.js';
import { getCurrentWindow, listenDragDrop, Window, type Color, type DragDropEvent, type WindowOptions } from './window.js';

/** Options of a new webview (the engine's window record, webview keys). */
export interface WebviewOptions {
  url?: string;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  transparent?: boolean;
  focus?: boolean;
  dragDropEnabled?: boolean;
  userAgent?: string;
  zoomHotkeysEnabled?: boolean;
  incognito?: boolean;
  proxyUrl?: string;
  useHttpsScheme?: boolean;
  devtools?: boolean;
  backgroundColor?: Color;
  dataDirectory?: string;
  javascriptDisabled?: boolean;
}

interface WebviewRef {
  window_label: string;
  label: string;
}

/** A handle to a webview by its label, with the window that holds it. */
export class Webview {
  readonly label: string;
  readonly window: Window;

  constructor(window: Window, label: string) {
    this.window = window;
    this.label = label;
  }

  /** Adds a webview to a window. */
  static async create(window: Window, label: string, options: WebviewOptions = {}): Promise<Webview> {
    await invoke<null>('plugin:webview|create_webview', {
      windowLabel: window.label,
      options: { ...options, label },
    });
    return new Webview(window, label);
  }

  static async getByLabel(label: string): Promise<Webview | null> {
    return (await getAllWebviews()).find((w) => w.label === label) ?? null;
  }

  static getCurrent(): Webview {
    return getCurrentWebview();
  }

  static getAll(): Promise<Webview[]> {
    return getAllWebviews();
  }

  /** @internal */
  protected callWebview<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:webview|${command}`, { label: this.label, ...args });
  }

  /** @internal */
  protected target(): EventTarget {
    return { kind: 'Webview', label: this.label };
  }

  listen<T>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn> {
    return listen(event, handler, { target: this.target() });
  }
  once<T>(event: EventName, handler: EventCallback<T>): Promise<UnlistenFn> {
    return once(event, handler, { target: this.target() });
  }
  emit<T>(event: EventName, payload?: T): Promise<void> {
    return emit(event, payload);
  }
  emitTo<T>(target: string | EventTarget, event: EventName, payload?: T): Promise<void> {
    return emitTo(target, event, payload);
  }
  /** Files dragged over, dropped on or leaving the webview. */
  onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn> {
    return listenDragDrop((event, handlerFn) => this.listen(event, handlerFn), handler);
  }

  /** Position inside its window. */
  async position(): Promise<PhysicalPosition> {
    const p = await this.callWebview<{ x: number; y: number }>('webview_position');
    return new PhysicalPosition(p.x, p.y);
  }
  async size(): Promise<PhysicalSize> {
    const s = await this.callWebview<{ width: number; height: number }>('webview_size');
    return new PhysicalSize(s.width, s.height);
  }
  show(): Promise<void> {
    return this.callWebview('webview_show');
  }
  hide(): Promise<void> {
    return this.callWebview('webview_hide');
  }
  setFocus(): Promise<void> {
    return this.callWebview('set_webview_focus');
  }
  setPosition(position: Position): Promise<void> {
    return this.callWebview('set_webview_position', { value: position });
  }
  setSize(size: Size): Promise<void> {
    return this.callWebview('set_webview_size', { value: size });
  }
  /** Let the webview follow its window's size. */
  setAutoResize(autoResize: boolean): Promise<void> {
    return this.callWebview('set_webview_auto_resize', { value: autoResize });
  }
  /** 1 is unscaled. */
  setZoom(scaleFactor: number): Promise<void> {
    return this.callWebview('set_webview_zoom', { value: scaleFactor });
  }
  /** null restores the default. */
  setBackgroundColor(color: Color | null): Promise<void> {
    return this.callWebview('set_webview_background_color', { value: color });
  }
  print(): Promise<void> {
    return this.callWebview('print');
  }
  clearAllBrowsingData(): Promise<void> {
    return this.callWebview('clear_all_browsing_data');
  }
  /** Moves the webview into another window. */
  reparent(window: Window | string): Promise<void> {
    return this.callWebview('reparent', { window: typeof window === 'string' ? window : window.label });
  }
  close(): Promise<void> {
    return this.callWebview('webview_close');
  }
}

/** A window created together with its webview; both share the label. */
export class WebviewWindow extends Window {
  static override async create(label: string, options: WindowOptions & WebviewOptions = {}): Promise<WebviewWindow> {
    await invoke<null>('plugin:webview|create_webview_window', { options: { ...options, label } });
    return new WebviewWindow(label);
  }

  static override async getByLabel(label: string): Promise<WebviewWindow | null> {
    return (await getAllWebviewWindows()).find((w) => w.label === label) ?? null;
  }

  static override getCurrent(): WebviewWindow {
    return getCurrentWebviewWindow();
  }

  static override getAll(): Promise<WebviewWindow[]> {
    return getAllWebviewWindows();
  }

  /** The webview of this window. */
  get webview(): Webview {
    return new Webview(this, this.label);
  }

  protected override target(): EventTarget {
    return { kind: 'WebviewWindow', label: this.label };
  }

  // The webview's own operations; the window's show, hide, focus, size, position and close apply to both.
  position(): Promise<PhysicalPosition> {
    return this.webview.position();
  }
  size(): Promise<PhysicalSize> {
    return this.webview.size();
  }
  setAutoResize(autoResize: boolean): Promise<void> {
    return this.webview.setAutoResize(autoResize);
  }
  setZoom(scaleFactor: number): Promise<void> {
    return this.webview.setZoom(scaleFactor);
  }
  setWebviewBackgroundColor(color: Color | null): Promise<void> {
    return this.webview.setBackgroundColor(color);
  }
  print(): Promise<void> {
    return this.webview.print();
  }
  clearAllBrowsingData(): Promise<void> {
    return this.webview.clearAllBrowsingData();
  }
  reparent(window: Window | string): Promise<void> {
    return this.webview.reparent(window);
  }
}

/** The webview that runs this page. */
export function getCurrentWebview(): Webview {
  return new Webview(getCurrentWindow(), internals().metadata.currentWebview.label);
}

/** The webview window that runs this page. */
export function getCurrentWebviewWindow(): WebviewWindow {
  return new WebviewWindow(internals().metadata.currentWebview.label);
}

/** Every webview of the application, with its window. */
export async function getAllWebviews(): Promise<Webview[]> {
  const refs = await invoke<WebviewRef[]>('plugin:webview|get_all_webviews', {});
  return refs.map((ref) => new Webview(new Window(ref.window_label), ref.label));
}

/** The webviews that fill a window of their own label. */
export async function getAllWebviewWindows(): Promise<WebviewWindow[]> {
  const webviews = await getAllWebviews();
  return webviews.filter((w) => w.window.label === w.label).map((w) => new WebviewWindow(w.label));
}
