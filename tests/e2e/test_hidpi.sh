# On a denser screen (144 or 192 pixels per inch, as Qt's font resolution
# gives it) the reader's fonts are as many points but more pixels: the
# status strip and the line grow with the resolution, the stored font size
# stays in points, and a width set on a normal screen looks as wide. The
# strip shows the whole file name with its figures, and the close box holds
# a cross of two mirrored strokes. The resolution comes from QT_FONT_DPI, or
# from Xft.dpi as a desktop sets it in the X resources.
#
# The window at each resolution, on a first start and with an older file,
# is kept as pelvance-hidpi-DPI-first.png and pelvance-hidpi-DPI-old.png in
# ${TMPDIR:-/tmp}, to be looked at.
source "$(dirname "$0")/lib.sh"

# Starts the reader at a resolution ("xft": the X resources'), with the
# arguments after it.
start_at_dpi() {
  local dpi=$1
  shift
  if [ "$dpi" = xft ]; then
    bash -c 'cd "$0" && exec ./pelvance "$@"' "$WORK" "$@" >>"$LOG" 2>&1 &
  else
    QT_FONT_DPI=$dpi bash -c 'cd "$0" && exec ./pelvance "$@"' "$WORK" "$@" >>"$LOG" 2>&1 &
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
# The window as it is on the screen now, into a picture of its own.
keep_shot() {
  convert "$SHOT" -crop "${WW}x${WH}+${WX}+${WY}" +repage "${TMPDIR:-/tmp}/pelvance-hidpi-$1.png"
}

# The strip's colour, and the boxes' strokes: a pixel for about each 14 rows of
# the strip, the strip of the designed 96 pixels per inch.
strip_color() {
  pixel_at "$((WX + 1))" "$((WY + 1))" cached
}
stroke() {
  local k=$(((STATUS_HEIGHT + 7) / 14))
  echo $((k > 0 ? k : 1))
}
# The last column of the strip's text (from the window's left edge): the
# rightmost column left of the minimize box with a pixel not of the strip's
# colour, found by halving the columns that may hold it.
text_end() {
  local bg lo=0 hi mid
  bg=$(strip_color)
  hi=$((WW - 2 * STATUS_HEIGHT - 1))
  # Ink in columns mid..hi moves lo up to mid; none moves hi below it.
  while [ "$lo" -lt "$hi" ]; do
    mid=$(((lo + hi + 1) / 2))
    if [ "$("$PIXELS" other "$SHOT" "$((WX + mid))" "$WY" "$((hi - mid + 1))" "$STATUS_HEIGHT" "$bg")" = 0 ]; then
      hi=$((mid - 1))
    else
      lo=$mid
    fi
  done
  echo "$lo"
}
# Whether the close box is an outline with a cross of two strokes that
# mirror each other: in every row inside the outline its left half has as
# many white pixels as its right half, and the cross's rows have some.
close_box_proper() {
  local k side left inner half y l r crossed=0
  k=$(stroke)
  side=$((STATUS_HEIGHT - 3 * k))
  left=$((WX + WW - STATUS_HEIGHT + k))
  inner=$((side - 2 * k))
  half=$((inner / 2))
  # The outline's top row, white all along.
  [ "$(count_color "$side" 1 "$((left - k))" "$((WY + 2 * k))" FFFFFF)" = "$side" ] || return 1
  for y in $(seq "$((WY + 3 * k))" "$((WY + 2 * k + side - k - 1))"); do
    l=$(count_color "$half" 1 "$left" "$y" FFFFFF)
    r=$(count_color "$half" 1 "$((left + inner - half))" "$y" FFFFFF)
    [ "$l" = "$r" ] || return 1
    [ "$l" -gt 0 ] && crossed=$((crossed + 1))
  done
  # The strokes run over all rows but the inset's and where they meet.
  [ "$crossed" -ge $((side - 6 * k)) ]
}

# The whole strip shows on a window as wide as the designed one looks at
# this resolution, with the figures of book.txt and a proper close box.
check_strip() {
  local what=$1 dpi=$2 end free
  end=$(text_end)
  # A title cut with "..." would run up to the gap before the boxes.
  free=$((WW - 2 * STATUS_HEIGHT - 1 - end))
  [ "$free" -ge $((STATUS_HEIGHT * 2)) ] ||
    fail "$what at $dpi dpi: the strip's text runs up to the boxes (a cut title): $free columns free"
  if [ "$dpi" = 96 ]; then
    text96=$end
  else
    # As long as at 96 dpi, grown with the resolution.
    [ $((end * 96 * 10)) -ge $((text96 * dpi * 8)) ] ||
      fail "$what at $dpi dpi: the strip's text is $end columns long, $text96 at 96 dpi"
  fi
  close_box_proper || fail "$what at $dpi dpi: the close box is not a proper cross"
}

start_at_dpi 96
strip96=$STATUS_HEIGHT
height96=$WH
width96=$WW
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 96 dpi is '$(ini_get MAIN FontSize)'"

rm -f "$INI"
start_at_dpi 192
about_twice "$strip96" "$STATUS_HEIGHT" ||
  fail "status strip: $strip96 pixels at 96 dpi, $STATUS_HEIGHT at 192"
# The line inside its frame (3 pixels each side, which stay 3).
line96=$((height96 - strip96 - 6))
line192=$((WH - STATUS_HEIGHT - 6))
about_twice "$line96" "$line192" || fail "text line: $line96 pixels at 96 dpi, $line192 at 192"
# A first start is as wide as the designed window looks at 96 dpi: twice
# the pixels here.
[ "$WW" = $((2 * width96)) ] || fail "a first start at 192 dpi is $WW wide, at 96 dpi $width96"
open_file_via_menu "$WORK/book.txt"
wait_until 20 line_has_text || fail "the text does not show at 192 dpi"
exit_via_menu
[ "$(ini_get MAIN FontSize)" = 11 ] || fail "FontSize at 192 dpi is '$(ini_get MAIN FontSize)'"
height192=$WH

# A first start with a book, and the settings of an older copy on a normal
# screen (no resolution kept with the width), at each resolution.
for dpi in 96 144 192; do
  rm -f "$INI"
  start_at_dpi "$dpi" book.txt
  wait_until 20 line_has_text || fail "the text does not show at $dpi dpi"
  screenshot
  keep_shot "$dpi-first"
  [ "$WW" = $(((width96 * dpi + 48) / 96)) ] || fail "a first start at $dpi dpi is $WW wide"
  check_strip "a first start" "$dpi"
  exit_via_menu
  [ "$(ini_get MAIN WidthDpi)" = "$dpi" ] || fail "WidthDpi at $dpi is '$(ini_get MAIN WidthDpi)'"

  write_ini "[MAIN]" "Width=$width96" "Left=40" "Top=60" "LastText=$WORK/book.txt"
  start_at_dpi "$dpi"
  wait_until 20 line_has_text || fail "the last text does not show at $dpi dpi"
  screenshot
  keep_shot "$dpi-old"
  [ "$WW" = $(((width96 * dpi + 48) / 96)) ] ||
    fail "the width of an older file ($width96) is $WW at $dpi dpi"
  check_strip "an older file" "$dpi"
  exit_via_menu
done

# The same screen as a desktop describes it. A width kept with the
# resolution it was set at stays as it was set there.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
write_ini "[MAIN]" "Width=$width96"
start_at_dpi xft
[ "$WH" = "$height192" ] || fail "Xft.dpi 192 gives a window $WH high, QT_FONT_DPI=192 $height192"
[ "$WW" = $((2 * width96)) ] || fail "an older width $width96 at Xft.dpi 192 is $WW"
exit_via_menu
[ "$(ini_get MAIN Width) $(ini_get MAIN WidthDpi)" = "$((2 * width96)) 192" ] ||
  fail "stored $(ini_get MAIN Width) at $(ini_get MAIN WidthDpi) dpi"
write_ini "[MAIN]" "Width=700" "WidthDpi=192"
start_at_dpi xft
[ "$WW" = 700 ] || fail "a width set at 192 dpi changed there: 700 -> $WW"
exit_via_menu
echo "ok (strip $strip96 -> $STATUS_HEIGHT, line $line96 -> $line192, window $height96 -> $WH pixels high)"
