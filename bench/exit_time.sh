#!/usr/bin/env bash
# How long the real program takes to end (SIGTERM to exit, the settings
# saved) with a settings file of COUNT reading positions of other books, as
# years of reading leave it. Each program runs in a fresh folder on an X
# server of its own, three times in a row on the file the run before left:
# the first exit may prune the file, the later ones show what that leaves.
#
# Usage: bench/exit_time.sh [-P COUNT] PROGRAM...
#   e.g. bench/exit_time.sh -P 100000 /tmp/base/pelvance build/bin/pelvance
set -euo pipefail

count=100000
while getopts "P:" opt; do
  case $opt in
    P) count=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelvance-exit-time.XXXXXX")
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"' EXIT

wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
has_window() { [ -n "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)" ]; }

: >"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
  >"$WORK/xvfb.log" 2>&1 &
PIDS+=("$!")
wait_until 30 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$WORK/display")"

echo "positions=$count"
echo "program  file MB before  exit s (run 1, 2, 3)  file MB after"
for program in "$@"; do
  dir=$WORK/run
  rm -rf "$dir"
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$program" "$dir/pelvance"
  printf 'word %.0s' $(seq 3000) >"$dir/book.txt"
  printf '%s\r\n' "[MAIN]" "HyphenAutoDetection=0" "LastText=$dir/book.txt" >"$dir/pelvance.ini"
  python3 - "$dir/pelvance.ini" "$count" <<'PY'
import sys
name, count = sys.argv[1], int(sys.argv[2])
keys = ["PTHX%dAB" % i for i in range(count)]
with open(name, "a", newline="") as f:
    f.write("[Positions]\r\n")
    f.writelines("%s=%d\r\n" % (k, 1000 + i) for i, k in enumerate(keys))
    f.write("[Position Files]\r\n")
    f.writelines("%s=/home/reader/Books/Some Author/A Book Title, volume %d.txt\r\n" % (k, i)
                 for i, k in enumerate(keys))
PY
  size_before=$(stat -c %s "$dir/pelvance.ini")
  times=()
  for run in 1 2 3; do
    (cd "$dir" && XDG_RUNTIME_DIR=$dir/runtime exec ./pelvance) >>"$dir/log" 2>&1 &
    reader=$!
    wait_until 60 has_window "$reader" || { echo "no window" >&2; exit 1; }
    start=$(date +%s.%N)
    kill -TERM "$reader"
    wait "$reader" || true
    times+=("$(echo "$(date +%s.%N) - $start" | bc)")
  done
  printf '%s  %.1f  %s  %.1f\n' "$program" "$(echo "$size_before / 1048576" | bc -l)" \
    "${times[*]}" "$(echo "$(stat -c %s "$dir/pelvance.ini") / 1048576" | bc -l)"
done
