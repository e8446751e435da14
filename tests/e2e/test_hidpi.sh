# On a denser screen (192 pixels per inch, as Qt's font resolution gives it)
# the reader's fonts are as many points but twice the pixels: the status
# strip and the line are about twice as tall, and the stored font size stays
# in points. The resolution comes from QT_FONT_DPI, or from Xft.dpi as a
# desktop sets it in the X resources.
source "$(dirname "$0")/lib.sh"

start_at_dpi() {
  if [ "$1" = xft ]; then
    bash -c 'cd "$0" && exec ./pelvance' "$WORK" >>"$LOG" 2>&1 &
  else
    QT_FONT_DPI=$1 bash -c 'cd "$0" && exec ./pelvance' "$WORK" >>"$LOG" 2>&1 &
  fi
  READER_PID=$!
  # The strip's height in the column just inside its left edge, which no
  # text reaches at any size (the boxes and the title grow with the fonts,
  # so the usual column near the right edge may be covered).
  await_window 1
}
# About twice: glyph heights round to whole pixels, and the margins stay.
about_twice() {
  [ $(($2 * 10)) -ge $(($1 * 17)) ] && [ $(($2 * 10)) -le $(($1 * 23)) ]
}

start_at_dpi 96
strip96=$STATUS_HEIGHT
height96=$WH
width96=$WW
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 96 dpi is '$(ini_get MAIN FontSize)'"

rm -f "$INI"
start_at_dpi 192
cp "$SHOT" "${TMPDIR:-/tmp}/pelvance-hidpi-192.png"
about_twice "$strip96" "$STATUS_HEIGHT" ||
  fail "status strip: $strip96 pixels at 96 dpi, $STATUS_HEIGHT at 192"
# The line inside its frame (3 pixels each side, which stay 3).
line96=$((height96 - strip96 - 6))
line192=$((WH - STATUS_HEIGHT - 6))
about_twice "$line96" "$line192" || fail "text line: $line96 pixels at 96 dpi, $line192 at 192"
# A first start is as wide as the designed window looks at 96 dpi: twice
# the pixels here. A stored width is the user's, in pixels, at any resolution.
[ "$WW" = $((2 * width96)) ] || fail "a first start at 192 dpi is $WW wide, at 96 dpi $width96"
open_file_via_menu "$WORK/book.txt"
wait_until 20 line_has_text || fail "the text does not show at 192 dpi"
screenshot
cp "$SHOT" "${TMPDIR:-/tmp}/pelvance-hidpi-192-text.png"
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 192 dpi is '$(ini_get MAIN FontSize)'"
height192=$WH

# The same screen as a desktop describes it; the width stored at 96 dpi stays.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
write_ini "[MAIN]" "Width=$width96"
start_at_dpi xft
[ "$WH" = "$height192" ] || fail "Xft.dpi 192 gives a window $WH high, QT_FONT_DPI=192 $height192"
[ "$WW" = "$width96" ] || fail "the stored width changed with the resolution: $width96 -> $WW"
exit_via_menu
echo "ok (strip $strip96 -> $STATUS_HEIGHT, line $line96 -> $line192, window $height96 -> $WH pixels high)"
