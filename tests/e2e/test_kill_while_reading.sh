# A reader killed outright while it scrolls (a crash, a power cut) keeps a
# recent position: while the line moves the position is saved every minute.
# PELVANCE_POSITION_SAVE_SECONDS, a test seam, makes that every second here,
# so the same path runs without minutes of waiting.
source "$(dirname "$0")/lib.sh"

export PELVANCE_POSITION_SAVE_SECONDS=1
write_ini "[MAIN]" "Speed=3000" "LastText=$WORK/book.txt"
start_reader
keys space

stored_position() {
  positions | head -1
}
moved_past() {
  local p
  p=$(stored_position)
  [ -n "$p" ] && [ "$p" -gt "$1" ]
}
# Two saves while scrolling, the second after the first: the position keeps
# being saved, not only once.
wait_until 60 moved_past 1 || fail "no position was saved while scrolling"
first=$(stored_position)
wait_until 60 moved_past "$first" || fail "the position was saved only once"
seen=$(stored_position)
kill -KILL "$READER_PID"
wait "$READER_PID" 2>/dev/null || true
READER_PID=""
last=$(stored_position)
[ "$last" -ge "$seen" ] || fail "the position went back from $seen to $last"
[ "$(ini_get MAIN LastText)" = "$WORK/book.txt" ] || fail "the settings file lost LastText"
[ "$(ini_get MAIN Speed)" = 3000 ] || fail "the settings file lost Speed"
echo "ok"
