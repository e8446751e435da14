# The command line: help, the version and bad options are answered without a
# window; a file named there opens as "Open text..." would open it, in place
# of the last text; a file that cannot be read is reported and the last text
# shows as it would have.
source "$(dirname "$0")/lib.sh"

# Starts the reader with arguments, from the test's folder.
start_reader_with() {
  (cd "$WORK" && exec ./pelvance "$@") >>"$LOG" 2>&1 &
  READER_PID=$!
}

# Exit status, standard output and standard error of one run.
run_status() {
  set +e
  "$@" >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
  set -e
}
# (status, what must start the output, stream: out or err; the other stays empty)
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$WORK/pelvance" "$@"; }
while read -r expected prefix stream args; do
  # shellcheck disable=SC2086
  run_status no_display $args
  other=err
  [ "$stream" = err ] && other=out
  [ "$STATUS" = "$expected" ] || fail "pelvance $args: status $STATUS, expected $expected"
  head -c ${#prefix} "$WORK/$stream" | grep -qxF "$prefix" ||
    fail "pelvance $args printed: $(cat "$WORK/$stream")"
  [ ! -s "$WORK/$other" ] || fail "pelvance $args wrote to std$other: $(cat "$WORK/$other")"
done <<'CASES'
0 usage: out --help
0 usage: out -h book.txt --bogus
0 pelvance out --version
2 pelvance: err --bogus
2 pelvance: err a.txt b.txt
CASES
run_status no_display --version
grep -qxE "pelvance [0-9]+(\.[0-9]+)+" "$WORK/out" || fail "--version printed: $(cat "$WORK/out")"
run_status no_display --bogus
grep -q "unknown option --bogus" "$WORK/err" || fail "no reason given: $(cat "$WORK/err")"
# An option that neither Qt nor the reader knows, once Qt has had its turn.
run_status "$WORK/pelvance" -bogus
[ "$STATUS" = 2 ] || fail "pelvance -bogus: status $STATUS"
[ "${#INI}" -gt 0 ] && [ ! -e "$INI" ] || fail "answering the command line wrote settings"

# The last run read the English text; a German one named (relative to the
# folder the reader starts in) opens in its place, at its stored position.
write_ini "[MAIN]" "LastText=$WORK/english.txt" "LastDir=/nowhere/"
start_reader_with german.txt
await_window
wait_until 20 line_has_text || fail "the named file does not show"
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/german.txt" ] || fail "LastText is '$(ini_get MAIN LastText)'"
[ "$(ini_get MAIN LastDir)" = "$WORK/" ] || fail "LastDir is '$(ini_get MAIN LastDir)'"
[ "$(ini_get MAIN HyphenFile)" = "hyphenation/de_DE.tex" ] ||
  fail "the German text was not detected as German: '$(ini_get MAIN HyphenFile)'"

# A missing file: the error box, then the last text as usual.
start_reader_with "$WORK/missing.txt"
wait_named_window pelvance
reader_running || fail "the program ended at a missing file"
keys Return
await_window
wait_until 20 line_has_text || fail "the last text does not show after the error"
exit_via_menu
[ "$(ini_get MAIN LastText)" = "$WORK/german.txt" ] || fail "LastText is '$(ini_get MAIN LastText)'"
echo "ok"
