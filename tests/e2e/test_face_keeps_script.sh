# Choosing a face in the font dialog pins no script: a face made for Arabic,
# chosen with the script left as it was, keeps every book in its own code
# page. The Script list offers "Any script" first, and a script the new face
# lacks falls back to it rather than to the face's first script.
source "$(dirname "$0")/lib.sh"

choose_face() {
  open_menu
  keys Down Down Down Down Down Return
  wait_named_window Preferences
  keys space
  wait_named_window "Select Font"
  xdotool type --delay 50 "$1"
  keys Return
  wait_named_window_gone "Select Font"
  keys Tab Return  # away from "Font...": Return is OK
  wait_named_window_gone Preferences
  exit_via_menu
}

for start in 0 1 204; do
  write_ini "[MAIN]" "FontName=DejaVu Serif" "FontSize=12" "FontCodePage=$start"
  start_reader
  choose_face "Noto Naskh Arabic"
  [ "$(ini_get MAIN FontName)" = "Noto Naskh Arabic" ] ||
    fail "from $start: the face is $(ini_get MAIN FontName)"
  script=$(ini_get MAIN FontCodePage)
  case $start:$script in
    0:0 | 1:1 | 204:1) ;;
    *) fail "from script $start, choosing a face stored the script $script" ;;
  esac
done
echo "ok"
