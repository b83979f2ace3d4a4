// The desktop's dialogs (the opt-in "dialog" plugin): choosing files or a folder, saving, messages
// and questions, each modal to this page's window. Paths the user chooses are granted to the
// application, so commands that take paths (the opener's) admit them.
import { invoke } from './core.js';

/** Files shown in the chooser: by name pattern ("*.txt"), by MIME type ("text/plain"), or both. */
export interface DialogFilter {
  name: string;
  patterns?: string[];
  mimeTypes?: string[];
}

export interface OpenDialogOptions {
  title?: string;
  /** An absolute folder to start in. */
  folder?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  /** Choose folders instead of files (no filters then). */
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  folder?: string;
  filters?: DialogFilter[];
  /** A file name, without "/". */
  suggestedName?: string;
  /** Ask before replacing a file (default true). */
  confirmOverwrite?: boolean;
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageDialogOptions {
  title?: string;
  kind?: MessageKind;
}

/** The chosen path, or null when the user cancelled. */
export async function open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
/** The chosen paths, or null when the user cancelled. */
export async function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export async function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}

/** The path to save to, or null when the user cancelled. */
export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

/** Shows a message with an OK button; resolves when the user closes it. */
export async function message(text: string, options: MessageDialogOptions = {}): Promise<void> {
  await invoke<null>('plugin:dialog|message', { options: { ...options, message: text } });
}

/**
 * Asks a question with two buttons (the second is the default): resolves with the text of the
 * button pressed, or null when the user closed the dialog otherwise.
 */
export async function ask<A extends string, B extends string>(
  text: string,
  buttons: [A, B],
  options: MessageDialogOptions = {},
): Promise<A | B | null> {
  return invoke<A | B | null>('plugin:dialog|ask', { options: { ...options, message: text, buttons } });
}
