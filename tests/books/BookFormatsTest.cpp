#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "support/Paths.h"

namespace {

std::string Fixture(const std::string& Name) {
  return TestPaths::ReadFile(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/books/" + Name);
}

struct TRead {
  TBookText Book;
  std::string Error;
};

TRead Read(const std::string& Bytes, const std::string& Name) {
  TRead r;
  try {
    r.Book = ReadBookFile(Bytes.data(), Bytes.size(), "/books/" + Name);
  } catch (const EBookError& e) {
    r.Error = e.what();
  }
  return r;
}

std::vector<std::string> Words(const std::string& Text) {
  std::istringstream s(Text);
  std::vector<std::string> words;
  for (std::string w; s >> w;) words.push_back(w);
  return words;
}

// Every chapter starts where its title stands in the text, in order.
void ExpectChaptersAtTheirTitles(const TBookText& Book, const std::vector<std::string>& Titles,
                                 const std::string& Name) {
  std::vector<std::string> titles;
  uint32_t last = 0;
  for (const TBookChapter& c : Book.Chapters) {
    titles.push_back(c.Title);
    EXPECT_EQ(Book.Text.compare(c.Offset, c.Title.size(), c.Title), 0) << Name << ": " << c.Title;
    EXPECT_GE(c.Offset, last) << Name;
    last = c.Offset;
  }
  EXPECT_EQ(titles, Titles) << Name;
}

// A PDF of Pages pages, each holding its number and nothing else.
std::string NumbersOnlyPdf(int Pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int i = 1; i <= Pages; ++i) {
    const int page = int(objects.size()) + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>");
    const std::string stream = "BT /F1 12 Tf 300 40 Td (" + std::to_string(i) + ") Tj ET";
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                      "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

// Books made by pandoc, calibre and groff (tests/data/books/make_real_books.sh)
// read as the book's plain text: no contents page, no notes or note marks,
// no running heads or page numbers.
TEST(BookFormats, RealBooksReadAsTheirPlainText) {
  std::string plain = Fixture("real/book.txt");
  plain.pop_back();  // the final line end
  const std::vector<std::string> chapters = {"Down the Rabbit-Hole", "Die Verwandlung",
                                             "Anna Karenina"};
  for (const char* name : {"pandoc3.epub", "pandoc2.epub", "calibre.epub", "pandoc.html",
                           "pandoc.docx", "pandoc.odt", "calibre.azw3"}) {
    const TRead r = Read(Fixture(std::string("real/") + name), name);
    ASSERT_EQ(r.Error, "") << name;
    EXPECT_EQ(r.Book.Content, bcBook) << name;
    EXPECT_EQ(r.Book.Text, plain) << name;
    // The title page's heading is a chapter where the contents do not
    // list only the chapters.
    std::vector<std::string> expected = chapters;
    if (!r.Book.Chapters.empty() && r.Book.Chapters[0].Title == "Three Beginnings")
      expected.insert(expected.begin(), "Three Beginnings");
    ExpectChaptersAtTheirTitles(r.Book, expected, name);
  }
  // An older Kindle book has lost what marks its notes, but not its
  // contents page, which goes, and whose links give the chapters.
  const TRead mobi = Read(Fixture("real/calibre.mobi"), "calibre.mobi");
  ASSERT_EQ(mobi.Error, "");
  EXPECT_EQ(mobi.Book.Text.find("Table of Contents"), std::string::npos);
  EXPECT_EQ(mobi.Book.Text.rfind("Three Beginnings\nDown the Rabbit-Hole\nAlice was", 0), 0u);
  ASSERT_GE(mobi.Book.Chapters.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(mobi.Book.Text.compare(mobi.Book.Chapters[i].Offset, chapters[i].size(), chapters[i]),
              0);
  // groff's PDF holds the first two chapters (its faces have no Cyrillic):
  // the same words, its running heads, page numbers and hyphens gone.
  const TRead pdf = Read(Fixture("real/groff.pdf"), "groff.pdf");
  ASSERT_EQ(pdf.Error, "");
  std::string firstTwo = plain.substr(0, plain.find("\nAnna Karenina"));
  firstTwo.erase(firstTwo.find("A picture\n"), 10);
  EXPECT_EQ(Words(pdf.Book.Text), Words(firstTwo));
  EXPECT_EQ(pdf.Book.Text.find("\n\n"), std::string::npos);
  // A zipped text is the text.
  const TRead zip = Read(Fixture("real/alice.txt.zip"), "alice.txt.zip");
  EXPECT_EQ(zip.Error, "");
  EXPECT_EQ(zip.Book.Content, bcUnpacked);
  EXPECT_EQ(zip.Book.Text, TestPaths::ReadFile(std::string(PELVANCE_SOURCE_DIR) +
                                               "/tests/data/text/alice.utf8.txt"));
}

TEST(BookFormats, RefusalsSayWhy) {
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } rows[] = {
      {"scanned.pdf", Fixture("real/scanned.pdf"),
       "scanned.pdf holds only pictures of its pages (a scanned PDF), no text that Pelvance can "
       "read"},
      // Page numbers are dropped as the running feet they are, which leaves
      // nothing to read.
      {"numbers.pdf", NumbersOnlyPdf(6),
       "numbers.pdf holds only pictures of its pages (a scanned PDF), no text that Pelvance can "
       "read"},
      {"cut.pdf", Fixture("real/groff.pdf").substr(0, 100),
       "cut.pdf is a damaged PDF file that Pelvance cannot read"},
      {"cut.mobi", Fixture("real/calibre.mobi").substr(0, 300),
       "cut.mobi is a damaged Kindle file that Pelvance cannot read"},
      {"cut.docx", Fixture("real/pandoc.docx").substr(0, 2000),
       "cut.docx is a damaged Word (DOCX) file"},
  };
  for (const auto& r : rows) {
    const TRead got = Read(r.Bytes, r.Name);
    EXPECT_EQ(got.Error.rfind(r.Error, 0), 0u) << r.Name << ": " << got.Error;
  }
}

// A text with a byte-order mark is a text, whatever its bytes look like
// after the mark: UTF-16 in Cyrillic and Greek has bytes below 32 in every
// other place.
TEST(BookFormats, AByteOrderMarkMakesAText) {
  const std::string dir = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/detect";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name).find(".txt") != std::string::npos) names.push_back(e->d_name);
  closedir(d);
  ASSERT_GE(names.size(), 15u);
  for (const std::string& name : names) {
    const std::string utf8 = TestPaths::ReadFile(dir + "/" + name);
    // UTF-8 to UTF-16 code units.
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
      const auto c = uint8_t(utf8[i]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
      for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
        cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
      i += n;
      if (cp >= 0x10000) {
        units += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += char16_t(cp);
      }
    }
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t u : units) {
      le += char(u & 0xFF);
      le += char(u >> 8);
      be += char(u >> 8);
      be += char(u & 0xFF);
    }
    for (const auto& [form, bytes] : {std::pair<const char*, std::string>{"UTF-16LE", le},
                                      {"UTF-16BE", be},
                                      {"UTF-8", "\xEF\xBB\xBF" + utf8}}) {
      const TRead r = Read(bytes, name);
      EXPECT_EQ(r.Error, "") << name << " " << form;
      EXPECT_EQ(r.Book.Content, bcText) << name << " " << form;
    }
  }
}

// What markup makes of notes, contents and headings, in memory.
TEST(BookFormats, NotesAndContentsAreLeftOutAndHeadingsStartChapters) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Text;
    std::vector<std::string> Chapters;
  } rows[] = {
      {"a.xhtml",
       "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
       "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol><li>"
       "<a href=\"#c\">Contents</a></li></ol></nav><h1 id=\"c\">One</h1><p>His wife<a "
       "epub:type=\"noteref\" href=\"#n1\">1</a> came.</p><aside epub:type=\"footnote\" "
       "id=\"n1\"><p>A note.</p></aside><h2>Two <em>and</em> a half</h2><p>End<a "
       "role=\"doc-noteref\">2</a>.</p><section role=\"doc-endnotes\"><p>Notes<a "
       "role=\"doc-backlink\">back</a></p></section></body></html>",
       "One\nHis wife came.\nTwo and a half\nEnd.",
       {"One", "Two and a half"}},
      // HTML without XML: the same marks; a DOCTYPE's subset is not text.
      {"b.html",
       "<!DOCTYPE html [<!ENTITY xxe \"bad\">]><html><body><h1>Head</h1><p>Text<a "
       "epub:type=\"noteref\">3</a>.</p><div hidden>No</div></body></html>",
       "Head\nText.",
       {"Head"}},
      {"c.fb2",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><body><title><p>Book</p></title>"
       "<section><title><p>Part</p><p>One</p></title><section><title><p>Chapter</p></title><p>"
       "Text</p></section></section></body></FictionBook>",
       "Book\nPart\nOne\nChapter\nText",
       {"Part One", "Chapter"}},
  };
  for (const auto& r : rows) {
    const TRead got = Read(r.Bytes, r.Name);
    ASSERT_EQ(got.Error, "") << r.Name;
    EXPECT_EQ(got.Book.Text, r.Text) << r.Name;
    std::vector<std::string> titles;
    for (const TBookChapter& c : got.Book.Chapters) titles.push_back(c.Title);
    EXPECT_EQ(titles, r.Chapters) << r.Name;
  }
}

