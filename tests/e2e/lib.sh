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
#
# Tests wait for what they can see (a window, its focus, a pixel, a settings
# value) rather than for fixed times: X delivers the input of every xdotool
# call in order, and the program handles it in order, so only a new window
# (which must have the focus before it is typed to) or a result the test
# reads from outside the program needs a wait. Every test has its own X
# server, so tests run in parallel.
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
# Reads pixels of the screen or of a screenshot (tests/e2e/ScreenPixels.cpp).
PIXELS=$BIN_DIR/e2e-pixels
[ -x "$PIXELS" ] || fail "no $PIXELS (built with the program)"

# Runs a check until it succeeds or the seconds run out. The pause between
# tries grows from 20 ms to 200 ms: quick when the answer is near, and light
# on a loaded machine when it is not.
wait_until() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds)) pause=0.02
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep "$pause"
    case $pause in 0.02) pause=0.05 ;; 0.05) pause=0.1 ;; *) pause=0.2 ;; esac
  done
}

# Waits until a command prints the expected text; VALUE holds what it printed
# last, for the failure message.
VALUE=""
value_is() {
  local expected=$1
  shift
  VALUE=$("$@" 2>/dev/null) || VALUE=""
  [ "$VALUE" = "$expected" ]
}
wait_value() {
  local seconds=$1
  shift
  wait_until "$seconds" value_is "$@"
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

# The reading window of the reader started last, by its process and its
# name: never another program's window, whichever has the focus or lies on
# top. Sets WID, by which the test knows the window from then on.
window_visible() {
  WID=$(xdotool search --onlyvisible --pid "$READER_PID" --name '^Corvenna Inline$' 2>/dev/null |
    head -1)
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

# Waits for the reading window of READER_PID and for its status strip:
# sets WID, its place and size WX WY WW WH, and STATUS_HEIGHT.
await_window() {
  wait_until 60 window_visible || fail "the reading window did not appear"
  wait_until 30 strip_shown "${1:-}" || fail "no status strip found"
}

# Starts the reader and waits until its window shows its status strip and
# has the keyboard focus.
start_reader() {
  (cd "$WORK" && exec ./pelvance) >>"$LOG" 2>&1 &
  READER_PID=$!
  await_window
  # With the pointer over the text, keys reach the window even when the
  # focus stays with the root window (there is no window manager).
  xdotool mousemove "$((WX + 100))" "$((WY + WH - 8))"
  wait_until 30 keyboard_reaches_reader || fail "the keys do not reach the reading window"
}

# Whether the window shows its status strip, in a screenshot taken while
# the window stood still (a window manager may still be placing it): sets WX
# WY WW WH and STATUS_HEIGHT, the rows from the top of the window that have
# the strip's colour, looked at in the empty part left of the boxes (or in
# the column COLUMN). Either colour counts: whether the reader is active is
# the window manager's business, and it may change at any time.
strip_shown() {
  local before after x bg
  before=$(window_geometry) || return 1
  screenshot
  after=$(window_geometry) || return 1
  [ -n "$after" ] && [ "$before" = "$after" ] || return 1
  read -r WX WY WW WH <<<"$after"
  x=$((WX + ${1:-$((WW - 40))}))
  bg=$(pixel_at "$x" "$WY" cached) || return 1
  [ "$bg" = 808080 ] || [ "$bg" = C0C0C0 ] || return 1
  [ "$(pixel_at "$((WX + 1))" "$((WY + 1))" cached)" = "$bg" ] || return 1
  STATUS_HEIGHT=$("$PIXELS" edge "$SHOT" "$x" "$WY" "$WH" "$bg") || return 1
  [ "$STATUS_HEIGHT" -gt 4 ] && [ "$STATUS_HEIGHT" -lt "$WH" ]
}

# Whether the window WINDOW has the keyboard focus.
has_focus() {
  [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]
}

# A checksum of what a rectangle "W H X Y" of the screen shows now.
region_digest() {
  "$PIXELS" digest live "$3" "$4" "$1" "$2"
}

# Waits until a rectangle "W H X Y" of the screen shows something else than
# the checksum DIGEST that region_digest gave before.
region_differs() {
  [ "$(region_digest "$1" "$2" "$3" "$4")" != "$5" ]
}
wait_region_change() {
  local seconds=$1
  shift
  wait_until "$seconds" region_differs "$@"
}

# The rectangle "W H X Y" of the status strip.
status_rect() {
  echo "$WW $STATUS_HEIGHT $WX $WY"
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
# click that came while the reader was busy is given a second chance. Keys
# typed from then on reach the menu, as it grabs the keyboard before it shows.
open_menu() {
  local try
  for try in 1 2; do
    xdotool mousemove "$((WX + 100))" "$((WY + WH - 8))" click 3
    wait_until 15 other_window_open && return
  done
  fail "the popup menu did not open"
}

# Keys typed to whatever has the focus, in order.
keys() {
  xdotool key "$@"
}

# "Exit" is the menu's last item.
exit_via_menu() {
  open_menu
  keys Up Return
  wait_exit
}

# The whole screen as a picture (binary PPM, which the image tools read too).
SHOT=$WORK/screen.ppm
screenshot() {
  "$PIXELS" grab "$SHOT"
}

# The colour of a pixel as six hexadecimal digits RRGGBB, from a fresh
# screenshot unless the third argument says "cached".
pixel_at() {
  [ "${3:-}" = cached ] || screenshot
  "$PIXELS" pixel "$SHOT" "$1" "$2"
}

# How many pixels of a rectangle "W H X Y" of the last screenshot have
# exactly the colour RRGGBB.
count_color() {
  "$PIXELS" count "$SHOT" "$3" "$4" "$1" "$2" "$5"
}

# How many pixels of that rectangle have any other colour than RRGGBB.
count_other() {
  "$PIXELS" other "$SHOT" "$3" "$4" "$1" "$2" "$5"
}

# The visible window of the reader named exactly NAME, if there is one.
named_window() {
  xdotool search --all --onlyvisible --pid "$READER_PID" --name "^$1\$" 2>/dev/null | head -1
}

# Waits for a window of the reader with this exact name to show and to have
# the keyboard focus, so that what is typed next reaches it.
wait_named_window() {
  local name=$1 id=""
  wait_until 30 eval 'id=$(named_window "$name"); [ -n "$id" ]' ||
    fail "no window \"$name\" appeared"
  wait_until 30 has_focus "$id" || fail "the window \"$name\" did not get the keyboard focus"
}

# Waits for that window to go and for the keyboard to reach another window of
# the reader. Without a window manager the focus may fall back to the root
# window; keys then go to the window under the pointer.
wait_named_window_gone() {
  local name=$1
  wait_until 30 eval '[ -z "$(named_window "$name")" ]' || fail "the window \"$name\" did not close"
  wait_until 30 keyboard_reaches_reader ||
    fail "no window of the reader gets the keys after \"$name\" closed"
}

keyboard_reaches_reader() {
  local focus windows pointer
  focus=$(xdotool getwindowfocus -f 2>/dev/null) || return 1
  windows=$(xdotool search --onlyvisible --pid "$READER_PID" 2>/dev/null)
  grep -qx "$focus" <<<"$windows" && return 0
  [ "$focus" = "$(xdotool search --maxdepth 0 '' 2>/dev/null | head -1)" ] || [ "$focus" = 1 ] ||
    return 1
  pointer=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  grep -qx "$pointer" <<<"$windows"
}

# Pixels of the text line (below the strip, inside the margin) that are
# darker than mid-grey: glyphs, the underline and the paused marks.
line_ink() {
  local S=$STATUS_HEIGHT
  "$PIXELS" ink live "$((WX + 3))" "$((WY + S + 3))" "$((WW - 6))" "$((WH - S - 6))"
}

# Whether the line shows text: clearly more ink than the rule of an empty
# line (403 pixels in the designed width).
line_has_text() {
  [ "$(line_ink)" -gt $((WW + 300)) ]
}

# The reading window's picture as a checksum (the screenshot stays in $SHOT).
window_sum() {
  import -window root "$SHOT"
  convert "$SHOT" -crop "${WW}x${WH}+${WX}+${WY}" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# Whether two screenshots in a row agree; the checksum goes to $WORK/sum.
window_settled() {
  local a b
  a=$(window_sum)
  b=$(window_sum)
  [ "$a" = "$b" ] && echo "$a" >"$WORK/sum"
}

# Keeps the window's picture as $WORK/NAME.png.
keep_window() {
  convert "$SHOT" -crop "${WW}x${WH}+${WX}+${WY}" "$WORK/$1.png"
}

# Opens a file through the menu's "Open text..." and the file dialog. The
# file name box may show a completion list that takes the first Return, so
# Return is given again while the dialog stays.
open_file_via_menu() {
  open_menu
  keys Down Down Return
  wait_named_window Open
  xdotool type "$1"
  local try
  for try in 1 2 3; do
    xdotool key Return
    if wait_until 10 eval '[ -z "$(named_window Open)" ]'; then break; fi
  done
  wait_named_window_gone Open
}

# Drags with the left button from one screen point by DX, DY in small steps.
# The program has handled the drag when the caller sees its result (see
# wait_value).
drag() {
  local x=$1 y=$2 dx=$3 dy=$4 i
  xdotool mousemove "$x" "$y" mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$((x + dx * i / 10))" "$((y + dy * i / 10))"
  done
  xdotool mouseup 1
}
