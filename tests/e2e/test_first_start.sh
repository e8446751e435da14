# First start without a settings file: the designed place and width, the
# hint in the status strip, and "Exit" writing every setting.
source "$(dirname "$0")/lib.sh"

start_reader
[ "$WX $WY $WW" = "49 122 409" ] || fail "window at $WX,$WY width $WW, expected 49,122 width 409"

# The status strip is the title in white on grey from its left end; the
# title with "Right click for the menu" reaches beyond column 200 (a title
# without it would end near column 110). The two boxes are drawn in white
# at the right end.
screenshot
S=$STATUS_HEIGHT
bg=$(pixel_at "$((WX + 1))" "$((WY + 1))" cached)
late=$(count_other 60 "$S" "$((WX + 200))" "$WY" "$bg")
[ "$late" -gt 20 ] || fail "the title does not reach column 200 ($late text pixels there)"
gap=$(count_other 100 "$S" "$((WX + 270))" "$WY" "$bg")
[ "$gap" -eq 0 ] || fail "the status strip shows $gap pixels between the title and the boxes"
close_corner=$(pixel_at "$((WX + WW - S))" "$((WY + 2))" cached)
[ "$close_corner" = FFFFFF ] || fail "no close box outline at its corner (found $close_corner)"
# No text: below the strip the line is white but for the black rule of the
# paused underline.
dark=$(count_color "$((WW - 6))" "$((WH - S - 6))" "$((WX + 3))" "$((WY + S + 3))" 000000)
[ "$dark" -ge 403 ] || fail "no black underline rule in the empty line ($dark black pixels)"
[ "$dark" -le 410 ] || fail "the empty line shows more than the rule ($dark black pixels)"

exit_via_menu
[ -e "$INI" ] || fail "Exit wrote no settings file"
for key in Speed Left Top Width FontName FontSize FontStyle FontCodePage LastDir HyphenFile \
  HyphenAutoDetection OnTop Underline; do
  ini_has MAIN "$key" || fail "MAIN has no $key"
done
ini_has MAIN LastPos && fail "LastPos was written"
ini_has MAIN LastText && fail "LastText was written without a file"
[ "$(ini_get MAIN Speed)" = 300 ] || fail "Speed $(ini_get MAIN Speed)"
[ "$(ini_get MAIN Left),$(ini_get MAIN Top),$(ini_get MAIN Width)" = "49,122,409" ] ||
  fail "place stored as $(ini_get MAIN Left),$(ini_get MAIN Top),$(ini_get MAIN Width)"
[ "$(ini_get MAIN FontName)" = "Times New Roman" ] || fail "FontName $(ini_get MAIN FontName)"
[ "$(ini_get MAIN Underline)" = 1 ] || fail "Underline $(ini_get MAIN Underline)"
[ "$(ini_get MAIN HyphenAutoDetection)" = 1 ] || fail "auto-detection was not on"
echo "ok"
