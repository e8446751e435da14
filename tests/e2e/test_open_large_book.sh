# A 10 000-page PDF is read while the window goes on: the strip shows
# "Opening... N%" and keeps changing as the reading goes on, the line keeps
# the text it showed, and Escape cancels the reading, which leaves the text,
# its place and the last text as they were. Opened again and left to finish,
# the book is shown and becomes the last text.
source "$(dirname "$0")/lib.sh"

python3 "$SRC_DIR/tests/e2e/make_pdf.py" "$WORK/long.pdf" 10000 50 20

write_ini "[MAIN]" "LastText=$WORK/book.txt"
start_reader
wait_until 20 line_has_text || fail "the last text is not shown"
line_rect="$WW $((WH - STATUS_HEIGHT)) $WX $((WY + STATUS_HEIGHT))"
# shellcheck disable=SC2086
line=$(region_digest $line_rect)
# shellcheck disable=SC2046
title=$(region_digest $(status_rect))

# Whether the strip shows something else than the title and DIGEST.
strip_moved() {
  local now
  # shellcheck disable=SC2046
  now=$(region_digest $(status_rect))
  [ "$now" != "$title" ] && [ "$now" != "$1" ]
}

open_file_via_menu "$WORK/long.pdf"
# The strip shows the progress, and shows it anew as the reading goes on:
# the window paints while the book is read.
# shellcheck disable=SC2046
wait_until 60 strip_moved "$title" || fail "the strip never showed the opening"
# shellcheck disable=SC2046
progress=$(region_digest $(status_rect))
screenshot
keep_window opening
wait_until 60 strip_moved "$progress" || fail "the strip stood still while the book was read"
# shellcheck disable=SC2086
[ "$(region_digest $line_rect)" = "$line" ] || fail "the line changed before the book was ready"

keys Escape
# shellcheck disable=SC2046
wait_value 10 "$title" region_digest $(status_rect) || fail "Escape did not bring the title back"
# shellcheck disable=SC2086
[ "$(region_digest $line_rect)" = "$line" ] || fail "the line changed after the reading was cancelled"
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/book.txt" ] || fail "LastText is '$(ini_get MAIN LastText)'"
[ "$(positions)" = 1 ] || fail "expected only the text's position, found: $(positions)"

start_reader
wait_until 20 line_has_text || fail "the last text is not shown again"
open_file_via_menu "$WORK/long.pdf"
# shellcheck disable=SC2086
wait_region_change 300 $line_rect "$line" || fail "the book was never shown"
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/long.pdf" ] || fail "LastText is '$(ini_get MAIN LastText)'"
echo "ok"
