// Native windows: every command of the engine's window set, by label, and the window's events.
import { internals, invoke } from './core.js';
import {
  LogicalPosition,
  LogicalSize,
  PhysicalPosition,
  PhysicalSize,
  pixelUnit,
  type PixelUnit,
  type Position,
  type Size,
} from './dpi.js';
import {
  CorvelEvent,
  emit,
  emitTo,
  listen,
  once,
  type DragDropPayload,
  type EventCallback,
  type EventName,
  type EventTarget,
  type MovedPayload,
  type ResizedPayload,
  type ScaleFactorChangedPayload,
  type UnlistenFn,
} from './event.js';
import { transformImage, type ImageLike } from './image.js';

export { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize };

export type Theme = 'light' | 'dark';
export type TitleBarStyle = 'visible' | 'transparent' | 'overlay';
export type ResizeDirection =
  | 'East'
  | 'North'
  | 'NorthEast'
  | 'NorthWest'
  | 'South'
  | 'SouthEast'
  | 'SouthWest'
  | 'West';
export type ProgressBarStatus = 'none' | 'normal' | 'indeterminate' | 'paused' | 'error';
export interface ProgressBarState {
  status?: ProgressBarStatus | null;
  progress?: number | null;
}

export enum UserAttentionType {
  Critical = 1,
  Informational = 2,
}

export type CursorIcon =
  | 'default'
  | 'crosshair'
  | 'hand'
  | 'arrow'
  | 'move'
  | 'text'
  | 'wait'
  | 'help'
  | 'progress'
  | 'notAllowed'
  | 'contextMenu'
  | 'cell'
  | 'verticalText'
  | 'alias'
  | 'copy'
  | 'noDrop'
  | 'grab'
  | 'grabbing'
  | 'allScroll'
  | 'zoomIn'
  | 'zoomOut'
  | 'eResize'
  | 'nResize'
  | 'neResize'
  | 'nwResize'
  | 'sResize'
  | 'seResize'
  | 'swResize'
  | 'wResize'
  | 'ewResize'
  | 'nsResize'
  | 'neswResize'
  | 'nwseResize'
  | 'colResize'
  | 'rowResize';

/** A colour: "#rgb", "#rrggbb", "#rrggbbaa", [r, g, b], [r, g, b, a] or channels 0-255. */
export type Color = string | [number, number, number] | [number, number, number, number] | {
  red: number;
  green: number;
  blue: number;
  alpha: number;
};

export interface Effects {
  effects: string[];
  state?: 'followsWindowActiveState' | 'active' | 'inactive' | null;
  radius?: number | null;
  color?: Color | null;
  interactive?: boolean;
}

export interface WindowSizeConstraints {
  minWidth?: PixelUnit | null;
  minHeight?: PixelUnit | null;
  maxWidth?: PixelUnit | null;
  maxHeight?: PixelUnit | null;
}

export interface Monitor {
  name: string | null;
  size: PhysicalSize;
  position: PhysicalPosition;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

/** Options of a new window (the engine's window record; every key optional). */
export interface WindowOptions {
  url?: string;
  center?: boolean;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  maxWidth?: number;
  maxHeight?: number;
  preventOverflow?: boolean | { width: number; height: number };
  resizable?: boolean;
  maximizable?: boolean;
  minimizable?: boolean;
  closable?: boolean;
  title?: string;
  fullscreen?: boolean;
  focus?: boolean;
  focusable?: boolean;
  transparent?: boolean;
  maximized?: boolean;
  visible?: boolean;
  decorations?: boolean;
  alwaysOnBottom?: boolean;
  alwaysOnTop?: boolean;
  visibleOnAllWorkspaces?: boolean;
  contentProtected?: boolean;
  skipTaskbar?: boolean;
  theme?: Theme;
  titleBarStyle?: TitleBarStyle;
  shadow?: boolean;
  windowEffects?: Effects;
  parent?: string;
  backgroundColor?: Color;
}

interface RawPosition {
  x: number;
  y: number;
}
interface RawSize {
  width: number;
  height: number;
}
interface RawMonitor {
  name: string | null;
  size: RawSize;
  position: RawPosition;
  workArea: { position: RawPosition; size: RawSize };
  scaleFactor: number;
}

function toMonitor(raw: RawMonitor | null): Monitor | null {
  if (!raw) return null;
  return {
    name: raw.name,
    size: new PhysicalSize(raw.size.width, raw.size.height),
    position: new PhysicalPosition(raw.position.x, raw.position.y),
    workArea: {
      position: new PhysicalPosition(raw.workArea.position.x, raw.workArea.position.y),
      size: new PhysicalSize(raw.workArea.size.width, raw.workArea.size.height),
    },
    scaleFactor: raw.scaleFactor,
  };
}

/** A close request that the page may refuse; unless refused, the window is destroyed. */
export class CloseRequestedEvent {
  readonly event: EventName;
  readonly id: number;
  #preventDefault = false;

