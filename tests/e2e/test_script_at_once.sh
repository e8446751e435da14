# On an English desktop a French book that quotes Russian gets the Western
# code page, so its Cyrillic words read "?". Choosing the script Cyrillic in
# the font dialog, with the face left as it is, shows them at once: the
# window then looks exactly like the reader started with that script.
source "$(dirname "$0")/lib.sh"

settled_sum() {
  wait_until 20 window_settled || fail "the window does not settle"
  cat "$WORK/sum"
}

book=$WORK/livre.txt
{
  printf '\xd0\x9c\xd0\xb8\xd1\x80 \xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb8. '  # Мир книги.
  cat "$SRC_DIR/tests/data/detect/fr.txt"
} >"$book"

write_ini "[MAIN]" "LastText=$book" "FontName=Times New Roman" "FontCodePage=0"
LANG=en_US.UTF-8 start_reader
wait_until 20 line_has_text || fail "the line shows no text"
western=$(settled_sum)
keep_window western

open_menu
keys Down Down Down Down Down Return
wait_named_window Preferences
keys space
wait_named_window "Select Font"
keys alt+r
xdotool type --delay 50 Cyr
keys Return
wait_named_window_gone "Select Font"
keys Tab Return
wait_named_window_gone Preferences
chosen=$(settled_sum)
keep_window chosen
exit_via_menu
[ "$(ini_get MAIN FontName)" = "Times New Roman" ] || fail "the face changed: $(ini_get MAIN FontName)"
script=$(ini_get MAIN FontCodePage)
[ "$script" = 204 ] || fail "the script stored is $script, not Cyrillic (204)"
[ "$chosen" != "$western" ] || fail "choosing Cyrillic changed nothing in the window"

LANG=en_US.UTF-8 start_reader
wait_until 20 line_has_text || fail "the line shows no text after a restart"
started=$(settled_sum)
keep_window started
exit_via_menu
[ "$chosen" = "$started" ] ||
  fail "the window after choosing Cyrillic differs from the reader started with it (chosen.png, started.png)"

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK/western.png" "$WORK/chosen.png" "$WORK/started.png" "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
