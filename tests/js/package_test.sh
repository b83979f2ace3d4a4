#!/usr/bin/env bash
# The page API as its npm package: `npm pack` builds and ships every module with its declarations,
# the licence and the README; a page installed against the tarball type-checks exactly as the
# README shows it (its TypeScript block with its tsconfig block), and the README's import map names
# every module the package has.
#   package_test.sh <js source dir> <node> <tsc>
set -euo pipefail
js=$1 node=$2 tsc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Packed from a copy, so the test writes nothing into the source tree.
mkdir "$work/package"
cp -r "$js/src" "$js/package.json" "$js/tsconfig.json" "$js/README.md" "$js/LICENSE" "$work/package/"
ln -s "$js/node_modules" "$work/package/node_modules"
tarball=$(cd "$work/package" && npm pack --silent --pack-destination "$work" | tail -n 1)
listing=$(tar -tzf "$work/$tarball" | sort)
for file in package/LICENSE package/README.md package/package.json; do
  grep -qx "$file" <<<"$listing" || { echo "the package lacks $file; it has:"; echo "$listing"; exit 1; }
done
for source in "$js"/src/*.ts; do
  name=$(basename "$source" .ts)
  for file in "package/dist/$name.js" "package/dist/$name.d.ts"; do
    grep -qx "$file" <<<"$listing" || { echo "the package lacks $file; it has:"; echo "$listing"; exit 1; }
  done
  specifier=$([ "$name" = index ] && echo corvel || echo "corvel/$name")
  grep -q "\"$specifier\": \"/corvel/$name.js\"" "$js/README.md" ||
    { echo "the README's import map does not name $specifier"; exit 1; }
done
tar -xzOf "$work/$tarball" package/package.json | "$node" -e '
  const p = JSON.parse(require("fs").readFileSync(0, "utf8"));
  if (p.license !== "MIT" || p.private) throw new Error(`license ${p.license}, private ${p.private}`);
  for (const m of ["./core", "./event", "./window", "./webview", "./menu", "./app", "./path", "./image", "./dpi", "."]) {
    if (!p.exports[m] || !p.exports[m].types || !p.exports[m].default) throw new Error(`no exports for ${m}`);
  }'

# A page's project with the tarball installed, its files taken from the README's code blocks.
mkdir "$work/page"
echo '{ "name": "page", "private": true, "type": "module" }' >"$work/page/package.json"
(cd "$work/page" && npm install --offline --no-audit --no-fund --silent "$work/$tarball")
awk '/^```ts$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$js/README.md" >"$work/page/page.ts"
awk '/^```json$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$js/README.md" >"$work/page/tsconfig.json"
[ -s "$work/page/page.ts" ] && [ -s "$work/page/tsconfig.json" ] || { echo "the README has no ts or json block"; exit 1; }
"$node" "$tsc" -p "$work/page/tsconfig.json"
echo "packed $tarball; the README's page type-checks against it"
