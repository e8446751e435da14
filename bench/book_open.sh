#!/usr/bin/env bash
# What opening a book costs the whole process, side by side in one run:
# pelvance-layout reads a file as the reader installs it (LoadTextFile, then
# SetText, lines joined) and lays out its first cell. For each file it prints
# the CPU seconds (user + system) and the peak resident set size above the
# tool's own base (a one-letter text):
#  - a 10 MB FictionBook and a 2 MB EPUB beside the same texts as plain
#    UTF-8 files (tests/data/books/make_books.py --big), and their ratio;
#  - a 500-page PDF (tests/e2e/make_pdf.py), to its first line;
#  - crafted files that must be refused or read within 2 s of CPU and a
#    small multiple of their size: a DTD entity referenced a million times in
#    a FictionBook, an entity in a package file's attribute, 100 000 spine
#    items, a 10 MB gzip bomb and an EPUB whose text is over its budget.
# Usage: bench/book_open.sh [BIN_DIR] (default build/bin)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$src/build/bin}" && pwd)
tool=$bin/pelvance-layout
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 "$src/tests/data/books/make_books.py" --big "$dir" >/dev/null
python3 "$src/tests/e2e/make_pdf.py" "$dir/500.pdf" 500 10 30
cp "$src/tests/data/books/entity-attribute.epub" "$src/tests/data/books/bomb.epub" "$dir/"
python3 - "$dir" <<'PY'
import gzip, sys, zipfile, zlib
d = sys.argv[1]
# A FictionBook whose DTD declares an entity that its body uses a million times.
with open(d + "/entities.fb2", "w") as f:
    f.write('<?xml version="1.0"?><!DOCTYPE FictionBook [<!ENTITY e "' + "x" * 64 + '">]>'
            '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"><body><section><p>'
            + "&e;" * 1000000 + "</p></section></body></FictionBook>")
# An EPUB of 100 000 spine items, each its own small member.
with zipfile.ZipFile(d + "/spine.epub", "w", zipfile.ZIP_STORED) as z:
    z.writestr("mimetype", "application/epub+zip")
    z.writestr("META-INF/container.xml",
               '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:'
               'opendocument:xmlns:container"><rootfiles><rootfile full-path="p.opf" '
               'media-type="application/oebps-package+xml"/></rootfiles></container>')
    n = 100000
    items = "".join('<item id="i%d" href="%d.xhtml" media-type="application/xhtml+xml"/>' % (i, i)
                    for i in range(n))
    refs = "".join('<itemref idref="i%d"/>' % i for i in range(n))
    z.writestr("p.opf", '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" '
               'version="3.0"><manifest>' + items + "</manifest><spine>" + refs
               + "</spine></package>")
    for i in range(n):
        z.writestr("%d.xhtml" % i, '<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Part %d'
                   "</p></body></html>" % i)
# A gzip of 10 MB that unpacks to about 10 GB of spaces: ten members alike.
c = zlib.compressobj(9, zlib.DEFLATED, 31)
member = b"".join(c.compress(b" " * (1 << 24)) for _ in range(64)) + c.flush()
open(d + "/bomb.txt.gz", "wb").write(member * max(1, (10 << 20) // len(member)))
PY
printf "x\n" >"$dir/tiny"

# "CPU-SECONDS PEAK-KIB", and whether the file was read or refused.
measure() {
  local out
  out=$( { /usr/bin/time -f "%U %S %M" "$tool" --join --cells 1 "$1" >/dev/null 2>"$dir/err"; } 2>&1 ) || true
  out=$(tail -1 "$dir/err")
  awk '{ printf "%.2f %d", $1 + $2, $3 }' <<<"$out"
  if grep -q "Command exited with non-zero status" "$dir/err"; then echo " refused"; else echo " read"; fi
}

read -r _ base _ < <(measure "$dir/tiny")
echo "base (a one-letter text): $base KiB; CPU s and peak KiB above base"
row() {
  local name=$1 file=$2 cpu peak how
  read -r cpu peak how < <(measure "$file")
  printf "%-26s %8d KiB  cpu %5.2f s  mem %8d KiB above base  %s\n" \
    "$name" "$(($(stat -c %s "$file") / 1024))" "$cpu" "$((peak - base))" "$how"
  echo "$cpu" >"$dir/last"
}
ratio() {
  local a b
  row "$1" "$2"
  a=$(cat "$dir/last")
  row "$3" "$4"
  b=$(cat "$dir/last")
  awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "  book / plain text: %.2f x\n", a / b }'
}
ratio "FictionBook novel" "$dir/novel.fb2" "  same text, plain UTF-8" "$dir/novel-fb2.txt"
ratio "EPUB novel" "$dir/novel.epub" "  same text, plain UTF-8" "$dir/novel-epub.txt"
row "PDF, 500 pages" "$dir/500.pdf"
row "FB2, entity x 1e6" "$dir/entities.fb2"
row "EPUB, entity in attribute" "$dir/entity-attribute.epub"
row "EPUB, 100 000 spine items" "$dir/spine.epub"
row "gzip bomb" "$dir/bomb.txt.gz"
row "EPUB over its budget" "$dir/bomb.epub"
