# A file dragged from a file manager (a small Qt window that drags files as
# text/uri-list) and dropped on the reading window opens as "Open text..."
# would open it: the first of several files.
source "$(dirname "$0")/lib.sh"

[ -x "$BIN_DIR/pelvance_drag_source" ] || fail "no drag source at $BIN_DIR/pelvance_drag_source"
start_reader
line_has_text && fail "the line shows text before anything was dropped"

"$BIN_DIR/pelvance_drag_source" "$WORK/german.txt" "$WORK/book.txt" >>"$LOG" 2>&1 &
SOURCE_PID=$!
# The source goes too, and the test's status is kept for the usual clean-up.
trap 'rc=$?; set +e; kill $SOURCE_PID 2>/dev/null; (exit $rc); e2e_cleanup' EXIT
wait_until 30 bash -c "xdotool search --onlyvisible --name '^drag source\$' >/dev/null 2>&1" ||
  fail "the drag source did not appear"
read -r SX SY _ _ < <(WID=$(xdotool search --onlyvisible --name '^drag source$' | head -1) &&
  xdotool getwindowgeometry --shell "$WID" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y, 0, 0}')

# Press in the source, move over the text line in steps (the drag protocol
# follows the pointer), release there.
drop_on_reader() {
  xdotool mousemove "$((SX + 40))" "$((SY + 40))"
  sleep 0.2
  xdotool mousedown 1
  local i tx=$((WX + 150)) ty=$((WY + WH - 8))
  for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
    xdotool mousemove "$((SX + 40 + (tx - SX - 40) * i / 12))" "$((SY + 40 + (ty - SY - 40) * i / 12))"
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
}
drop_on_reader
wait_until 20 line_has_text || fail "the dropped file does not show ($(line_ink) dark pixels)"
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/german.txt" ] || fail "LastText is '$(ini_get MAIN LastText)'"
[ "$(ini_get MAIN LastDir)" = "$WORK/" ] || fail "LastDir is '$(ini_get MAIN LastDir)'"
echo "ok"
