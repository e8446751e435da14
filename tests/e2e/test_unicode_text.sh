# A UTF-8 book with a UTF-8 file name looks exactly like its 8-bit
# code-page copy under a name in that code page: the same line and the same
# status strip, file name included, pixel for pixel. Once with a western
# book, once with a Cyrillic one under a Russian locale.
source "$(dirname "$0")/lib.sh"

TEXTS=$SRC_DIR/tests/data/text

# show PICTURE LOCALE FILE: starts the reader on FILE as the last text,
# keeps the window's picture as $WORK/PICTURE.png and prints its checksum.
show() {
  local picture=$1 loc=$2 file=$3
  write_ini "[MAIN]" "LastText=$file" "HyphenAutoDetection=0"
  LANG=$loc start_reader
  wait_until 20 line_has_text || fail "$file: the line shows no text"
  wait_until 20 window_settled || fail "$file: the window does not settle"
  keep_window "$picture"
  exit_via_menu
  cat "$WORK/sum"
}

# Names: UTF-8 bytes on disk, and the same name in the code page's bytes.
cp "$TEXTS/alice.utf8.txt" "$WORK/"$'Gr\xc3\xbc\xc3\x9fe aus Wunderland.txt'
cp "$TEXTS/alice.cp1252.txt" "$WORK/"$'Gr\xfc\xdfe aus Wunderland.txt'
cp "$TEXTS/anna.utf8.txt" "$WORK/"$'\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0.txt'
cp "$TEXTS/anna.cp1251.txt" "$WORK/"$'\xc0\xed\xed\xe0.txt'

west_utf8=$(show 1 en_US.UTF-8 "$WORK/"$'Gr\xc3\xbc\xc3\x9fe aus Wunderland.txt')
west_8bit=$(show 2 en_US.UTF-8 "$WORK/"$'Gr\xfc\xdfe aus Wunderland.txt')
[ "$west_utf8" = "$west_8bit" ] ||
  fail "the UTF-8 book and name look different from the code-page copy (1.png, 2.png)"

russian_utf8=$(show 3 ru_RU.UTF-8 "$WORK/"$'\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0.txt')
russian_8bit=$(show 4 ru_RU.UTF-8 "$WORK/"$'\xc0\xed\xed\xe0.txt')
[ "$russian_utf8" = "$russian_8bit" ] ||
  fail "the Cyrillic UTF-8 book and name look different from the code-page copy (3.png, 4.png)"
[ "$russian_utf8" != "$west_utf8" ] || fail "two different books look the same"

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK"/[1-4].png "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
