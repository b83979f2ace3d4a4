// Every change is saved natively, the window's title counting the saves; "Clear" in the menu
// empties the editor.
import { invoke } from 'corvel/core';
import { listen } from 'corvel/event';
import { getCurrentWindow } from 'corvel/window';

const note = document.getElementById('note');
const status = document.getElementById('status');
const win = getCurrentWindow();

note.addEventListener('input', async () => {
  try {
    const saves = await invoke('plugin:notes|save', { text: note.value });
    status.textContent = `Saved ${saves} times.`;
    await win.setTitle(`Notes (${saves} saves)`);
  } catch (error) {
    status.textContent = `Not saved: ${error}`;
  }
});

await listen('note-cleared', () => {
  note.value = '';
  status.textContent = 'Cleared.';
});
await win.setTitle('Notes (unsaved)');
