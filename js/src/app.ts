// The application: its name, versions and package format, exit, theme and default icon.
import { invoke } from './core.js';
import { Image } from './image.js';
import type { Theme } from './window.js';

export type BundleType = 'deb' | 'rpm' | 'appimage' | 'msi' | 'nsis' | 'app' | 'dmg';
/** A data store's identifier: 16 bytes. */
export type DataStoreIdentifier = number[];

export function getName(): Promise<string> {
  return invoke('plugin:app|name');
}
export function getVersion(): Promise<string> {
  return invoke('plugin:app|version');
}
export function getIdentifier(): Promise<string> {
  return invoke('plugin:app|identifier');
}
/** The engine's version. */
export function getCorvelVersion(): Promise<string> {
  return invoke('plugin:app|corvel_version');
}
/** How the application was packaged, or null when unknown. */
export function getBundleType(): Promise<BundleType | null> {
  return invoke('plugin:app|bundle_type');
}
export function supportsMultipleWindows(): Promise<boolean> {
  return invoke('plugin:app|supports_multiple_windows');
}
export async function show(): Promise<void> {
  await invoke('plugin:app|app_show');
}
export async function hide(): Promise<void> {
  await invoke('plugin:app|app_hide');
}
/** Ends the application with an exit status. */
export async function exit(code = 0): Promise<void> {
  await invoke('plugin:app|exit', { code });
}
/** A copy of the default window icon, or null when the application has none. */
export async function defaultWindowIcon(): Promise<Image | null> {
  const rid = await invoke<number | null>('plugin:app|default_window_icon');
  return rid === null ? null : new Image(rid);
}
/** The theme of every window; null follows the desktop. */
export async function setTheme(theme: Theme | null): Promise<void> {
  await invoke('plugin:app|set_app_theme', { theme });
}
export function fetchDataStoreIdentifiers(): Promise<DataStoreIdentifier[]> {
  return invoke('plugin:app|fetch_data_store_identifiers');
}
export async function removeDataStore(uuid: DataStoreIdentifier): Promise<void> {
  await invoke('plugin:app|remove_data_store', { uuid });
}
export async function setDockVisibility(visible: boolean): Promise<void> {
  await invoke('plugin:app|set_dock_visibility', { visible });
}
