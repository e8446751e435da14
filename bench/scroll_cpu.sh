#!/usr/bin/env bash
# What scrolling costs the real program and the X server. For each speed,
# every program given runs at the same time, each with its own Xvfb and a
# fresh folder holding a copy of it: the reader opens a real text, Space
# starts the scroll, and the CPU time of the reader and of its Xvfb over the
# same SECONDS of scrolling is reported as a percentage of one core, from
# utime+stime (/proc/PID/stat, all threads) and from the scheduler's run
# time (/proc/PID/task/*/schedstat, finer). Running side by side, the
# programs see the same load of the machine, so their ratio holds even
# where the absolute figures wander.
#
# With -p the programs run with PELVANCE_PAINT_TRACE set, and one that
# traces its repaints (build/bin/pelvance-traced) also reports them: how many
# a second, pixels per repaint, and the interval between two repaints
# (median, 99th percentile, worst). Off by default, so that the CPU figures
# are those of the program as installed.
#
# With -f FLOOR (build/bin/bench_tick_floor) the floor runs beside them at
# the same tick interval (180000 ms / (speed * width of "n"), the width 8
# pixels of the designed font unless -n says otherwise): the least that the
# wakeups of a tick cost on this machine, as a row of its own.
#
# The settings file can be made heavy: -P COUNT fills it with COUNT reading
# positions of other books (as years of reading leave), -L holds its save
# lock from another process for the whole run (a copy stuck in a save), and
# -S SECONDS saves the position that often while the line scrolls (instead
# of once a minute). With -p, the worst interval then shows whether a save
# ever holds up the line.
#
# Usage: bench/scroll_cpu.sh [-s SECONDS] [-t TEXT] [-p] [-f FLOOR [-n WIDTH]]
#                            [-P COUNT] [-L] [-S SECONDS] PROGRAM... -- SPEED...
#   e.g. bench/scroll_cpu.sh -f build/bin/bench_tick_floor /tmp/base/pelvance build/bin/pelvance -- 300 3000
#        bench/scroll_cpu.sh -p -s 30 -P 100000 -L -S 2 /tmp/base/pelvance-traced \
#          build/bin/pelvance-traced -- 3000
set -euo pipefail

seconds=60
text=/usr/share/common-licenses/GPL-3
floor=""
nwidth=8
trace=""
positions=0
holdlock=""
saveevery=""
while getopts "s:t:f:n:pP:LS:" opt; do
  case $opt in
    P) positions=$OPTARG ;;
    L) holdlock=1 ;;
    S) saveevery=$OPTARG ;;
    s) seconds=$OPTARG ;;
    t) text=$OPTARG ;;
    p) trace=1 ;;
    f) floor=$(realpath "$OPTARG") ;;
    n) nwidth=$OPTARG ;;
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
for tool in Xvfb xdotool import md5sum python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -r "$text" ] || { echo "no text at $text" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelvance-scroll-cpu.XXXXXX")
PIDS=()  # every reader and X server started, to be ended
stop_all() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  PIDS=()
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
# scheduler counts it. (%.0f: mawk's %d stops at 2^31 - 1, 2.1 s.)
run_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}

window_of() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1
}

has_window() {
  [ -n "$(window_of "$1")" ]
}

# The text line of the window as a checksum of its pixels.
line_sum() {
  local wid=$1 WINX WINY WINWIDTH WINHEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid" | sed 's/^/WIN/')"
  import -window root -crop "$((WINWIDTH - 20))x10+$((WINX + 10))+$((WINY + WINHEIGHT - 16))" \
    rgb:- 2>/dev/null | md5sum
}

line_moves() {
  [ "$(line_sum "$1")" != "$2" ]
}

