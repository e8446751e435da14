# An error that reaches the window system is shown in the error box and the
# program goes on: a settings file that cannot be written is reported at
# exit, and the program still ends once the box is closed.
source "$(dirname "$0")/lib.sh"

mkdir "$INI"  # a folder where the settings file should be
start_reader
open_menu
keys Up Return  # Exit
wait_named_window Pelvance
reader_running || fail "the program ended without showing the error"
keys Return
wait_exit
echo "ok"
