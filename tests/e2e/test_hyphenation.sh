# The Hyphenation menu with every shipped pattern file: the items are in
# name order, a chosen pattern file is stored, and with auto-detection an
# English text selects the English patterns and a German text the German
# ones.
source "$(dirname "$0")/lib.sh"

cp "$PATTERNS"/*.tex "$WORK/hyphenation/"
# The menu lists the files sorted by name, whatever order the folder gives.
mapfile -t sorted < <(cd "$WORK" && printf "%s\n" hyphenation/*.tex | LC_ALL=C sort -f)
[ "${#sorted[@]}" -ge 2 ] || fail "fewer than two pattern files in $PATTERNS"

# Hyphenation is the sixth item; its submenu starts with "Auto-Detect on
# Open", "None", then one item per pattern file.
choose_pattern_item() {
  local n=$1
  open_menu
  keys Down Down Down Down Down Down Right Down
  for _ in $(seq "$n"); do keys Down; done
  keys Return
}

start_reader
choose_pattern_item 1
exit_via_menu
first=$(ini_get MAIN HyphenFile)
[ "$first" = "${sorted[0]}" ] ||
  fail "choosing the first pattern file stored HyphenFile '$first', expected ${sorted[0]}"

start_reader
choose_pattern_item 2
exit_via_menu
second=$(ini_get MAIN HyphenFile)
[ "$second" = "${sorted[1]}" ] ||
  fail "choosing the second pattern file stored '$second', expected ${sorted[1]}"

# The detection guesses the language from the text's common words and
# scores only the files named for it.
check_detection() {
  local text=$1 expected=$2
  write_ini "[MAIN]" "HyphenAutoDetection=1" "LastText=$WORK/$text"
  start_reader
  wait_until 20 line_has_text || fail "$text is not shown"
  exit_via_menu
  [ "$(ini_get MAIN HyphenFile)" = "$expected" ] ||
    fail "auto-detection chose '$(ini_get MAIN HyphenFile)' for $text, expected $expected"
}
check_detection german.txt hyphenation/de_DE.tex
check_detection english.txt hyphenation/en_US.tex
echo "ok"
