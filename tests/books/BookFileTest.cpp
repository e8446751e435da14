#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "books/Archive.h"
#include "books/BookFile.h"

namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream f(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/" + Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct TResult {
  TBookContent Content = bcText;
  std::string Text;
  std::string Error;
};

TResult Read(const std::string& Bytes, const std::string& Name) {
  TResult r;
  r.Text = "untouched";
  try {
    TBookText book = ReadBookFile(Bytes.data(), Bytes.size(), "/some/dir/" + Name);
    r.Content = book.Content;
    // A text file's bytes are the text: nothing comes back in its place.
    if (book.Content == bcText)
      EXPECT_EQ(book.Text, "") << Name;
    else
      r.Text = std::move(book.Text);
  } catch (const EBookError& e) {
    r.Error = e.what();
  }
  return r;
}

}  // namespace

// Markup in memory: what shows, how paragraphs and white space come out, and
// which files stay texts.
TEST(BookFile, ReadsMarkupIntoParagraphs) {
  const struct {
    const char* Name;
    std::string Bytes;
    TBookContent Content;
    std::string Text;
  } rows[] = {
      {"a.txt", "", bcText, "untouched"},
      {"a.txt", "Just a text <p> with a tag", bcText, "untouched"},
      {"a.txt", "<p>A tag first, but no HTML</p>", bcText, "untouched"},
      {"a.xml", "<?xml version=\"1.0\"?><note>other XML</note>", bcText, "untouched"},
      // BOM-less UTF-16 is a text, not binary data.
      {"a.txt", std::string("H\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0!\0\n\0", 28), bcText,
       "untouched"},
      {"a.txt",
       "<!DOCTYPE html><html><head><title>T</title><style>p{}</style>"
       "<script>var x = '<p>no</p>';</script></head><body><!-- no -->"
       "<h1>Head</h1><p>  one \n\t two &amp; <em>three</em>s</p><p>four<br>five</p>"
       "<table><tr><td>a</td><td>b</td></tr></table><ul><li>x</li><li>y</li></ul>"
       "<pre>p1\np2</pre><div>d<img src=i.png alt=Alt></div></body></html>",
       bcBook, "Head\none two & threes\nfour\nfive\na b\nx\ny\np1\np2\nd"},
      // The name alone makes a file HTML; paragraphs may stay open.
      {"page.HTM", "<p>a &lt; b<p>c &eacute; \xE2\x80\x94", bcBook,
       "a < b\nc \xC3\xA9 \xE2\x80\x94"},
      {"a.txt", "<meta charset=\"windows-1251\"><html><p>\xCF\xF0\xE8", bcBook,
       "\xD0\x9F\xD1\x80\xD0\xB8"},
      // No charset and no UTF-8: the page's own bytes, read as a text file.
      {"a.html", "<html><body><p>caf\xE9 &#8364; &eacute;</p></body></html>", bcUnpacked,
       "caf\xE9 ? \xE9"},
      // XHTML: HTML's entities without a declaration, CDATA, namespaces.
      {"a.xhtml",
       "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T"
       "</title></head><body><p>a&nbsp;b&mdash;c<![CDATA[ <d> ]]></p><svg><text>no</text></svg>"
       "</body></html>",
       bcBook,
       "a\xC2\xA0"
       "b\xE2\x80\x94"
       "c <d>"},
      {"b.fb2",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook xmlns=\"http://www.gribuser.ru/xml/"
       "fictionbook/2.0\"><description><title-info><book-title>No</book-title></title-info>"
       "</description><body><title><p>Title</p></title><epigraph><p>Epi</p><text-author>Auth"
       "</text-author></epigraph><section><title><p>S1</p></title><p>One <strong>bold</strong>"
       "</p><poem><stanza><v>Line 1</v><v>Line 2</v></stanza></poem><subtitle>Sub</subtitle>"
       "<empty-line/><p>Two<a type=\"note\">[1]</a></p></section></body><body name=\"notes\">"
       "<section><p>Note</p></section></body><binary id=\"x\">AAAA</binary></FictionBook>",
       bcBook, "Title\nEpi\nAuth\nS1\nOne bold\nLine 1\nLine 2\nSub\nTwo[1]"},
      // A FictionBook in an 8-bit encoding it does not declare.
      {"b.fb2", "<FictionBook><body><p>\xCF\xF0\xE8</p></body></FictionBook>", bcUnpacked,
       "\xCF\xF0\xE8"},
      {"b.fb2",
       "<?xml version=\"1.0\" encoding=\"windows-1251\"?><FictionBook><body><p>\xCF\xF0\xE8"
       "</p></body></FictionBook>",
       bcBook, "\xD0\x9F\xD1\x80\xD0\xB8"},
      // Broken markup: what can be read is read.
      {"b.fb2", "<?xml version=\"1.0\"?><FictionBook><body><p>a</b><p>b &bogus; c", bcBook,
       "a\nb c"},
  };
  for (const auto& r : rows) {
    const TResult got = Read(r.Bytes, r.Name);
    EXPECT_EQ(got.Error, "") << r.Bytes;
    EXPECT_EQ(got.Content, r.Content) << r.Bytes;
    EXPECT_EQ(got.Text, r.Text) << r.Bytes;
  }
}

