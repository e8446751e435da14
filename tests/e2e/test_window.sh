# The window's own controls: a right click on the status strip opens the
# menu, dragging the strip moves the window,
# dragging its right edge widens it, and a press on the close box ends the
# program before the button is released; the new place and width are stored.
source "$(dirname "$0")/lib.sh"

start_reader
S=$STATUS_HEIGHT
# A right press on the strip opens the menu there, as on the text.
xdotool mousemove "$((WX + 50))" "$((WY + S / 2))" click 3
wait_until 15 other_window_open || fail "a right click on the status strip opened no menu"
keys Escape
wait_until 15 bash -c "! xdotool search --onlyvisible --pid $READER_PID | grep -vxq $WID" ||
  fail "the menu did not close"
drag "$((WX + 50))" "$((WY + S / 2))" 120 80
wait_value 30 "169 202 409 $WH" window_geometry ||
  fail "dragging the status strip by 120,80 gave the window place and size $VALUE"

WX=169 WY=202
drag "$((WX + WW - 2))" "$((WY + WH - 8))" 60 0
wait_value 30 "169 202 469 $WH" window_geometry ||
  fail "dragging the right edge by 60 gave the window place and size $VALUE"
WW=469
# The line is laid out for the new width: the underline rule of the paused
# empty line runs along the whole of it.
rule_covers_line() {
  [ "$("$PIXELS" count live "$((WX + 3))" "$((WY + WH - 4))" "$((WW - 6))" 1 000000)" = "$((WW - 6))" ]
}
wait_until 30 rule_covers_line ||
  fail "the rule covers $("$PIXELS" count live "$((WX + 3))" "$((WY + WH - 4))" "$((WW - 6))" 1 000000) of $((WW - 6)) columns after widening"

# Close box: a press is enough.
xdotool mousemove "$((WX + WW - 6))" "$((WY + S / 2))" mousedown 1
wait_exit 30
xdotool mouseup 1
[ "$(ini_get MAIN Left),$(ini_get MAIN Top),$(ini_get MAIN Width)" = "169,202,469" ] ||
  fail "stored place $(ini_get MAIN Left),$(ini_get MAIN Top) width $(ini_get MAIN Width)"

# The stored place and width are where the next start opens.
start_reader
[ "$WX,$WY,$WW" = "169,202,469" ] || fail "the next start opened at $WX,$WY width $WW"
exit_via_menu
echo "ok"
