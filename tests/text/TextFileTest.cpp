#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "support/Paths.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"

namespace {

using namespace std::string_literals;

std::string Fixture(const std::string& Name) {
  return TestPaths::DataDir() + "/text/" + Name;
}

std::string ReadBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string WriteTemp(const std::string& Name, const std::string& Bytes) {
  const std::string path = TestPaths::MakeTempDir() + "/" + Name;
  std::ofstream(path, std::ios::binary) << Bytes;
  return path;
}

std::string Installed(std::string Raw, bool Join) {
  TOneLineText text;
  text.SetText(std::move(Raw), Join);
  return text.Line();
}

TEST(TextEncodingTest, Detection) {
  const std::string ascii(100, 'a');
  struct TRow {
    std::string Bytes;
    TTextEncoding Want;
  } rows[] = {
      {"", teBytes},
      {"plain ASCII\r\n", teBytes},
      {"caf\xC3\xA9", teUtf8},
      {"\xF0\x9F\x98\x80 four bytes", teUtf8},
      {ascii + "\xE2\x80\x94" + ascii, teUtf8},        // the one high byte after a long ASCII run
      {"caf\xE9", teBytes},                            // code page 1252
      {"\xCF\xF0\xE8\xE2\xE5\xF2", teBytes},           // code page 1251
      {ascii + "\xC3\xA9" + ascii + "\xE9", teBytes},  // valid at first, broken later
      {"\xC0\xAF", teBytes},                           // overlong
      {"\xED\xA0\x80", teBytes},                       // surrogate
      {"\xF4\x90\x80\x80", teBytes},                   // above U+10FFFF
      {"ab\xE2\x82", teBytes},                         // cut off at the end
      {"\xEF\xBB\xBF", teUtf8Bom},
      {"\xEF\xBB\xBF"
       "caf\xE9",
       teUtf8Bom},  // the mark decides, even for broken text
      {"\xFF\xFE"
       "a\0"s,
       teUtf16LE},
      {"\xFE\xFF\0a"s, teUtf16BE},
      {"\xFF", teBytes},
  };
  for (const TRow& r : rows)
    EXPECT_EQ(DetectTextEncoding(r.Bytes.data(), r.Bytes.size()), r.Want) << r.Bytes;
}

// Conversion of decoded text into a code page: the page's own byte, a best
// fit, else "?"; broken sequences are "?" and never stop the rest.
TEST(TextEncodingTest, DecodesIntoTheCodePage) {
  struct TRow {
    std::string Bytes;
    uint32_t CodePage;
    std::string Want;
  } rows[] = {
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s", 1252,
       "\x93quoted\x94 \x97 it\x92s"},
      {"\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8", 1251, "\xCF\xF0\xE8"},
      {"\xD0\x9F\xD1\x80\xD0\xB8 ok", 1252, "??? ok"},           // no Cyrillic in 1252
      {"\xEF\xBC\xA1\xEF\xBC\x82", 1252, "A\""},                 // fullwidth: best fit
      {"zero\xE2\x80\x8Bwidth\xEF\xBB\xBF", 1252, "zerowidth"},  // ignorable: dropped
      {"\xF0\x9F\x98\x80!", 1252, "?!"},                         // beyond the BMP
      {"\xEF\xBB\xBF"
       "a\xC3(b\xE2\x82",
       1252, "a?(b?"},  // broken inside a marked file
      {"\xEF\xBB\xBF"
       "caf\xE9!",
       1252, "caf?!"},
      {"\xFF\xFE"
       "a\0\x14\x20\x3D\xD8\x00\xDE!\0\0\xD8z\0"s,
       1252, "a\x97?!?z"},
      {"\xFE\xFF\0a\x20\x14\xD8\x3D\xDE\x00\0!\xDC\0\0z\0"s, 1252, "a\x97?!?z?"},
      {"caf\xE9 stays", 1251, "caf\xE9 stays"},  // bytes are never converted
  };
  for (const TRow& r : rows) {
    std::string s = r.Bytes;
    s.resize(DecodeTextInPlace(s.data(), s.size(), r.CodePage));
    EXPECT_EQ(s, r.Want) << r.Bytes;
    EXPECT_EQ(LoadTextFile(WriteTemp("t.txt", r.Bytes), r.CodePage), r.Want) << r.Bytes;
  }
}