  constructor(event: { event: EventName; id: number }) {
    this.event = event.event;
    this.id = event.id;
  }

  preventDefault(): void {
    this.#preventDefault = true;
  }

  isPreventDefault(): boolean {
    return this.#preventDefault;
  }
}

export type DragDropEvent =
  | { type: 'enter'; paths: string[]; position: PhysicalPosition }
  | { type: 'over'; position: PhysicalPosition }
  | { type: 'drop'; paths: string[]; position: PhysicalPosition }
  | { type: 'leave' };

/** A handle to a window by its label; creating the handle does not create the window. */
export class Window {
  readonly label: string;

  constructor(label: string) {
    this.label = label;
  }

  /** Creates a bare window (no webview) and answers its handle. */
  static async create(label: string, options: WindowOptions = {}): Promise<Window> {
    await invoke<null>('plugin:window|create', { options: { ...options, label } });
    return new Window(label);
  }

  /** The window of that label, or null when there is none. */
  static async getByLabel(label: string): Promise<Window | null> {
    return (await getAllWindows()).find((w) => w.label === label) ?? null;
  }

  static getCurrent(): Window {
    return getCurrentWindow();
  }

  static getAll(): Promise<Window[]> {
    return getAllWindows();
  }

  /** @internal */
  protected call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  /** @internal The target this handle listens on. */
  protected target(): EventTarget {
    return { kind: 'Window', label: this.label };
  }

  // ---- Events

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

  onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn> {
    return this.listen<ResizedPayload>(CorvelEvent.WINDOW_RESIZED, (e) =>
      handler({ ...e, payload: new PhysicalSize(e.payload.width, e.payload.height) }),
    );
  }

  onMoved(handler: EventCallback<PhysicalPosition>): Promise<UnlistenFn> {
    return this.listen<MovedPayload>(CorvelEvent.WINDOW_MOVED, (e) =>
      handler({ ...e, payload: new PhysicalPosition(e.payload.x, e.payload.y) }),
    );
  }

  /**
   * While a page listens, the engine leaves closing to it: the window is destroyed after the
   * handler unless the handler calls `preventDefault`.
   */
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn> {
    return this.listen<null>(CorvelEvent.WINDOW_CLOSE_REQUESTED, async (e) => {
      const request = new CloseRequestedEvent(e);
      await handler(request);
      if (!request.isPreventDefault()) await this.destroy();
    });
  }

  onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn> {
    return listenAll([
      this.listen<null>(CorvelEvent.WINDOW_FOCUS, (e) => handler({ ...e, payload: true })),
      this.listen<null>(CorvelEvent.WINDOW_BLUR, (e) => handler({ ...e, payload: false })),
    ]);
  }

  onScaleChanged(handler: EventCallback<{ scaleFactor: number; size: PhysicalSize }>): Promise<UnlistenFn> {
    return this.listen<ScaleFactorChangedPayload>(CorvelEvent.WINDOW_SCALE_FACTOR_CHANGED, (e) =>
      handler({
        ...e,
        payload: {
          scaleFactor: e.payload.scaleFactor,
          size: new PhysicalSize(e.payload.size.width, e.payload.size.height),
        },
      }),
    );
  }

