"""Every text the engine looks up has a translation in every catalogue of po/corvel.

xgettext finds the texts in the engine's and the runtime's sources: the literals given to
engine_text(), engine_text_format() and engine_text_mark(). msgcmp then says which a catalogue
lacks (untranslated and fuzzy entries count as lacking), and msgfmt checks each translation of a
printf-style text against the placeholders of its source, which xgettext flags. Looking texts up
in another domain than the engine's own would escape all this, so no source does.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

source = pathlib.Path(sys.argv[1])
catalogues = source / "po" / "corvel"
languages = (catalogues / "LINGUAS").read_text().split()
sources = sorted(str(p) for d in ("engine", "runtime") for p in (source / d).rglob("*") if p.suffix in (".cpp", ".h"))
if not languages or not sources:
    sys.exit("no languages or no sources found")

failures = []
direct = re.compile(r"\b(?:g_)?d?c?gettext\s*\(|\bg_dngettext\s*\(")
for path in sources:
    if path.endswith("runtime/desktop/engine_texts.cpp"):
        continue
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        if direct.search(line):
            failures.append(f"{path}:{number}: looks a text up without engine_text(): {line.strip()}")


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


with tempfile.TemporaryDirectory() as work:
    template = pathlib.Path(work) / "corvel.pot"
    status, output = run("xgettext", "--language=C++", "--from-code=UTF-8", "--no-location", "-k",
                         "--keyword=engine_text", "--keyword=engine_text_mark",
                         "--keyword=engine_text_format", "--flag=engine_text_format:1:c-format",
                         "-o", str(template), *sources)
    if status != 0:
        sys.exit("xgettext failed:\n" + output)
    count = len(re.findall(r'^msgid "(?!")', template.read_text(), re.M))
    if count == 0:
        sys.exit("xgettext found no texts of the engine")
    for language in languages:
        catalogue = catalogues / f"{language}.po"
        status, output = run("msgcmp", str(catalogue), str(template))
        if status != 0:
            failures.append(f"{language}.po lacks texts of the engine:\n{output}")
        merged = pathlib.Path(work) / f"{language}.po"
        status, output = run("msgmerge", "--quiet", "--no-fuzzy-matching", "-o", str(merged), str(catalogue),
                             str(template))
        if status == 0:
            status, output = run("msgfmt", "--check-format", "-o", "/dev/null", str(merged))
        if status != 0:
            failures.append(f"{language}.po: the placeholders of a translation differ from its text's:\n{output}")

if failures:
    sys.exit("\n".join(failures))
print(f"{count} texts of the engine, {len(languages)} languages: every text translated")
