#!/usr/bin/env python3
"""Makes the book fixtures of this folder from the plain texts of ../text.

    make_books.py            writes the small fixtures beside this script
    make_books.py --big DIR  writes DIR/novel.epub (about 2 MB) and
                             DIR/novel.fb2 (about 10 MB), with their texts
                             plain in DIR/novel-epub.txt and DIR/novel-fb2.txt,
                             for the benchmarks

Every book holds the paragraphs of its plain text (paragraphs are set apart
by blank lines there; the lines of a paragraph stay lines in the markup,
where they read as spaces), so that each lays out as the plain text does
with its wrapped lines joined. Around the text each format carries what a
reader must leave out or read past: a navigation document, spine order
differing from manifest order, an image, inline markup and entities in the
EPUB; a description, an image, a notes body in the FictionBook; head,
style, script and comments in the HTML. The output is the same on every run
(fixed zip times, no gzip time stamp)."""

import bz2
import gzip
import io
import lzma
import os
import re
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "..", "text")
# A 1x1 transparent PNG, the EPUB's and the FictionBook's picture.
PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
    "0000000d4944415478da63f8ffff3f0005fe02fea7d6a4dc0000000049454e44ae426082")
ZIP_TIME = (2020, 1, 1, 0, 0, 0)


def paragraphs(text):
    """The paragraphs of a plain text: runs of non-blank lines."""
    out, cur = [], []
    for line in text.splitlines():
        if line.strip():
            cur.append(line.strip())
        elif cur:
            out.append(cur)
            cur = []
    if cur:
        out.append(cur)
    return out


def escape(s, html_entities):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    # Quotes as references: named ones (HTML's, undeclared in XHTML) or numbers.
    if html_entities:
        s = s.replace("\u201c", "&ldquo;").replace("\u201d", "&rdquo;").replace("\u2019", "&rsquo;")
    else:
        s = s.replace("\u201c", "&#8220;").replace("\u201d", "&#x201D;").replace("\u2019", "&#8217;")
    return s


def marked(lines, html_entities, emphasis):
    """A paragraph's lines as markup, with some words set in emphasis."""
    body = "\n".join(escape(l, html_entities) for l in lines)
    return re.sub(r"_([^_]+)_", lambda m: "<%s>_%s_</%s>" % (emphasis, m.group(1), emphasis), body)


