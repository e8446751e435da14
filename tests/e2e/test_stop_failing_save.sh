# A stop asked for by the session (SIGTERM) while the settings file cannot
# be written: the failure is said once on standard error, no box waits for
# an answer nobody gives, the program ends normally (status 0, not the
# signal's), and the file keeps what it held.
source "$(dirname "$0")/lib.sh"

write_ini "[MAIN]" "Speed=300" "LastText=$WORK/book.txt"
start_reader
keys Right
# Read-only on purpose: not replaced, not even by the superuser.
chmod a-w "$INI"
before=$(md5sum <"$INI")
kill -TERM "$READER_PID"
status=0
wait "$READER_PID" || status=$?
READER_PID=""
[ "$status" = 0 ] || fail "the reader ended with status $status after SIGTERM"
[ "$(grep -c "Unable to write to $INI" "$LOG")" = 1 ] ||
  fail "the failed save was not reported exactly once on standard error"
[ "$(md5sum <"$INI")" = "$before" ] || fail "the settings file changed"
echo "ok"
