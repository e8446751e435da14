#!/usr/bin/env bash
# Compares ICU's charset detection with uchardet on real texts of every
# language the program ships patterns for, at about 1 KB (the detection
# samples) and 100 KB (translated messages from /usr/share/locale), each in
# the 8-bit encodings its language is written in. A guess counts as right
# when it decodes the copy to the same characters as its true encoding.
# Usage: bench/encoding_detection/run.sh [WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${1:-$(mktemp -d)}
python3 "$here/corpus.py" "$work/corpus"
g++ -O2 -o "$work/detect_both" "$here/detect_both.cpp" \
  $(pkg-config --cflags --libs icu-i18n uchardet)
(cd "$work" && ./detect_both corpus/*.txt > results.tsv)
(cd "$work" && python3 "$here/score.py" results.tsv)
