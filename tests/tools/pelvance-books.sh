#!/usr/bin/env bash
# Book files lay out as their plain texts do: the same book as EPUB, HTML,
# FictionBook (UTF-8, windows-1251, zipped) and compressed text gives the
# cells of its hard-wrapped plain text with the wrapped lines joined. Files
# that hold no text are refused with a message naming them.
# Usage: pelvance-books.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
tool="$bin/pelvance-layout"
data=$2/tests/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cells() { env LC_ALL="$1" "$tool" --font "Liberation Mono" --size 10 --width 300 --cells 100000 --join "${@:2}"; }
same() {  # same LOCALE PLAIN BOOK...
  local loc=$1 plain=$2
  shift 2
  cells "$loc" "$plain" > "$tmp/want"
  [ "$(wc -l < "$tmp/want")" -gt 1000 ] || fail "$plain: too few cells"
  for f in "$@"; do
    cells "$loc" "$f" > "$tmp/out" || fail "$f: status $?"
    cmp -s "$tmp/want" "$tmp/out" || fail "$f differs from $plain"
  done
}
same en_US.UTF-8 "$data/text/alice.utf8.txt" "$data/books/alice.epub" "$data/books/alice.html" \
  "$data/books/alice.txt.gz"
same ru_RU.UTF-8 "$data/text/anna.utf8.txt" "$data/books/anna.fb2" "$data/books/anna.cp1251.fb2" \
  "$data/books/anna.fb2.zip"
# Compressed 8-bit and UTF-8 copies of a text that is not hard-wrapped.
same de_DE.UTF-8 "$data/text/kafka.cp1252.txt" "$data/books/kafka.txt.bz2" "$data/books/kafka.txt.xz"
# Its HTML copy (windows-1252 by its <meta>) has one paragraph a line.
awk 'BEGIN { RS = ""; ORS = "\n" } { gsub(/\n/, " "); print }' "$data/text/kafka.utf8.txt" \
  | head -c -1 > "$tmp/kafka-paragraphs.txt"
same de_DE.UTF-8 "$tmp/kafka-paragraphs.txt" "$data/books/kafka.htm"

# Files that are no text, or a book too damaged to read: status 2 and a
# message naming the file and what it looks like; an empty file is an empty
# text as before.
printf '%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n' > "$tmp/paper.pdf"
cp /bin/true "$tmp/program"
printf 'PK\5\6\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' > "$tmp/empty.zip"
head -c 1000 "$data/books/alice.epub" > "$tmp/cut.epub"
: > "$tmp/empty.txt"
refused() {  # refused FILE WORDS
  set +e
  cells en_US.UTF-8 "$1" > /dev/null 2> "$tmp/err"
  local rc=$?
  set -e
  [ "$rc" = 2 ] || fail "$1 gave status $rc"
  grep -qF "$2" "$tmp/err" || fail "$1: $(cat "$tmp/err")"
}
refused "$tmp/paper.pdf" "paper.pdf is a damaged PDF file that Pelvance cannot read"
refused "$tmp/program" "program is not a text or book file that Pelvance can read (it looks like a program)"
refused "$tmp/empty.zip" "(it looks like a zip archive)"
refused "$tmp/cut.epub" "cut.epub is a damaged"
cells en_US.UTF-8 "$tmp/empty.txt" > "$tmp/out" || fail "empty file: status $?"
[ ! -s "$tmp/out" ] || fail "empty file gave cells"

# pelvance-detect reads books the same way: the same choice as for the text.
choice() { LANG=ru_RU.UTF-8 "$bin/pelvance-detect" --patterns "$bin/hyphenation" "$1" | cut -f2; }
want=$(choice "$data/text/anna.utf8.txt")
[ -n "$want" ] || fail "pelvance-detect chose nothing"
for f in anna.fb2 anna.cp1251.fb2 anna.fb2.zip; do
  [ "$(choice "$data/books/$f")" = "$want" ] || fail "pelvance-detect: $f"
done
echo "pelvance-books: ok"