TEST(BookFile, RefusesFilesThatHoldNoText) {
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } rows[] = {
      {"paper.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n",
       "paper.pdf is a damaged PDF file that Pelvance cannot read (it cannot be opened)"},
      {"a.txt",
       "\x7F"
       "ELF\x02\x01\x01" +
           std::string(40, '\0'),
       "(it looks like a program)"},
      {"a.exe", "MZ\x90" + std::string(60, '\0') + "PE", "(it looks like a program)"},
      {"a.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "(it looks like an image)"},
      {"a.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "(it looks like an office document)"},
      {"a.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F text", 15),
       "(it looks like binary data)"},
      {"e.zip", std::string("PK\5\6", 4) + std::string(18, '\0'), "(it looks like a zip archive)"},
      {"x.gz", "\x1F\x8B\x08\x00garbage", "x.gz is a damaged compressed file"},
      {"x.fb2", "<FictionBook><body><p></p></body></FictionBook>",
       "x.fb2 is a damaged FictionBook file that Pelvance cannot read (no text could be read from "
       "it)"},
  };
  for (const auto& r : rows) {
    const TResult got = Read(r.Bytes, r.Name);
    EXPECT_NE(got.Error.find(r.Error), std::string::npos) << r.Name << ": " << got.Error;
    EXPECT_EQ(got.Text, "untouched") << r.Name;
  }
}

TEST(BookFile, ReadsBookFilesAndArchives) {
  // The EPUB's spine order, without its navigation document, style sheet or
  // picture; chapter two is named with a space, escaped in the manifest.
  TResult epub = Read(Fixture("alice.epub"), "alice.epub");
  ASSERT_EQ(epub.Error, "");
  EXPECT_EQ(epub.Content, bcBook);
  EXPECT_EQ(epub.Text.rfind("CHAPTER I. Down the Rabbit-Hole\nAlice was beginning to get", 0), 0u);
  for (const char* absent : {"Chapter one", "Contents", "A picture", "text-indent", "\n\n", "  "})
    EXPECT_EQ(epub.Text.find(absent), std::string::npos) << absent;
  // A missing chapter leaves the rest.
  TResult missing = Read(Fixture("missing-chapter.epub"), "missing-chapter.epub");
  ASSERT_EQ(missing.Error, "");
  EXPECT_EQ(missing.Text, epub.Text.substr(0, missing.Text.size()));
  EXPECT_LT(missing.Text.size(), epub.Text.size() * 3 / 4);
  // A gzip text is its bytes, unpacked; a damaged EPUB says so.
  TResult gz = Read(Fixture("alice.txt.gz"), "alice.txt.gz");
  EXPECT_EQ(gz.Content, bcUnpacked);
  EXPECT_EQ(gz.Text.rfind("CHAPTER I.\nDown the Rabbit-Hole\n\n\nAlice", 0), 0u);
  TResult cut = Read(Fixture("alice.epub").substr(0, 200), "cut.epub");
  EXPECT_NE(cut.Error.find("cut.epub is a damaged"), std::string::npos) << cut.Error;
  // Archives that unpack to far more than their size stop with a message.
  for (const char* bomb : {"bomb.txt.gz", "bomb.epub"}) {
    TResult r = Read(Fixture(bomb), bomb);
    EXPECT_EQ(r.Error, std::string(bomb) +
                           " unpacks to more than 200 times its own size, which no book does; "
                           "Pelvance stopped reading it");
  }
}

TEST(BookFile, TheUnpackBudgetIsTheSmallerOfTheTwoLimits) {
  const struct {
    size_t FileSize, Fits, Exceeds;
    bool Absolute;
  } rows[] = {
      {0, 1u << 20, (1u << 20) + 1, false},                             // at least 1 MiB
      {100000, 20000000, 20000001, false},                              // 200 times the file
      {size_t(6) << 20, size_t(1) << 30, (size_t(1) << 30) + 1, true},  // 1 GiB
  };
  for (const auto& r : rows) {
    TUnpackBudget a(r.FileSize), b(r.FileSize);
    EXPECT_TRUE(a.Take(r.Fits - 1) && a.Take(1)) << r.FileSize;
    EXPECT_FALSE(b.Take(r.Exceeds - 1) && b.Take(1)) << r.FileSize;
    EXPECT_TRUE(b.Exceeded());
    EXPECT_EQ(b.HitAbsoluteLimit(), r.Absolute);
  }
}
