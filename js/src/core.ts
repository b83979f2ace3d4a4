// The bridge itself: invoke, callbacks, channels and resources held by id. Everything here goes
// through the globals the engine injects into every page before its own scripts run.

/** Member name that the bridge's payload encoder calls to turn an object into its wire form. */
export const SERIALIZE_TO_IPC_FN = '__CORVEL_TO_IPC_KEY__';

/** Arguments of a command: a JSON object, or raw bytes sent as the request body. */
export type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | ArrayBufferView;

export interface InvokeOptions {
  /** Extra request headers, name to value. */
  headers?: Record<string, string>;
}

interface Internals {
  invoke(cmd: string, payload?: unknown, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback?: (response: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  convertFileSrc(filePath: string, protocol?: string): string;
  metadata: { currentWindow: { label: string }; currentWebview: { label: string } };
  plugins: { path?: { sep: string; delimiter: string } };
}

interface EventPluginInternals {
  unregisterListener(event: string, eventId: number): void;
}

declare global {
  interface Window {
    __CORVEL_INTERNALS__: Internals;
    __CORVEL_EVENT_PLUGIN_INTERNALS__: EventPluginInternals;
    isCorvel?: boolean;
  }
}

/** @internal The injected bridge object; present in every page an engine webview loads. */
export function internals(): Internals {
  return window.__CORVEL_INTERNALS__;
}

/**
 * Calls a command and resolves with its answer; a refused or failed command rejects with the
 * engine's error value (for engine errors, their text).
 */
export function invoke<T>(cmd: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  return internals().invoke(cmd, args, options) as Promise<T>;
}

/** Registers a callback that native code may run by id; with `once` it is removed after its first run. */
export function transformCallback<T = unknown>(callback?: (response: T) => void, once = false): number {
  return internals().transformCallback(callback as ((response: unknown) => void) | undefined, once);
}

/** True when the page runs inside an engine webview. */
export function isCorvel(): boolean {
  return Boolean((globalThis as { isCorvel?: unknown }).isCorvel);
}

/** The address under which a custom scheme serves `filePath` (default scheme: "asset"). */
export function convertFileSrc(filePath: string, protocol = 'asset'): string {
  return internals().convertFileSrc(filePath, protocol);
}

type ChannelDelivery<T> = { message: T; index: number } | { end: true; index: number };

/**
 * A stream of messages from native code to `onmessage`. Native code may deliver messages out of
 * order (small ones inline, large ones fetched later); they are handed on in the order sent, and
 * the channel stops when native code drops its end.
 */
export class Channel<T = unknown> {
  readonly id: number;
  #onmessage: (message: T) => void = () => {};
  #nextIndex = 0;
  #early = new Map<number, T>();
  #endIndex: number | undefined;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.#onmessage = onmessage;
    this.id = transformCallback<ChannelDelivery<T>>((delivery) => this.#receive(delivery));
  }

  set onmessage(handler: (message: T) => void) {
    this.#onmessage = handler;
  }

  get onmessage(): (message: T) => void {
    return this.#onmessage;
  }

  #receive(delivery: ChannelDelivery<T>): void {
    if ('end' in delivery) {
      this.#endIndex = delivery.index;
    } else if (delivery.index === this.#nextIndex) {
      this.#deliver(delivery.message);
    } else {
      this.#early.set(delivery.index, delivery.message);
    }
    while (this.#early.has(this.#nextIndex)) {
      const message = this.#early.get(this.#nextIndex) as T;
      this.#early.delete(this.#nextIndex);
      this.#deliver(message);
    }
    if (this.#endIndex !== undefined && this.#nextIndex === this.#endIndex) {
      internals().unregisterCallback(this.id);
    }
  }

  #deliver(message: T): void {
    this.#nextIndex += 1;
    this.#onmessage(message);
  }

  /** The wire form of a channel inside command arguments. */
  [SERIALIZE_TO_IPC_FN](): string {
    return `__CHANNEL__:${this.id}`;
  }

  toJSON(): string {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

/** A native object that the engine keeps for this page in a resource table, named by its id. */
export class Resource {
  readonly #rid: number;

  constructor(rid: number) {
    this.#rid = rid;
  }

  get rid(): number {
    return this.#rid;
  }

  /** Releases the engine's reference; the id is invalid afterwards. */
  async close(): Promise<void> {
    await invoke<null>('plugin:resources|close', { rid: this.#rid });
  }
}
