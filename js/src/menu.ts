// Menus and menu items the engine builds for this page. Each object lives in the page's resource
// table; an item's `action` runs when the user activates it, through a channel.
import { Channel, invoke, Resource } from './core.js';
import type { Position } from './dpi.js';
import { transformImage, type ImageLike } from './image.js';
import type { Window } from './window.js';

export type ItemKind = 'Menu' | 'MenuItem' | 'Predefined' | 'Submenu' | 'Check' | 'Icon';

/** Icons of the desktop's icon theme, by name. */
export enum NativeIcon {
  Add = 'Add',
  Advanced = 'Advanced',
  Bluetooth = 'Bluetooth',
  Bookmarks = 'Bookmarks',
  Caution = 'Caution',
  ColorPanel = 'ColorPanel',
  ColumnView = 'ColumnView',
  Computer = 'Computer',
  EnterFullScreen = 'EnterFullScreen',
  Everyone = 'Everyone',
  ExitFullScreen = 'ExitFullScreen',
  FlowView = 'FlowView',
  Folder = 'Folder',
  FolderBurnable = 'FolderBurnable',
  FolderSmart = 'FolderSmart',
  FollowLinkFreestanding = 'FollowLinkFreestanding',
  FontPanel = 'FontPanel',
  GoLeft = 'GoLeft',
  GoRight = 'GoRight',
  Home = 'Home',
  IChatTheater = 'IChatTheater',
  IconView = 'IconView',
  Info = 'Info',
  InvalidDataFreestanding = 'InvalidDataFreestanding',
  LeftFacingTriangle = 'LeftFacingTriangle',
  ListView = 'ListView',
  LockLocked = 'LockLocked',
  LockUnlocked = 'LockUnlocked',
  MenuMixedState = 'MenuMixedState',
  MenuOnState = 'MenuOnState',
  MobileMe = 'MobileMe',
  MultipleDocuments = 'MultipleDocuments',
  Network = 'Network',
  Path = 'Path',
  PreferencesGeneral = 'PreferencesGeneral',
  QuickLook = 'QuickLook',
  RefreshFreestanding = 'RefreshFreestanding',
  Refresh = 'Refresh',
  Remove = 'Remove',
  RevealFreestanding = 'RevealFreestanding',
  RightFacingTriangle = 'RightFacingTriangle',
  Share = 'Share',
  Slideshow = 'Slideshow',
  SmartBadge = 'SmartBadge',
  StatusAvailable = 'StatusAvailable',
  StatusNone = 'StatusNone',
  StatusPartiallyAvailable = 'StatusPartiallyAvailable',
  StatusUnavailable = 'StatusUnavailable',
  StopProgressFreestanding = 'StopProgressFreestanding',
  StopProgress = 'StopProgress',
  TrashEmpty = 'TrashEmpty',
  TrashFull = 'TrashFull',
  User = 'User',
  UserAccounts = 'UserAccounts',
  UserGroup = 'UserGroup',
  UserGuest = 'UserGuest',
}

/** A native icon, or an image. */
export type MenuIcon = NativeIcon | ImageLike;

export interface AboutMetadata {
  name?: string;
  version?: string;
  shortVersion?: string;
  authors?: string[];
  comments?: string;
  copyright?: string;
  license?: string;
  website?: string;
  websiteLabel?: string;
  credits?: string;
  icon?: ImageLike;
}

export type PredefinedMenuItemKind =
  | 'Separator'
  | 'Copy'
  | 'Cut'
  | 'Paste'
  | 'SelectAll'
  | 'Undo'
  | 'Redo'
  | 'Minimize'
  | 'Maximize'
  | 'Fullscreen'
  | 'Hide'
  | 'HideOthers'
  | 'ShowAll'
  | 'CloseWindow'
  | 'Quit'
  | 'Services'
  | 'BringAllToFront'
  | { About: AboutMetadata | null };

export interface MenuItemOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  accelerator?: string;
  /** Runs with the item's id when the user activates it. */
  action?: (id: string) => void;
}
export interface CheckMenuItemOptions extends MenuItemOptions {
  checked: boolean;
}
export interface IconMenuItemOptions extends MenuItemOptions {
  icon: MenuIcon;
}
export interface SubmenuOptions {
  id?: string;
  text: string;
  enabled?: boolean;
  items?: MenuItemLike[];
  icon?: MenuIcon;
}
export interface PredefinedMenuItemOptions {
  item: PredefinedMenuItemKind;
  text?: string;
}
export interface MenuOptions {
  id?: string;
  items?: MenuItemLike[];
}

/** An existing item, or the options of a new one. */
export type MenuItemLike =
  | MenuItemBase
  | MenuItemOptions
  | CheckMenuItemOptions
  | IconMenuItemOptions
  | SubmenuOptions
  | PredefinedMenuItemOptions;

type ItemReference = [number, string, ItemKind];

/** The part all menu objects share: a resource id, a menu id and a kind. */
export class MenuItemBase extends Resource {
  readonly #id: string;
  readonly #kind: ItemKind;

