// Every change is saved natively, the window's title counting the saves; the Note menu opens a
// file the user chooses, saves to one, copies the note, and "Clear" empties the editor. Only
// files chosen in the dialogs can be read or written: native code refuses any other path.
import { invoke } from 'corvel/core';
import { writeText } from 'corvel/clipboard';
import { open, save } from 'corvel/dialog';
import { listen } from 'corvel/event';
import { homeDir } from 'corvel/path';
import { getCurrentWindow } from 'corvel/window';

const note = document.getElementById('note');
const status = document.getElementById('status');
const win = getCurrentWindow();
const filters = [{ name: 'Text', patterns: ['*.txt', '*.md'], mimeTypes: ['text/plain'] }];
// The file the note was opened from or last saved to.
let file = null;

const fileName = (path) => path.slice(path.lastIndexOf('/') + 1);
const folderOf = (path) => path.slice(0, path.lastIndexOf('/')) || '/';
// The dialogs start beside the current file, else in the home folder.
const startIn = async () => (file ? folderOf(file) : homeDir());

async function changed() {
  const saves = await invoke('plugin:notes|save', { text: note.value });
  status.textContent = `Saved ${saves} times.`;
  await win.setTitle(file ? `Notes: ${fileName(file)}` : `Notes (${saves} saves)`);
}

async function openFile() {
  const path = await open({ title: 'Open a note', filters, folder: await startIn() });
  if (path === null) return;
  note.value = await invoke('plugin:notes|load', { path });
  file = path;
  await changed();
  status.textContent = `Opened ${path}.`;
}

async function saveFile(ask) {
  let path = file;
  if (ask || path === null) {
    path = await save({ title: 'Save the note', filters, folder: await startIn(),
                        suggestedName: file ? fileName(file) : 'note.txt' });
    if (path === null) return;
  }
  await invoke('plugin:notes|save_to', { path, text: note.value });
  file = path;
  status.textContent = `Saved to ${path}.`;
  await win.setTitle(`Notes: ${fileName(path)}`);
}

async function copyNote() {
  await writeText(note.value);
  status.textContent = 'Copied.';
}

const actions = { open: openFile, save: () => saveFile(false), 'save-as': () => saveFile(true), copy: copyNote };

// Each action says in the status line why it did not happen.
const attempt = (action) => action().catch((error) => { status.textContent = `Not done: ${error}`; });

note.addEventListener('input', () => attempt(changed));

await listen('note-menu', ({ payload }) => {
  const action = actions[payload.action];
  if (action) attempt(action);
});
await listen('note-cleared', () => {
  note.value = '';
  status.textContent = 'Cleared.';
});
await win.setTitle('Notes (unsaved)');