// Real e-texts in every form a book comes in read exactly as their 8-bit
// code-page copies: the loaded bytes and the installed lines, joined or not.
TEST(TextEncodingTest, UnicodeBooksReadAsTheirCodePageCopies) {
  const std::string alice = ReadBytes(Fixture("alice.utf8.txt"));
  struct TRow {
    std::string File;
    std::string Copy;
    uint32_t CodePage;
  } rows[] = {
      {Fixture("alice.utf8.txt"), "alice.cp1252.txt", 1252},
      {WriteTemp("alice.bom.txt", "\xEF\xBB\xBF" + alice), "alice.cp1252.txt", 1252},
      {Fixture("alice.utf16le.txt"), "alice.cp1252.txt", 1252},
      {Fixture("alice.utf16be.txt"), "alice.cp1252.txt", 1252},
      {Fixture("anna.utf8.txt"), "anna.cp1251.txt", 1251},
      {Fixture("kafka.utf8.txt"), "kafka.cp1252.txt", 1252},
      // 8-bit and ASCII files stand as they are.
      {Fixture("anna.cp1251.txt"), "anna.cp1251.txt", 1251},
      {Fixture("kafka.cp1252.txt"), "kafka.cp1252.txt", 1251},
      {Fixture("verse.txt"), "verse.txt", 1252},
  };
  for (const TRow& r : rows) {
    const std::string copy = ReadBytes(Fixture(r.Copy));
    ASSERT_FALSE(copy.empty()) << r.Copy;
    const std::string loaded = LoadTextFile(r.File, r.CodePage);
    EXPECT_EQ(loaded, copy) << r.File;
    for (bool join : {false, true})
      EXPECT_EQ(Installed(loaded, join), Installed(copy, join)) << r.File << " join " << join;
  }
}

// A text longer than the pieces it is decoded in reads as a short one does:
// no character cut in two where a piece ends, and a text that breaks the
// UTF-8 rules far into it is read as its own bytes from the first one on.
// A cancelled read stops.
TEST(TextEncodingTest, ALongTextIsDecodedWholeAndCanBeCancelled) {
  // "x" first, so that the pieces' ends fall inside characters.
  std::string utf8 = "x", cp1251 = "x";
  while (utf8.size() < (size_t(20) << 20)) {
    utf8 += "\xD0\x9F\xD1\x80\xD0\xB8 ";
    cp1251 += "\xCF\xF0\xE8 ";
  }
  // Compared whole: a difference would print twenty megabytes.
  EXPECT_TRUE(LoadTextFile(WriteTemp("long.txt", utf8), 1251) == cp1251);
  std::string broken = utf8;
  broken[size_t(17) << 20] = '\xFF';
  EXPECT_TRUE(LoadTextFile(WriteTemp("broken.txt", broken), 1251) == broken);

  TReadProgress cancelled;
  cancelled.Cancel();
  EXPECT_THROW(
      LoadTextFile(WriteTemp("long.txt", utf8), TDecodeRequest{1251, 1251, {}}, &cancelled),
      EBookCancelled);
}

TEST(TextEncodingTest, LoadErrorsNameTheFile) {
  const std::string missing = TestPaths::MakeTempDir() + "/missing.txt";
  EXPECT_THROW(
      try { LoadTextFile(missing, 1252); } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        throw;
      },
      EFOpenError);

  // Too long for 32-bit positions: refused from the size alone.
  const std::string huge = TestPaths::MakeTempDir() + "/huge.txt";
  int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, (int64_t(1) << 31) - 1), 0);
  ::close(fd);
  try {
    LoadTextFile(huge, 1252);
    ADD_FAILURE() << "no exception";
  } catch (const EFileStreamError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
  ::unlink(huge.c_str());
  EXPECT_EQ(LoadTextFile(WriteTemp("empty.txt", ""), 1252), "");
}

