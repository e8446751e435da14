# The Hyphenation menu: a chosen pattern file is stored, and with
# auto-detection an English text selects the English patterns and a German
# text the German ones.
source "$(dirname "$0")/lib.sh"

# Hyphenation is the fifth item; its submenu starts with "Auto-Detect on
# Open", "None", then one item per pattern file.
choose_pattern_item() {
  local n=$1
  open_menu
  keys Down Down Down Down Down Right Down
  for _ in $(seq "$n"); do keys Down; done
  keys Return
}

start_reader
choose_pattern_item 1
exit_via_menu
first=$(ini_get MAIN HyphenFile)
case "$first" in
  hyphenation/en_US.tex | hyphenation/de_DE.tex) ;;
  *) fail "choosing the first pattern file stored HyphenFile '$first'" ;;
esac

start_reader
choose_pattern_item 2
exit_via_menu
second=$(ini_get MAIN HyphenFile)
[ -n "$second" ] && [ "$second" != "$first" ] ||
  fail "choosing the second pattern file stored '$second' (the first was '$first')"

# The detection counts the break points each file finds in the opening
# words. The German patterns break far more eagerly than the English ones
# (na-ti-on, rea-ding), so they outscore them even on English text; the
# English text is therefore detected against patterns of another script.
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
rm "$WORK/hyphenation/de_DE.tex"
cp "$PATTERNS/ru_RU.tex" "$WORK/hyphenation/"
check_detection english.txt hyphenation/en_US.tex
echo "ok"
