# Right-to-left books: an Arabic EPUB scrolls from the right edge to the
# left, an English text with an Arabic name in it keeps its place over a
# restart, and the direction chosen for a Hebrew text in the "Direction"
# menu is kept for that file over a restart.
source "$(dirname "$0")/lib.sh"

SAMPLES=$SRC_DIR/tests/data/scripts

# A rectangle "W H X Y" of the upper half of the text rows, 80 columns wide,
# at the LEFT or RIGHT end of the line: the underline and the paused rule
# below them play no part.
line_end() {
  local S=$STATUS_HEIGHT h x
  h=$(((WH - S - 6) / 2))
  if [ "$1" = left ]; then x=$((WX + 3)); else x=$((WX + WW - 3 - 80)); fi
  echo "80 $h $x $((WY + S + 3))"
}

# The values of a per-file section of the settings file.
section_values() {
  tr -d '\r' <"$INI" 2>/dev/null | awk -v s="[$1]" '
    /^\[/ { inside = ($0 == s); next }
    inside { i = index($0, "="); if (i > 0) print substr($0, i + 1) }'
}

# 1. ar.epub is tests/data/scripts/ar.txt and mixed-ar-en.txt as pandoc
# makes them (scripts/setup --books installs pandoc):
#   pandoc -f markdown -o ar.epub --metadata title="الإعلان العالمي لحقوق الإنسان" \
#     --metadata lang=ar --metadata dir=rtl ar-book.txt
cp "$SAMPLES/ar.epub" "$WORK/ar.epub"
write_ini "[MAIN]" "LastText=$WORK/ar.epub" "HyphenAutoDetection=0" "Speed=60"
start_reader
wait_until 20 line_has_text || fail "the Arabic book shows no text"
wait_until 20 window_settled || fail "the window does not settle"
keep_window arabic
left=$(region_digest $(line_end left))
right=$(region_digest $(line_end right))
keys space
# The head starts its lap at the right edge and moves left: the right end
# of the line changes first, while the left end still shows the old text.
wait_region_change 60 $(line_end right) "$right" ||
  fail "scrolling revealed nothing at the right edge (arabic.png)"
keys space
wait_until 20 window_settled || fail "the window does not settle after a pause"
keep_window arabic-scrolled
[ "$(region_digest $(line_end left))" = "$left" ] ||
  fail "the left end changed before the head got there (arabic.png, arabic-scrolled.png)"
exit_via_menu

# 2. An Arabic name in English: found, kept, shown the same after a restart.
position_of() {
  "$BIN_DIR/pelvance-layout" --join --utf8 --cells 100000 --width 100000 "$1" |
    awk -F'\t' -v w="$2" '
      { pos[NR] = $2; ch[NR] = $8 }
      END {
        for (i = 1; i <= NR; i++) {
          s = ""; for (k = 0; k < length(w) && i + k <= NR; k++) s = s ch[i + k]
          if (index(s, w) == 1) { print pos[i]; exit }
        }
      }'
}
file=$WORK/darwish.txt
cp "$SAMPLES/mixed-en-ar.txt" "$file"
word="درويش"
want=$(position_of "$file" "$word")
[ -n "$want" ] || fail "pelvance-layout does not show \"$word\" in $file"
write_ini "[MAIN]" "LastText=$file" "HyphenAutoDetection=0"
start_reader
wait_until 20 line_has_text || fail "the English text shows no text"
printf '%s' "$word" | xclip -selection clipboard &
clip_pid=$!
wait_until 30 bash -c "xclip -selection clipboard -o 2>/dev/null | grep -qx '$word'" ||
  fail "the clipboard did not take \"$word\""
keys ctrl+f
wait_named_window "Enter the string"
keys ctrl+v
keys Return
wait_named_window_gone "Enter the string"
kill "$clip_pid" 2>/dev/null || true
wait_until 20 window_settled || fail "the window does not settle"
sum=$(cat "$WORK/sum")
keep_window arabic-name
exit_via_menu
positions | grep -qx "$want" ||
  fail "finding \"$word\" gave positions $(positions | tr '\n' ' '), expected $want"
start_reader
wait_until 20 window_settled || fail "the window does not settle after a restart"
keep_window arabic-name-again
[ "$(cat "$WORK/sum")" = "$sum" ] ||
  fail "the text opens elsewhere after a restart (arabic-name.png, arabic-name-again.png)"
exit_via_menu

# 3. Hebrew, read from the right on its own, then left to right by choice.
for _ in 1 2 3; do cat "$SAMPLES/he.txt"; done >"$WORK/he.txt"
write_ini "[MAIN]" "LastText=$WORK/he.txt" "HyphenAutoDetection=0"
start_reader
wait_until 20 line_has_text || fail "the Hebrew text shows no text"
wait_until 20 window_settled || fail "the window does not settle"
keep_window hebrew-auto
auto_sum=$(cat "$WORK/sum")
# Direction is the third item from the menu's end; Left to right the second
# in it.
open_menu
keys Up Up Up Right Down Return
wait_until 20 eval '[ "$(section_values Directions)" = ltr ]' ||
  fail "the choice was not kept: [Directions] holds \"$(section_values Directions)\""
wait_until 20 window_settled || fail "the window does not settle"
keep_window hebrew-ltr
ltr_sum=$(cat "$WORK/sum")
[ "$ltr_sum" != "$auto_sum" ] || fail "Left to right changed nothing (hebrew-ltr.png)"
exit_via_menu
start_reader
wait_until 20 window_settled || fail "the window does not settle after a restart"
keep_window hebrew-ltr-again
[ "$(cat "$WORK/sum")" = "$ltr_sum" ] ||
  fail "the chosen direction was not kept (hebrew-ltr.png, hebrew-ltr-again.png)"
exit_via_menu

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK"/*.png "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
