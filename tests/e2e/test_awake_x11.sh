# On a plain X11 session (no session bus) the X screen saver extension keeps
# the screen on while the line scrolls: the saver does not start however long
# the input is idle, and starts again once the line is paused.
source "$(dirname "$0")/lib.sh"

unset DBUS_SESSION_BUS_ADDRESS
# The saver starts after two seconds without input.
xset s 2 0

saver_state() {
  "$PIXELS" saver | cut -d' ' -f1
}
saver_idle() {
  "$PIXELS" saver | cut -d' ' -f2
}
idle_at_least() {
  [ "$(saver_idle)" -ge "$1" ]
}

write_ini "[MAIN]" "LastText=$WORK/book.txt"
start_reader
wait_until 20 line_has_text || fail "the last text is not shown"
# The saver works on this server: it starts while the reader is paused.
wait_value 30 on saver_state || fail "the screen saver did not start while paused: $VALUE"

# A key ends the saver and starts the line.
keys space
wait_value 30 off saver_state || fail "the screen saver did not end on a key: $VALUE"
line="$((WW - 6)) $((WH - STATUS_HEIGHT - 6)) $((WX + 3)) $((WY + STATUS_HEIGHT + 3))"
before=$(region_digest $line)
wait_region_change 30 $line "$before" || fail "the line does not scroll"
# Three times the saver's delay without input, and the saver is still off.
wait_until 60 idle_at_least 6000 || fail "the input never went idle: $(saver_idle) ms"
[ "$(saver_state)" = off ] || fail "the screen saver started while the line scrolled"

# Paused, the saver starts again after its delay.
keys space
wait_value 30 on saver_state || fail "the screen saver did not start once paused: $VALUE"
echo "ok"
