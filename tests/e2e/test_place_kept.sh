# The window's place is stored only where the window system put the window:
# a start that ends in an error box, an Exit right after it, or an end before
# the window was shown never stores a place the window did not have.
# The third argument "openbox" runs the test under that window manager.
source "$(dirname "$0")/lib.sh"

if [ "${3:-none}" = openbox ]; then
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup installs it)"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  wait_until 30 "$BIN_DIR/e2e-cover" owned WM_S0 || fail "openbox did not start"
fi

start_reader_with() {
  (cd "$WORK" && exec ./pelvance "$@") >>"$LOG" 2>&1 &
  READER_PID=$!
}
window_ready() {
  wait_until 60 window_visible || fail "the reading window did not appear"
  wait_until 30 strip_shown || fail "the status strip was not painted"
}

write_ini "[MAIN]" "Left=200" "Top=300" "Width=500"
mkdir "$WORK/refused.txt"  # a name the program cannot read as a file
for run in $(seq 20); do
  start_reader_with "$WORK/refused.txt"
  wait_named_window Pelvance
  keys Return
  if [ $((run % 2)) = 0 ]; then
    # Exit from the menu as soon as the window can be reached.
    window_ready
    exit_via_menu
  else
    # The session ends the program as soon as the box has gone.
    wait_until 30 eval '[ -z "$(named_window Pelvance)" ]' || fail "the error box did not close"
    kill -TERM "$READER_PID"
    wait_exit
  fi
  [ "$(ini_get MAIN Left) $(ini_get MAIN Top)" = "200 300" ] ||
    fail "run $run stored the place $(ini_get MAIN Left),$(ini_get MAIN Top) instead of 200,300"
done
echo "ok"
