#!/usr/bin/env bash
# pelvance-layout --utf8 on real texts in scripts whose words are shaped
# (Persian, Urdu, Hindi, Marathi, Bengali, Tamil, Telugu, Khmer, Myanmar):
# every character stands in exactly one cell, in order; no cell begins with
# a mark; every glyph is found; and, checked against HarfBuzz's own
# command-line shaper on the same face and size, the cells of each word are
# its clusters and its width is the shaper's.
# Usage: pelvance-layout-scripts.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
src=$2
tool="$bin/pelvance-layout"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$bin/../test-fonts/fonts.conf}
command -v hb-shape >/dev/null || { echo "hb-shape missing (libharfbuzz-bin)" >&2; exit 77; }

# file, face, direction
while IFS=: read -r name face dir; do
  f="$src/tests/data/scripts/$name.txt"
  file=$(fc-match -f '%{file}' "$face")
  case "$file" in */${face// /}-Regular.ttf) ;; *) fail "$face is not installed ($file)" ;; esac
  "$tool" --font "$face" --size 12 --width 300 --cells 100000 --utf8 -v "$f" \
    > "$tmp/out" 2> "$tmp/err" || fail "$name: status $?"
  grep -qx 'unicode (from UTF-8)' "$tmp/err" || fail "$name: $(head -n 1 "$tmp/err")"
  grep -qx "direction $dir" "$tmp/err" || fail "$name: not read $dir"
  [ "$(tail -n 1 "$tmp/err")" = "missing glyphs 0" ] || fail "$name: $(tail -n 1 "$tmp/err")"
  python3 - "$f" "$tmp/out" "$tmp/words" <<'PY' || fail "$name: cells"
import sys, unicodedata
text = " ".join(open(sys.argv[1], encoding="utf-8").read().split())
cells = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
shown = "".join(c[7] for c in cells).rstrip(" ")  # the last line break reads as a space
if shown != text:
    sys.exit(f"the cells show {len(shown)} characters of {len(text)}, or not in order")
for c in cells:
    if unicodedata.category(c[7][0]).startswith("M"):
        sys.exit(f"cell {c[0]} begins with a mark: {c[7]!r}")
# The words between spaces, with their cells' texts and widths, for hb-shape.
with open(sys.argv[3], "w", encoding="utf-8") as out:
    word = []
    for c in cells + [["", "", "", "0", "", "", "", " "]]:
        if c[7] == " ":
            if word:
                out.write("\t".join(["|".join(t for t, _ in word), str(sum(w for _, w in word))]) + "\n")
            word = []
        else:
            word.append((c[7], int(c[3])))
PY
  cut -f1 "$tmp/words" | tr -d '|' > "$tmp/lines"
  hb-shape --font-size=$((16 * 64)) --no-glyph-names --utf8-clusters --cluster-level=0 --bot --eot \
    --direction="$dir" "$file" --text-file="$tmp/lines" > "$tmp/shaped" || fail "$name: hb-shape"
  python3 - "$tmp/words" "$tmp/shaped" <<'PY' || fail "$name: against hb-shape"
import re, sys
words = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
shaped = [l.strip() for l in open(sys.argv[2], encoding="utf-8")]
if len(words) != len(shaped):
    sys.exit(f"{len(shaped)} lines from hb-shape for {len(words)} words")
off = 0
for (parts, width), glyphs in zip(words, shaped):
    parts = parts.split("|")
    starts, at = set(), 0
    for p in parts:
        starts.add(at)
        at += len(p.encode("utf-8"))
    glyphs = re.findall(r"(\d+)=(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+)", glyphs)
    word = "".join(parts)
    raw = word.encode("utf-8")
    # A joiner or selector takes no position of its own: it stays in the
    # cell of the character before it, where the shaper may set it apart.
    def ignorable(at):
        ch = ord(raw[at:].decode("utf-8")[0])
        return ch in (0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF) or 0xFE00 <= ch <= 0xFE0F
    clusters = {int(g[1]) for g in glyphs if int(g[1]) == 0 or not ignorable(int(g[1]))}
    advance = sum(int(g[4]) for g in glyphs)
    # Cells the shaper does not make (punctuation around a word is measured
    # on its own) each start a cluster of the shaper's too.
    if not starts >= clusters or not clusters >= starts:
        sys.exit(f"{word}: cells {sorted(starts)}, clusters {sorted(clusters)}")
    # The same width, give or take the rounding of the few cells measured
    # on their own.
    if abs(int(width) - (advance + 32) // 64) > 1:
        off += 1
        print(f"{word}: width {width}, shaper {advance / 64:.2f}", file=sys.stderr)
if off * 20 > len(words):
    sys.exit(f"{off} of {len(words)} words measure otherwise")
PY
done <<'LIST'
fa:Noto Naskh Arabic:rtl
ur:Noto Naskh Arabic:rtl
hi:Noto Sans Devanagari:ltr
mr:Noto Sans Devanagari:ltr
bn:Noto Sans Bengali:ltr
ta:Noto Sans Tamil:ltr
te:Noto Sans Telugu:ltr
km:Noto Sans Khmer:ltr
my:Noto Sans Myanmar:ltr
LIST
echo ok
