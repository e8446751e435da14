# A stop from the session while start-up is still busy (loading a huge
# pattern file chosen in the settings) ends the reader within seconds; the
# settings file is then as it was, or complete, never torn.
source "$(dirname "$0")/lib.sh"

# About 30 MB of patterns beside the program: far more than start-up can
# load in the time a stop is given.
python3 - "$WORK/hyphenation/huge.tex" <<'PY'
import itertools, sys
letters = "abcdefghijklmnopqrstuvwxyz"
with open(sys.argv[1], "w") as out:
    out.write("\\patterns{\n")
    words = itertools.product(letters, repeat=5)
    for n, w in enumerate(itertools.islice(words, 3500000)):
        out.write(w[0] + w[1] + str(n % 9 + 1) + w[2] + w[3] + w[4] + "\n")
    out.write("}\n")
PY
size=$(stat -c %s "$WORK/hyphenation/huge.tex")

write_ini "[MAIN]" "Speed=330" "HyphenAutoDetection=0" "HyphenFile=hyphenation/huge.tex" \
  "LastText=$WORK/book.txt"
cp "$INI" "$WORK/ini.before"
(cd "$WORK" && exec ./pelvance) >>"$LOG" 2>&1 &
READER_PID=$!

# Busy with the patterns: the reader has read at least as many bytes as the
# huge file holds (libraries and fonts are mapped, not read).
read_patterns() {
  local r
  r=$(awk '/^rchar:/ { print $2 }' "/proc/$READER_PID/io" 2>/dev/null) && [ "${r:-0}" -ge "$size" ]
}
wait_until 120 read_patterns || fail "the reader never read the pattern file"
window_visible && echo "note: the window was already up when the stop came"

kill -TERM "$READER_PID"
stopped=$SECONDS
wait_until 20 bash -c "! kill -0 $READER_PID 2>/dev/null" ||
  fail "the reader was still running 20 s after SIGTERM"
wait "$READER_PID" 2>/dev/null || true
READER_PID=""
echo "the reader ended within $((SECONDS - stopped + 1)) s of SIGTERM"

if ! cmp -s "$INI" "$WORK/ini.before"; then
  for key in Speed Left Top Width FontName FontSize FontStyle FontCodePage LastDir HyphenFile \
    HyphenAutoDetection OnTop Underline LastText; do
    ini_has MAIN "$key" || fail "the settings file was rewritten without \"$key\""
  done
  [ "$(ini_get MAIN Speed)" = 330 ] || fail "Speed $(ini_get MAIN Speed), expected 330"
fi
echo "ok"
