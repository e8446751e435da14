# On an English desktop a Russian and a Greek UTF-8 book show their own
# letters: each looks exactly like its code-page copy shown on a desktop of
# its own language, the status strip's Cyrillic file name included, and the
# hyphenation chosen for it is its language's.
source "$(dirname "$0")/lib.sh"

cp "$PATTERNS/ru_RU.tex" "$PATTERNS/el_GR.tex" "$WORK/hyphenation/"
DETECT=$SRC_DIR/tests/data/detect

# show PICTURE LOCALE FILE: the reader on FILE as the last text with the
# hyphenation detected; the window's checksum, and the chosen pattern file
# in $WORK/hyphen.
show() {
  local picture=$1 loc=$2 file=$3
  write_ini "[MAIN]" "LastText=$file" "HyphenAutoDetection=1"
  LANG=$loc start_reader
  wait_until 20 line_has_text || fail "$file: the line shows no text"
  wait_until 20 window_settled || fail "$file: the window does not settle"
  keep_window "$picture"
  exit_via_menu
  ini_get MAIN HyphenFile >"$WORK/hyphen"
  cat "$WORK/sum"
}

ru_utf8="$WORK/"$'\xd0\x9a\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0.txt'  # Книга.txt
ru_8bit="$WORK/"$'\xca\xed\xe8\xe3\xe0.txt'
cp "$DETECT/ru.txt" "$ru_utf8"
iconv -f UTF-8 -t CP1251 "$DETECT/ru.txt" >"$ru_8bit"
# The same name in two folders, so that the status strips match too.
mkdir -p "$WORK/utf8" "$WORK/cp1253"
el_utf8=$WORK/utf8/greek.txt
el_8bit=$WORK/cp1253/greek.txt
cp "$DETECT/el.txt" "$el_utf8"
iconv -f UTF-8 -t CP1253 "$DETECT/el.txt" >"$el_8bit"

ru_english=$(show 1 en_US.UTF-8 "$ru_utf8")
[ "$(cat "$WORK/hyphen")" = hyphenation/ru_RU.tex ] || fail "Russian book: $(cat "$WORK/hyphen")"
ru_russian=$(show 2 ru_RU.UTF-8 "$ru_8bit")
[ "$ru_english" = "$ru_russian" ] ||
  fail "the Russian book on an English desktop differs from its copy on a Russian one (1.png, 2.png)"

el_english=$(show 3 en_US.UTF-8 "$el_utf8")
[ "$(cat "$WORK/hyphen")" = hyphenation/el_GR.tex ] || fail "Greek book: $(cat "$WORK/hyphen")"
el_greek=$(show 4 el_GR.UTF-8 "$el_8bit")
[ "$el_english" = "$el_greek" ] ||
  fail "the Greek book on an English desktop differs from its copy on a Greek one (3.png, 4.png)"

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK"/[1-4].png "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
