#!/usr/bin/env bash
# What scrolling costs the real program and the X server: for each speed
# and each program given, a fresh Xvfb and a fresh folder with a copy of the
# program; the reader opens a real text, Space starts the scroll, and the
# CPU time (utime+stime from /proc, all threads) of the reader and of Xvfb
# over SECONDS of scrolling is reported as a percentage of one core, and the
# same from the scheduler's run time (/proc/PID/task/*/schedstat, finer).
# Programs are measured in turn for every speed, so that a comparison sees
# the same machine at about the same time.
#
# A program built with the paint trace (PELVANCE_PAINT_TRACE) also reports
# its repaints: how many a second, pixels per repaint, and the interval
# between two repaints (median, 99th percentile, worst).
#
# Usage: bench/scroll_cpu.sh [-s SECONDS] [-t TEXT] PROGRAM... -- SPEED...
#   e.g. bench/scroll_cpu.sh /tmp/base/pelvance build/bin/pelvance -- 300 3000
set -euo pipefail

seconds=60
text=/usr/share/common-licenses/GPL-3
while getopts "s:t:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    t) text=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  programs+=("$(realpath "$1")")
  shift
done
[ "${1:-}" = -- ] && shift
speeds=("$@")
[ ${#programs[@]} -gt 0 ] && [ ${#speeds[@]} -gt 0 ] || {
  sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -r "$text" ] || { echo "no text at $text" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelvance-scroll-cpu.XXXXXX")
XVFB_PID=""
READER_PID=""
stop_all() {
  if [ -n "$READER_PID" ]; then
    kill "$READER_PID" 2>/dev/null || true
    wait "$READER_PID" 2>/dev/null || true
    READER_PID=""
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
trap 'stop_all; rm -rf "$WORK"' EXIT

wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# utime + stime of a process and all its threads, in clock ticks.
cpu_ticks() {
  awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# The run time of all threads of a process in nanoseconds, as the
# scheduler counts it (finer than the ticks above).
run_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}

window_visible() {
  WID=$(xdotool search --onlyvisible --pid "$READER_PID" 2>/dev/null | head -1)
  [ -n "$WID" ]
}

LINE_SHOT=$WORK/line
# The text line, as a checksum of its pixels.
line_sum() {
  import -window root -crop "$((WINWIDTH - 20))x10+$((WINX + 10))+$((WINY + WINHEIGHT - 16))" rgb:- 2>/dev/null | md5sum
}
line_moves() {
  local now
  now=$(line_sum)
  if [ "$now" != "$(cat "$LINE_SHOT")" ]; then return 0; fi
  return 1
}

# Runs one measurement; prints "reader% xvfb% [paint statistics]".
measure() {
  local program=$1 speed=$2 dir=$WORK/run
  rm -rf "$dir"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$program" "$dir/pelvance"
  cp "$text" "$dir/book.txt"
  printf '%s\r\n' "[MAIN]" "Speed=$speed" "HyphenAutoDetection=0" "LastText=$dir/book.txt" \
    >"$dir/pelvance.ini"

  local fifo=$dir/display
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 30 test -s "$fifo" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$fifo")"
  wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1

  (cd "$dir" && XDG_RUNTIME_DIR=$dir/runtime PELVANCE_PAINT_TRACE=$dir/paints exec ./pelvance) \
    >"$dir/log" 2>&1 &
  READER_PID=$!
  wait_until 60 window_visible || { echo "no window" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$WID" | sed 's/^/WIN/')"
  line_sum >"$LINE_SHOT"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool key space
  wait_until 30 line_moves || { echo "the line does not move" >&2; return 1; }

  local r0 x0 rn0 xn0 t0 r1 x1 rn1 xn1 t1
  r0=$(cpu_ticks "$READER_PID")
  x0=$(cpu_ticks "$XVFB_PID")
  rn0=$(run_ns "$READER_PID")
  xn0=$(run_ns "$XVFB_PID")
  t0=$(date +%s.%N)
  sleep "$seconds"
  r1=$(cpu_ticks "$READER_PID")
  x1=$(cpu_ticks "$XVFB_PID")
  rn1=$(run_ns "$READER_PID")
  xn1=$(run_ns "$XVFB_PID")
  t1=$(date +%s.%N)
  stop_all
  python3 - "$r0" "$r1" "$x0" "$x1" "$t0" "$t1" "$(getconf CLK_TCK)" "$dir/paints" \
    "$rn0" "$rn1" "$xn0" "$xn1" <<'EOF'
import os, sys
r0, r1, x0, x1 = (int(v) for v in sys.argv[1:5])
t0, t1 = float(sys.argv[5]), float(sys.argv[6])
tck = int(sys.argv[7])
rn0, rn1, xn0, xn1 = (int(v) for v in sys.argv[9:13])
wall = t1 - t0
out = "%6.2f %6.2f   %6.2f %6.2f" % (
    100.0 * (r1 - r0) / tck / wall, 100.0 * (x1 - x0) / tck / wall,
    100.0 * (rn1 - rn0) / 1e9 / wall, 100.0 * (xn1 - xn0) / 1e9 / wall)
trace = sys.argv[8]
if os.path.exists(trace):
    rows = [tuple(int(v) for v in l.split()) for l in open(trace) if l.strip()]
    # The middle of the run: the last 80 % of the measured paints.
    rows = rows[len(rows) // 5:]
    if len(rows) > 2:
        gaps = sorted((b[0] - a[0]) / 1e6 for a, b in zip(rows, rows[1:]))
        span = (rows[-1][0] - rows[0][0]) / 1e9
        pick = lambda q: gaps[min(len(gaps) - 1, int(q * len(gaps)))]
        out += "  %6.1f/s %6.0f px  interval ms p50 %.2f p99 %.2f max %.2f" % (
            (len(rows) - 1) / span, sum(r[1] for r in rows) / len(rows),
            pick(0.5), pick(0.99), gaps[-1])
print(out)
EOF
}

echo "seconds=$seconds text=$text"
echo "speed  program  reader% xvfb% (utime+stime)  reader% xvfb% (schedstat)  [repaints]"
for speed in "${speeds[@]}"; do
  for program in "${programs[@]}"; do
    printf '%5s  %s  %s\n' "$speed" "$program" "$(measure "$program" "$speed")"
  done
done
