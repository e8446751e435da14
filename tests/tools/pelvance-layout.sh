#!/usr/bin/env bash
# pelvance-layout: one line per cell (index, position, X, width, kind,
# line start, byte), on a monospaced font so that every width is known.
# Usage: pelvance-layout.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
tool="$bin/pelvance-layout"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
layout() { "$tool" --font "Liberation Mono" --size 10 "$@"; }

# The advance of every character of the face.
printf 'a' > "$tmp/a.txt"
w=$(layout --width 1000 "$tmp/a.txt" | cut -f4)
[ "$w" -gt 0 ] || fail "no width"

expect() {  # expect NAME WANT-FILE ARGS...
  local name=$1 want=$2
  shift 2
  layout "$@" > "$tmp/out" || fail "$name: status $?"
  diff "$want" "$tmp/out" || fail "$name"
}
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@"; }

# Leading and doubled blanks are normalised away; no line is full.
printf '  aa \t bb' > "$tmp/t1.txt"
{
  row 0 1 0 "$w" 0 0 97
  row 1 2 "$w" "$w" 3 0 97
  row 2 3 $((2 * w)) "$w" 3 0 32
  row 3 4 $((3 * w)) "$w" 3 0 98
  row 4 5 $((4 * w)) "$w" 3 0 98
} > "$tmp/want"
expect "plain" "$tmp/want" --width 1000 "$tmp/t1.txt"

# CR LF: a line break and a second break, four spaces wide each.
printf 'x\r\ny' > "$tmp/t2.txt"
{
  row 0 1 0 "$w" 0 0 120
  row 1 2 "$w" $((4 * w)) 1 0 32
  row 2 3 $((5 * w)) $((4 * w)) 2 0 32
  row 3 4 $((9 * w)) "$w" 3 0 121
} > "$tmp/want"
expect "line breaks" "$tmp/want" --width 1000 "$tmp/t2.txt"

# A word that does not fit wraps to column 0 and starts a line.
printf 'aa bbb' > "$tmp/t3.txt"
{
  row 0 1 0 "$w" 0 0 97
  row 1 2 "$w" "$w" 3 0 97
  row 2 3 $((2 * w)) "$w" 3 0 32
  row 3 4 0 "$w" 3 1 98
  row 4 5 "$w" "$w" 3 0 98
  row 5 6 $((2 * w)) "$w" 3 0 98
} > "$tmp/want"
expect "wrap" "$tmp/want" --width $((5 * w)) "$tmp/t3.txt"

# --pixels: the glyphs as a picture, each layout line in a band of its own
# as high as one line's picture, with ink in it.
size() { head -n 2 "$1" | tail -n 1; }
layout --width 1000 --pixels "$tmp/a.ppm" "$tmp/a.txt" > /dev/null || fail "pixels: status $?"
layout --width $((5 * w)) --pixels "$tmp/t3.ppm" "$tmp/t3.txt" > /dev/null
read -r aw ah <<< "$(size "$tmp/a.ppm")"
read -r tw th <<< "$(size "$tmp/t3.ppm")"
[ "$(head -n 1 "$tmp/t3.ppm")" = P6 ] || fail "pixels: not a PPM"
[ "$aw" = 1000 ] && [ "$tw" = $((5 * w)) ] && [ "$th" = $((2 * ah)) ] ||
  fail "pixels: $aw x $ah, $tw x $th"
header=$(head -n 3 "$tmp/t3.ppm" | wc -c)
[ "$(stat -c %s "$tmp/t3.ppm")" = $((header + tw * th * 3)) ] || fail "pixels: size"
[ "$(tail -c +$((header + 1)) "$tmp/t3.ppm" | tr -d '\377' | wc -c)" -gt 0 ] || fail "pixels: no ink"

# With patterns the word is split where "xa-" fits; the hyphen cell carries
# the position where the rest begins, and the rest starts a new line. The
# cells of a split word are all of the normal kind, the first one too.
printf '\\patterns{a1b}' > "$tmp/p.tex"
printf 'xaby' > "$tmp/t4.txt"
{
  row 0 1 0 "$w" 3 0 120
  row 1 2 "$w" "$w" 3 0 97
  row 2 3 $((2 * w)) "$w" 3 0 45
  row 3 3 0 "$w" 3 1 98
  row 4 4 "$w" "$w" 3 0 121
} > "$tmp/want"
expect "hyphenated" "$tmp/want" --width $((3 * w)) --hyphen "$tmp/p.tex" "$tmp/t4.txt"
# Without them the whole word wraps instead.
layout --width $((3 * w)) "$tmp/t4.txt" | cut -f7 | tr '\n' ' ' | grep -qx '120 97 98 121 ' ||
  fail "unhyphenated"

