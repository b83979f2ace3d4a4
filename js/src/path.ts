// Standard directories and text operations on paths, answered by the engine.
import { internals, invoke } from './core.js';

export enum BaseDirectory {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
}

/** A base directory, with `path` appended when given. */
export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string> {
  return invoke('plugin:path|resolve_directory', { directory, path: path ?? null });
}

export const audioDir = () => resolveDirectory(BaseDirectory.Audio);
export const cacheDir = () => resolveDirectory(BaseDirectory.Cache);
export const configDir = () => resolveDirectory(BaseDirectory.Config);
export const dataDir = () => resolveDirectory(BaseDirectory.Data);
export const localDataDir = () => resolveDirectory(BaseDirectory.LocalData);
export const documentDir = () => resolveDirectory(BaseDirectory.Document);
export const downloadDir = () => resolveDirectory(BaseDirectory.Download);
export const pictureDir = () => resolveDirectory(BaseDirectory.Picture);
export const publicDir = () => resolveDirectory(BaseDirectory.Public);
export const videoDir = () => resolveDirectory(BaseDirectory.Video);
export const resourceDir = () => resolveDirectory(BaseDirectory.Resource);
export const tempDir = () => resolveDirectory(BaseDirectory.Temp);
export const appConfigDir = () => resolveDirectory(BaseDirectory.AppConfig);
export const appDataDir = () => resolveDirectory(BaseDirectory.AppData);
export const appLocalDataDir = () => resolveDirectory(BaseDirectory.AppLocalData);
export const appCacheDir = () => resolveDirectory(BaseDirectory.AppCache);
export const appLogDir = () => resolveDirectory(BaseDirectory.AppLog);
export const desktopDir = () => resolveDirectory(BaseDirectory.Desktop);
export const executableDir = () => resolveDirectory(BaseDirectory.Executable);
export const fontDir = () => resolveDirectory(BaseDirectory.Font);
export const homeDir = () => resolveDirectory(BaseDirectory.Home);
export const runtimeDir = () => resolveDirectory(BaseDirectory.Runtime);
export const templateDir = () => resolveDirectory(BaseDirectory.Template);

/** A path inside the resource directory; ".." and a leading "/" stay inside it. */
export function resolveResource(resourcePath: string): Promise<string> {
  return resolveDirectory(BaseDirectory.Resource, resourcePath);
}

/** The platform's path separator ("/"). */
export function sep(): string {
  return pathConstants().sep;
}
/** The platform's delimiter of path lists (":"). */
export function delimiter(): string {
  return pathConstants().delimiter;
}

function pathConstants(): { sep: string; delimiter: string } {
  const constants = internals().plugins.path;
  if (!constants) throw new Error('the engine did not publish its path separators to this page');
  return constants;
}

/** An absolute, normalised path: the paths applied in order to the current directory. */
export function resolve(...paths: string[]): Promise<string> {
  return invoke('plugin:path|resolve', { paths });
}
export function normalize(path: string): Promise<string> {
  return invoke('plugin:path|normalize', { path });
}
export function join(...paths: string[]): Promise<string> {
  return invoke('plugin:path|join', { paths });
}
export function dirname(path: string): Promise<string> {
  return invoke('plugin:path|dirname', { path });
}
/** The extension, without the dot. */
export function extname(path: string): Promise<string> {
  return invoke('plugin:path|extname', { path });
}
/** The last component, without `ext` when it ends with it. */
export function basename(path: string, ext?: string): Promise<string> {
  return invoke('plugin:path|basename', { path, ext: ext ?? null });
}
export function isAbsolute(path: string): Promise<boolean> {
  return invoke('plugin:path|is_absolute', { path });
}
