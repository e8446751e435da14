#!/usr/bin/env bash
# Compares what two builds lay out, cell by cell: pelvance-layout of each over
# the sample texts of tests/data/text in three faces at three sizes, narrow and
# wide lines, with the English pattern file where the build made one. Fonts
# are the tests' pinned set, so both builds see the same faces.
# Usage: bench/layout_compare.sh [--pixels] OLD_BINDIR NEW_BINDIR [SOURCEDIR]
# With --pixels (both tools must have the option) the glyphs each build draws
# are compared too, byte for byte.
# Prints one line per case that differs and a count; status 1 when any does.
set -euo pipefail
pixels=0
if [ "${1:-}" = --pixels ]; then
  pixels=1
  shift
fi
old=$1
new=$2
src=${3:-$(cd "$(dirname "$0")/.." && pwd)}
conf=$(dirname "$new")/test-fonts/fonts.conf
[ -f "$conf" ] || { echo "no pinned font configuration at $conf" >&2; exit 2; }
export FONTCONFIG_FILE=$conf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hyphen=()
pattern=$(ls "$new"/hyphenation/en_US.tex 2>/dev/null || true)
[ -n "$pattern" ] && hyphen=(--hyphen "$pattern")

cases=0
differ=0
for text in "$src"/tests/data/text/*.txt; do
  for font in "Liberation Sans" "Liberation Serif" "DejaVu Sans Mono"; do
    for size in 9 11 16; do
      for width in 300 1200; do
        args=(--font "$font" --size "$size" --width "$width" --cells 4000 "${hyphen[@]}")
        oldArgs=("${args[@]}")
        newArgs=("${args[@]}")
        if [ "$pixels" = 1 ]; then
          oldArgs+=(--pixels "$tmp/old.ppm")
          newArgs+=(--pixels "$tmp/new.ppm")
        fi
        "$old/pelvance-layout" "${oldArgs[@]}" "$text" > "$tmp/old" 2>&1 || true
        "$new/pelvance-layout" "${newArgs[@]}" "$text" > "$tmp/new" 2>&1 || true
        cases=$((cases + 1))
        if ! cmp -s "$tmp/old" "$tmp/new"; then
          differ=$((differ + 1))
          echo "differs: $(basename "$text") $font $size pt, $width px"
        elif [ "$pixels" = 1 ] && ! cmp -s "$tmp/old.ppm" "$tmp/new.ppm"; then
          differ=$((differ + 1))
          echo "pixels differ: $(basename "$text") $font $size pt, $width px"
        fi
      done
    done
  done
done
echo "$cases cases, $differ differ"
[ "$differ" -eq 0 ]
