# The dialogs: the find box moves the reading position to the match, and the
# Preferences dialog with its font dialog changes the font, the underline,
# stay-on-top and the joining of wrapped lines only when it ends with OK.
source "$(dirname "$0")/lib.sh"

cp "$DATA_DIR/find.txt" "$WORK/"
write_ini "[MAIN]" "HyphenAutoDetection=0" "LastText=$WORK/find.txt"
start_reader
open_menu
keys Down Right Down Return  # Navigate, Find from current...
wait_named_window "Enter the string"
xdotool type "TARGET"
keys Return
wait_named_window_gone "Enter the string"
exit_via_menu
[ "$(positions)" = 24 ] || fail "finding \"TARGET\" gave position $(positions), expected 24"

# Preferences: "Font..." has the focus; the font dialog's face box has its
# text selected, so typing a face chooses it; Return is OK in both dialogs.
open_preferences() {
  open_menu
  keys Down Down Down Down Down Return
  wait_named_window Preferences
}
choose_face() {
  keys space
  wait_named_window "Select Font"
  xdotool type "$1"
  keys Return
  wait_named_window_gone "Select Font"
}

start_reader
open_preferences
choose_face "Liberation Sans"
keys Tab space Tab space Tab space Return  # Underline off, stay on top on, join off, OK
wait_named_window_gone Preferences
exit_via_menu
[ "$(ini_get MAIN FontName)" = "Liberation Sans" ] || fail "FontName $(ini_get MAIN FontName)"
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize $(ini_get MAIN FontSize)"
[ "$(ini_get MAIN FontStyle)" = Regular ] || fail "FontStyle $(ini_get MAIN FontStyle)"
[ "$(ini_get MAIN FontCodePage)" = 0 ] || fail "FontCodePage $(ini_get MAIN FontCodePage)"
[ "$(ini_get MAIN Underline)" = 0 ] || fail "Underline $(ini_get MAIN Underline)"
[ "$(ini_get MAIN OnTop)" = 1 ] || fail "OnTop $(ini_get MAIN OnTop)"
[ "$(ini_get MAIN JoinLines)" = 0 ] || fail "JoinLines $(ini_get MAIN JoinLines)"

# Cancel leaves everything as it was, a face chosen in the font dialog too.
start_reader
open_preferences
choose_face "DejaVu Serif"
keys Tab space Tab Tab space Escape
wait_named_window_gone Preferences
exit_via_menu
[ "$(ini_get MAIN FontName)" = "Liberation Sans" ] || fail "Cancel kept the face $(ini_get MAIN FontName)"
[ "$(ini_get MAIN Underline)" = 0 ] || fail "Cancel changed Underline to $(ini_get MAIN Underline)"
[ "$(ini_get MAIN JoinLines)" = 0 ] || fail "Cancel changed JoinLines to $(ini_get MAIN JoinLines)"
echo "ok"
