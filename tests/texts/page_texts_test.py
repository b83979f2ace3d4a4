"""Every text the product's own pages show has a translation in every catalogue of po/nuvel-auth.

The pages mark whole-element texts with data-text and translate what their scripts write with
t('...'); a text missing from a catalogue would show in English on an otherwise translated page.
"""
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
pages = sorted((source / "app" / "assets").glob("*.html"))
catalogues = source / "po" / "nuvel-auth"
languages = (catalogues / "LINGUAS").read_text().split()


def js_string(literal):
    body = re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), literal[1:-1])
    return re.sub(r"\\(.)", r"\1", body)


def page_texts(html):
    texts = set(re.findall(r"<[^>]*\bdata-text\b[^>]*>([^<]+)<", html))
    # t('...' + '...'): the literals of one call, joined.
    for call in re.finditer(r"\bt\(((?:\s*'(?:[^'\\]|\\.)*'\s*\+?)+)\)", html):
        texts.add("".join(js_string(s) for s in re.findall(r"'(?:[^'\\]|\\.)*'", call.group(1))))
    return texts


def translated(po):
    found = {}
    for entry in re.finditer(r'^msgid ((?:".*"\n)+)msgstr ((?:".*"\n)+)', po, re.M):
        join = lambda block: "".join(re.findall(r'"(.*)"', block)).replace('\\"', '"')
        if join(entry.group(1)):
            found[join(entry.group(1))] = join(entry.group(2))
    return found


missing = []
for language in languages:
    catalogue = translated((catalogues / f"{language}.po").read_text())
    for page in pages:
        for text in sorted(page_texts(page.read_text())):
            if not catalogue.get(text):
                missing.append(f"{language}: {page.name}: {text!r}")
if not pages or not languages:
    sys.exit("no pages or no languages found")
if missing:
    sys.exit("texts without a translation:\n" + "\n".join(missing))
print(f"{len(pages)} pages, {len(languages)} languages: every text translated")
