# Scripts whose words are shaped, end to end: a Hindi text gets the Hindi
# patterns from the detection on open and shows its words joined up (the
# conjuncts and vowel signs whole, each word's headline unbroken). The
# picture is kept for a look (PELVANCE_E2E_KEEP).
source "$(dirname "$0")/lib.sh"

SAMPLES=$SRC_DIR/tests/data/scripts
cp "$PATTERNS"/*.tex "$WORK/hyphenation/"
ls "$WORK/hyphenation/hi_IN.tex" >/dev/null || fail "no Hindi patterns in $PATTERNS"

# show NAME FILE: starts the reader on FILE with detection on and keeps the
# window's picture as $WORK/NAME.png.
show() {
  write_ini "[MAIN]" "LastText=$WORK/$2" "HyphenAutoDetection=1"
  start_reader
  wait_until 20 line_has_text || fail "$2 shows no text"
  wait_until 20 window_settled || fail "$2: the window does not settle"
  keep_window "$1"
  exit_via_menu
}

# The Hindi text, a few times over, so that the line is full.
for _ in 1 2 3; do cat "$SAMPLES/hi.txt"; done >"$WORK/hindi.txt"
show hindi hindi.txt
[ "$(ini_get MAIN HyphenFile)" = hyphenation/hi_IN.tex ] ||
  fail "the Hindi text got the patterns '$(ini_get MAIN HyphenFile)'"

if [ -n "${PELVANCE_E2E_KEEP:-}" ]; then
  mkdir -p "$PELVANCE_E2E_KEEP"
  cp "$WORK"/hindi.png "$PELVANCE_E2E_KEEP/"
fi
echo "ok"
