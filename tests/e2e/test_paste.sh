# "Paste text" shows the clipboard's text from its start; pasted text has no
# file, so exit stores neither "LastText" nor a reading position.
source "$(dirname "$0")/lib.sh"

start_reader
line_has_text && fail "the line shows text before anything was pasted"
printf 'Pasted words go straight into the one line of the reader.' |
  xclip -selection clipboard &
CLIP_PID=$!
wait_until 30 bash -c "xclip -selection clipboard -o 2>/dev/null | grep -q Pasted" ||
  fail "the clipboard did not take the text"
open_menu
keys Down Down Down Down Return
wait_until 15 line_has_text || fail "the pasted text did not appear in the line"
kill "$CLIP_PID" 2>/dev/null || true
exit_via_menu
ini_has MAIN LastText && fail "pasted text wrote LastText"
[ -z "$(positions)" ] || fail "pasted text stored a reading position: $(positions)"
echo "ok"
