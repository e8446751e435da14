# While the line scrolls the desktop's screen saver is asked to keep the
# screen on, and only then: pausing, minimizing, ending and crashing let it
# go; the screen saver starting and the session locking pause the line, and
# nothing starts it again by itself. A session bus and a second bus playing
# the system bus are the test's own, with a stand-in for the screen saver
# service and logind (session_standin.py).
source "$(dirname "$0")/lib.sh"

PY=/usr/bin/python3
command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed (scripts/setup installs it)"
"$PY" -c 'import dbus, gi' 2>/dev/null || fail "python3-dbus and python3-gi are not installed"

BUS_PIDS=()
STANDIN_PID=""
awake_cleanup() {
  [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null
  for pid in "${BUS_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  e2e_cleanup
}
trap awake_cleanup EXIT

# Starts a bus of its own and prints its address.
start_bus() {
  local file=$WORK/bus-$1
  : >"$file"
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$file" 2>"$WORK/bus-$1.log" &
  BUS_PIDS+=($!)
  wait_until 30 test -s "$file" || fail "the $1 bus did not start"
  head -1 "$file"
}
DBUS_SESSION_BUS_ADDRESS=$(start_bus session)
DBUS_SYSTEM_BUS_ADDRESS=$(start_bus system)
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS

EVENTS=$WORK/session.log
: >"$EVENTS"
"$PY" "$SRC_DIR/tests/e2e/session_standin.py" "$EVENTS" "$DBUS_SYSTEM_BUS_ADDRESS" \
  2>"$WORK/standin.log" &
STANDIN_PID=$!
wait_until 30 grep -qx ready "$EVENTS" || fail "the stand-in did not start: $(cat "$WORK/standin.log")"

# What the screen saver has heard since the stand-in was ready, one event a
# line ("Inhibit 1 Pelvance", "UnInhibit 1", "Dropped 2").
saver_events() {
  grep -E '^(Inhibit|UnInhibit|Dropped) ' "$EVENTS" | tr '\n' ',' | sed 's/,$//'
}
wait_events() {
  wait_value 30 "$1" saver_events || fail "the screen saver heard '$VALUE', expected '$1'"
}

write_ini "[MAIN]" "LastText=$WORK/book.txt"
start_reader
wait_until 20 line_has_text || fail "the last text is not shown"
[ -z "$(saver_events)" ] || fail "a paused reader asked to keep the screen on: $(saver_events)"

keys space
wait_events "Inhibit 1 Pelvance"
keys space
wait_events "Inhibit 1 Pelvance,UnInhibit 1"

# The screen saver starts: the line waits. When it stops, the line still
# waits: Space starts it (Inhibit 3) and stops it again (UnInhibit 3); a
# line that had started by itself would have been stopped by that Space.
keys space
wait_events "Inhibit 1 Pelvance,UnInhibit 1,Inhibit 2 Pelvance"
kill -USR1 "$STANDIN_PID"
wait_events "Inhibit 1 Pelvance,UnInhibit 1,Inhibit 2 Pelvance,UnInhibit 2"
kill -HUP "$STANDIN_PID"
keys space
wait_events "Inhibit 1 Pelvance,UnInhibit 1,Inhibit 2 Pelvance,UnInhibit 2,Inhibit 3 Pelvance"
keys space
so_far="Inhibit 1 Pelvance,UnInhibit 1,Inhibit 2 Pelvance,UnInhibit 2,Inhibit 3 Pelvance,UnInhibit 3"
wait_events "$so_far"

# logind locks the session the reader belongs to.
wait_until 30 grep -qx "Session $READER_PID" "$EVENTS" || fail "the reader never asked logind for its session"
keys space
wait_events "$so_far,Inhibit 4 Pelvance"
kill -USR2 "$STANDIN_PID"
so_far="$so_far,Inhibit 4 Pelvance,UnInhibit 4"
wait_events "$so_far"

# Ending while the line scrolls lets the screen go.
keys space
wait_events "$so_far,Inhibit 5 Pelvance"
kill -TERM "$READER_PID"
wait_exit
wait_until 30 bash -c "grep -qxE '(UnInhibit|Dropped) 5' '$EVENTS'" ||
  fail "ending the reader kept the screen on: $(saver_events)"
so_far=$(saver_events)

# The strip's minimize box: the line waits.
start_reader
keys space
wait_events "$so_far,Inhibit 6 Pelvance"
S=$STATUS_HEIGHT
xdotool mousemove "$((WX + WW - 2 * S + S / 2))" "$((WY + S / 2))" click 1
so_far="$so_far,Inhibit 6 Pelvance,UnInhibit 6"
wait_events "$so_far"
kill -TERM "$READER_PID"
wait_exit

# A crash: the bus drops what the reader held.
start_reader
keys space
wait_events "$so_far,Inhibit 7 Pelvance"
kill -KILL "$READER_PID"
wait "$READER_PID" 2>/dev/null || true
READER_PID=""
wait_events "$so_far,Inhibit 7 Pelvance,Dropped 7"
echo "ok"
