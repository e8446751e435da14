# A part of the reading window that was covered and is uncovered shows the
# picture of now, not an older one: paused and while the line scrolls, after
# a window over it is unmapped, after it is lowered below the reader, and
# after the reader is moved partly off the screen and back.
#
# The third argument names a window manager to run first: none (the
# default), openbox, xcompmgr, picom, or openbox+xcompmgr / openbox+picom.
# PELVANCE_E2E_PROGRAM runs another build of the reader in the same test.
#
# What the uncovered part must show is known without timing:
# - Paused, the picture does not change. Right then Left repaint the whole
#   window (the strip shows the speed) and leave it as it was; the part
#   uncovered must equal that repaint, and the picture before covering must
#   equal it too (else a late tick moved the head: the round is repeated).
# - Scrolling, the head reveals new text column by column from the left edge
#   after a fresh layout. Once it has passed column 150, the text of columns
#   0 to 119 stays as it is until the head comes round again, a lap later.
#   Those columns are covered and uncovered while the line moves, then Space
#   pauses and repaints the whole window: the uncovered columns must equal
#   what they showed before covering, and that must equal the repaint (else
#   the head came round: the run is repeated from a fresh layout).
# A covered part that the reader never repaints keeps the cover's colour,
# which no picture of the reader has; the root window has it too, for the
# part that was off the screen.
source "$(dirname "$0")/lib.sh"

WM=${3:-none}
[ "$WM" = none ] || TEST_NAME=$TEST_NAME-$WM
COVER=$BIN_DIR/e2e-cover
[ -x "$COVER" ] || fail "no $COVER (built with the program)"
if [ -n "${PELVANCE_E2E_PROGRAM:-}" ]; then
  cp "$PELVANCE_E2E_PROGRAM" "$WORK/pelvance"
fi
MARK=FF00FF
"$COVER" background "$MARK"

# Window and compositing managers end with the X server.
start_manager() {
  local program=$1 selection=$2
  command -v "$program" >/dev/null || fail "$program is not installed (scripts/setup installs it)"
  case $program in
    openbox) openbox --sm-disable >"$WORK/$program.log" 2>&1 & ;;
    xcompmgr) xcompmgr >"$WORK/$program.log" 2>&1 & ;;
    picom) picom --backend xrender --no-fading-openclose >"$WORK/$program.log" 2>&1 & ;;
  esac
  wait_until 30 "$COVER" owned "$selection" ||
    fail "$program did not start: $(cat "$WORK/$program.log")"
}
case $WM in
  none) ;;
  openbox) start_manager openbox WM_S0 ;;
  xcompmgr | picom) start_manager "$WM" _NET_WM_CM_S0 ;;
  openbox+xcompmgr | openbox+picom)
    start_manager openbox WM_S0
    start_manager "${WM#openbox+}" _NET_WM_CM_S0
    ;;
  *) fail "unknown window manager \"$WM\"" ;;
esac

# Geometry of the line (see lib.sh): L columns from LX, LY; its text rows
# are all but the lowest three (the underline is one or two rows thick).
measure_line() {
  S=$STATUS_HEIGHT
  L=$((WW - 6))
  LX=$((WX + 3))
  LY=$((WY + S + 3))
  TEXT_ROWS=$((WH - S - 6 - 3))
}
# A checksum of the text rows of line columns FROM to TO - 1.
text_digest() {
  "$PIXELS" digest live "$((LX + $1))" "$LY" "$(($2 - $1))" "$TEXT_ROWS"
}
window_digest() {
  "$PIXELS" digest live "$WX" "$WY" "$WW" "$WH"
}
text_changed() {
  [ "$(text_digest "$1" "$2")" != "$3" ]
}
no_mark_left() {
  [ "$("$PIXELS" count live "$WX" "$WY" "$WW" "$WH" "$MARK")" = 0 ]
}
# The black rule of a paused line covers all of it (lib.sh: one row thick
# with the default font).
paused_rule_shown() {
  [ "$("$PIXELS" count live "$LX" "$((WY + WH - 4))" "$L" 1 000000)" = "$L" ]
}
strip_digest() {
  "$PIXELS" digest live "$WX" "$WY" "$WW" "$STATUS_HEIGHT"
}

# Covers the window's part from column X0 to X1 (and the rows above and
# below it) and uncovers it the way MODE says, then waits until the reader
# has repainted all of it: no pixel of the cover's colour is left.
cover_and_uncover() {
  local mode=$1 x0=$2 x1=$3 away
  case $mode in
    unmap | lower) "$COVER" "$mode" "$((WX + x0))" "$((WY - 10))" "$((x1 - x0))" "$((WH + 20))" "$MARK" ;;
    move)
      # Two thirds off the right edge of the screen, then back.
      away=$(($(xdotool getdisplaygeometry | cut -d' ' -f1) - WW / 3))
      xdotool windowmove "$WID" "$away" "$WY"
      wait_value 30 "$away $WY $WW $WH" window_geometry || fail "the window did not move: $VALUE"
      xdotool windowmove "$WID" "$WX" "$WY"
      wait_value 30 "$WX $WY $WW $WH" window_geometry || fail "the window did not come back: $VALUE"
      ;;
  esac
  wait_until 30 no_mark_left || fail "after \"$mode\" the reader left a part unpainted"
}

