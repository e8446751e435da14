# Helpers for the end-to-end tests of the real program. Each test sources
# this file with the program's folder and the source folder as its two
# arguments; it then gets a private X server, a fresh folder holding a copy
# of the program (so the settings file beside it is the test's own), and
# ways to drive the reader and to look at the screen.
#
# The reader's window, as designed: client area 409 wide at 49,122 on first
# start, a status strip S pixels high (the height of the status font; read
# from the screen) with the minimize box at columns W-2S+1..W-S and the
# close box at W-S+1..W-3, and the text line below it.

set -euo pipefail

BIN_DIR=$(cd "$1" && pwd)
SRC_DIR=$(cd "$2" && pwd)
DATA_DIR=$SRC_DIR/tests/e2e/data
TEST_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelvance-$TEST_NAME.XXXXXX")
INI=$WORK/pelvance.ini
LOG=$WORK/pelvance.log
XVFB_PID=""
READER_PID=""
WID=""
STATUS_HEIGHT=0

e2e_cleanup() {
  local rc=$?
  if [ -n "$READER_PID" ] && kill -0 "$READER_PID" 2>/dev/null; then
    kill "$READER_PID" 2>/dev/null || true
    wait "$READER_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
  exit "$rc"
}
trap e2e_cleanup EXIT

