// The desktop's default programs (the opt-in "opener" plugin): addresses with listed schemes
// (http, https, mailto and the application's own), and files inside the capability's path scopes.
import { invoke } from './core.js';

/** Opens the address with the desktop's default program (the browser, the mail program). */
export async function openUrl(url: string | URL): Promise<void> {
  await invoke<null>('plugin:opener|open_url', { url: url.toString() });
}

/** Opens an absolute path with its default program. */
export async function openPath(path: string): Promise<void> {
  await invoke<null>('plugin:opener|open_path', { path });
}

/** Shows an absolute path in the file manager. */
export async function reveal(path: string): Promise<void> {
  await invoke<null>('plugin:opener|reveal', { path });
}
