#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/encoding/Nls.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextPlace.h"
#include "text/WideLine.h"

namespace {

// A hard-wrapped paragraph with a character outside the Basic Multilingual
// Plane (a surrogate pair in UTF-16) and a dash that 8-bit Cyrillic has.
const std::string Paragraph =
    "Все счастливые семьи похожи друг на друга, каждая несчастливая семья\n"
    "несчастлива по-своему \xF0\x9F\x98\x80 \xE2\x80\x94 так говорят.\n"
    "\n";
// Found once, in the last paragraph: ASCII that stays unique in every
// reading, followed by letters that read differently in each.
const std::string Marker = "ZQXфранцуженкою";
const std::string Last =
    "Все смешалось в доме Облонских. Жена узнала, что муж был в связи с\n"
    "бывшею в их доме " +
    Marker + "-гувернанткой, и объявила мужу, что не\nможет жить с ним.\n";

std::string Utf16(const std::string& Utf8, bool BigEndian) {
  std::string out;
  auto put = [&](uint32_t u) {
    out += char(BigEndian ? u >> 8 : u & 0xFF);
    out += char(BigEndian ? u & 0xFF : u >> 8);
  };
  for (size_t i = 0; i < Utf8.size();) {
    const auto b = uint8_t(Utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = c << 6 | (uint8_t(Utf8[i + k]) & 0x3F);
    i += size_t(n);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

// The file's bytes for UTF-8 text, in one of the forms a file comes in.
std::string Encode(const std::string& Utf8, const std::string& Form) {
  if (Form == "UTF-8") return Utf8;
  if (Form == "UTF-8 BOM") return "\xEF\xBB\xBF" + Utf8;
  if (Form == "UTF-16LE") return "\xFF\xFE" + Utf16(Utf8, false);
  if (Form == "UTF-16BE") return "\xFE\xFF" + Utf16(Utf8, true);
  return Utf8ToCodePage(Utf8, FindByteEncoding(Form)->Code);
}

struct TRead {
  std::shared_ptr<TOneLineText> Line;
  TReading Reading;
  int32_t MarkerPos;
  // The line's bytes, 8-bit or UTF-8.
  const std::string& Bytes() const { return Line->Wide() ? Line->WideLine().Text() : Line->Line(); }
};

// A request as the Encoding menu names its choice ("" for Auto).
TDecodeRequest Request(TCodePage Script, TCodePage Locale, const char* Encoding) {
  return TDecodeRequest{Script, Locale, EncodingChoiceFromName(Encoding)};
}

std::string ChoiceName(const TEncodingChoice& Choice) {
  switch (Choice.Kind) {
    case TEncodingChoice::ecAuto:
      return "auto";
    case TEncodingChoice::ecUtf8:
      return "UTF-8";
    case TEncodingChoice::ecUtf16:
      return "UTF-16";
    default:
      return ReadingName(TReading{bfBytes, Choice.Code, Choice.Code});
  }
}

// Reads Bytes the way the reader does and finds the marker in the line by
// its own bytes under the same reading.
TRead Read(const std::string& Bytes, const std::string& MarkerBytes, const TDecodeRequest& Request,
           bool Join) {
  TRead r;
  TDecodedText text = DecodeText(Bytes, Request);
  r.Reading = text.Reading;
  r.Line = std::make_shared<TOneLineText>();
  if (text.Wide) {
    // A wide line keeps the text's own characters.
    r.Line->SetWideText(text.Text, text.Reading.CodePage, Join);
    const size_t at = r.Bytes().find(Marker);
    EXPECT_NE(at, std::string::npos) << "marker not in the wide line";
    EXPECT_EQ(r.Bytes().find(Marker, at + 1), std::string::npos);
    r.MarkerPos = r.Line->WideLine().PositionAt(at);
    return r;
  }
  r.Line->SetText(text.Text, Join);
  // The marker's bytes read alone the same way, without a byte-order mark.
  std::string marker = MarkerBytes;
  TDecodeRequest same = Request;
  same.Script = r.Reading.CodePage;
  switch (r.Reading.Form) {
    case bfUtf8:
      same.Encoding = {TEncodingChoice::ecUtf8, 0};
      break;
    case bfUtf16LE:
    case bfUtf16BE:
      same.Encoding = {TEncodingChoice::ecUtf16, 0};
      break;
    default:
      same.Encoding = r.Reading.Source == 0
                          ? TEncodingChoice{}
                          : TEncodingChoice{TEncodingChoice::ecBytes, r.Reading.Source};
  }
  if (r.Reading.Form == bfUtf16BE) marker = "\xFE\xFF" + marker;
  TOneLineText m;
  m.SetText(DecodeText(marker, same).Text, false);
  const size_t at = r.Bytes().find(m.Line());
  EXPECT_NE(at, std::string::npos) << "marker not in the line read as " << ReadingName(r.Reading);
  EXPECT_EQ(r.Bytes().find(m.Line(), at + 1), std::string::npos);
  r.MarkerPos = int32_t(at + 1);
  return r;
}

int32_t Carry(const std::string& Source, const TRead& From, const TRead& To, int32_t Pos) {
  const TTextPlace place = PlaceInText(*From.Line, Pos);
  const int64_t offset = SourceOffsetOfPlace(Source, From.Reading, place);
  return PositionInText(*To.Line,
                        PlaceAtSourceOffset(Source, To.Reading, offset, place.AtSeparator));
}

// A place in the text stays at the same character when the file is read in
// another encoding, into another code page, or with its lines joined or not,
// both ways, with the text long enough to run over many converted pieces.
TEST(TextPlace, StaysAtTheSameCharacterWhateverTheReading) {
  struct TCase {
    const char* Form;  // how the file is stored
    TDecodeRequest A;
    bool JoinA;
    TDecodeRequest B;
    bool JoinB;
  };
  const std::vector<TCase> cases = {
      {"UTF-8", Request(0, 1252, ""), true, Request(0, 1252, "windows-1252"), true},
      {"UTF-8", Request(0, 1252, ""), true, Request(0, 1252, ""), false},
      {"UTF-8", Request(0, 1252, ""), true, Request(1250, 1252, ""), true},
      {"UTF-8 BOM", Request(0, 1252, ""), false, Request(0, 1252, "IBM866"), true},
      {"UTF-16LE", Request(0, 1252, ""), true, Request(0, 1252, "windows-1252"), false},
      {"UTF-16BE", Request(0, 1251, ""), true, Request(0, 1251, "UTF-8"), true},
      {"UTF-16LE", Request(0, 1252, ""), true, Request(1253, 1252, ""), true},
      {"KOI8-R", Request(0, 1252, ""), true, Request(0, 1252, "windows-1251"), false},
      {"windows-1251", Request(0, 1252, ""), true, Request(0, 1252, "UTF-8"), true},
      {"IBM866", Request(0, 1251, ""), false, Request(0, 1251, "KOI8-R"), true},
  };
  std::string utf8;
  for (int i = 0; i < 300; ++i) utf8 += Paragraph;
  utf8 += Last;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Form) + " as " + ChoiceName(c.A.Encoding) + " then " +
                 ChoiceName(c.B.Encoding));
    const std::string bytes = Encode(utf8, c.Form);
    std::string marker = Encode(Marker, c.Form);
    if (marker.rfind("\xEF\xBB\xBF", 0) == 0 || marker.rfind("\xFF\xFE", 0) == 0 ||
        marker.rfind("\xFE\xFF", 0) == 0)
      marker.erase(0, marker[0] == '\xEF' ? 3 : 2);
    const TRead a = Read(bytes, marker, c.A, c.JoinA);
    const TRead b = Read(bytes, marker, c.B, c.JoinB);
    ASSERT_NE(a.Bytes(), b.Bytes());
    EXPECT_EQ(Carry(bytes, a, b, a.MarkerPos), b.MarkerPos);
    EXPECT_EQ(Carry(bytes, b, a, b.MarkerPos), a.MarkerPos);
    // On the space before the marker, where both lines have one.
    auto spaceBefore = [](const TRead& R) {
      const char32_t c = R.Line->CodePointAt(R.MarkerPos - 1);
      return c >= 1 && c <= 32;
    };
    if (spaceBefore(a) && spaceBefore(b)) {
      EXPECT_EQ(Carry(bytes, a, b, a.MarkerPos - 1), b.MarkerPos - 1);
    }
  }
}

// Places at the ends and in empty lines never leave the line.
TEST(TextPlace, EndsOfTheLine) {
  const std::string line = "ab  cd";
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, 1)), 1);
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, 3)), 3);
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, 4)), 3);  // the run's start
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, 6)), 6);
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, 7)), 6);  // after the end
  EXPECT_EQ(PositionInLine(line, TTextPlace{100, false}), 6);
  EXPECT_EQ(PositionInLine("", TTextPlace{3, false}), 1);
  EXPECT_EQ(PositionInLine(line, PlaceInLine(line, -5)), 1);
  const std::string source = "\xEF\xBB\xBF\xD0\xB0 b";
  const TReading utf8{bfUtf8, 0, 1251};
  EXPECT_EQ(SourceOffsetOfPlace(source, utf8, TTextPlace{0, false}), 3);
  EXPECT_EQ(SourceOffsetOfPlace(source, utf8, TTextPlace{1, false}), 6);
  EXPECT_EQ(SourceOffsetOfPlace(source, utf8, TTextPlace{2, false}), 7);
  EXPECT_EQ(PlaceAtSourceOffset(source, utf8, 4, false).NonSeparators, 0);  // inside "а"
  EXPECT_EQ(PlaceAtSourceOffset(source, utf8, 99, false).NonSeparators, 2);
  EXPECT_EQ(PlaceAtSourceOffset("", utf8, 0, false).NonSeparators, 0);
}

}  // namespace