// The same text with each kind of line end.
std::string WithLineEnds(const std::string& Text, const std::string& End) {
  std::string out;
  for (char c : Text) {
    if (c == '\n')
      out += End;
    else
      out += c;
  }
  return out;
}

TEST(HardWrapTest, WhichTextsLookHardWrapped) {
  struct TRow {
    std::string File;
    bool Want;
  } rows[] = {
      {"alice.cp1252.txt", true},  // a novel wrapped at ~70, blank lines between paragraphs
      {"anna.cp1251.txt", true},
      {"kafka.cp1252.txt", false},  // one paragraph per line
      {"verse.txt", false},         // short lines
  };
  for (const TRow& r : rows) {
    const std::string text = ReadBytes(Fixture(r.File));
    for (const char* end : {"\n", "\r\n", "\r"})
      EXPECT_EQ(LooksHardWrapped(WithLineEnds(text, end)), r.Want) << r.File << " " << end[0];
  }
  // Wrapped prose without any blank line gives no paragraph ends to keep.
  std::string noBreaks = ReadBytes(Fixture("alice.cp1252.txt"));
  std::erase(noBreaks, '\n');
  EXPECT_FALSE(LooksHardWrapped(noBreaks));
  EXPECT_FALSE(LooksHardWrapped(""));
}

TEST(HardWrapTest, JoinedLinesKeepOnlyParagraphEnds) {
  const std::string a(45, 'a'), b(45, 'b'), c(45, 'c'), d(45, 'd');
  // Leading and trailing blank lines vanish, a blank line with spaces is
  // blank, several blank lines are one paragraph end, and the separators
  // around a joined line end become one space.
  const std::string text = "\n \n" + a + "  \n  " + b + "\n \t\n\n\n" + c + "\n" + d + "\n\n";
  const std::string want = a + " " + b + "\n" + c + " " + d;
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::string raw = WithLineEnds(text, end);
    ASSERT_TRUE(LooksHardWrapped(raw)) << end[0];
    EXPECT_EQ(Installed(raw, true), want) << end[0];
  }
  // Without the option, or for a text that does not look wrapped, the line
  // is normalised as always.
  EXPECT_EQ(Installed(text, false), "\n \n" + a + " \n " + b + "\n \n\n\n" + c + "\n" + d + "\n\n");
  EXPECT_EQ(Installed("x\ny\n\nz", true), "x\ny\n\nz");

  // A whole book: every line end of the three kinds gives the same line,
  // with as many line breaks as there are paragraph ends.
  const std::string book = ReadBytes(Fixture("alice.cp1252.txt"));
  const std::string joined = Installed(book, true);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 7);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '\r'), 0);
  EXPECT_EQ(joined.substr(0, 32), "CHAPTER I. Down the Rabbit-Hole\n");
  EXPECT_EQ(Installed(WithLineEnds(book, "\r\n"), true), joined);
  EXPECT_EQ(Installed(WithLineEnds(book, "\r"), true), joined);
}

}  // namespace

