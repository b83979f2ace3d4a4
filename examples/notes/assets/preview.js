// Shows the last saved note and names the window after it.
import { listen } from 'corvel/event';
import { getCurrentWindow } from 'corvel/window';

const text = document.getElementById('text');
const win = getCurrentWindow();

await listen('note-saved', async ({ payload }) => {
  text.textContent = payload.text;
  await win.setTitle(payload.text ? `Preview: ${payload.text}` : 'Preview');
});
await listen('note-cleared', async () => {
  text.textContent = '';
  await win.setTitle('Preview (cleared)');
});
await win.setTitle('Preview (empty)');
