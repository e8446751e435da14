#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/encoding/Nls.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextPlace.h"
#include "text/TextUtils.h"
#include "text/WideLine.h"

namespace {

std::string Sample(const std::string& Name) {
  std::ifstream in(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/unicode/" + Name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Unicode text stays 8-bit when its code page has every character of it
// (the invisible ones need none), and is kept as UTF-8 otherwise; a chosen
// script still converts it, "?" and all.
TEST(WideText, NarrowWhenACodePageHoldsItWideOtherwise) {
  const std::string utf16zh = "\xFF\xFE\x2D\x4E\x87\x65";  // "中文" in UTF-16LE
  struct TRow {
    std::string Bytes;
    TCodePage Script;
    bool Wide;
    TCodePage CodePage;
    std::string Text;
  } rows[] = {
      {"caf\xC3\xA9 na\xC3\xAFve", 0, false, 1252, "caf\xE9 na\xEFve"},
      {"\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0 \xE2\x80\x94 ok", 0, false, 1251,
       "\xEA\xED\xE8\xE3\xE0 \x97 ok"},
      {"a\xE2\x80\x8B"
       "b\xC3\xA9",
       0, false, 1252, "ab\xE9"},  // a ZWSP takes no byte
      {"3 \xE2\x89\xA0 4 caf\xC3\xA9", 0, true, 1252, "3 \xE2\x89\xA0 4 caf\xC3\xA9"},
      {"smile \xF0\x9F\x98\x80", 0, true, 1252, "smile \xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87", 0, true, 1252, "\xE4\xB8\xAD\xE6\x96\x87"},
      {utf16zh, 0, true, 1252, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xE4\xB8\xAD\xE6\x96\x87 ok", 1251, false, 1251, "?? ok"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Bytes);
    const TDecodedText d = DecodeText(r.Bytes, TDecodeRequest{r.Script, 1252, {}});
    EXPECT_EQ(d.Wide, r.Wide);
    EXPECT_EQ(d.Reading.CodePage, r.CodePage);
    EXPECT_EQ(d.Text, r.Text);
  }
}

// Shift-JIS, Big5 and EUC-KR files are recognised and read as Unicode; the
// Encoding menu's names read them so too, and a place found in the file's
// bytes is the same character of the line.
TEST(WideText, EastAsianEncodingsAreReadAsUnicode) {
  struct TRow {
    const char* File;
    const char* Utf8File;
    const char* Name;
    const char* Word;  // found in both
  } rows[] = {
      {"legacy/ja-shift_jis.txt", "ja.txt", "Shift-JIS", "同胞"},
      {"legacy/zh-hant-big5.txt", "zh-hant.txt", "Big5", "權利"},
      {"legacy/ko-euc_kr.txt", "ko.txt", "EUC-KR", "양심"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.File);
    const std::string bytes = Sample(r.File);
    for (const TEncodingChoice& choice : {TEncodingChoice{}, EncodingChoiceFromName(r.Name)}) {
      const TDecodedText d = DecodeText(bytes, TDecodeRequest{0, 1252, choice});
      ASSERT_TRUE(d.Wide);
      EXPECT_EQ(ReadingName(d.Reading), r.Name);
      EXPECT_EQ(d.Text, Sample(r.Utf8File));

      TOneLineText line;
      InstallDecodedText(line, d, false);
      const int32_t at = SearchWideText(r.Word, line, 1);
      ASSERT_GT(at, 0);
      // The word's first byte in the file, found through the reading.
      const std::string wordBytes = Utf8ToCodePage(r.Word, d.Reading.Source);
      const size_t offset = bytes.find(wordBytes);
      ASSERT_NE(offset, std::string::npos);
      EXPECT_EQ(PositionInText(line, PlaceAtSourceOffset(bytes, d.Reading, int64_t(offset), false)),
                at);
      EXPECT_EQ(SourceOffsetOfPlace(bytes, d.Reading, PlaceInText(line, at)), int64_t(offset));
    }
  }
}

// Find in a wide text: each character upper-cased on its own, the text's
// invisible characters passed over, a match never starting on a mark.
TEST(WideText, FindMatchesCharactersAtCells) {
  TOneLineText text;
  text.SetWideText(
      "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 Stra\xC3\x9F"
      "e na\xE2\x80\x8Bive "
      "e\xCC\x81t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
      1252);
  struct TRow {
    const char* Pattern;
    int32_t From, Want;
  } rows[] = {
      {"\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3", 1, 1},  // ΛΌΓΟΣ
      {"STRASSE", 1, 0},                                   // ß is not SS
      {"stra\xC3\x9F"
       "e",
       1, 7},
      {"naive", 1, 14},       // the ZWSP in the text is passed over
      {"\xCC\x81t", 1, 0},    // no match starts on the mark
      {"e\xCC\x81T", 1, 20},  // the whole sequence matches
      {"\xE6\x97\xA5\xE6\x9C\xAC", 1, 25},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 26, 0},
      {"", 1, 0},
  };
  for (const TRow& r : rows)
    EXPECT_EQ(SearchWideText(r.Pattern, text, r.From), r.Want) << r.Pattern;
}

}  // namespace
