#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/AppFixture.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/settings/IniFile.h"

namespace {
// Words like "abbba" break only with "b1b", words like "akkka" only with "k1k".
const char* const BText = "abbba cabbbc dabbbd eabbbe fabbbf gabbbg ";
const char* const KText = "akkka cakkkc dakkkd eakkke fakkkf gakkkg ";
}  // namespace

class THyphenMenuTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    WriteFile("bb.tex", "% b patterns\n\\patterns{\nb1b\n}\n");
    std::filesystem::create_directory(Dir + "/sub");
    WriteFile("sub/KK.TEX", "\\patterns{ k1k }");
    WriteFile("sub/kk.tex.bak", "\\patterns{ a1a }");
  }
  // The menu item of a catalogue entry, found by its caption.
  TMenuItem* ItemOf(TCorvennaForm& F, const std::string& Caption) {
    for (int32_t i = F.FirstHyphenItem(); i < F.Hyphenation1->Count(); ++i)
      if (F.Hyphenation1->Items(i)->Caption == Caption) return F.Hyphenation1->Items(i);
    return nullptr;
  }
};

TEST_F(THyphenMenuTest, OneRadioItemPerPatternFile) {
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.FirstHyphenItem(), 4);
  ASSERT_EQ(f.Hyphenation1->Count(), 6);
  EXPECT_EQ(f.Hyphenation1->Items(0), f.AutoDetectonOpen1);
  EXPECT_TRUE(f.Hyphenation1->Items(1)->IsLine());
  EXPECT_EQ(f.Hyphenation1->Items(2), f.None1);
  EXPECT_EQ(f.None1->Tag, -1);
  EXPECT_TRUE(f.Hyphenation1->Items(3)->IsLine());
  std::set<std::string> captions;
  for (int32_t i = 0; i < 2; ++i) {
    TMenuItem* item = f.Hyphenation1->Items(4 + i);
    EXPECT_TRUE(item->RadioItem);
    EXPECT_EQ(item->Tag, i);
    EXPECT_EQ(item->Caption, f.Hyphens()->FileName(i));
    captions.insert(item->Caption);
  }
  EXPECT_EQ(captions, (std::set<std::string>{"bb.tex", "sub/KK.TEX"}));
  // Files are read only when first needed.
  EXPECT_FALSE(f.Hyphens()->Loaded(0));
  EXPECT_FALSE(f.Hyphens()->Loaded(1));
}

TEST_F(THyphenMenuTest, DetectionOnEveryNewTextChecksTheWinner) {
  TCorvennaForm& f = Start();
  f.SetReadingText(BText, 1);
  EXPECT_EQ(f.GetHyphenFileName(), "bb.tex");
  EXPECT_TRUE(ItemOf(f, "bb.tex")->Checked());
  EXPECT_FALSE(f.None1->Checked());
  f.SetReadingText(KText, 1);
  EXPECT_EQ(f.GetHyphenFileName(), "sub/KK.TEX");
  EXPECT_TRUE(ItemOf(f, "sub/KK.TEX")->Checked());
  EXPECT_FALSE(ItemOf(f, "bb.tex")->Checked());
  f.SetReadingText("no breaks here", 1);
  EXPECT_EQ(f.HyphenIndex(), -1);
  EXPECT_TRUE(f.None1->Checked());
  EXPECT_EQ(f.GetHyphenFileName(), "");
  EXPECT_TRUE(Host->Errors.empty());
}

