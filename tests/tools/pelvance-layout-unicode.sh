#!/usr/bin/env bash
# pelvance-layout on real UTF-8 texts in scripts no single-byte code page
# has: the text stays Unicode, every character stands in a cell drawn from
# an installed face, Chinese and Japanese break between characters but no
# line begins with closing punctuation or a small kana, and a text that fits
# a code page keeps its default output.
# Usage: pelvance-layout-unicode.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
src=$2
tool="$bin/pelvance-layout"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

closing='、。，．：；？！）」』】〕〉》’”ゃゅょっぁぃぅぇぉャュョッァィゥェォー'
for f in "$src"/tests/data/unicode/*.txt; do
  name=$(basename "$f")
  for width in 180 400; do
    "$tool" --font "Liberation Serif" --size 12 --width "$width" --cells 100000 --utf8 -v "$f" \
      > "$tmp/out" 2> "$tmp/err" || fail "$name: status $?"
    grep -qx 'unicode (from UTF-8)' "$tmp/err" || fail "$name: not read as Unicode"
    [ "$(tail -n 1 "$tmp/err")" = "missing glyphs 0" ] || fail "$name: $(tail -n 1 "$tmp/err")"
    # Every character of the file in a cell of its own, none of them "?".
    if cut -f8 "$tmp/out" | grep -qx '?'; then fail "$name: a cell shows \"?\""; fi
    want=$(tr -d ' \n' < "$f" | wc -m)
    got=$(cut -f8 "$tmp/out" | tr -d ' \n' | wc -m)
    [ "$want" = "$got" ] || fail "$name at $width: $got characters shown of $want"
    # Lines of ideographs and kana break between characters, never before
    # closing punctuation.
    while IFS=$'\t' read -r _ _ _ _ _ start ch _; do
      [ "$start" = 1 ] || continue
      case "$closing" in *"$ch"*) fail "$name at $width: a line begins with $ch" ;; esac
    done < <(cut -f1-8 "$tmp/out")
    case "$name" in
      zh-*|ja.txt)
        lines=$(awk -F'\t' '$6 == 1' "$tmp/out" | wc -l)
        [ "$lines" -gt 3 ] || fail "$name at $width: only $lines line starts" ;;
    esac
  done
done

# A UTF-8 text that fits a code page is read into it as before: seven
# columns, the eighth only on request.
printf 'caf\xc3\xa9 na\xc3\xafve' > "$tmp/fr.txt"
"$tool" --font "Liberation Serif" -v "$tmp/fr.txt" > "$tmp/out" 2> "$tmp/err"
grep -qx 'code page 1252 (from UTF-8)' "$tmp/err" || fail "fitting text: $(head -n 1 "$tmp/err")"
[ "$(awk -F'\t' '{print NF}' "$tmp/out" | sort -u)" = 7 ] || fail "default output changed"
[ "$(sed -n 4p "$tmp/out" | cut -f7)" = 233 ] || fail "é is not byte 233"
"$tool" --font "Liberation Serif" --utf8 "$tmp/fr.txt" > "$tmp/out"
[ "$(sed -n 4p "$tmp/out" | cut -f8)" = "é" ] || fail "--utf8 on a narrow text"
echo ok
