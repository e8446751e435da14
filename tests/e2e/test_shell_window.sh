# The shell's own tests that need a real X server: the window's direct
# repaints (tests/shell).
source "$(dirname "$0")/lib.sh"

start_x
"$BIN_DIR/shell_tests" || fail "the shell tests failed"
