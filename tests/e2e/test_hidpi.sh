# On a denser screen (192 pixels per inch, as Qt's font resolution gives it)
# the reader's fonts are as many points but twice the pixels: the status
# strip and the line are about twice as tall, and the stored font size stays
# in points.
source "$(dirname "$0")/lib.sh"

start_reader
strip96=$STATUS_HEIGHT
height96=$WH
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 96 dpi is '$(ini_get MAIN FontSize)'"

rm -f "$INI"
export QT_FONT_DPI=192
start_reader
unset QT_FONT_DPI
screenshot
cp "$SHOT" "${TMPDIR:-/tmp}/pelvance-hidpi-192.png" 2>/dev/null || true
# About twice: glyph heights round to whole pixels, the margins do not grow.
about_twice() {
  local small=$1 big=$2
  [ $((big * 10)) -ge $((small * 17)) ] && [ $((big * 10)) -le $((small * 23)) ]
}
about_twice "$strip96" "$STATUS_HEIGHT" ||
  fail "status strip: $strip96 pixels at 96 dpi, $STATUS_HEIGHT at 192"
about_twice "$((height96 - strip96))" "$((WH - STATUS_HEIGHT))" ||
  fail "text line: $((height96 - strip96)) pixels at 96 dpi, $((WH - STATUS_HEIGHT)) at 192"
open_file_via_menu "$WORK/book.txt"
wait_until 20 line_has_text || fail "the text does not show at 192 dpi"
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 192 dpi is '$(ini_get MAIN FontSize)'"
echo "ok (strip $strip96 -> $STATUS_HEIGHT, window $height96 -> $WH pixels)"