// Files made to stall or mislead the reader read past the trap, quickly.
TEST(BookFormats, HostileAndOddFilesAreReadSafely) {
  // A DTD entity referenced a hundred thousand times is not expanded.
  std::string fb2 = "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!ENTITY big \"" +
                    std::string(1000, 'x') + "\">]><FictionBook><body><p>Start ";
  for (int i = 0; i < 100000; ++i) fb2 += "&big;";
  fb2 += " end</p></body></FictionBook>";
  // A DTD subset longer than 64 KiB still makes a FictionBook.
  const std::string longSubset = "<?xml version=\"1.0\"?><!DOCTYPE FictionBook [<!-- " +
                                 std::string(70000, '-').replace(0, 70000, 70000, 'c') +
                                 " -->]><FictionBook><body><p>Long subset</p></body></FictionBook>";
  // "encoding" in a comment declares nothing: the 8-bit bytes stay.
  const std::string comment =
      "<?xml version=\"1.0\"?><!-- any encoding will do --><FictionBook><body><p>\xCF\xF0\xE8"
      "</p></body></FictionBook>";
  const struct {
    const char* Name;
    std::string Bytes;
    TBookContent Content;
    std::string Text;
  } rows[] = {
      {"entity.fb2", fb2, bcBook, "Start end"},
      {"subset.fb2", longSubset, bcBook, "Long subset"},
      {"comment.fb2", comment, bcUnpacked, "\xCF\xF0\xE8"},
      // The package's attribute with 50 000 references is read without them.
      {"entity-attribute.epub", Fixture("entity-attribute.epub"), bcBook, "Safe."},
      // A member named "a%20b.xhtml" is found by its escaped name only.
      {"member-names.epub", Fixture("member-names.epub"), bcBook, "One.\nTwo."},
      // Documents under names EPUBs seldom use, and the book inside a zip.
      {"odd-names.epub", Fixture("odd-names.epub"), bcBook, "One.\nTwo."},
      {"odd-names.epub.zip", Fixture("odd-names.epub.zip"), bcBook, "One.\nTwo."},
      // Deleted text, comments and note marks are no part of a document.
      {"revisions.docx", Fixture("revisions.docx"), bcBook,
       "Chapter One\nKept inserted text.\nSecond paragraph."},
  };
  for (const auto& r : rows) {
    const TRead got = Read(r.Bytes, r.Name);
    EXPECT_EQ(got.Error, "") << r.Name;
    EXPECT_EQ(got.Book.Content, r.Content) << r.Name;
    EXPECT_EQ(got.Book.Text, r.Text) << r.Name;
  }
  // A gzip cut short gives the text up to the damage, and says so.
  const std::string gz = Fixture("alice.txt.gz");
  const TRead cut = Read(gz.substr(0, gz.size() * 2 / 3), "alice.txt.gz");
  ASSERT_EQ(cut.Error, "");
  EXPECT_EQ(cut.Book.Content, bcUnpacked);
  const std::string alice =
      TestPaths::ReadFile(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/text/alice.utf8.txt");
  EXPECT_GT(cut.Book.Text.size(), alice.size() / 3);
  EXPECT_EQ(alice.compare(0, cut.Book.Text.size(), cut.Book.Text), 0);
  EXPECT_EQ(cut.Book.Notice,
            "alice.txt.gz is damaged: Pelvance shows the text up to the damage, the rest is lost");
}

// Reading can be cancelled from another thread, and reports how far it got.
TEST(BookFormats, ReadingReportsProgressAndCanBeCancelled) {
  const std::string epub = Fixture("real/pandoc3.epub");
  TReadProgress done;
  ReadBookFile(epub.data(), epub.size(), "a.epub", &done);
  EXPECT_EQ(done.Percent(), 100);
  for (const char* name : {"real/pandoc3.epub", "real/groff.pdf", "real/calibre.azw3"}) {
    const std::string bytes = Fixture(name);
    TReadProgress cancelled;
    cancelled.Cancel();
    EXPECT_THROW(ReadBookFile(bytes.data(), bytes.size(), name, &cancelled), EBookCancelled)
        << name;
  }
}
