# Texts no single-byte code page holds: a Japanese book (an EPUB) named in
# Chinese and a UTF-8 text mixing Latin, Greek and Cyrillic with symbols and
# an emoji. Each shows its characters (not "?"), a word typed into the Find
# box in its own script is found, and the place found is where the text
# opens again after a restart, showing the same picture. The strip shows
# the Chinese name, not question marks.
source "$(dirname "$0")/lib.sh"

SAMPLES=$SRC_DIR/tests/data/unicode

# The position of the first cell whose characters are WORD's, as
# pelvance-layout lays the file out (with the reader's joined lines).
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

# find_and_restart FILE WORD PICTURE: opens FILE as the last text, finds WORD, keeps the
# window as PICTURE.png, exits, and checks the stored place and that a
# restart shows the same picture.
find_and_restart() {
  local file=$1 word=$2 picture=$3 want sum
  want=$(position_of "$file" "$word")
  [ -n "$want" ] || fail "pelvance-layout does not show \"$word\" in $file"
  write_ini "[MAIN]" "LastText=$file" "HyphenAutoDetection=0"
  start_reader
  wait_until 20 line_has_text || fail "$file: the line shows no text"
  # The word goes in through the clipboard: typing letters the keyboard map
  # lacks makes xdotool remap a key for each of them, and on a busy machine
  # the dialog can read a key before its new mapping.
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
  wait_until 20 window_settled || fail "$file: the window does not settle"
  sum=$(cat "$WORK/sum")
  keep_window "$picture"
  exit_via_menu
  positions | grep -qx "$want" ||
    fail "finding \"$word\" gave positions $(positions | tr '\n' ' '), expected $want"
  start_reader
  wait_until 20 window_settled || fail "$file: the window does not settle after a restart"
  keep_window "$picture-again"
  [ "$(cat "$WORK/sum")" = "$sum" ] ||
    fail "$file opens elsewhere after a restart ($picture.png, $picture-again.png)"
  exit_via_menu
}

# ja.epub is ja.txt as pandoc makes it (scripts/setup --books installs pandoc):
#   pandoc -f markdown -o ja.epub --metadata title=世界人権宣言 --metadata lang=ja ja.txt
book="$WORK/人权宣言.epub"
cp "$SAMPLES/ja.epub" "$book"
find_and_restart "$book" "同胞" japanese

cp "$SAMPLES/mixed.txt" "$WORK/mixed.txt"
find_and_restart "$WORK/mixed.txt" "Толстой" mixed

# The strip with the Chinese name against the same book named "????".
cp "$book" "$WORK/????.epub"
write_ini "[MAIN]" "LastText=$WORK/????.epub" "HyphenAutoDetection=0"
start_reader
wait_until 20 line_has_text || fail "the book named ???? shows no text"
wait_until 20 window_settled || fail "the window does not settle"
keep_window questions
question_strip=$(region_digest $(status_rect))
exit_via_menu
write_ini "[MAIN]" "LastText=$book" "HyphenAutoDetection=0"
start_reader
wait_until 20 window_settled || fail "the window does not settle"
keep_window chinese-name
[ "$(region_digest $(status_rect))" != "$question_strip" ] ||
  fail "the Chinese file name shows as question marks (chinese-name.png)"
exit_via_menu

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK"/*.png "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
