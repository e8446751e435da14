# The speed keys, the page keys and "Jump to start", seen in the settings
# the reader stores at exit.
source "$(dirname "$0")/lib.sh"

write_ini "[MAIN]" "LastText=$WORK/book.txt"
start_reader
wait_until 20 line_has_text || fail "the last text is not shown"
keys Right Right Next
exit_via_menu
[ "$(ini_get MAIN Speed)" = 360 ] || fail "two Right arrows gave speed $(ini_get MAIN Speed), expected 360"
[ "$(positions)" = 101 ] || fail "Page Down from the start gave position $(positions), expected 101"

start_reader
keys Next Next Prior
exit_via_menu
[ "$(positions)" = 201 ] || fail "Page Down twice and Page Up from 101 gave $(positions), expected 201"

start_reader
open_menu
keys Down Right Return  # Navigate, Jump to start
exit_via_menu
[ "$(positions)" = 1 ] || fail "Jump to start gave position $(positions), expected 1"
[ "$(ini_get MAIN Speed)" = 360 ] || fail "the speed did not survive a restart: $(ini_get MAIN Speed)"
echo "ok"
