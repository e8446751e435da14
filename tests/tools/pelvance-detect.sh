#!/usr/bin/env bash
# pelvance-detect: "text<TAB>chosen pattern file" per text.
# Usage: pelvance-detect.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
src=$2
tool="$bin/pelvance-detect"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LANG=en_US.UTF-8 LC_ALL=

# Hand-made files: names relative to the folder, a text no file breaks
# gives None, and an English text keeps to the files named for English.
mkdir -p "$tmp/p/sub"
printf '\\patterns{ 1a1 1e1 1o1 }' > "$tmp/p/de_DE.tex"
printf '\\patterns{ e1r }' > "$tmp/p/sub/en_US.tex"
printf 'the every of the thermal and the lake\n' > "$tmp/english.txt"
printf 'xyz\n' > "$tmp/none.txt"
"$tool" --patterns "$tmp/p" "$tmp/english.txt" "$tmp/none.txt" > "$tmp/out"
printf '%s\tsub/en_US.tex\n%s\tNone\n' "$tmp/english.txt" "$tmp/none.txt" > "$tmp/want"
diff "$tmp/want" "$tmp/out" || fail "hand-made files"

# A pattern file that cannot be read (one too big to load, sparse on disk)
# is reported once and left out.
printf '%%' > "$tmp/p/sub/en_GB.tex"
truncate -s 2G "$tmp/p/sub/en_GB.tex"
"$tool" --patterns "$tmp/p" "$tmp/english.txt" "$tmp/english.txt" > "$tmp/out" 2> "$tmp/err"
[ "$(cut -f2 "$tmp/out" | sort -u)" = "sub/en_US.tex" ] || fail "unreadable file: $(cat "$tmp/out")"
[ "$(grep -c en_GB.tex "$tmp/err")" = 1 ] || fail "unreadable file reported: $(cat "$tmp/err")"
rm "$tmp/p/sub/en_GB.tex"

# Missing folder or text: status 2, a message naming it, no output.
for args in "--patterns $tmp/missing $tmp/english.txt" "--patterns $tmp/p $tmp/missing.txt" \
  "--patterns $tmp/p"; do
  set +e
  # shellcheck disable=SC2086
  "$tool" $args > "$tmp/out" 2> "$tmp/err"
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "$args gave status $rc"
  [ -s "$tmp/err" ] || fail "$args gave no message"
  [ ! -s "$tmp/out" ] || fail "$args gave output"
done
grep -q "missing.txt" <(set +e; "$tool" --patterns "$tmp/p" "$tmp/missing.txt" 2>&1) ||
  fail "message does not name the missing text"

# The shipped set from the program's folder, with texts in the code page of
# their readers' locale.
if [ -f "$bin/hyphenation/en_US.tex" ]; then
  for case in en:en_US:1252 de:de_DE:1252 ru:ru_RU:1251 el:el_GR:1253 cs:cs_CZ:1250; do
    IFS=: read -r lang locale cp <<< "$case"
    iconv -f UTF-8 -t "CP$cp" "$src/tests/data/detect/$lang.txt" > "$tmp/$lang.txt"
    got=$(LANG=$locale.UTF-8 "$tool" "$tmp/$lang.txt" | cut -f2)
    case "$got" in
      hyphenation/"$lang"_*.tex) ;;
      *) fail "$lang text chose '$got'" ;;
    esac
  done
  # Texts in scripts no code page holds get the set in UTF-8 of their
  # script, Hindi and Marathi told apart by their common words.
  for lang in hi mr bn ta te; do
    got=$(LANG=en_US.UTF-8 "$tool" "$src/tests/data/scripts/$lang.txt" | cut -f2)
    [ "$got" = "hyphenation/${lang}_IN.tex" ] || fail "$lang text chose '$got'"
  done
else
  [ -z "${PELVANCE_REQUIRE_SYSTEM_DATA:-}" ] || fail "$bin/hyphenation was not built"
  echo "note: $bin/hyphenation not built; shipped-set check skipped"
  exit 77
fi
echo ok