  onThemeChanged(handler: EventCallback<Theme>): Promise<UnlistenFn> {
    return this.listen<Theme>(CorvelEvent.WINDOW_THEME_CHANGED, handler);
  }

  /** Files dragged over, dropped on or leaving the window. */
  onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn> {
    return listenDragDrop((event, handlerFn) => this.listen(event, handlerFn), handler);
  }

  // ---- Queries

  scaleFactor(): Promise<number> {
    return this.call('scale_factor');
  }
  async innerPosition(): Promise<PhysicalPosition> {
    const p = await this.call<RawPosition>('inner_position');
    return new PhysicalPosition(p.x, p.y);
  }
  async outerPosition(): Promise<PhysicalPosition> {
    const p = await this.call<RawPosition>('outer_position');
    return new PhysicalPosition(p.x, p.y);
  }
  async innerSize(): Promise<PhysicalSize> {
    const s = await this.call<RawSize>('inner_size');
    return new PhysicalSize(s.width, s.height);
  }
  async outerSize(): Promise<PhysicalSize> {
    const s = await this.call<RawSize>('outer_size');
    return new PhysicalSize(s.width, s.height);
  }
  isFullscreen(): Promise<boolean> {
    return this.call('is_fullscreen');
  }
  isMinimized(): Promise<boolean> {
    return this.call('is_minimized');
  }
  isMaximized(): Promise<boolean> {
    return this.call('is_maximized');
  }
  isFocused(): Promise<boolean> {
    return this.call('is_focused');
  }
  isDecorated(): Promise<boolean> {
    return this.call('is_decorated');
  }
  isResizable(): Promise<boolean> {
    return this.call('is_resizable');
  }
  isMaximizable(): Promise<boolean> {
    return this.call('is_maximizable');
  }
  isMinimizable(): Promise<boolean> {
    return this.call('is_minimizable');
  }
  isClosable(): Promise<boolean> {
    return this.call('is_closable');
  }
  isVisible(): Promise<boolean> {
    return this.call('is_visible');
  }
  isEnabled(): Promise<boolean> {
    return this.call('is_enabled');
  }
  isAlwaysOnTop(): Promise<boolean> {
    return this.call('is_always_on_top');
  }
  title(): Promise<string> {
    return this.call('title');
  }
  theme(): Promise<Theme> {
    return this.call('theme');
  }

  // ---- Actions