# Ends the test with a message and what was seen: the settings file, the
# program's output and a screenshot kept in the temporary folder.
fail() {
  echo "FAIL ($TEST_NAME): $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ]; then
    local keep="${TMPDIR:-/tmp}/pelvance-$TEST_NAME-failure.png"
    import -window root "$keep" 2>/dev/null && echo "screenshot: $keep" >&2
  fi
  if [ -e "$INI" ]; then
    echo "--- $INI" >&2
    tr -d '\r' <"$INI" >&2
  fi
  if [ -s "$LOG" ]; then
    echo "--- program output" >&2
    cat "$LOG" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done
[ -x "$BIN_DIR/pelvance" ] || fail "no program at $BIN_DIR/pelvance"

# Runs a check until it succeeds or the seconds run out.
wait_until() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# A private X server on a display number it picks itself, so that tests may
# run beside other X servers; 24-bit colour so that pixels read back exactly.
start_x() {
  local fifo=$WORK/display
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 30 test -s "$fifo" || fail "the X server did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(tr -d '\n' <"$fifo")"
  wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the X server does not answer"
}

# The folder the program runs in: the program, two pattern files (more are
# in $PATTERNS) and the texts of the tests.
prepare_folder() {
  cp "$BIN_DIR/pelvance" "$WORK/"
  mkdir -p "$WORK/hyphenation"
  PATTERNS=$BIN_DIR/hyphenation
  if [ ! -e "$PATTERNS/en_US.tex" ] || [ ! -e "$PATTERNS/de_DE.tex" ]; then
    PATTERNS=$WORK/all-patterns
    python3 "$SRC_DIR/tools/dic2tex.py" --out "$PATTERNS" --quiet ||
      fail "no pattern files in $BIN_DIR/hyphenation and none could be made"
  fi
  cp "$PATTERNS/en_US.tex" "$PATTERNS/de_DE.tex" "$WORK/hyphenation/"
  cp "$DATA_DIR/english.txt" "$DATA_DIR/german.txt" "$WORK/"
  # A book long enough for the page keys: the English text ten times.
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$DATA_DIR/english.txt"; done >"$WORK/book.txt"
}

start_x
prepare_folder
# Qt wants a private runtime folder; without one it only complains.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Writes a settings file before a start; lines given as arguments.
write_ini() {
  printf '%s\r\n' "$@" >"$INI"
}

# A value of the settings file ("" when absent).
ini_get() {
  local section=$1 key=$2
  tr -d '\r' <"$INI" 2>/dev/null | awk -v s="[$section]" -v k="$key" '
    /^\[/ { inside = ($0 == s); next }
    inside { i = index($0, "="); if (i > 0 && substr($0, 1, i - 1) == k) { print substr($0, i + 1); exit } }'
}

# Whether the settings file has a key in a section.
ini_has() {
  local section=$1 key=$2
  tr -d '\r' <"$INI" 2>/dev/null | awk -v s="[$section]" -v k="$key" '
    /^\[/ { inside = ($0 == s); next }
    inside { i = index($0, "="); if (i > 0 && substr($0, 1, i - 1) == k) found = 1 }
    END { exit !found }'
}

# The values of section "Positions" (the keys are hashes of the paths).
positions() {
  tr -d '\r' <"$INI" 2>/dev/null | awk '
    /^\[/ { inside = ($0 == "[Positions]"); next }
    inside { i = index($0, "="); if (i > 0) print substr($0, i + 1) }'
}

window_visible() {
  WID=$(xdotool search --onlyvisible --name '^Corvenna Inline$' 2>/dev/null | head -1)
  [ -n "$WID" ]
}

reader_running() {
  [ -n "$READER_PID" ] && kill -0 "$READER_PID" 2>/dev/null
}

# The window's place and size as the X server has them: "X Y W H".
window_geometry() {
  xdotool getwindowgeometry --shell "$WID" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# Starts the reader and waits until its window shows its status strip.
start_reader() {
  (cd "$WORK" && exec ./pelvance) >>"$LOG" 2>&1 &
  READER_PID=$!
  wait_until 60 window_visible || fail "the reading window did not appear"
  read -r WX WY WW WH < <(window_geometry)
  wait_until 30 strip_painted || fail "the status strip was not painted"
  measure_strip
}

# S: the rows from the top of the window that have the strip's colour,
# looked at in the empty part left of the boxes.
measure_strip() {
  screenshot
  local x=$((WX + WW - 40)) bg
  bg=$(pixel_at "$x" "$WY" cached)
  STATUS_HEIGHT=$(convert "$SHOT" -crop "1x${WH}+${x}+${WY}" -depth 8 txt:- | tail -n +2 |
    awk -v bg="#$bg" '{ for (i = 1; i <= NF; i++) if ($i ~ /^#/) c = substr($i, 1, 7) }
      c != bg { print NR - 1; exit }')
  [ -n "$STATUS_HEIGHT" ] && [ "$STATUS_HEIGHT" -gt 4 ] || fail "no status strip found"
}

strip_painted() {
  local p
  p=$(pixel_at "$((WX + 1))" "$((WY + 1))")
  [ "$p" = "808080" ] || [ "$p" = "C0C0C0" ]
}

# Waits for the reader to end by itself.
wait_exit() {
  wait_until "${1:-60}" bash -c "! kill -0 $READER_PID 2>/dev/null" ||
    fail "the reader did not end"
  wait "$READER_PID" 2>/dev/null || true
  READER_PID=""
}

# Whether the reader shows a window besides the reading window (a menu or
# a dialog).
other_window_open() {
  xdotool search --onlyvisible --pid "$READER_PID" 2>/dev/null | grep -vxq "$WID"
}

# Opens the popup menu with a right click on the text and waits for it; a
# click that came while the reader was busy is given a second chance.
open_menu() {
  local try
  for try in 1 2; do
    xdotool mousemove "$((WX + 100))" "$((WY + WH - 8))" click 3
    if wait_until 15 other_window_open; then
      sleep 0.3
      return
    fi
  done
  fail "the popup menu did not open"
}

# Keys typed to whatever has the focus, with time for each to be handled.
keys() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.25
  done
}

# "Exit" is the menu's last item.
exit_via_menu() {
  open_menu
  keys Up Return
  wait_exit
}

SHOT=$WORK/screen.png
screenshot() {
  import -window root "$SHOT"
}

# The colour of a pixel as six hexadecimal digits RRGGBB, from a fresh
# screenshot unless the third argument says "cached".
pixel_at() {
  [ "${3:-}" = cached ] || import -window root "$SHOT"
  convert "$SHOT" -crop "1x1+$1+$2" -depth 8 txt:- |
    awk 'NR == 2 { for (i = 1; i <= NF; i++) if ($i ~ /^#/) { print substr($i, 2, 6); exit } }'
}

# How many pixels of a rectangle "W H X Y" of the last screenshot have
# exactly the colour RRGGBB.
count_color() {
  local w=$1 h=$2 x=$3 y=$4 color=$5
  convert "$SHOT" -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- | grep -ci "#$color" || true
}

# How many pixels of that rectangle have any other colour than RRGGBB.
count_other() {
  local w=$1 h=$2 x=$3 y=$4 color=$5
  convert "$SHOT" -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- | tail -n +2 | grep -vci "#$color" || true
}

# Waits for a window of the reader with this exact name to show or to go.
wait_named_window() {
  local name=$1
  wait_until 30 bash -c "xdotool search --onlyvisible --name '^$name\$' >/dev/null 2>&1" ||
    fail "no window \"$name\" appeared"
  sleep 0.5
}
wait_named_window_gone() {
  local name=$1
  wait_until 30 bash -c "! xdotool search --onlyvisible --name '^$name\$' >/dev/null 2>&1" ||
    fail "the window \"$name\" did not close"
  sleep 0.3
}

# Pixels of the text line (below the strip, inside the margin) that are
# darker than mid-grey: glyphs, the underline and the paused marks.
line_ink() {
  screenshot
  local S=$STATUS_HEIGHT
  convert "$SHOT" -crop "$((WW - 6))x$((WH - S - 6))+$((WX + 3))+$((WY + S + 3))" \
    -colorspace Gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Whether the line shows text: clearly more ink than the rule of an empty
# line (403 pixels in the designed width).
line_has_text() {
  [ "$(line_ink)" -gt $((WW + 300)) ]
}

# Opens a file through the menu's "Open text..." and the file dialog.
open_file_via_menu() {
  open_menu
  keys Down Down Return
  wait_named_window Open
  xdotool type --delay 30 "$1"
  sleep 0.3
  xdotool key Return
  wait_named_window_gone Open
}

# Drags with the left button from one screen point by DX, DY in small steps.
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 i
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$((x + dx * i / 10))" "$((y + dy * i / 10))"
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}
