// Images the engine holds for this page: raw RGBA pixels, four bytes per pixel, rows top to bottom.
import { invoke, Resource } from './core.js';

export interface ImageSize {
  width: number;
  height: number;
}

/** Raw pixels given inline instead of by an image id. */
export interface RgbaImage {
  rgba: number[] | Uint8Array;
  width: number;
  height: number;
}

/** Everything a command accepts where an image is expected. */
export type ImageLike = Image | RgbaImage | number | string | number[] | Uint8Array | ArrayBuffer;

export class Image extends Resource {
  /** Makes an image from raw RGBA bytes; the engine does not check their count against the size. */
  static async new(rgba: number[] | Uint8Array | ArrayBuffer, width: number, height: number): Promise<Image> {
    const rid = await invoke<number>('plugin:image|new', { rgba: bytesArray(rgba), width, height });
    return new Image(rid);
  }

  /** Decodes encoded image bytes (PNG, ICO), when the engine's build supports it. */
  static async fromBytes(bytes: number[] | Uint8Array | ArrayBuffer): Promise<Image> {
    const rid = await invoke<number>('plugin:image|from_bytes', { bytes: bytesArray(bytes) });
    return new Image(rid);
  }

  /** Loads an image file, when the engine's build supports it. */
  static async fromPath(path: string): Promise<Image> {
    const rid = await invoke<number>('plugin:image|from_path', { path });
    return new Image(rid);
  }

  /** The RGBA bytes. */
  async rgba(): Promise<Uint8Array> {
    const data = await invoke<ArrayBuffer | number[]>('plugin:image|rgba', { rid: this.rid });
    return new Uint8Array(data);
  }

  async size(): Promise<ImageSize> {
    return invoke<ImageSize>('plugin:image|size', { rid: this.rid });
  }
}

function bytesArray(bytes: number[] | Uint8Array | ArrayBuffer): number[] {
  return Array.isArray(bytes) ? bytes : Array.from(bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : bytes);
}

/** @internal The wire form of an image argument: its id, a path, bytes or inline pixels. */
export function transformImage(image: ImageLike | null | undefined): unknown {
  if (image === null || image === undefined) return null;
  if (image instanceof Image) return image.rid;
  if (image instanceof Uint8Array || image instanceof ArrayBuffer) return bytesArray(image);
  if (typeof image === 'object' && !Array.isArray(image)) {
    return { rgba: bytesArray(image.rgba), width: image.width, height: image.height };
  }
  return image;
}