  center(): Promise<void> {
    return this.call('center');
  }
  /** null cancels a pending request. */
  requestUserAttention(requestType: UserAttentionType | null): Promise<void> {
    const value = requestType === null ? null : { type: requestType === UserAttentionType.Critical ? 'Critical' : 'Informational' };
    return this.call('request_user_attention', { value });
  }
  setEnabled(enabled: boolean): Promise<void> {
    return this.call('set_enabled', { value: enabled });
  }
  setResizable(resizable: boolean): Promise<void> {
    return this.call('set_resizable', { value: resizable });
  }
  setMaximizable(maximizable: boolean): Promise<void> {
    return this.call('set_maximizable', { value: maximizable });
  }
  setMinimizable(minimizable: boolean): Promise<void> {
    return this.call('set_minimizable', { value: minimizable });
  }
  setClosable(closable: boolean): Promise<void> {
    return this.call('set_closable', { value: closable });
  }
  setTitle(title: string): Promise<void> {
    return this.call('set_title', { value: title });
  }
  maximize(): Promise<void> {
    return this.call('maximize');
  }
  unmaximize(): Promise<void> {
    return this.call('unmaximize');
  }
  toggleMaximize(): Promise<void> {
    return this.call('toggle_maximize');
  }
  minimize(): Promise<void> {
    return this.call('minimize');
  }
  unminimize(): Promise<void> {
    return this.call('unminimize');
  }
  show(): Promise<void> {
    return this.call('show');
  }
  hide(): Promise<void> {
    return this.call('hide');
  }
  /** Asks to close; a page listening for close requests decides. */
  close(): Promise<void> {
    return this.call('close');
  }
  /** Closes without asking. */
  destroy(): Promise<void> {
    return this.call('destroy');
  }
  setDecorations(decorations: boolean): Promise<void> {
    return this.call('set_decorations', { value: decorations });
  }
  setShadow(enable: boolean): Promise<void> {
    return this.call('set_shadow', { value: enable });
  }
  setEffects(effects: Effects | null): Promise<void> {
    return this.call('set_effects', { value: effects });
  }
  clearEffects(): Promise<void> {
    return this.call('set_effects', { value: null });
  }
  setAlwaysOnTop(alwaysOnTop: boolean): Promise<void> {
    return this.call('set_always_on_top', { value: alwaysOnTop });
  }
  setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void> {
    return this.call('set_always_on_bottom', { value: alwaysOnBottom });
  }
  setVisibleOnAllWorkspaces(visible: boolean): Promise<void> {
    return this.call('set_visible_on_all_workspaces', { value: visible });
  }
  setContentProtected(protected_: boolean): Promise<void> {
    return this.call('set_content_protected', { value: protected_ });
  }
  setSize(size: Size): Promise<void> {
    return this.call('set_size', { value: size });
  }
  /** null clears the bound. */
  setMinSize(size: Size | null): Promise<void> {
    return this.call('set_min_size', { value: size });
  }
  setMaxSize(size: Size | null): Promise<void> {
    return this.call('set_max_size', { value: size });
  }
  /** Replaces all four bounds; a bound not given is cleared. */
  setSizeConstraints(constraints: WindowSizeConstraints): Promise<void> {
    return this.call('set_size_constraints', {
      value: {
        minWidth: pixelUnit(constraints.minWidth),
        minHeight: pixelUnit(constraints.minHeight),
        maxWidth: pixelUnit(constraints.maxWidth),
        maxHeight: pixelUnit(constraints.maxHeight),
      },
    });
  }
  setPosition(position: Position): Promise<void> {
    return this.call('set_position', { value: position });
  }
  setFullscreen(fullscreen: boolean): Promise<void> {
    return this.call('set_fullscreen', { value: fullscreen });
  }
  setSimpleFullscreen(fullscreen: boolean): Promise<void> {
    return this.call('set_simple_fullscreen', { value: fullscreen });
  }
  /** Fullscreen on the monitor that holds a desktop point (physical pixels). */
  setFullscreenOnMonitor(point: PhysicalPosition | { x: number; y: number }): Promise<void> {
    return this.call('set_fullscreen_on_monitor', { value: { x: point.x, y: point.y } });
  }
  setFocus(): Promise<void> {
    return this.call('set_focus');
  }
  setFocusable(focusable: boolean): Promise<void> {
    return this.call('set_focusable', { value: focusable });
  }
  setIcon(icon: ImageLike): Promise<void> {
    return this.call('set_icon', { value: transformImage(icon) });
  }
  setSkipTaskbar(skip: boolean): Promise<void> {
    return this.call('set_skip_taskbar', { value: skip });
  }
  setCursorGrab(grab: boolean): Promise<void> {
    return this.call('set_cursor_grab', { value: grab });
  }
  setCursorVisible(visible: boolean): Promise<void> {
    return this.call('set_cursor_visible', { value: visible });
  }
  setCursorIcon(icon: CursorIcon): Promise<void> {
    return this.call('set_cursor_icon', { value: icon });
  }
  setCursorPosition(position: Position): Promise<void> {
    return this.call('set_cursor_position', { value: position });
  }
  setIgnoreCursorEvents(ignore: boolean): Promise<void> {
    return this.call('set_ignore_cursor_events', { value: ignore });
  }
  startDragging(): Promise<void> {
    return this.call('start_dragging');
  }
  startResizeDragging(direction: ResizeDirection): Promise<void> {
    return this.call('start_resize_dragging', { value: direction });
  }
  /** null clears the badge. */
  setBadgeCount(count: number | null): Promise<void> {
    return this.call('set_badge_count', { value: count });
  }
  setProgressBar(state: ProgressBarState): Promise<void> {
    return this.call('set_progress_bar', { value: state });
  }
  setTitleBarStyle(style: TitleBarStyle): Promise<void> {
    return this.call('set_title_bar_style', { value: style });
  }
  /** null follows the desktop's colour scheme. */
  setTheme(theme: Theme | null): Promise<void> {
    return this.call('set_theme', { value: theme });
  }
  /** null restores the default. */
  setBackgroundColor(color: Color | null): Promise<void> {
    return this.call('set_background_color', { value: color });
  }

