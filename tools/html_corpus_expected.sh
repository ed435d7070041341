#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes, beside every fragment NAME.html of the HTML corpus, NAME.txt: the text a browser gives
# for it (the body's innerText, which is what a browser offers as plain text when it copies), as
# Debian's chromium computes it headless. The tests compare the converter with these files and
# never run a browser; run this again when fragments are added:
#   tools/html_corpus_expected.sh [CORPUS_DIR]     (default tests/conversion/html-corpus)
# Fragments whose name starts with "alt-" hold pictures: for them each <img alt="..."> is first
# replaced by its alternative text, which the program keeps on purpose where a browser drops it.
# Needs: chromium, python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "${1:-$here/../tests/conversion/html-corpus}" && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed (apt-get install chromium)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=()
for f in "$corpus"/*.html; do
    names+=("$(basename "$f" .html)")
done
[ ${#names[@]} -gt 0 ] || { echo "no fragments in $corpus" >&2; exit 1; }

# One page loads every fragment in a frame of its own, as the browser would open the file, and
# once all have loaded writes each frame's text, JSON-encoded, into a <pre> that --dump-dom prints.
{
    printf '<!DOCTYPE html><meta charset="utf-8"><body>\n'
    for name in "${names[@]}"; do
        printf '<iframe data-name="%s" src="file://%s/%s.html"></iframe>\n' "$name" "$corpus" "$name"
    done
    cat <<'EOF'
<pre id="out"></pre>
<script>
window.addEventListener('load', () => {
    const out = {};
    for (const frame of document.querySelectorAll('iframe')) {
        const name = frame.dataset.name;
        const doc = frame.contentDocument;
        if (!doc || !doc.body) { out[name] = null; continue; }
        if (name.startsWith('alt-')) {
            for (const img of Array.from(doc.querySelectorAll('img[alt]')))
                img.replaceWith(doc.createTextNode(img.getAttribute('alt')));
        }
        out[name] = doc.body.innerText;
    }
    document.getElementById('out').textContent = JSON.stringify(out);
});
</script>
EOF
} >"$work/page.html"

chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --allow-file-access-from-files --user-data-dir="$work/profile" \
    --virtual-time-budget=10000 --dump-dom "file://$work/page.html" >"$work/dom.html" 2>"$work/chromium.log" ||
    { cat "$work/chromium.log" >&2; exit 1; }

python3 - "$work/dom.html" "$corpus" <<'EOF'
import html, json, re, sys
dom = open(sys.argv[1], encoding='utf-8').read()
m = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
if not m or not m.group(1):
    sys.exit('the page wrote no texts')
texts = json.loads(html.unescape(m.group(1)))
for name, text in sorted(texts.items()):
    if text is None:
        sys.exit(f'{name}: the browser could not open the fragment')
    with open(f'{sys.argv[2]}/{name}.txt', 'w', encoding='utf-8', newline='') as f:
        f.write(text)
print(f'wrote {len(texts)} expected texts')
EOF
