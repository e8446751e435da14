# A text opened through the Open dialog scrolls with Space, and its reading
# position and name survive to the next start.
source "$(dirname "$0")/lib.sh"

start_reader
line_has_text && fail "the line shows text before one was opened"
open_file_via_menu "$WORK/english.txt"
wait_until 20 line_has_text || fail "the opened text does not show ($(line_ink) dark pixels)"

# The reading position moves with the scroll; the status strip shows it as a
# percentage, so a change there means that it moved.
status=$(region_digest $(status_rect))
keys space
wait_region_change 60 $(status_rect) "$status" || fail "the status strip did not change while scrolling"
keys space
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/english.txt" ] || fail "LastText is '$(ini_get MAIN LastText)'"
[ "$(ini_get MAIN LastDir)" = "$WORK/" ] || fail "LastDir is '$(ini_get MAIN LastDir)'"
[ "$(positions | wc -l)" = 1 ] || fail "expected one stored position, found: $(positions)"
pos=$(positions)
[ "$pos" -gt 1 ] || fail "the reading position did not move while scrolling (stored $pos)"

# The next start shows the file again, at that position: the line has text,
# the status strip carries more than the bare title, and without any
# scrolling the same position is stored again.
start_reader
line_has_text || fail "the last text is not shown at the next start"
screenshot
bg=$(pixel_at "$((WX + 1))" "$((WY + 1))" cached)
title=$(count_other 120 "$STATUS_HEIGHT" "$((WX + 130))" "$WY" "$bg")
[ "$title" -gt 20 ] || fail "the status strip shows no file name, percentage or speed"
exit_via_menu
[ "$(positions)" = "$pos" ] || fail "the text was not shown at position $pos (stored $(positions))"
echo "ok (position $pos)"
