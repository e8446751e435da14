# A book file opens as its text; a PDF and a program give the error box and
# leave the open book, its place and the settings as they were.
source "$(dirname "$0")/lib.sh"

cp "$SRC_DIR/tests/data/books/alice.epub" "$WORK/"
printf '%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n' >"$WORK/paper.pdf"
cp /bin/true "$WORK/program"

start_reader
open_file_via_menu "$WORK/alice.epub"
wait_until 20 line_has_text || fail "the book does not show ($(line_ink) dark pixels)"
line_rect="$WW $((WH - STATUS_HEIGHT)) $WX $((WY + STATUS_HEIGHT))"
# shellcheck disable=SC2086
shown=$(region_digest $line_rect)

for refused in paper.pdf program; do
  open_file_via_menu "$WORK/$refused"
  wait_named_window Pelvance
  keys Return
  wait_named_window_gone pelvance
  reader_running || fail "the reader ended after $refused"
  # shellcheck disable=SC2086
  [ "$(region_digest $line_rect)" = "$shown" ] || fail "the line changed after $refused"
done

exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/alice.epub" ] || fail "LastText is '$(ini_get MAIN LastText)'"
[ "$(positions | wc -l)" = 1 ] || fail "expected only the book's position, found: $(positions)"
echo "ok"
