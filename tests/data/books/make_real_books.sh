#!/usr/bin/env bash
# Makes books with the tools readers' books come from (pandoc, calibre's
# ebook-convert, groff, img2pdf) out of the plain texts of ../text, into the
# folder given (default: real/ beside this script):
#   book.md        the source: three chapters, two footnotes, a picture
#   book.txt       its reading text: headings and paragraphs, one a line, no notes
#   pandoc3.epub pandoc2.epub pandoc.html pandoc.docx pandoc.odt
#   calibre.epub (an EPUB 2 with a contents page in its spine), calibre.mobi, calibre.azw3
#   groff.pdf      typeset by groff: running heads, page numbers, hyphenated words
#   scanned.pdf    a picture of a page, no text
#   alice.txt.zip  a zipped text
# Needs pandoc, calibre, groff, img2pdf and ImageMagick (scripts/setup --books installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/real}
mkdir -p "$out"
cd "$out"
texts=$here/../text

python3 - "$texts" <<'PY'
import sys, os
texts = sys.argv[1]
def paras(name, skip):
    lines = open(os.path.join(texts, name), encoding="utf-8").read().splitlines()[skip:]
    out, cur = [], []
    for l in lines:
        if l.strip():
            cur.append(l.strip())
        elif cur:
            out.append(" ".join(cur)); cur = []
    if cur:
        out.append(" ".join(cur))
    return out
chapters = [("Down the Rabbit-Hole", paras("alice.utf8.txt", 3)),
            ("Die Verwandlung", paras("kafka.utf8.txt", 4)),
            ("Anna Karenina", paras("anna.utf8.txt", 6))]
md = ["---", "title: Three Beginnings", "lang: en", "---", ""]
txt = ["Three Beginnings"]
ms = [".TL", "Three Beginnings", ".LP"]
for n, (title, ps) in enumerate(chapters):
    md += ["# " + title, ""]
    txt.append(title)
    # groff's PDF faces have no Cyrillic: the PDF holds the first two.
    if n < 2:
        ms += [".SH", title]
    for i, p in enumerate(ps):
        shown = p
        if n == 0 and i == 0:
            shown = p.replace("sister on the bank", "sister[^1] on the bank", 1)
        if n == 1 and i == 0:
            shown = p + "[^2]"
            md += ["![A picture](pixel.png)", ""]
            txt.append("A picture")
        md += [shown, ""]
        txt.append(p.replace("_", ""))
        if n < 2:
            ms += [".PP", p.replace("_", "")]
md += ["[^1]: A note that must not be read.", "", "[^2]: Another note, left out too.", ""]
open("book.md", "w", encoding="utf-8").write("\n".join(md))
open("book.txt", "w", encoding="utf-8").write("\n".join(txt) + "\n")
open("book.ms", "w", encoding="utf-8").write("\n".join(ms) + "\n")
# A 1x1 transparent PNG.
open("pixel.png", "wb").write(bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
    "0000000d4944415478da63f8ffff3f0005fe02fea7d6a4dc0000000049454e44ae426082"))
import zipfile
with zipfile.ZipFile("alice.txt.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("alice.txt", (2020, 1, 1, 0, 0, 0)),
               open(os.path.join(texts, "alice.utf8.txt"), "rb").read(), zipfile.ZIP_DEFLATED)
PY

pandoc book.md --toc -s -o pandoc3.epub
pandoc book.md --toc -s -t epub2 -o pandoc2.epub
pandoc book.md -s -o pandoc.html
pandoc book.md -o pandoc.docx
pandoc book.md -o pandoc.odt
export QT_QPA_PLATFORM=offscreen
ebook-convert pandoc3.epub calibre.epub --epub-version 2 --epub-inline-toc >/dev/null 2>&1
ebook-convert pandoc3.epub calibre.mobi >/dev/null 2>&1
ebook-convert pandoc3.epub calibre.azw3 >/dev/null 2>&1
ebook-convert pandoc3.epub calibre.pdf >/dev/null 2>&1 || true
# groff's ms: a running head with the page number on every page but the first.
groff -k -ms -Tpdf book.ms >groff.pdf
convert -size 600x800 xc:white -font DejaVu-Sans -pointsize 24 -draw "text 50,100 'A scanned page'" \
  scanned.png
img2pdf scanned.png -o scanned.pdf
rm -f scanned.png
rm -f book.md book.ms pixel.png
