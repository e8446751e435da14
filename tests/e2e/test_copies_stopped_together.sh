# Two and three copies of the reader on one settings file, each with its own
# book, stopped at the same moment (as a logout stops them): every copy's
# reading position is kept, and the settings file stays whole. Each trial
# starts from a settings file without positions, so a lost save shows as a
# missing entry.
source "$(dirname "$0")/lib.sh"

# Eight trials of each: a save lost in one stop of four would pass all
# sixteen about once in a hundred runs. PELVANCE_E2E_TRIALS runs more, to
# chase a rarer loss.
TRIALS=${PELVANCE_E2E_TRIALS:-8}
COPY_PIDS=()

copies_visible() {
  local pid
  for pid in "${COPY_PIDS[@]}"; do
    [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] || return 1
  done
}

copies_ended() {
  local pid
  for pid in "${COPY_PIDS[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || return 1
  done
}

# The number of paths in section "Position Files".
position_files() {
  tr -d '\r' <"$INI" 2>/dev/null | awk '
    /^\[/ { inside = ($0 == "[Position Files]"); next }
    inside && index($0, "=") > 0 { n++ }
    END { print n + 0 }'
}

for copies in 2 3; do
  for book in $(seq 1 "$copies"); do cp "$WORK/book.txt" "$WORK/book $book.txt"; done
  for trial in $(seq 1 "$TRIALS"); do
    write_ini "[MAIN]" "Speed=300"
    COPY_PIDS=()
    for book in $(seq 1 "$copies"); do
      (cd "$WORK" && exec ./pelvance "book $book.txt") >>"$LOG" 2>&1 &
      COPY_PIDS+=($!)
    done
    wait_until 60 copies_visible || fail "not every copy showed its window (trial $trial, $copies copies)"
    kill -TERM "${COPY_PIDS[@]}"
    wait_until 60 copies_ended || fail "not every copy ended (trial $trial, $copies copies)"
    for pid in "${COPY_PIDS[@]}"; do
      rc=0
      wait "$pid" || rc=$?
      [ "$rc" = 0 ] || fail "a copy ended with status $rc (trial $trial, $copies copies)"
    done
    [ "$(positions | wc -l)" = "$copies" ] ||
      fail "$(positions | wc -l) of $copies positions kept (trial $trial)"
    [ "$(position_files)" = "$copies" ] ||
      fail "$(position_files) of $copies position paths kept (trial $trial)"
    for book in $(seq 1 "$copies"); do
      grep -q "book $book.txt" "$INI" || fail "book $book.txt has no entry (trial $trial)"
    done
    [ "$(ini_get MAIN Speed)" = 300 ] || fail "MAIN lost its speed (trial $trial)"
    ini_has MAIN LastText || fail "MAIN has no LastText (trial $trial)"
  done
done
echo "ok"
