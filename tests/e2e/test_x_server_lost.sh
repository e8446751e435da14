# The X server goes away under a running reader (a display server crash, a
# logout that ends the server first): the reader ends without a crash
# signal, and the settings are saved whole, the reading position with them.
source "$(dirname "$0")/lib.sh"

write_ini "[MAIN]" "JoinLines=0" "LastText=$WORK/book.txt"
start_reader
before=$(region_digest $(status_rect))
keys Right Right
# The new speed shows in the status strip once the keys were handled.
wait_region_change 30 $(status_rect) "$before" || fail "the speed did not change"
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=""
unset DISPLAY
wait_until 60 bash -c "! kill -0 $READER_PID 2>/dev/null" || fail "the reader did not end"
rc=0
wait "$READER_PID" || rc=$?
READER_PID=""
echo "the reader ended with status $rc"
[ "$rc" -lt 128 ] || fail "the reader ended by signal $((rc - 128))"
[ "$(ini_get MAIN Speed)" = 360 ] || fail "Speed $(ini_get MAIN Speed), expected 360"
[ "$(ini_get MAIN JoinLines)" = 0 ] || fail "JoinLines $(ini_get MAIN JoinLines), expected 0"
[ "$(ini_get MAIN LastText)" = "$WORK/book.txt" ] || fail "LastText $(ini_get MAIN LastText)"
[ "$(ini_get MAIN HyphenAutoDetection)" = 1 ] || fail "the keys after LastText are missing"
[ "$(positions)" = 1 ] || fail "positions: $(positions | tr '\n' ' ')"
tr -d '\r' <"$INI" | awk '/^\[/ { inside = ($0 == "[Position Files]"); next } inside' |
  grep -q "=$WORK/book.txt\$" || fail "the position has no path"
echo "ok"