# Starts program $1 at speed $2 in folder $3 on an X server of its own and
# switches scrolling on; leaves the reader's and the X server's process
# numbers in $3/pids.
start_run() {
  local program=$1 speed=$2 dir=$3
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$program" "$dir/pelvance"
  cp "$text" "$dir/book.txt"
  printf '%s\r\n' "[MAIN]" "Speed=$speed" "HyphenAutoDetection=0" "LastText=$dir/book.txt" \
    >"$dir/pelvance.ini"
  if [ "$positions" -gt 0 ]; then
    python3 - "$dir/pelvance.ini" "$positions" <<'EOF'
import sys
name, count = sys.argv[1], int(sys.argv[2])
keys = ["PTHX%dAB" % i for i in range(count)]
with open(name, "a", newline="") as f:
    f.write("[Positions]\r\n")
    f.writelines("%s=%d\r\n" % (k, 1000 + i) for i, k in enumerate(keys))
    f.write("[Position Files]\r\n")
    f.writelines("%s=/home/reader/Books/Some Author/A Book Title, volume %d.txt\r\n" % (k, i)
                 for i, k in enumerate(keys))
EOF
  fi
  if [ -n "$holdlock" ]; then
    (exec 9>"$dir/.pelvance.ini.lock" && flock 9 && exec sleep 100000) &
    PIDS+=("$!")
  fi
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
  local xvfb=$!
  PIDS+=("$xvfb")
  wait_until 30 test -s "$dir/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
  wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1
  (cd "$dir" && XDG_RUNTIME_DIR=$dir/runtime PELVANCE_PAINT_TRACE=${trace:+$dir/paints} \
    exec env ${saveevery:+PELVANCE_POSITION_SAVE_SECONDS=$saveevery} ./pelvance) >"$dir/log" 2>&1 &
  local reader=$!
  PIDS+=("$reader")
  wait_until 60 has_window "$reader" || { echo "no window" >&2; return 1; }
  local wid still
  wid=$(window_of "$reader")
  still=$(line_sum "$wid")
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key space
  wait_until 30 line_moves "$wid" "$still" || { echo "the line does not move" >&2; return 1; }
  echo "$reader $xvfb" >"$dir/pids"
}

# Appends "ticks_reader ticks_xvfb ns_reader ns_xvfb time" to $1/samples.
sample() {
  local reader xvfb
  read -r reader xvfb <"$1/pids"
  echo "$(cpu_ticks "$reader") $(cpu_ticks "$xvfb") $(run_ns "$reader") $(run_ns "$xvfb")" \
    "$(date +%s.%N)" >>"$1/samples"
}

report() {
  python3 - "$1/samples" "$(getconf CLK_TCK)" "$1/paints" <<'EOF'
import os, sys
a, b = (l.split() for l in open(sys.argv[1]))
r0, x0, rn0, xn0 = (int(v) for v in a[:4])
r1, x1, rn1, xn1 = (int(v) for v in b[:4])
wall = float(b[4]) - float(a[4])
tck = int(sys.argv[2])
out = "%6.2f %6.2f   %6.2f %6.2f" % (
    100.0 * (r1 - r0) / tck / wall, 100.0 * (x1 - x0) / tck / wall,
    100.0 * (rn1 - rn0) / 1e9 / wall, 100.0 * (xn1 - xn0) / 1e9 / wall)
trace = sys.argv[3]
if os.path.exists(trace):
    # A program ended by a signal may leave its last line cut short.
    rows = [tuple(int(v) for v in l.split()) for l in open(trace) if len(l.split()) == 2]
    # The middle of the run: the last 80 % of the paints.
    rows = rows[len(rows) // 5:]
    if len(rows) > 2:
        gaps = sorted((q[0] - p[0]) / 1e6 for p, q in zip(rows, rows[1:]))
        span = (rows[-1][0] - rows[0][0]) / 1e9
        pick = lambda f: gaps[min(len(gaps) - 1, int(f * len(gaps)))]
        out += "  %6.1f/s %6.0f px  interval ms p50 %.2f p99 %.2f max %.2f" % (
            (len(rows) - 1) / span, sum(r[1] for r in rows) / len(rows),
            pick(0.5), pick(0.99), gaps[-1])
print(out)
EOF
}

echo "seconds=$seconds text=$text"
echo "speed  program  reader% xvfb% (utime+stime)  reader% xvfb% (schedstat)  [repaints]"
for speed in "${speeds[@]}"; do
  rm -rf "$WORK/run"
  for i in "${!programs[@]}"; do start_run "${programs[$i]}" "$speed" "$WORK/run/$i"; done
  for i in "${!programs[@]}"; do sample "$WORK/run/$i"; done
  if [ -n "$floor" ]; then
    "$floor" "$((180000 / (nwidth * speed) * 1000))" "$seconds" >"$WORK/run/floor" &
    PIDS+=("$!")
  fi
  sleep "$seconds"
  for i in "${!programs[@]}"; do sample "$WORK/run/$i"; done
  [ -z "$floor" ] || wait_until 30 grep -q reader "$WORK/run/floor"
  stop_all
  for i in "${!programs[@]}"; do
    printf '%5s  %s  %s\n' "$speed" "${programs[$i]}" "$(report "$WORK/run/$i")"
  done
  if [ -n "$floor" ]; then
    printf '%5s  floor  %s\n' "$speed" "$(awk '/^server/ { s = $2 } /^ticks/ { r = $4 }
      END { printf "%6s %6s     (%s)", r, s, $0 }' "$WORK/run/floor" | tr -d '%')"
  fi
done
