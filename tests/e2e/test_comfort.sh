# The keys of the menu's commands (Ctrl+F and F3, Ctrl+O, Shift+F10), the
# "Recent texts" submenu and the Dark colours, seen on the screen and in the
# settings the reader stores at exit.
source "$(dirname "$0")/lib.sh"

# "TARGET" at positions 5 and 16 of a one-line text.
{
  printf 'aaa TARGET bbb TARGET ccc'
  for _ in $(seq 60); do printf ' filler words to make the line long enough'; done
} >"$WORK/two.txt"
write_ini "[MAIN]" "HyphenAutoDetection=0" "LastText=$WORK/two.txt"
start_reader
wait_until 20 line_has_text || fail "the last text is not shown"

keys ctrl+f
wait_named_window "Enter the string"
xdotool type "TARGET"
keys Return
wait_named_window_gone "Enter the string"
keys F3  # the next match, without the dialog

# Shift+F10 opens the menu (Escape closes it again).
keys shift+F10
wait_until 15 other_window_open || fail "Shift+F10 did not open the menu"
keys Escape
wait_until 15 eval '! other_window_open' || fail "the menu did not close"

# Ctrl+O opens the Open dialog; the text chosen there becomes the newest.
keys ctrl+o
wait_named_window Open
xdotool type "$WORK/english.txt"
for _ in 1 2 3; do
  keys Return
  if wait_until 10 eval '[ -z "$(named_window Open)" ]'; then break; fi
done
wait_named_window_gone Open

# Recent texts: the second item is the text before, reopened where F3 left it.
open_menu
keys Down Down Down Right Down Return
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/two.txt" ] ||
  fail "Recent texts reopened $(ini_get MAIN LastText), expected two.txt"
[ "$(ini_get "Recent texts" 1)" = "$WORK/two.txt" ] || fail "newest recent text $(ini_get "Recent texts" 1)"
[ "$(ini_get "Recent texts" 2)" = "$WORK/english.txt" ] || fail "second recent text $(ini_get "Recent texts" 2)"
positions | grep -qx 16 || fail "F3 after finding TARGET gave positions $(positions | tr '\n' ' '), expected 16"

# The Dark preset: Preferences, Tab to "Dark" (Font..., five check boxes,
# Text..., Background..., Underline..., Light, Dark), then OK.
start_reader
open_menu
keys Down Down Down Down Down Return
wait_named_window Preferences
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space Tab Return
wait_named_window_gone Preferences
S=$STATUS_HEIGHT
dark_line() {
  screenshot
  [ "$(count_color "$((WW - 6))" "$((WH - S - 6))" "$((WX + 3))" "$((WY + S + 3))" 1C1C1E)" -gt \
    $(((WW - 6) * (WH - S - 6) / 2)) ]
}
wait_until 20 dark_line || fail "the line did not turn dark"
exit_via_menu
[ "$(ini_get MAIN BackColor)" = "#1C1C1E" ] || fail "BackColor $(ini_get MAIN BackColor)"
[ "$(ini_get MAIN TextColor)" = "#D8D4CC" ] || fail "TextColor $(ini_get MAIN TextColor)"
echo "ok"
