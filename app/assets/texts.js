// The texts of the product's own pages in the user's language. A page loads this script, marks
// every element whose whole text is translated with `data-text` (its English text is the key),
// and awaits `pageTexts()` for a function that gives the translation of one English text. The
// translations are the catalogues of po/nuvel-auth, one JSON file per language under /texts/;
// English, the pages' own language, is what shows when the user's languages have none.
window.pageTexts = async () => {
  let texts = {};
  let lang = 'en';
  try {
    const available = await (await fetch('/texts/languages.json')).json();
    // navigator.languages are the user's languages (the engine gives WebKit the desktop's),
    // most wanted first: "de-ch" is served by "de" too.
    for (const tag of navigator.languages || [navigator.language]) {
      const code = String(tag).toLowerCase();
      const found = [code, code.split('-')[0]].find((c) => c === 'en' || available.includes(c));
      if (!found) continue;
      if (found !== 'en') texts = await (await fetch('/texts/' + found + '.json')).json();
      lang = found;
      break;
    }
  } catch (e) {
    // No catalogue: the English texts stay.
  }
  const t = (english) => (Object.hasOwn(texts, english) ? texts[english] : english);
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = t(element.textContent);
  return t;
};