  /** @internal */
  protected constructor(rid: number, id: string, kind: ItemKind) {
    super(rid);
    this.#id = id;
    this.#kind = kind;
  }

  get id(): string {
    return this.#id;
  }

  get kind(): ItemKind {
    return this.#kind;
  }

  /** @internal */
  protected call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:menu|${command}`, { rid: this.rid, kind: this.#kind, ...args });
  }

  /** @internal Creates an object in the engine and answers its resource id and menu id. */
  protected static async make(
    kind: ItemKind,
    options: Record<string, unknown> | undefined,
    action?: (id: string) => void,
  ): Promise<[number, string]> {
    const handler = new Channel<string>((id) => action?.(id));
    return invoke<[number, string]>('plugin:menu|new', {
      kind,
      options: options ? itemPayload(options) : null,
      handler,
    });
  }
}

function transformIcon(icon: MenuIcon | null | undefined): unknown {
  if (icon === null || icon === undefined) return null;
  return typeof icon === 'string' && icon in NativeIcon ? icon : transformImage(icon as ImageLike);
}

function transformPredefined(item: PredefinedMenuItemKind): unknown {
  if (typeof item === 'string' || item.About === null) return item;
  return { About: { ...item.About, icon: transformImage(item.About.icon) } };
}

/** The wire form of one `items` element, or of the options of `new`. */
function itemPayload(item: MenuItemLike | Record<string, unknown>): unknown {
  if (item instanceof MenuItemBase) return [item.rid, item.kind];
  const { action, items, icon, item: predefined, ...rest } = item as Record<string, unknown> & {
    action?: (id: string) => void;
    items?: MenuItemLike[];
    icon?: MenuIcon;
    item?: PredefinedMenuItemKind;
  };
  const payload: Record<string, unknown> = { ...rest };
  if (action) payload.handler = new Channel<string>(action);
  if (items) payload.items = items.map(itemPayload);
  if (icon !== undefined) payload.icon = transformIcon(icon);
  if (predefined !== undefined) payload.item = transformPredefined(predefined);
  return payload;
}

function itemsPayload(items: MenuItemLike | MenuItemLike[]): unknown[] {
  return (Array.isArray(items) ? items : [items]).map(itemPayload);
}

/** A handle of the class that matches an item reference's kind. */
function fromReference([rid, id, kind]: ItemReference): MenuItemBase {
  switch (kind) {
    case 'Menu':
      return new (Menu as unknown as new (rid: number, id: string) => Menu)(rid, id);
    case 'Submenu':
      return new (Submenu as unknown as new (rid: number, id: string) => Submenu)(rid, id);
    case 'Check':
      return new (CheckMenuItem as unknown as new (rid: number, id: string) => CheckMenuItem)(rid, id);
    case 'Icon':
      return new (IconMenuItem as unknown as new (rid: number, id: string) => IconMenuItem)(rid, id);
    case 'Predefined':
      return new (PredefinedMenuItem as unknown as new (rid: number, id: string) => PredefinedMenuItem)(rid, id);
    case 'MenuItem':
      return new (MenuItem as unknown as new (rid: number, id: string) => MenuItem)(rid, id);
  }
}

function windowLabel(window: Window | string | undefined): string | null {
  if (window === undefined) return null;
  return typeof window === 'string' ? window : window.label;
}

/** The container operations of menus and submenus. */
abstract class MenuContainer extends MenuItemBase {
  async append(items: MenuItemLike | MenuItemLike[]): Promise<void> {
    await this.call('append', { items: itemsPayload(items) });
  }
  /** Each element goes to the start as it comes, so the last ends up first. */
  async prepend(items: MenuItemLike | MenuItemLike[]): Promise<void> {
    await this.call('prepend', { items: itemsPayload(items) });
  }
  async insert(items: MenuItemLike | MenuItemLike[], position: number): Promise<void> {
    await this.call('insert', { items: itemsPayload(items), position });
  }
  async remove(item: MenuItemBase): Promise<void> {
    await this.call('remove', { item: [item.rid, item.kind] });
  }
  async removeAt(position: number): Promise<MenuItemBase | null> {
    const removed = await this.call<ItemReference | null>('remove_at', { position });
    return removed ? fromReference(removed) : null;
  }
  async items(): Promise<MenuItemBase[]> {
    const list = await this.call<ItemReference[]>('items');
    return list.map(fromReference);
  }
  /** The direct child with that id, or null. */
  async get(id: string): Promise<MenuItemBase | null> {
    const found = await this.call<ItemReference | null>('get', { id });
    return found ? fromReference(found) : null;
  }
  /**
   * Shows the menu as a context menu of a window (default: this page's), at a point or where the
   * desktop puts it.
   *
   * `at` is a position in the window, from the top-left corner of its content, not a position in
   * the page: a menu bar above the webview, or a webview placed elsewhere in the window, moves the
   * page away from that corner. A page turns a mouse event's `clientX`/`clientY` into a window
   * position by adding its webview's position in the window; `devicePixelRatio` carries both the
   * window's scale and the page's zoom:
   *
   * ```ts
   * addEventListener('contextmenu', async (event) => {
   *   event.preventDefault();
   *   const offset = await getCurrentWebview().position();
   *   await menu.popup(new PhysicalPosition(offset.x + Math.round(event.clientX * devicePixelRatio),
   *                                         offset.y + Math.round(event.clientY * devicePixelRatio)));
   * });
   * ```
   */
  async popup(at?: Position, window?: Window | string): Promise<void> {
    await this.call('popup', { window: windowLabel(window), at: at ?? null });
  }
}

export class Menu extends MenuContainer {
  /** @internal */
  protected constructor(rid: number, id: string) {
    super(rid, id, 'Menu');
  }

  static async new(options?: MenuOptions): Promise<Menu> {
    const [rid, id] = await MenuItemBase.make('Menu', options as Record<string, unknown> | undefined);
    return new Menu(rid, id);
  }

  /** The engine's default menu bar (Edit, Window, Help). */
  static async default(): Promise<Menu> {
    const [rid, id] = await invoke<[number, string]>('plugin:menu|create_default');
    return new Menu(rid, id);
  }

  /** Makes this the menu of every window without its own; answers the previous application menu. */
  async setAsAppMenu(): Promise<Menu | null> {
    const previous = await invoke<[number, string] | null>('plugin:menu|set_as_app_menu', { rid: this.rid });
    return previous ? new Menu(previous[0], previous[1]) : null;
  }

  /** Makes this the menu of a window (default: this page's); answers its previous menu. */
  async setAsWindowMenu(window?: Window | string): Promise<Menu | null> {
    const previous = await invoke<[number, string] | null>('plugin:menu|set_as_window_menu', {
      rid: this.rid,
      window: windowLabel(window),
    });
    return previous ? new Menu(previous[0], previous[1]) : null;
  }
}

export class Submenu extends MenuContainer {
  /** @internal */
  protected constructor(rid: number, id: string) {
    super(rid, id, 'Submenu');
  }

  static async new(options: SubmenuOptions): Promise<Submenu> {
    const [rid, id] = await MenuItemBase.make('Submenu', options as unknown as Record<string, unknown>);
    return new Submenu(rid, id);
  }

  text(): Promise<string> {
    return this.call('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
  isEnabled(): Promise<boolean> {
    return this.call('is_enabled');
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await this.call('set_enabled', { enabled });
  }
  /** null removes the icon. */
  async setIcon(icon: MenuIcon | null): Promise<void> {
    await this.call('set_icon', { icon: transformIcon(icon) });
  }
  async setAsWindowsMenuForNSApp(): Promise<void> {
    await invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
  }
  async setAsHelpMenuForNSApp(): Promise<void> {
    await invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
  }
}

export class MenuItem extends MenuItemBase {
  /** @internal */
  protected constructor(rid: number, id: string, kind: ItemKind = 'MenuItem') {
    super(rid, id, kind);
  }

  static async new(options: MenuItemOptions): Promise<MenuItem> {
    const { action, ...rest } = options;
    const [rid, id] = await MenuItemBase.make('MenuItem', rest, action);
    return new MenuItem(rid, id);
  }

  text(): Promise<string> {
    return this.call('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
  isEnabled(): Promise<boolean> {
    return this.call('is_enabled');
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await this.call('set_enabled', { enabled });
  }
  /** null removes the accelerator. */
  async setAccelerator(accelerator: string | null): Promise<void> {
    await this.call('set_accelerator', { accelerator });
  }
}

export class CheckMenuItem extends MenuItem {
  /** @internal */
  protected constructor(rid: number, id: string) {
    super(rid, id, 'Check');
  }

  static override async new(options: CheckMenuItemOptions): Promise<CheckMenuItem> {
    const { action, ...rest } = options;
    const [rid, id] = await MenuItemBase.make('Check', rest, action);
    return new CheckMenuItem(rid, id);
  }

  isChecked(): Promise<boolean> {
    return invoke('plugin:menu|is_checked', { rid: this.rid });
  }
  async setChecked(checked: boolean): Promise<void> {
    await invoke('plugin:menu|set_checked', { rid: this.rid, checked });
  }
}

export class IconMenuItem extends MenuItem {
  /** @internal */
  protected constructor(rid: number, id: string) {
    super(rid, id, 'Icon');
  }

  static override async new(options: IconMenuItemOptions): Promise<IconMenuItem> {
    const { action, ...rest } = options;
    const [rid, id] = await MenuItemBase.make('Icon', rest, action);
    return new IconMenuItem(rid, id);
  }

  /** null removes the icon. */
  async setIcon(icon: MenuIcon | null): Promise<void> {
    await this.call('set_icon', { icon: transformIcon(icon) });
  }
}

export class PredefinedMenuItem extends MenuItemBase {
  /** @internal */
  protected constructor(rid: number, id: string) {
    super(rid, id, 'Predefined');
  }

  static async new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem> {
    const [rid, id] = await MenuItemBase.make('Predefined', options as unknown as Record<string, unknown>);
    return new PredefinedMenuItem(rid, id);
  }

  text(): Promise<string> {
    return this.call('text');
  }
  async setText(text: string): Promise<void> {
    await this.call('set_text', { text });
  }
}
