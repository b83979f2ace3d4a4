// Events between native code and pages: subscribe, emit, and the names of the window and webview
// events the engine emits itself.
import { internals, invoke, transformCallback } from './core.js';

/** Names of the events the engine emits for windows and webviews. */
export enum CorvelEvent {
  WINDOW_RESIZED = 'corvel://resize',
  WINDOW_MOVED = 'corvel://move',
  WINDOW_CLOSE_REQUESTED = 'corvel://close-requested',
  WINDOW_DESTROYED = 'corvel://destroyed',
  WINDOW_FOCUS = 'corvel://focus',
  WINDOW_BLUR = 'corvel://blur',
  WINDOW_SCALE_FACTOR_CHANGED = 'corvel://scale-change',
  WINDOW_THEME_CHANGED = 'corvel://theme-changed',
  WINDOW_CREATED = 'corvel://window-created',
  WEBVIEW_CREATED = 'corvel://webview-created',
  DRAG_ENTER = 'corvel://drag-enter',
  DRAG_OVER = 'corvel://drag-over',
  DRAG_DROP = 'corvel://drag-drop',
  DRAG_LEAVE = 'corvel://drag-leave',
}

/** Letters, digits and "-", "/", ":", "_". */
export type EventName = `${CorvelEvent}` | (string & Record<never, never>);

/** Whom an emission is aimed at, or which emissions a subscription accepts. */
export type EventTarget =
  | { kind: 'Any' }
  | { kind: 'AnyLabel'; label: string }
  | { kind: 'App' }
  | { kind: 'Window'; label: string }
  | { kind: 'Webview'; label: string }
  | { kind: 'WebviewWindow'; label: string };

export interface Event<T> {
  /** The event's name. */
  event: EventName;
  /** The id of the subscription that received it. */
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;
/** Ends a subscription, on the page and in the engine. */
export type UnlistenFn = () => Promise<void>;

export interface Options {
  /** A label (any window or webview of that label) or a target; default: every emission. */
  target?: string | EventTarget;
}

/** Payload of "corvel://resize" (physical pixels). */
export interface ResizedPayload {
  width: number;
  height: number;
}
/** Payload of "corvel://move" (physical pixels). */
export interface MovedPayload {
  x: number;
  y: number;
}
/** Payload of "corvel://scale-change". */
export interface ScaleFactorChangedPayload {
  scaleFactor: number;
  size: ResizedPayload;
}
/** Payload of "corvel://drag-enter", "corvel://drag-over" and "corvel://drag-drop". */
export interface DragDropPayload {
  paths?: string[];
  position: MovedPayload;
}
export type ThemePayload = 'light' | 'dark';

/** Payload type of each engine event. */
export interface CorvelEventPayloads {
  [CorvelEvent.WINDOW_RESIZED]: ResizedPayload;
  [CorvelEvent.WINDOW_MOVED]: MovedPayload;
  [CorvelEvent.WINDOW_CLOSE_REQUESTED]: null;
  [CorvelEvent.WINDOW_DESTROYED]: null;
  [CorvelEvent.WINDOW_FOCUS]: null;
  [CorvelEvent.WINDOW_BLUR]: null;
  [CorvelEvent.WINDOW_SCALE_FACTOR_CHANGED]: ScaleFactorChangedPayload;
  [CorvelEvent.WINDOW_THEME_CHANGED]: ThemePayload;
  [CorvelEvent.WINDOW_CREATED]: { label: string };
  [CorvelEvent.WEBVIEW_CREATED]: { label: string };
  [CorvelEvent.DRAG_ENTER]: DragDropPayload;
  [CorvelEvent.DRAG_OVER]: DragDropPayload;
  [CorvelEvent.DRAG_DROP]: DragDropPayload;
  [CorvelEvent.DRAG_LEAVE]: null;
}

/** @internal */
export function toTarget(target: string | EventTarget | undefined): EventTarget {
  if (target === undefined) return { kind: 'Any' };
  return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
}

async function unlisten(event: string, eventId: number): Promise<void> {
  window.__CORVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
  await invoke<null>('plugin:event|unlisten', { event, eventId });
}

/** Subscribes to an event; resolves with the function that ends the subscription. */
export async function listen<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn> {
  const target = toTarget(options?.target);
  const handlerId = transformCallback(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, target, handler: handlerId });
  } catch (error) {
    // Refused: nothing will ever call the handler.
    internals().unregisterCallback(handlerId);
    throw error;
  }
  return () => unlisten(event, eventId);
}

/** Subscribes to the next emission of an event only. */
export async function once<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn> {
  let fired = false;
  let unlistenFn: UnlistenFn | undefined;
  unlistenFn = await listen<T>(
    event,
    (received) => {
      if (fired) return;
      fired = true;
      // The emission may arrive before the subscription's id does; then it ends below.
      if (unlistenFn) void unlistenFn().catch(() => {});
      handler(received);
    },
    options,
  );
  if (fired) await unlistenFn();
  return unlistenFn;
}

/** Sends an event to every subscriber, native and in pages. */
export async function emit<T>(event: EventName, payload?: T): Promise<void> {
  await invoke<null>('plugin:event|emit', { event, payload });
}

/** Sends an event to the subscribers of one target (a label means any window or webview of it). */
export async function emitTo<T>(target: string | EventTarget, event: EventName, payload?: T): Promise<void> {
  await invoke<null>('plugin:event|emit_to', { target: toTarget(target), event, payload });
}
