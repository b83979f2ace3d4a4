// The desktop's clipboard (the opt-in "clipboard" plugin). Reading needs the plugin's read
// permissions, which its default set leaves out.
import { invoke } from './core.js';
import { Image, transformImage, type ImageLike } from './image.js';

/** The clipboard's text, or null when it holds none. */
export async function readText(): Promise<string | null> {
  return invoke<string | null>('plugin:clipboard|read_text');
}

export async function writeText(text: string): Promise<void> {
  await invoke<null>('plugin:clipboard|write_text', { text });
}

/** The clipboard's image, held by the engine for this page, or null when it holds none. */
export async function readImage(): Promise<Image | null> {
  const rid = await invoke<number | null>('plugin:clipboard|read_image');
  return rid === null ? null : new Image(rid);
}

/** An image (or raw RGBA pixels with their size) of 1 to 16384 pixels per side. */
export async function writeImage(image: ImageLike): Promise<void> {
  await invoke<null>('plugin:clipboard|write_image', { image: transformImage(image) });
}

/** Empties the clipboard for every program. */
export async function clear(): Promise<void> {
  await invoke<null>('plugin:clipboard|clear');
}
