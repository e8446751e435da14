#!/usr/bin/env python3
"""Writes a PDF of PAGES pages of text, one outline entry per chapter.

usage: make_pdf.py OUT PAGES [PAGES_PER_CHAPTER [LINES_PER_PAGE]]

Every page holds a few lines of words drawn from a fixed list (no two lines
alike, so none reads as a running head); a chapter's first page starts with
its title, which the outline names. The same arguments give the same file.
"""
import random
import sys

WORDS = ("river stone lantern quiet morning harbour window silver garden winter "
         "letter mountain shadow orchard bridge candle meadow thunder valley "
         "journey whisper feather kettle compass island forest market ribbon").split()
TITLES = ("The River", "A Quiet Harbour", "Lanterns", "The Orchard", "Winter Letters",
          "Across the Bridge", "Thunder in the Valley", "The Island", "Silver Mornings",
          "The Market Road")


def chapter_title(k):
    return TITLES[k % len(TITLES)] + ("" if k < len(TITLES) else " " + "IVX"[k // len(TITLES) % 3])


def main():
    out, pages = sys.argv[1], int(sys.argv[2])
    per_chapter = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    per_page = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    rnd = random.Random(7)
    objects = []  # bodies, object number = index + 1

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages_obj = add(None)
    outlines = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page_ids, chapters = [], []
    for p in range(pages):
        lines = []
        if p % per_chapter == 0:
            chapters.append((chapter_title(len(chapters)), p))
            lines.append(chapters[-1][0])
        for _ in range(per_page):
            lines.append(" ".join(rnd.choice(WORDS) for _ in range(9)).capitalize() + ".")
        ops = ["BT /F1 11 Tf 72 720 Td 14 TL"]
        for line in lines:
            ops.append("(%s) Tj T*" % line)
        ops.append("ET")
        stream = "\n".join(ops).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        page_ids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                            b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                            % (pages_obj, font, content)))
    items = []
    first_item = len(objects) + 1
    for i, (title, p) in enumerate(chapters):
        n = first_item + i
        links = b""
        if i > 0:
            links += b" /Prev %d 0 R" % (n - 1)
        if i + 1 < len(chapters):
            links += b" /Next %d 0 R" % (n + 1)
        items.append(add(b"<< /Title (%s) /Parent %d 0 R /Dest [%d 0 R /XYZ 0 792 0]%s >>"
                         % (title.encode("latin-1"), outlines, page_ids[p], links)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R /Outlines %d 0 R >>" % (
        pages_obj, outlines)
    objects[pages_obj - 1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (
        len(page_ids), b" ".join(b"%d 0 R" % i for i in page_ids))
    objects[outlines - 1] = (b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>"
                             % (items[0], items[-1], len(items)) if items else
                             b"<< /Type /Outlines /Count 0 >>")
    data = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(data))
        data += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        data += b"%010d 00000 n \n" % off
    data += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, xref)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