  // ---- Monitors and pointer, seen from this window

  async currentMonitor(): Promise<Monitor | null> {
    return toMonitor(await this.call<RawMonitor | null>('current_monitor'));
  }
  async primaryMonitor(): Promise<Monitor | null> {
    return toMonitor(await this.call<RawMonitor | null>('primary_monitor'));
  }
  async monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
    return toMonitor(await this.call<RawMonitor | null>('monitor_from_point', { x, y }));
  }
  async availableMonitors(): Promise<Monitor[]> {
    const list = await this.call<RawMonitor[]>('available_monitors');
    return list.map((m) => toMonitor(m) as Monitor);
  }
  async cursorPosition(): Promise<PhysicalPosition> {
    const p = await this.call<RawPosition>('cursor_position');
    return new PhysicalPosition(p.x, p.y);
  }
}

/** @internal Subscribes to several events and ends them together. */
export async function listenAll(subscriptions: Promise<UnlistenFn>[]): Promise<UnlistenFn> {
  const unlistens = await Promise.all(subscriptions);
  return async () => {
    await Promise.all(unlistens.map((u) => u()));
  };
}

/** @internal The four drag events as one typed stream. */
export function listenDragDrop(
  listenOn: <T>(event: EventName, handler: EventCallback<T>) => Promise<UnlistenFn>,
  handler: EventCallback<DragDropEvent>,
): Promise<UnlistenFn> {
  const position = (p: DragDropPayload) => new PhysicalPosition(p.position.x, p.position.y);
  return listenAll([
    listenOn<DragDropPayload>(CorvelEvent.DRAG_ENTER, (e) =>
      handler({ ...e, payload: { type: 'enter', paths: e.payload.paths ?? [], position: position(e.payload) } }),
    ),
    listenOn<DragDropPayload>(CorvelEvent.DRAG_OVER, (e) =>
      handler({ ...e, payload: { type: 'over', position: position(e.payload) } }),
    ),
    listenOn<DragDropPayload>(CorvelEvent.DRAG_DROP, (e) =>
      handler({ ...e, payload: { type: 'drop', paths: e.payload.paths ?? [], position: position(e.payload) } }),
    ),
    listenOn<null>(CorvelEvent.DRAG_LEAVE, (e) => handler({ ...e, payload: { type: 'leave' } })),
  ]);
}

/** The window that holds this page. */
export function getCurrentWindow(): Window {
  return new Window(internals().metadata.currentWindow.label);
}

/** Every window of the application. */
export async function getAllWindows(): Promise<Window[]> {
  const labels = await invoke<string[]>('plugin:window|get_all_windows', {});
  return labels.map((label) => new Window(label));
}

export async function currentMonitor(): Promise<Monitor | null> {
  return getCurrentWindow().currentMonitor();
}
export async function primaryMonitor(): Promise<Monitor | null> {
  return getCurrentWindow().primaryMonitor();
}
export async function monitorFromPoint(x: number, y: number): Promise<Monitor | null> {
  return getCurrentWindow().monitorFromPoint(x, y);
}
export async function availableMonitors(): Promise<Monitor[]> {
  return getCurrentWindow().availableMonitors();
}
/** The pointer's position on the desktop. */
export async function cursorPosition(): Promise<PhysicalPosition> {
  return getCurrentWindow().cursorPosition();
}