namespace {

// With the default script each text gets the code page that fits it,
// whatever the user's is; a chosen script converts into its own.
TEST(TextCodePageTest, EachTextGetsItsOwnCodePage) {
  const std::string ru =
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD1\x87\xD0\xB0\xD0\xB9 "
      "\xD0\xB8 \xD1\x81\xD0\xB0\xD1\x85\xD0\xB0\xD1\x80 \xD0\xB8\xD0\xBB\xD0\xB8 "
      "\xD0\xBA\xD0\xBE\xD1\x84\xD0\xB5 \xD0\xB4\xD0\xBB\xD1\x8F \xD0\xB2\xD0\xB0\xD1\x81"
      " \xD0\xB8 \xD0\xB4\xD0\xBB\xD1\x8F \xD0\xBD\xD0\xB8\xD1\x85 \xD0\xBD\xD0\xB0 "
      "\xD0\xBA\xD1\x83\xD1\x85\xD0\xBD\xD0\xB5.\n";
  const std::string el = "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1\n";
  const std::string de =
      "F\xC3\xBCr die Kinder, gr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x9Ezu Hause\xE2\x80\x9C.\n";
  const std::string koi8 = [] {
    const char koi[] =
        "\xF0\xD2\xC9\xD7\xC5\xD4, \xDE\xC1\xCA \xC9 \xD3\xC1\xC8\xC1\xD2 \xC9\xCC\xC9 "
        "\xCB\xCF\xC6\xC5 \xC4\xCC\xD1 \xD7\xC1\xD3 \xC9 \xC4\xCC\xD1 \xCE\xC9\xC8 "
        "\xCE\xC1 \xCB\xD5\xC8\xCE\xC5.\n";
    std::string s;
    for (int i = 0; i < 20; ++i) s += koi;
    return s;
  }();
  struct TRow {
    const char* Name;
    std::string Bytes;
    uint32_t Script, Locale;
    const char* Encoding;  // "" for any
    std::string Want;
    uint32_t WantPage;
  } rows[] = {
      {"ru utf-8, western desktop", ru, 0, 1252, "", Utf8ToCodePage(ru, 1251), 1251},
      {"ru utf-8, chosen script", ru, 1251, 1252, "", Utf8ToCodePage(ru, 1251), 1251},
      {"el utf-8, Russian desktop", el, 0, 1251, "", Utf8ToCodePage(el, 1253), 1253},
      {"de utf-8, Russian desktop", de, 0, 1251, "", Utf8ToCodePage(de, 1252), 1252},
      {"de utf-8, Czech desktop: a tie goes to the locale", de, 0, 1250, "",
       Utf8ToCodePage(de, 1250), 1250},
      {"ru utf-16 with its mark", "\xFF\xFE\x1F\x04\x40\x04"s, 0, 1252, "UTF-16LE", "\xCF\xF0",
       1251},
      {"ascii", "plain text\n", 0, 1251, "ASCII", "plain text\n", 1251},
      {"koi8-r, western desktop", koi8, 0, 1252, "KOI8-R",
       Utf8ToCodePage(AnsiToUtf8(koi8, 20866), 1251), 1251},
      {"8-bit bytes stay under a chosen script", koi8, 1251, 1252, "windows-1251", koi8, 1251},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    const TDecodedText got =
        LoadTextFile(WriteTemp("t.txt", r.Bytes), TDecodeRequest{r.Script, r.Locale, {}});
    EXPECT_EQ(got.Reading.CodePage, r.WantPage);
    EXPECT_EQ(got.Text, r.Want);
    if (*r.Encoding) {
      EXPECT_EQ(ReadingName(got.Reading), r.Encoding);
    }
    // The same through the decoding of bytes in memory.
    const TDecodedText decoded = DecodeText(r.Bytes, TDecodeRequest{r.Script, r.Locale, {}});
    EXPECT_EQ(decoded.Text, r.Want);
    EXPECT_EQ(decoded.Reading.CodePage, r.WantPage);
  }
}

// The encoding the user chose wins over what the bytes look like.
TEST(TextCodePageTest, AChosenEncodingIsHowTheBytesAreRead) {
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // Привет
  const std::string path = WriteTemp("t.txt", cp1251);
  struct TRow {
    const char* Encoding;
    uint32_t WantPage;
    std::string Want;
    const char* WantName;
  } rows[] = {
      {"windows-1251", 1251, cp1251, "windows-1251"},
      {"KOI8-R", 1251, Utf8ToCodePage(AnsiToUtf8(cp1251, 20866), 1251), "KOI8-R"},
      {"windows-1252", 1252, cp1251, "windows-1252"},
      {"UTF-8", 1252, "??????", "UTF-8"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Encoding);
    const TDecodedText got =
        LoadTextFile(path, TDecodeRequest{0, 1252, EncodingChoiceFromName(r.Encoding)});
    EXPECT_EQ(got.Reading.CodePage, r.WantPage);
    EXPECT_EQ(got.Text, r.Want);
    EXPECT_EQ(ReadingName(got.Reading), r.WantName);
  }
}

}  // namespace
