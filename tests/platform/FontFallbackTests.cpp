#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "support/Paths.h"
#include "support/TestWidgetSet.h"

namespace {

// Pixels darker than mid-grey after writing Text at (1, 1) on white.
int32_t Ink(const TFont& Font, const std::string& Text) {
  TBitmap b;
  b.SetSize(60, 40);
  TCanvas& c = b.Canvas();
  c.Font = Font;
  c.Brush.Style = bsClear;
  c.TextOut(1, 1, Text);
  int32_t ink = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (GetGValue(c.Pixel(x, y)) < 128) ++ink;
  return ink;
}

std::string FileOfFamily(const char* Family) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(Family));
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

// A font family of its own that fontconfig knows but whose file is broken
// by the time it is drawn: a copy of Liberation Mono renamed "Pelvbroken
// Mono", registered, then overwritten with garbage (as when a font package
// is half-updated after fontconfig cached it).
std::string MakeBrokenFamily(const std::string& Dir) {
  std::ifstream in(FileOfFamily("Liberation Mono"), std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return "";
  auto replaceAll = [&data](const std::string& From, const std::string& To) {
    for (size_t i = data.find(From); i != std::string::npos; i = data.find(From, i + To.size()))
      data.replace(i, From.size(), To);
  };
  auto utf16 = [](const std::string& S) {
    std::string w;
    for (char ch : S) w += {'\0', ch};
    return w;
  };
  replaceAll("Liberation", "Pelvbroken");
  replaceAll(utf16("Liberation"), utf16("Pelvbroken"));
  const std::string path = Dir + "/pelvbroken.ttf";
  std::ofstream(path, std::ios::binary) << data;
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) return "";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  return "Pelvbroken Mono";
}

TEST(FontFallback, NamesWithoutAUsableFaceDrawWithFontconfigsNextMatch) {
  TTestWidgetSet host;
  ASSERT_GT(Ink(TFont("Liberation Mono", -15), "n"), 0);  // fontconfig is ready
  const std::string broken = MakeBrokenFamily(TestPaths::MakeTempDir());
  ASSERT_FALSE(broken.empty()) << "no Liberation Mono to make the fixture from";
  ASSERT_NE(FileOfFamily(broken.c_str()).find("pelvbroken.ttf"), std::string::npos);
  for (const std::string& name : {std::string("Pelvance No Such Family"), broken}) {
    TFont font(name, -15);
    EXPECT_GT(Ink(font, "n"), 10) << name;
    font.SetStyle(TFontStyles().Include(fsBold));
    EXPECT_GT(Ink(font, "n"), 10) << name << " bold";
  }
  host.ProcessPending();
  EXPECT_TRUE(host.Errors.empty());
}

// With no face to be had at all, the text measures but shows nothing, and
// the user learns why: once for each name, however often it is drawn.
TEST(FontFallback, WithNoUsableFontTheUserIsToldOncePerName) {
  TTestWidgetSet host;
  ASSERT_GT(Ink(TFont("Liberation Mono", -15), "n"), 0);  // fontconfig is ready
  FcConfig* system = FcConfigReference(nullptr);
  FcConfig* empty = FcConfigCreate();
  ASSERT_TRUE(FcConfigSetCurrent(empty));
  FcConfigDestroy(empty);  // now held as the current configuration
  const int32_t inks[] = {Ink(TFont("Pelvance Nothing", -15), "n"),
                          Ink(TFont("Pelvance Nothing", -20), "n"),
                          Ink(TFont("Pelvance Nothing Either", -15), "n")};
  FcConfigSetCurrent(system);
  FcConfigDestroy(system);
  for (int32_t ink : inks) EXPECT_EQ(ink, 0);

  host.ProcessPending();
  ASSERT_EQ(host.Errors.size(), 2u);
  EXPECT_NE(host.Errors[0].find("\"Pelvance Nothing\""), std::string::npos) << host.Errors[0];
  EXPECT_NE(host.Errors[1].find("\"Pelvance Nothing Either\""), std::string::npos);
  EXPECT_GT(Ink(TFont("Pelvance Nothing", -16), "n"), 10);  // fonts are back
}

}  // namespace