# Keeps the screen of a failed comparison for the failure message.
# PELVANCE_E2E_KEEP=FOLDER keeps every uncovered and repainted screen there,
# to look at.
keep_screen() {
  local keep="${TMPDIR:-/tmp}/pelvance-$TEST_NAME-$1.png"
  screenshot
  convert "$SHOT" "$keep" 2>/dev/null && echo "kept: $keep" >&2
}
KEPT=0
keep_to_look_at() {
  [ -n "${PELVANCE_E2E_KEEP:-}" ] || return 0
  KEPT=$((KEPT + 1))
  screenshot
  convert "$SHOT" -crop "$((WW + 20))x$((WH + 20))+$((WX - 10))+$((WY - 10))" +repage \
    "$PELVANCE_E2E_KEEP/$TEST_NAME-$(printf %02d $KEPT)-$1.png"
}

MODES="unmap lower move"
FAULTS=""

# Scrolling, at the default speed.
write_ini "[MAIN]" "HyphenAutoDetection=0" "LastText=$WORK/book.txt"
start_reader
measure_line
wait_until 20 line_has_text || fail "the last text is not shown"
scrolling_round() {
  local old tail swept mode
  local -a unc=()
  # A fresh layout: the head stands at column 0.
  old=$(text_digest 0 120)
  tail=$(text_digest 150 "$L")
  keys space
  wait_until 60 text_changed 150 "$L" "$tail" || fail "the head did not reach column 150"
  swept=$(text_digest 0 120)
  [ "$swept" != "$old" ] || fail "the head passed columns 0 to 119 and left them as they were"
  for mode in $MODES; do
    cover_and_uncover "$mode" 10 110
    unc+=("$(text_digest 0 120)")
    keep_to_look_at "scrolling-$mode-uncovered"
    [ "${unc[-1]}" = "$swept" ] || keep_screen "scrolling-$mode"
  done
  keys space
  wait_until 30 paused_rule_shown || fail "Space did not pause"
  local repainted i=0
  repainted=$(text_digest 0 120)
  keep_to_look_at scrolling-repainted
  # The head came round into the columns: nothing can be concluded.
  [ "$swept" = "$repainted" ] || return 1
  for mode in $MODES; do
    [ "${unc[i]}" = "$repainted" ] || FAULTS+=" scrolling/$mode"
    i=$((i + 1))
  done
}
for attempt in 1 2 3; do
  if scrolling_round; then break; fi
  [ "$attempt" -lt 3 ] || fail "the head came round into the covered columns in every run"
  line=$(text_digest 0 "$L")
  keys Next  # a fresh layout, 100 characters on
  wait_until 30 text_changed 0 "$L" "$line" || fail "Page Down did not lay the line out anew"
done
exit_via_menu

# Paused, after scrolling fast: the ticks come faster than the screen
# shows frames, so the pause's repaint comes right after one.
sed -i 's/^Speed=.*\r$/Speed=3000\r/' "$INI"
start_reader
measure_line
wait_until 20 line_has_text || fail "the last text is not shown"
# Each round scrolls until the covered columns have changed, then pauses.
paused_round() {
  local mode=$1 x0=40 x1=$((WW - 60)) text before unc strip repainted
  text=$(text_digest "$x0" "$((x1 - 10))")
  keys space
  wait_until 60 text_changed "$x0" "$((x1 - 10))" "$text" || fail "the head did not move"
  keys space
  wait_until 30 paused_rule_shown || fail "Space did not pause"
  before=$(window_digest)
  cover_and_uncover "$mode" "$x0" "$x1"
  unc=$(window_digest)
  keep_to_look_at "paused-$mode-uncovered"
  [ "$unc" = "$before" ] || keep_screen "paused-$mode"
  # Right and Left repaint the whole window and leave it as it was.
  strip=$(strip_digest)
  keys Right
  wait_until 30 eval '[ "$(strip_digest)" != "$strip" ]' || fail "Right did not show a new speed"
  keys Left
  wait_value 30 "$strip" strip_digest || fail "Left did not show the speed before"
  repainted=$(window_digest)
  keep_to_look_at "paused-$mode-repainted"
  # A tick that was still due after the pause moved the head.
  [ "$before" = "$repainted" ] || return 1
  [ "$unc" = "$repainted" ] || FAULTS+=" paused/$mode"
}
for mode in $MODES; do
  paused_round "$mode" || paused_round "$mode" || fail "the paused picture kept changing"
done
exit_via_menu

[ -z "$FAULTS" ] || fail "uncovered parts differ from a full repaint:$FAULTS"
echo "ok"