# Start position and cell count.
{
  row 0 3 0 "$w" 3 0 32
  row 1 4 "$w" "$w" 3 0 98
} > "$tmp/want"
expect "pos and cells" "$tmp/want" --width 1000 --pos 3 --cells 2 "$tmp/t1.txt"
layout --cells 0 "$tmp/t1.txt" > "$tmp/out"
[ ! -s "$tmp/out" ] || fail "cells 0"
layout --pos 99 "$tmp/t1.txt" > "$tmp/out"
[ ! -s "$tmp/out" ] || fail "start past the end"

# Unicode files lay out exactly as their code-page copies (the program's
# decoding), with and without --join; --join keeps line breaks only between
# paragraphs.
data=$2/tests/data/text
cells() { env LC_ALL="$1" "$tool" --font "Liberation Mono" --size 10 --width 300 --cells 100000 "${@:2}"; }
same() {  # same LOCALE COPY FILE...: every FILE lays out as COPY, joined or not
  local loc=$1 copy=$2
  shift 2
  for join in "" --join; do
    cells "$loc" $join "$data/$copy" > "$tmp/want"
    [ -s "$tmp/want" ] || fail "$copy: no cells"
    for f in "$@"; do
      cells "$loc" $join "$data/$f" > "$tmp/out"
      cmp -s "$tmp/want" "$tmp/out" || fail "$f $join differs from $copy"
    done
  done
}
same en_US.UTF-8 alice.cp1252.txt alice.utf8.txt alice.utf16le.txt alice.utf16be.txt
same ru_RU.UTF-8 anna.cp1251.txt anna.utf8.txt
same de_DE.UTF-8 kafka.cp1252.txt kafka.utf8.txt
breaks() { layout --width 300 --cells 100000 "$@" | cut -f5 | grep -c '^1$' || true; }
[ "$(breaks --join "$data/alice.utf8.txt")" = 7 ] || fail "joined breaks"
[ "$(breaks "$data/alice.utf8.txt")" = 44 ] || fail "breaks without --join"
[ "$(breaks --join "$data/verse.txt")" = "$(breaks "$data/verse.txt")" ] || fail "verse joined"

# Points become pixels at 96 pixels per inch unless --dpi says otherwise:
# twice the resolution, about twice the advance (rounded to whole pixels).
[ "$(layout --dpi 96 --width 1000 "$tmp/a.txt" | cut -f4)" = "$w" ] || fail "--dpi 96 is not the default"
w2=$(layout --dpi 192 --width 1000 "$tmp/a.txt" | cut -f4)
[ "$w2" -ge $((2 * w - 1)) ] && [ "$w2" -le $((2 * w + 1)) ] || fail "--dpi 192: width $w2, at 96: $w"

# -v says the direction the text is read in, from most of its strong
# characters, before any cell.
src=$2/tests/data/scripts
for pair in ar:rtl fa:rtl ur:rtl he:rtl mixed-ar-en:rtl mixed-he-en:rtl mixed-en-ar:ltr \
  mixed-en-he-ar:ltr hi:ltr th:ltr; do
  name=${pair%%:*} want=${pair##*:}
  "$tool" -v --cells 1 "$src/$name.txt" 2> "$tmp/err" > /dev/null || fail "-v $name: status $?"
  grep -qx "direction $want" "$tmp/err" || fail "-v $name: $(cat "$tmp/err")"
done
printf 'abc' > "$tmp/abc.txt"
"$tool" -v --cells 0 "$tmp/abc.txt" 2> "$tmp/err" > /dev/null
grep -qx "direction ltr" "$tmp/err" || fail "-v plain: $(cat "$tmp/err")"

# Errors: status 2 and a message.
for args in "$tmp/none.txt" "--dpi 0 $tmp/t1.txt" "--hyphen $tmp/none.tex $tmp/t1.txt" "--width x $tmp/t1.txt" \
  "--bogus $tmp/t1.txt" "--size" ""; do
  set +e
  # shellcheck disable=SC2086
  layout $args > /dev/null 2> "$tmp/err"
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "'$args' gave status $rc"
  [ -s "$tmp/err" ] || fail "'$args' gave no message"
done
echo "pelvance-layout: ok"