def zip_write(z, name, data, compress=True):
    info = zipfile.ZipInfo(name, ZIP_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
    z.writestr(info, data)


def xhtml(title, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" '
            '"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">\n'
            '<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">\n'
            '<head><title>%s</title><link rel="stylesheet" href="../style.css"/></head>\n'
            '<body>\n%s\n</body>\n</html>\n' % (title, body))


def epub(paras, title):
    """Two chapters in Text/, listed in the manifest in the opposite order of
    the spine; a navigation document (in the spine too, as many books have
    it); an image with alt text."""
    half = max(1, len(paras) // 2)
    chapters = []
    for n, part in enumerate((paras[:half], paras[half:]), 1):
        blocks = []
        for i, p in enumerate(part):
            if n == 1 and i == 0:
                blocks.append("<h1 class=\"c\">%s</h1>" % marked(p, True, "i"))
                blocks.append('<div class="pic"><img src="../Images/pic.png" alt="A picture"/></div>')
            else:
                blocks.append("<p>\n  %s\n</p>" % marked(p, True, "em"))
        chapters.append(xhtml("Chapter %d" % n, "\n".join(blocks)))
    nav = xhtml("Contents", '<nav epub:type="toc"><ol><li><a href="ch1.xhtml">Chapter one</a></li>'
                '<li><a href="ch%202.xhtml">Chapter two</a></li></ol></nav>')
    opf = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">\n'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier>'
           '<dc:title>%s</dc:title><dc:language>en</dc:language></metadata>\n'
           '<manifest>\n'
           '<item id="nav" href="Text/nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>\n'
           '<item id="c2" href="Text/ch%%202.xhtml" media-type="application/xhtml+xml"/>\n'
           '<item id="c1" href="Text/ch1.xhtml" media-type="application/xhtml+xml"/>\n'
           '<item id="css" href="style.css" media-type="text/css"/>\n'
           '<item id="pic" href="Images/pic.png" media-type="image/png"/>\n'
           '</manifest>\n'
           '<spine><itemref idref="nav"/><itemref idref="c1"/><itemref idref="c2"/></spine>\n'
           '</package>\n' % title)
    container = ('<?xml version="1.0"?>\n'
                 '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
                 '<rootfiles><rootfile full-path="OEBPS/content.opf" '
                 'media-type="application/oebps-package+xml"/></rootfiles></container>\n')
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        zip_write(z, "mimetype", "application/epub+zip", compress=False)
        zip_write(z, "META-INF/container.xml", container)
        zip_write(z, "OEBPS/content.opf", opf)
        zip_write(z, "OEBPS/Images/pic.png", PNG, compress=False)
        zip_write(z, "OEBPS/style.css", "p { text-indent: 1em }\n")
        zip_write(z, "OEBPS/Text/ch 2.xhtml", chapters[1])
        zip_write(z, "OEBPS/Text/nav.xhtml", nav)
        zip_write(z, "OEBPS/Text/ch1.xhtml", chapters[0])
    return buf.getvalue()


def fb2(paras, title, encoding):
    import base64
    blocks = []
    for i, p in enumerate(paras):
        inner = marked(p, False, "emphasis")
        if i == 0:
            blocks.append("<title><p>%s</p></title>" % inner)
        else:
            blocks.append("<p>%s</p>" % inner)
    half = max(1, len(blocks) // 2)
    body = ('<section>\n%s\n</section>\n<section>\n<image l:href="#pic.png"/>\n%s\n</section>'
            % ("\n".join(blocks[:half]), "\n".join(blocks[half:])))
    doc = ('<?xml version="1.0" encoding="%s"?>\n'
           '<!-- made by make_books.py -->\n'
           '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" '
           'xmlns:l="http://www.w3.org/1999/xlink">\n'
           '<description><title-info><book-title>%s</book-title><lang>ru</lang>'
           '<annotation><p>Not part of the text.</p></annotation></title-info></description>\n'
           '<body>\n%s\n</body>\n'
           '<body name="notes"><title><p>Notes</p></title><section id="n1"><p>A note.</p></section></body>\n'
           '<binary id="pic.png" content-type="image/png">%s</binary>\n'
           '</FictionBook>\n' % (encoding, escape(title, False), body, base64.b64encode(PNG).decode()))
    return doc.encode(encoding)


def html(paras, title, charset, encoding):
    blocks = ["<h2>%s</h2>" % marked(paras[0], True, "b")]
    blocks += ["<p>%s" % marked(p, True, "i") for p in paras[1:]]  # no </p>, as HTML allows
    doc = ('<!DOCTYPE html>\n<html>\n<head>\n%s<title>%s</title>\n'
           '<style>p { margin: 0 } /* not text */</style>\n'
           '<script>var s = "<p>not text</p>";</script>\n</head>\n<body>\n'
           '<!-- a comment, not text -->\n%s\n</body>\n</html>\n'
           % ('<meta charset="%s">\n' % charset if charset else "", escape(title, True),
              "\n".join(blocks)))
    return doc.encode(encoding)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def small():
    alice = open(os.path.join(TEXTS, "alice.utf8.txt"), encoding="utf-8").read()
    anna = open(os.path.join(TEXTS, "anna.utf8.txt"), encoding="utf-8").read()
    kafka = open(os.path.join(TEXTS, "kafka.utf8.txt"), encoding="utf-8").read()
    write(os.path.join(HERE, "alice.epub"), epub(paragraphs(alice), "Alice"))
    write(os.path.join(HERE, "alice.html"), html(paragraphs(alice), "Alice", "utf-8", "utf-8"))
    write(os.path.join(HERE, "alice.txt.gz"), gzip.compress(alice.encode(), mtime=0))
    write(os.path.join(HERE, "anna.fb2"), fb2(paragraphs(anna), "Анна Каренина", "UTF-8"))
    cp1251 = fb2(paragraphs(anna), "Анна Каренина", "windows-1251")
    write(os.path.join(HERE, "anna.cp1251.fb2"), cp1251)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        zip_write(z, "anna.fb2", cp1251)
    write(os.path.join(HERE, "anna.fb2.zip"), buf.getvalue())
    write(os.path.join(HERE, "kafka.htm"), html(paragraphs(kafka), "Die Verwandlung", "windows-1252", "cp1252"))
    write(os.path.join(HERE, "kafka.txt.bz2"),
          bz2.compress(open(os.path.join(TEXTS, "kafka.cp1252.txt"), "rb").read()))
    write(os.path.join(HERE, "kafka.txt.xz"), lzma.compress(kafka.encode()))
    # Damaged and hostile books: an EPUB whose second chapter is missing, and
    # files that unpack to far more than 200 times their size.
    whole = zipfile.ZipFile(io.BytesIO(epub(paragraphs(alice), "Alice")))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for info in whole.infolist():
            if not info.filename.endswith("ch 2.xhtml"):
                zip_write(z, info.filename, whole.read(info), info.compress_type != zipfile.ZIP_STORED)
    write(os.path.join(HERE, "missing-chapter.epub"), buf.getvalue())
    write(os.path.join(HERE, "bomb.txt.gz"), gzip.compress(b" " * (8 << 20), 9, mtime=0))
    bomb = epub([["x"]], "Bomb")
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for info in zipfile.ZipFile(io.BytesIO(bomb)).infolist():
            data = zipfile.ZipFile(io.BytesIO(bomb)).read(info)
            if info.filename.endswith("ch1.xhtml"):
                data = data.replace(b"<body>", b"<body>" + b" " * (8 << 20))
            zip_write(z, info.filename, data, info.compress_type != zipfile.ZIP_STORED)
    write(os.path.join(HERE, "bomb.epub"), buf.getvalue())
    crafted()


def tiny_epub(opf, docs, container=True):
    """An EPUB of the package document opf and the documents docs (name: bytes)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        zip_write(z, "mimetype", b"application/epub+zip", False)
        if container:
            zip_write(z, "META-INF/container.xml", (
                '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:'
                'opendocument:xmlns:container"><rootfiles><rootfile full-path="content.opf" '
                'media-type="application/oebps-package+xml"/></rootfiles></container>').encode())
        zip_write(z, "content.opf", opf.encode())
        for name, data in docs.items():
            zip_write(z, name, data)
    return buf.getvalue()


def crafted():
    """Hostile and odd files, each a few hundred bytes."""
    # A package file whose attribute holds a declared entity 50 000 times:
    # read past without expanding it.
    entity = "x" * 50000
    opf = ('<?xml version="1.0"?><!DOCTYPE package [<!ENTITY e "' + entity[:1000] + '">]>'
           '<package xmlns="http://www.idpf.org/2007/opf" version="3.0"><manifest>'
           '<item id="c" href="c.xhtml" media-type="application/xhtml+xml" properties="'
           + "&e;" * 50000 + '"/></manifest><spine><itemref idref="c"/></spine></package>')
    doc = b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Safe.</p></body></html>'
    write(os.path.join(HERE, "entity-attribute.epub"), tiny_epub(opf, {"c.xhtml": doc}))
    # A member whose own name holds "%20", named escaped in the manifest.
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
           '<manifest><item id="a" href="a%2520b.xhtml" media-type="application/xhtml+xml"/>'
           '<item id="b" href="c%20d.xhtml" media-type="application/xhtml+xml"/></manifest>'
           '<spine><itemref idref="a"/><itemref idref="b"/></spine></package>')
    write(os.path.join(HERE, "member-names.epub"), tiny_epub(opf, {
        "a%20b.xhtml": b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>One.</p></body></html>',
        "c d.xhtml": b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Two.</p></body></html>'}))
    # Documents named as EPUBs seldom name them (one needs a second walk of
    # the archive), and the same book inside a zip.
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
           '<manifest><item id="a" href="text/one.xml" media-type="application/xhtml+xml"/>'
           '<item id="b" href="text/Two.XHTML" media-type="application/xhtml+xml"/></manifest>'
           '<spine><itemref idref="a"/><itemref idref="b"/></spine></package>')
    odd = tiny_epub(opf, {
        "text/one.xml": b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>One.</p></body></html>',
        "text/Two.XHTML": b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Two.</p></body></html>'})
    write(os.path.join(HERE, "odd-names.epub"), odd)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        zip_write(z, "odd-names.epub", odd)
    write(os.path.join(HERE, "odd-names.epub.zip"), buf.getvalue())
    # A Word document with a deleted revision, a comment and a footnote mark.
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    body = ('<?xml version="1.0" encoding="UTF-8"?><w:document ' + w + '><w:body>'
            '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Chapter One</w:t></w:r></w:p>'
            '<w:p><w:r><w:t xml:space="preserve">Kept </w:t></w:r><w:del w:id="1" w:author="a">'
            '<w:r><w:delText>deleted </w:delText></w:r></w:del><w:ins w:id="2" w:author="a"><w:r>'
            '<w:t>inserted</w:t></w:r></w:ins><w:r><w:footnoteReference w:id="1"/></w:r>'
            '<w:commentRangeStart w:id="0"/><w:r><w:t xml:space="preserve"> text.</w:t></w:r>'
            '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>'
            '<w:p><w:r><w:t>Second</w:t><w:tab/><w:t>paragraph.</w:t></w:r></w:p>'
            '</w:body></w:document>')
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        zip_write(z, "[Content_Types].xml", b'<?xml version="1.0"?><Types/>')
        zip_write(z, "word/document.xml", body.encode())
        zip_write(z, "word/footnotes.xml", ('<w:footnotes ' + w + '><w:footnote w:id="1"><w:p>'
                                            '<w:r><w:t>A note.</w:t></w:r></w:p></w:footnote>'
                                            '</w:footnotes>').encode())
        zip_write(z, "word/comments.xml", ('<w:comments ' + w + '><w:comment w:id="0"><w:p>'
                                           '<w:r><w:t>A comment.</w:t></w:r></w:p></w:comment>'
                                           '</w:comments>').encode())
    write(os.path.join(HERE, "revisions.docx"), buf.getvalue())


def big(out):
    """A novel of made-up prose: words of the three texts in a fixed
    pseudo-random order, in hard-wrapped paragraphs, about as compressible
    as a real book."""
    import random
    import textwrap
    words = []
    for name in ("alice.utf8.txt", "kafka.utf8.txt"):
        words += open(os.path.join(TEXTS, name), encoding="utf-8").read().split()
    rng = random.Random(1)
    os.makedirs(out, exist_ok=True)
    # Text sizes that give an EPUB of about 2 MB and a FictionBook of about 10 MB.
    for name, text_size, make in (("novel.epub", 6 << 20, lambda p: epub(p, "Novel")),
                                  ("novel.fb2", 9 << 20, lambda p: fb2(p, "Novel", "UTF-8"))):
        paras, size = [], 0
        while size < text_size:
            para = " ".join(rng.choice(words) for _ in range(rng.randint(20, 160)))
            lines = textwrap.wrap(para, 70)
            paras.append(lines)
            size += len(para) + 2
        write(os.path.join(out, name), make(paras))
        text = "\n\n".join("\n".join(p) for p in paras) + "\n"
        write(os.path.join(out, name.replace(".", "-") + ".txt"), text.encode())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--big":
        big(sys.argv[2])
    else:
        small()
