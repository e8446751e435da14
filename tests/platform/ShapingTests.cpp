// Complex scripts are shaped: which runs need it, and the glyphs, advances,
// offsets and clusters of real text, checked against HarfBuzz's own
// command-line shaper (hb-shape) for the same face file and size.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/encoding/ComplexText.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "support/Paths.h"
#include "support/TestWidgetSet.h"

namespace {

constexpr int32_t PixelEm = 16;
const std::string NotoDir = "/usr/share/fonts/truetype/noto/";

std::string Sample(const std::string& Name) {
  std::string text = TestPaths::ReadFile(TestPaths::DataDir() + "/scripts/" + Name);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string FileOfFamily(const std::string& Family) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* found = FcFontMatch(nullptr, p, &r);
  FcChar8* file = nullptr;
  std::string result;
  if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
    result = reinterpret_cast<const char*>(file);
  if (found != nullptr) FcPatternDestroy(found);
  FcPatternDestroy(p);
  return result;
}

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What hb-shape prints for each line of Lines, one glyph list per line, as
// "id=cluster@dx,dy+advance|..." with every field present.
std::vector<std::string> HbShape(const std::string& FontFile, const std::vector<std::string>& Lines,
                                 const char* Direction, const std::string& Language) {
  const std::string input = TestPaths::MakeTempDir() + "/lines.txt";
  {
    std::ofstream out(input, std::ios::binary);
    for (const std::string& l : Lines) out << l << '\n';
  }
  const std::string command = "hb-shape --font-size=" + std::to_string(PixelEm * 64) +
                              " --no-glyph-names --utf8-clusters --cluster-level=0 --bot --eot" +
                              " --direction=" + Direction + " --language=" + Language + " " +
                              Quoted(FontFile) + " --text-file=" + Quoted(input);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> result;
  if (!pipe) return result;
  std::string line;
  for (int ch; (ch = std::fgetc(pipe.get())) != EOF;) {
    if (ch != '\n') {
      line += char(ch);
      continue;
    }
    // hb-shape leaves out a zero offset; write it in, as ours always has one.
    std::string normal;
    std::istringstream items(line.substr(1, line.size() - 2));
    for (std::string item; std::getline(items, item, '|');) {
      if (item.find('@') == std::string::npos) item.insert(item.find('+'), "@0,0");
      normal += (normal.empty() ? "" : "|") + item;
    }
    result.push_back(normal);
    line.clear();
  }
  return result;
}

std::string Describe(const TShapedRun& Run) {
  std::string s;
  for (const TShapedGlyph& g : Run.Glyphs()) {
    if (!s.empty()) s += '|';
    s += std::to_string(g.Id) + "=" + std::to_string(g.Cluster) + "@" + std::to_string(g.XOffset) +
         "," + std::to_string(g.YOffset) + "+" + std::to_string(g.XAdvance);
  }
  return s;
}

std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> words;
  std::istringstream in(Text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct TScriptCase {
  const char* Sample;
  const char* Family;
  const char* File;
  const char* Language;
  TTextDirection Direction;
};

const TScriptCase ScriptCases[] = {
    {"ar.txt", "Noto Naskh Arabic", "NotoNaskhArabic-Regular.ttf", "ar", tdRightToLeft},
    {"hi.txt", "Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf", "hi", tdLeftToRight},
    {"bn.txt", "Noto Sans Bengali", "NotoSansBengali-Regular.ttf", "bn", tdLeftToRight},
    {"ta.txt", "Noto Sans Tamil", "NotoSansTamil-Regular.ttf", "ta", tdLeftToRight},
    {"th.txt", "Noto Sans Thai", "NotoSansThai-Regular.ttf", "th", tdLeftToRight},
    {"km.txt", "Noto Sans Khmer", "NotoSansKhmer-Regular.ttf", "km", tdLeftToRight},
    {"my.txt", "Noto Sans Myanmar", "NotoSansMyanmar-Regular.ttf", "my", tdLeftToRight},
};

// A cluster never starts with a mark or a joiner: they belong to the
// character before them.
bool StartsWithMark(const std::string& Text, uint32_t Start) {
  UChar32 c = 0;
  int32_t i = int32_t(Start);
  U8_NEXT(Text.data(), i, int32_t(Text.size()), c);
  const int8_t type = u_charType(c);
  return c == 0x200C || c == 0x200D || type == U_NON_SPACING_MARK ||
         type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

}  // namespace

// Simple scripts are never shaped, so their widths stay the face's own
// advances; everything whose pictures depend on neighbours is.
TEST(Shaping, OnlyComplexRunsNeedShaping) {
  const std::pair<std::u32string, bool> cases[] = {
      {U"", false},
      {U"Hello, world", false},
      {U"Привет мир", false},
      {U"Ελληνικά", false},
      {U"café naïve", false},
      {U"中文书", false},
      {U"ひらがな", false},
      {U"한국어", false},
      {U"ქართული", false},
      {U"Հայերեն", false},
      {U"አማርኛ", false},
      {U"© ™ ↔ 1²", false},
      {U"\u00A0\u2013\u25CC", false},
      {U"e\u0301", true},
      {U"مرحبا", true},
      {U"שלום", true},
      {U"\u0661\u0662", true},
      {U"हिन्दी", true},
      {U"বাংলা", true},
      {U"தமிழ்", true},
      {U"ภาษาไทย", true},
      {U"ខ្មែរ", true},
      {U"မြန်မာ", true},
      {U"བོད", true},
      {U"ܣܘܪܝܝܐ", true},
      {U"a\u200Db", true},
      {U"a\u200Cb", true},
      {U"\u263A\uFE0F", true},
      {U"\U0001F600", true},
      {U"\U0001F44D\U0001F3FD", true},
      {U"\U0001F1EB\U0001F1F7", true},
      {U"\u1100\u1161", true},
      {U"Latin then \u0915", true},
  };
  for (const auto& [text, complex] : cases) {
    std::string utf8;
    for (char32_t c : text) utf8 += std::to_string(uint32_t(c)) + " ";
    EXPECT_EQ(NeedsShaping(text), complex) << utf8;
  }
}

// Each word of real text, alone and as part of the whole paragraph, gets
// exactly the glyph ids, advances, offsets and clusters hb-shape gives for
// the same face file at the same size; the clusters tile the run.
TEST(Shaping, RealTextMatchesHbShape) {
  TTestWidgetSet host;
  for (const TScriptCase& c : ScriptCases) {
    SCOPED_TRACE(c.Sample);
    const std::string file = NotoDir + c.File;
    // The tests' own font folder holds copies of the package's files: the
    // face is the same when the file name is.
    const std::string found = FileOfFamily(c.Family);
    ASSERT_EQ(found.substr(found.rfind('/') + 1), c.File)
        << "the tests expect fonts-noto-core's " << c.File;
    const std::string text = Sample(c.Sample);
    std::vector<std::string> lines = Words(text);
    lines.push_back(text);
    const std::vector<std::string> expected =
        HbShape(file, lines, c.Direction == tdRightToLeft ? "rtl" : "ltr", c.Language);
    ASSERT_EQ(expected.size(), lines.size()) << "hb-shape (libharfbuzz-bin) did not answer";

    TBitmap b;
    b.SetSize(1, 1);
    TCanvas& canvas = b.Canvas();
    canvas.Font = TFont(c.Family, -PixelEm);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const TShapedRun run =
          canvas.ShapeText(line, 0, uint32_t(line.size()), c.Direction, c.Language);
      EXPECT_EQ(run.Face(), 0);
      EXPECT_EQ(Describe(run), expected[i]) << line;
      EXPECT_EQ(run.Missing(), 0) << line;
      // The clusters cover every byte once, in reading order, and their
      // columns tile the strip in the run's direction.
      const auto& clusters = run.Clusters();
      ASSERT_FALSE(clusters.empty());
      EXPECT_EQ(clusters.front().Start, 0u);
      EXPECT_EQ(clusters.back().End, line.size());
      int32_t width = 0;
      for (size_t k = 0; k < clusters.size(); ++k) {
        EXPECT_LT(clusters[k].Start, clusters[k].End) << line;
        if (k > 0) {
          EXPECT_EQ(clusters[k].Start, clusters[k - 1].End) << line;
        }
        EXPECT_FALSE(StartsWithMark(line, clusters[k].Start)) << line;
        EXPECT_GE(clusters[k].Width(), 0);
        if (k > 0) {
          if (c.Direction == tdLeftToRight) {
            EXPECT_EQ(clusters[k].Left, clusters[k - 1].Right);
          } else {
            EXPECT_EQ(clusters[k].Right, clusters[k - 1].Left);
          }
        }
        width += clusters[k].Width();
      }
      EXPECT_EQ(width, run.Width());
      int64_t pen = 0;
      for (const TShapedGlyph& g : run.Glyphs()) pen += g.XAdvance;
      EXPECT_EQ(run.Width(), (pen + 32) / 64);
    }
  }
}

// A run the chosen face cannot draw is shaped in the stand-in made for its
// script, exactly as in that face chosen directly; a hyphenated word's first
// part, cut out on its own, takes the forms of a word's end.
TEST(Shaping, StandInFacesAndPartsOfWords) {
  TTestWidgetSet host;
  TBitmap b;
  b.SetSize(1, 1);
  TCanvas& canvas = b.Canvas();
  const std::string word = "अधिकारों";
  canvas.Font = TFont("Noto Sans Devanagari", -PixelEm);
  const std::string direct =
      Describe(canvas.ShapeText(word, 0, uint32_t(word.size()), tdLeftToRight));
  canvas.Font = TFont("Liberation Serif", -PixelEm);
  const TShapedRun standIn = canvas.ShapeText(word, 0, uint32_t(word.size()), tdLeftToRight);
  EXPECT_GT(standIn.Face(), 0);
  EXPECT_EQ(Describe(standIn), direct);

  // "الكرامة": its kaf joins the reh after it; cut out with the two letters
  // before it, it takes its final form, with the rest as context it keeps
  // its medial one.
  const std::string arabic = "الكرامة";
  const uint32_t cut = 6;  // after "الك"
  canvas.Font = TFont("Noto Naskh Arabic", -PixelEm);
  const TShapedRun alone = canvas.ShapeText(arabic.substr(0, cut), 0, cut, tdRightToLeft);
  const TShapedRun inWord = canvas.ShapeText(arabic, 0, cut, tdRightToLeft);
  const std::vector<std::string> hb =
      HbShape(NotoDir + "NotoNaskhArabic-Regular.ttf", {arabic.substr(0, cut)}, "rtl", "und");
  ASSERT_EQ(hb.size(), 1u);
  EXPECT_EQ(Describe(alone), hb[0]);
  EXPECT_NE(Describe(alone), Describe(inWord));
  EXPECT_EQ(inWord.Clusters().back().End, cut);
}

// The strip: each glyph at its rounded pen position plus offset, nothing
// clipped at a cluster's edge, so a glyph that reaches into its neighbour's
// columns shows there; cells taking their columns of the strip put the word
// back together.
TEST(Shaping, StripShowsGlyphsAcrossClusterEdges) {
  TTestWidgetSet host;
  const TFont font("Noto Sans Devanagari", -32);
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas().Font = font;
  const std::string ka = "क";
  const TShapedRun one = probe.Canvas().ShapeText(ka, 0, uint32_t(ka.size()), tdLeftToRight);
  ASSERT_EQ(one.Glyphs().size(), 1u);
  const TShapedGlyph glyph = one.Glyphs()[0];

  auto draw = [&font](const TShapedRun& Run) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(160, 60);
    b->Canvas().Font = font;
    b->Canvas().Brush.Style = bsClear;
    b->Canvas().ShapedOut(20, 5, Run);
    return b;
  };
  // Two clusters of that glyph, the second pulled 10 pixels back over the
  // first.
  const int32_t advance = glyph.XAdvance;
  const TShapedRun pair(0, tdLeftToRight, 6,
                        {{glyph.Id, 0, advance, 0, 0}, {glyph.Id, 3, advance, -10 * 64, 0}});
  ASSERT_EQ(pair.Clusters().size(), 2u);
  const TShapedCluster first = pair.Clusters()[0];
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(first.Right, (advance + 32) / 64);
  const auto both = draw(pair);
  const auto single = draw(one);
  // The first cluster's columns hold more ink than its own glyph alone: the
  // second glyph's left part, unclipped.
  auto ink = [](TBitmap& B, int32_t From, int32_t To) {
    int64_t sum = 0;
    for (int32_t y = 0; y < B.Height(); ++y)
      for (int32_t x = From; x < To; ++x) sum += 255 - GetGValue(B.Canvas().Pixel(x, y));
    return sum;
  };
  EXPECT_GT(ink(*both, 20 + first.Left, 20 + first.Right),
            ink(*single, 20 + first.Left, 20 + first.Right) + 255 * 5);
  // The second glyph is drawn where its pen and offset put it: the strip
  // is the lone glyph drawn twice, the second time that far to the right.
  const int32_t shift = first.Right - 10;
  auto twice = draw(one);
  twice->Canvas().ShapedOut(20 + shift, 5, one);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < both->Width(); ++x)
      ASSERT_EQ(both->Canvas().Pixel(x, y), twice->Canvas().Pixel(x, y)) << x << "," << y;
}
