# The shell's own tests that need a real X server: the window's repaints and
# real exposes (tests/shell). lib.sh has started the X server.
source "$(dirname "$0")/lib.sh"

"$BIN_DIR/shell_tests" || fail "the shell tests failed"