TEST_F(THyphenMenuTest, ManualChoiceLastsWhileDetectionIsOff) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(100), 1);
  const int32_t pos = f.ReadingPos();
  // Toggling the option changes neither the selection nor the line.
  f.AutoDetectonOpen1->Click();
  EXPECT_FALSE(f.AutoDetectonOpen1->Checked());
  EXPECT_EQ(f.HyphenIndex(), -1);

  ItemOf(f, "sub/KK.TEX")->Click();
  EXPECT_EQ(f.GetHyphenFileName(), "sub/KK.TEX");
  EXPECT_TRUE(ItemOf(f, "sub/KK.TEX")->Checked());
  EXPECT_FALSE(f.None1->Checked());
  EXPECT_EQ(f.ReadingPos(), pos);
  f.SetReadingText(BText, 1);  // no detection: the choice stays
  EXPECT_EQ(f.GetHyphenFileName(), "sub/KK.TEX");
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "HyphenFile", ""), "sub/KK.TEX");
  EXPECT_EQ(ini.ReadString("MAIN", "HyphenAutoDetection", ""), "0");

  // Restored at the next start, by name and ignoring case.
  ini.WriteString("MAIN", "HyphenFile", "SUB/kk.tex");
  TCorvennaForm& again = Start();
  EXPECT_EQ(again.GetHyphenFileName(), "sub/KK.TEX");
  EXPECT_TRUE(ItemOf(again, "sub/KK.TEX")->Checked());
  // "None" switches hyphenation off and saves an empty name.
  again.None1->Click();
  EXPECT_EQ(again.HyphenIndex(), -1);
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "HyphenFile", "x"), "");

  // A name no longer in the catalogue leaves the selection at none.
  TIniFile(IniPath()).WriteString("MAIN", "HyphenFile", "gone.tex");
  EXPECT_EQ(Start().HyphenIndex(), -1);
}

TEST_F(THyphenMenuTest, ChosenPatternsHyphenateTheLine) {
  TCorvennaForm& f = Start();
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "xabbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbx ";
  f.SetReadingText(text, 1);
  ASSERT_EQ(f.GetHyphenFileName(), "bb.tex");
  // The window shows a hyphen's glyph at the end of some layout line.
  TBitmap glyph;
  glyph.SetSize(TextWidth("-"), f.UnderlineTop());
  glyph.Canvas().Font = f.DrawingFont();
  glyph.Canvas().TextOut(0, 0, "-");
  f.SetPaused(false);  // no paused marks over the line
  const TShownPixels line = ShownLine();
  auto hyphenAt = [&](int32_t X) {
    for (int32_t y = 0; y < glyph.Height(); ++y)
      for (int32_t x = 0; x < glyph.Width(); ++x)
        if (line.Pixel(X + x, y) != glyph.Canvas().Pixel(x, y)) return false;
    return true;
  };
  bool hyphen = false;
  for (int32_t x = 0; x + glyph.Width() <= line.Width; ++x) hyphen = hyphen || hyphenAt(x);
  EXPECT_TRUE(hyphen);
  f.SetPaused(true);
}

// A pattern file that cannot be read while start-up detects the language:
// the error is shown once, detection chooses among the other files, and the
// program starts all the same.
TEST_F(THyphenMenuTest, UnreadablePatternFileDoesNotStopStartUp) {
  const std::string big = Dir + "/big.tex";
  std::ofstream(big, std::ios::binary).put('%');
  ASSERT_EQ(truncate(big.c_str(), int64_t(1) << 31), 0);
  WriteFile("book.txt", BText);
  WriteFile("pelvance.ini", "[MAIN]\r\nLastText=" + Dir + "/book.txt\r\n");
  TCorvennaForm& f = Start();
  ASSERT_EQ(Host->Errors.size(), 1u);
  EXPECT_NE(Host->Errors[0].find("big.tex"), std::string::npos);
  EXPECT_EQ(f.TextFile(), Dir + "/book.txt");
  EXPECT_NE(f.Clock(), nullptr);
  EXPECT_GT(f.ClientHeight(), 20);
  EXPECT_EQ(f.GetHyphenFileName(), "bb.tex");
  // The next text is detected without the file, and without a second report.
  f.SetReadingText(KText, 1);
  EXPECT_EQ(f.GetHyphenFileName(), "sub/KK.TEX");
  EXPECT_EQ(Host->Errors.size(), 1u);
  EXPECT_NE(ItemOf(f, "big.tex"), nullptr);

  // Chosen by hand, the file fails once and hyphenation falls back to none.
  ItemOf(f, "big.tex")->Click();
  EXPECT_EQ(Host->Errors.size(), 2u);
  EXPECT_EQ(f.HyphenIndex(), -1);
  EXPECT_TRUE(f.None1->Checked());
  f.SetPaused(false);
  f.ScrollStep(3);
  EXPECT_EQ(Host->Errors.size(), 2u);
  f.SetPaused(true);
}
