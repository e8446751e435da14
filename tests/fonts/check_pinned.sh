# The tests see exactly the font files listed in tests/fonts/files.txt,
# whatever else the machine has installed: fontconfig, run with the
# tests' environment (FONTCONFIG_FILE), knows those files and no other.
#   bash check_pinned.sh LIST
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "${FONTCONFIG_FILE:-}" ] || fail "FONTCONFIG_FILE is not set for the tests"
want=$(grep -v '^#' "$1" | sed '/^[[:space:]]*$/d' | sort)
got=$(fc-list --format '%{file}\n' | while read -r f; do readlink -f "$f"; done | sort -u)
[ "$got" = "$want" ] || fail "the tests see other fonts than the list:
$(diff <(echo "$want") <(echo "$got"))"
# The Windows names the program asks for reach their faces.
for pair in "Arial:LiberationSans-Regular.ttf" "Times New Roman:LiberationSerif-Regular.ttf" \
  "sans-serif:DejaVuSans.ttf"; do
  face=$(fc-match --format '%{file}' "${pair%%:*}")
  [ "$(basename "$face")" = "${pair#*:}" ] || fail "${pair%%:*} is $face, not ${pair#*:}"
done
echo ok
