# "Chapters" and "Go to..." on an EPUB, a FictionBook and a PDF: a chapter
# chosen from the menu, and a percent typed, put the reading position where
# the book's text says, as the settings file shows at exit. Screenshots of
# each book at its second chapter are kept in the test's folder.
source "$(dirname "$0")/lib.sh"

cp "$SRC_DIR/tests/data/books/real/pandoc3.epub" "$WORK/book.epub"
python3 "$SRC_DIR/tests/e2e/make_pdf.py" "$WORK/book.pdf" 20 5
python3 - "$WORK/book.fb2" <<'PY'
import sys
parts = ["<?xml version='1.0' encoding='UTF-8'?>",
         "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'><body>"]
for n, title in enumerate(["Первая глава", "Вторая глава", "Третья глава"]):
    parts.append("<section><title><p>%s</p></title>" % title)
    for k in range(12):
        parts.append("<p>Абзац %d главы %d: слова идут одно за другим, строка длинная.</p>" % (k, n))
    parts.append("</section>")
parts.append("</body></FictionBook>")
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(parts))
PY

# What the line holds at a book's second chapter and at half way, from the
# book's text as the reader's tool gives it: a position counts characters.
expected() {
  local book=$1
  "$BIN_DIR/pelvance-book" --chapters "$book" >"$WORK/chapters"
  "$BIN_DIR/pelvance-book" "$book" >"$WORK/text"
  python3 - "$WORK/chapters" "$WORK/text" <<'PY'
import sys
offset = int(open(sys.argv[1]).read().splitlines()[1].split("\t")[0])
text = open(sys.argv[2], "rb").read().rstrip(b"\n")
chars = len(text.decode("utf-8"))
print(len(text[:offset].decode("utf-8")) + 1, 1 + (chars - 1) // 2)
PY
}

for book in book.epub book.fb2 book.pdf; do
  read -r chapter half < <(expected "$WORK/$book")
  rm -f "$INI"
  start_reader
  open_file_via_menu "$WORK/$book"
  wait_until 20 line_has_text || fail "$book does not show"
  line_rect="$WW $((WH - STATUS_HEIGHT)) $WX $((WY + STATUS_HEIGHT))"
  # shellcheck disable=SC2086
  at_start=$(region_digest $line_rect)
  open_menu
  keys Down Right Up Right Down Return # Navigate, Chapters, the second one
  # shellcheck disable=SC2086
  wait_region_change 20 $line_rect "$at_start" || fail "$book: the chapter chosen did not show"
  wait_until 20 window_settled || fail "$book: the window does not settle"
  keep_window "chapter-${book#book.}"
  exit_via_menu
  [ "$(positions)" = "$chapter" ] || fail "$book: chapter two is at $(positions), expected $chapter"

  start_reader
  wait_until 20 line_has_text || fail "$book is not shown again"
  open_menu
  keys Down Right Up Up Return # Navigate, Go to...
  wait_named_window "Go to"
  xdotool type "50%"
  keys Return
  wait_named_window_gone "Go to"
  exit_via_menu
  [ "$(positions)" = "$half" ] || fail "$book: 50% went to $(positions), expected $half"
done
echo "ok"
