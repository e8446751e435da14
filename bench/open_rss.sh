#!/usr/bin/env bash
# Peak memory of installing a text: pelvance-layout reads a file exactly as
# the reader installs it (LoadTextFile, then SetText) and lays out one cell.
# Prints, for books of 1, 10 and 100 MiB (8-bit and UTF-8), the peak resident
# set size above the tool's own base (a one-letter text) and its ratio to the
# text's size.
# Usage: bench/open_rss.sh [PELVANCE-LAYOUT] (default build/bin/pelvance-layout)
set -euo pipefail
tool=${1:-build/bin/pelvance-layout}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

peak_kib() { /usr/bin/time -f %M "$tool" --cells 1 "$1" 2>&1 >/dev/null | tail -1; }

# One MiB of hard-wrapped prose in code page 1252 and in UTF-8.
python3 - "$dir" <<'PY'
import sys
words = ["reading", "caf\u00e9", "\u201cwindow\u201d", "characters", "\u2014", "pattern",
         "understanding", "it\u2019s", "between", "a", "of", "the"]
text, line, i = [], "", 0
while sum(map(len, text)) < (1 << 20):
    w = words[(i * 5 + i // 12) % 12]
    line += w + " "
    if len(line) > 65:
        text.append(line.rstrip() + ("\r\n\r\n" if i % 97 < 12 else "\r\n"))
        line = ""
    i += 1
chunk = "".join(text)
open(sys.argv[1] + "/1.cp1252", "wb").write(chunk.encode("cp1252")[: 1 << 20])
open(sys.argv[1] + "/1.utf8", "wb").write(chunk.encode("utf-8"))
PY
for enc in cp1252 utf8; do
  for n in 10 100; do
    for _ in $(seq "$n"); do cat "$dir/1.$enc"; done >"$dir/$n.$enc"
  done
done
printf "x\r\n" >"$dir/tiny"
base=$(peak_kib "$dir/tiny")
echo "base (a one-letter text): $base KiB"
for n in 1 10 100; do
  for enc in cp1252 utf8; do
    size=$(($(stat -c %s "$dir/$n.$enc") / 1024))
    peak=$(peak_kib "$dir/$n.$enc")
    awk -v n="$n" -v e="$enc" -v s="$size" -v p="$peak" -v b="$base" 'BEGIN {
      printf "%3d MiB %-6s text %7d KiB  peak %7d KiB  above base %7d KiB  = %.2f x text\n",
        n, e, s, p, p - b, (p - b) / s }'
  done
done
