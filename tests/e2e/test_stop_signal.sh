# A stop asked for by the session (SIGTERM) ends the reader as "Exit" does:
# the settings and the reading position are saved.
source "$(dirname "$0")/lib.sh"

start_reader
keys Right
kill -TERM "$READER_PID"
wait_exit 30
[ -e "$INI" ] || fail "SIGTERM ended the reader without saving its settings"
[ "$(ini_get MAIN Speed)" = 330 ] || fail "Speed $(ini_get MAIN Speed) after SIGTERM, expected 330"
echo "ok"
