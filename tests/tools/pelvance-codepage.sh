#!/usr/bin/env bash
# A text keeps its own script whatever the desktop's language: the code page
# travels with the text through pelvance-layout and pelvance-detect.
# Usage: pelvance-codepage.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
patterns="$bin/hyphenation"
[ -d "$patterns" ] || fail "no pattern files in $patterns"

# language, its locale, its Windows code page, the other 8-bit encodings
# its texts come in.
rows="en en_US 1252 ISO-8859-1
de de_DE 1252 ISO-8859-15
fr fr_FR 1252 ISO-8859-15
es es_ES 1252 ISO-8859-1
it it_IT 1252 ISO-8859-1
nl nl_NL 1252 ISO-8859-1
pt pt_PT 1252 ISO-8859-1
cs cs_CZ 1250 ISO-8859-2
sk sk_SK 1250 ISO-8859-2
pl pl_PL 1250 ISO-8859-2
hu hu_HU 1250 ISO-8859-2
ru ru_RU 1251 KOI8-R,ISO-8859-5,IBM866
uk uk_UA 1251 KOI8-U,IBM866
bg bg_BG 1251 ISO-8859-5,KOI8-R
el el_GR 1253 ISO-8859-7"

layout() { pelvance_locale=$1; shift; LANG=$pelvance_locale LC_ALL= "$bin/pelvance-layout" --cells 400 "$@"; }

total=0
same=0
# Detection is checked at the end, each desktop's files in one run of the
# tool: it reads the whole pattern catalogue at every start.
declare -A want_lang
while read -r lang locale cp others; do
  utf8="$src/tests/data/detect/$lang.txt"
  # Each sample short (as it is) and long (repeated to about 100 KB).
  for size in short long; do
    u="$tmp/$lang.$size.utf8.txt"
    # What the code page lacks is left out of every copy.
    if [ $size = short ]; then cat "$utf8"; else
      for _ in $(seq 120); do cat "$utf8"; done
    fi | iconv -c -f UTF-8 -t "CP$cp" > "$tmp/$lang.$size.cp.txt"
    iconv -f "CP$cp" -t UTF-8 "$tmp/$lang.$size.cp.txt" > "$u"
    layout "$locale.UTF-8" "$tmp/$lang.$size.cp.txt" > "$tmp/want"
    for desktop in en_US.UTF-8 ru_RU.UTF-8; do
      layout "$desktop" "$u" > "$tmp/got" || fail "layout $u"
      cmp -s "$tmp/want" "$tmp/got" || fail "$lang $size UTF-8 under $desktop differs from cp$cp"
    done
    want_lang[$u]=$lang
    IFS=, read -ra encs <<< "$others"
    for enc in "windows-$cp" "${encs[@]}"; do
      e="$tmp/$lang.$size.$enc.txt"
      iconv -c -f UTF-8 -t "$enc" "$u" > "$e" || true
      for desktop in en_US.UTF-8 ru_RU.UTF-8; do
        total=$((total + 1))
        layout "$desktop" "$e" > "$tmp/got" || fail "layout $e"
        if cmp -s "$tmp/want" "$tmp/got"; then
          same=$((same + 1))
        else
          echo "differs: $lang $size $enc under $desktop" >&2
        fi
      done
      want_lang[$e]=$lang
    done
  done
done <<< "$rows"
echo "8-bit copies laid out as their code-page copy: $same of $total"
for desktop in en_US.UTF-8 ru_RU.UTF-8; do
  LANG=$desktop LC_ALL= "$bin/pelvance-detect" --patterns "$patterns" "${!want_lang[@]}" \
    > "$tmp/detected" || fail "detect under $desktop"
  [ "$(wc -l < "$tmp/detected")" = "${#want_lang[@]}" ] ||
    fail "detect under $desktop answered $(wc -l < "$tmp/detected") of ${#want_lang[@]} files"
  while IFS=$'\t' read -r file pattern _; do
    [ "${pattern:0:2}" = "${want_lang[$file]}" ] ||
      fail "$(basename "$file") under $desktop: $pattern, not ${want_lang[$file]}"
  done < "$tmp/detected"
done
[ $((same * 100)) -ge $((total * 95)) ] || fail "only $same of $total 8-bit copies"

# -v says what was decided, before the cells: a text that fits a code page
# is held in it; one that mixes scripts no code page holds together is kept
# as Unicode.
printf 'caf\xC3\xA9 na\xC3\xAFve\n' > "$tmp/latin.txt"
printf 'caf\xC3\xA9 \xD0\xB8\n' > "$tmp/mixed.txt"
for row in "latin.txt:code page 1252 (from UTF-8)" "mixed.txt:unicode (from UTF-8)"; do
  LANG=en_US.UTF-8 LC_ALL= "$bin/pelvance-layout" -v --cells 1 "$tmp/${row%%:*}" 2> "$tmp/err" > /dev/null
  # The first line only: a sanitizer build adds its own report to standard error at exit.
  [ "$(head -n 1 "$tmp/err")" = "${row#*:}" ] || fail "layout -v ${row%%:*}: $(cat "$tmp/err")"
done
iconv -f UTF-8 -t KOI8-R "$src/tests/data/detect/ru.txt" > "$tmp/koi.txt"
line=$(LANG=en_US.UTF-8 LC_ALL= "$bin/pelvance-detect" -v --patterns "$patterns" "$tmp/koi.txt")
[ "$line" = "$tmp/koi.txt	ru_RU.tex	code page 1251 (from KOI8-R)" ] || fail "detect -v: $line"
echo ok
