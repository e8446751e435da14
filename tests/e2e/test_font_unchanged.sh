# OK in the font dialog without touching anything changes nothing: the
# face, its size, its style and the script stay as they were.
source "$(dirname "$0")/lib.sh"

for face in "DejaVu Serif" "Liberation Serif"; do
  write_ini "[MAIN]" "FontName=$face" "FontSize=12" "FontStyle=Regular" "FontCodePage=0"
  start_reader
  open_menu
  keys Down Down Down Down Down Return
  wait_named_window Preferences
  keys space
  wait_named_window "Select Font"
  keys Return
  wait_named_window_gone "Select Font"
  keys Tab Return  # away from "Font...": Return is OK
  wait_named_window_gone Preferences
  exit_via_menu
  [ "$(ini_get MAIN FontName)" = "$face" ] || fail "$face: FontName $(ini_get MAIN FontName)"
  [ "$(ini_get MAIN FontSize)" = 12 ] || fail "$face: FontSize $(ini_get MAIN FontSize)"
  [ "$(ini_get MAIN FontStyle)" = Regular ] || fail "$face: FontStyle $(ini_get MAIN FontStyle)"
  [ "$(ini_get MAIN FontCodePage)" = 0 ] || fail "$face: FontCodePage $(ini_get MAIN FontCodePage)"
done
echo "ok"
