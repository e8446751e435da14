#!/usr/bin/env bash
# pelvance-hyphenate: words in, "word<TAB>positions" out.
# Usage: pelvance-hyphenate.sh BINDIR SOURCEDIR
set -euo pipefail
bin=$1
src=$2
tool="$bin/pelvance-hyphenate"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Hand-made patterns: CR before LF dropped, empty lines kept, a last line
# without its line feed still answered, bytes passed through.
printf '%% test\n\\patterns{ a1b .ab1x }\n' > "$tmp/p.tex"
printf 'xaby\r\nabxy\n\nXABY.\nx\351aby\nxaby' | "$tool" "$tmp/p.tex" > "$tmp/out"
printf 'xaby\t3\nabxy\t3\n\t\nXABY.\t3\nx\351aby\t4\nxaby\t3\n' > "$tmp/want"
cmp "$tmp/out" "$tmp/want" || { diff <(cat -A "$tmp/want") <(cat -A "$tmp/out"); fail "hand-made patterns"; }

# No input, no output.
"$tool" "$tmp/p.tex" < /dev/null > "$tmp/out"
[ ! -s "$tmp/out" ] || fail "output without input"

# A pattern file that cannot be read: status 2 and a message naming it.
set +e
"$tool" "$tmp/missing.tex" < /dev/null > "$tmp/out" 2> "$tmp/err"
rc=$?
set -e
[ "$rc" = 2 ] || fail "missing file gave status $rc"
grep -q "missing.tex" "$tmp/err" || fail "message does not name the file"
[ ! -s "$tmp/out" ] || fail "output for a missing file"

# The real US English patterns against the reviewed answers.
patterns="$bin/hyphenation/en_US.tex"
golden="$src/tests/data/hyphen/en_US.golden"
if [ -f "$patterns" ]; then
  cut -f1 "$golden" | "$tool" "$patterns" > "$tmp/out"
  diff "$golden" "$tmp/out" || fail "en_US golden"
else
  [ -z "${PELVANCE_REQUIRE_SYSTEM_DATA:-}" ] || fail "$patterns was not built"
  echo "note: $patterns not built; golden comparison skipped"
  exit 77
fi
echo "pelvance-hyphenate: ok"
