#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "platform/encoding/Nls.h"
#include "platform/settings/IniFile.h"

namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream f(TestPaths::DataDir() + "/text/" + Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Normalised(std::string Raw, bool Join) {
  TOneLineText t;
  t.SetText(std::move(Raw), Join);
  return t.Line();
}

}  // namespace

// Under a Russian locale a Cyrillic UTF-8 book with a Cyrillic file name:
// the line is the book's code-page copy, the strip shows the name in that
// code page, and the raw name is what is kept and stored.
TEST_F(TAppTest, UnicodeBookAndNameAreShownInTheDrawingCodePage) {
  SetUserAnsiCodePage(1251);
  const std::string name = "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0.txt";  // "Анна.txt" in UTF-8
  WriteFile(name, Fixture("anna.utf8.txt"));
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.DrawingCodePage(), 1251u);
  f.OpenTextFile(Dir + "/" + name, 1);
  EXPECT_EQ(f.Text()->Line(), Normalised(Fixture("anna.cp1251.txt"), true));
  EXPECT_EQ(f.TextFile(), Dir + "/" + name);
  EXPECT_NE(f.Title().find(" - \xC0\xED\xED\xE0.txt"), std::string::npos) << f.Title();
  f.SetPosition(200);
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), Dir + "/" + name);
  EXPECT_EQ(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/" + name), 0), 200);
  EXPECT_EQ(Start().ReadingPos(), 200);  // the same line again
}

// Under a Western locale a Russian book gets its own code page while the
// script is the default, and so does pasted text; a chosen script decides
// the code page, for files and pastes alike.
TEST_F(TAppTest, TheFontsCharacterSetIsTheDrawingCodePage) {
  WriteFile("anna.txt", Fixture("anna.utf8.txt"));
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/anna.txt", 1);
  EXPECT_EQ(f.DrawingCodePage(), 1251u);
  EXPECT_EQ(f.TextEncoding(), "UTF-8");
  EXPECT_EQ(f.Text()->Line(), Normalised(Fixture("anna.cp1251.txt"), true));
  EXPECT_EQ(f.DrawingFont().CodePage(), 1251u);
  Host->ClipboardUtf8 = "\xCE\xBA\xCE\xB1\xCE\xBB\xCF\x8C";  // καλό
  f.Pastetext1->Click();
  EXPECT_EQ(f.DrawingCodePage(), 1253u);
  EXPECT_EQ(f.Text()->Line(), "\xEA\xE1\xEB\xFC");

  f.Font.SetCharset(EASTEUROPE_CHARSET);
  f.OpenTextFile(Dir + "/anna.txt", 1);
  EXPECT_EQ(f.DrawingCodePage(), 1250u);
  EXPECT_NE(f.Text()->Line().find("??????????"), std::string::npos);  // no Cyrillic in 1250

  f.Font.SetCharset(RUSSIAN_CHARSET);
  EXPECT_EQ(f.DrawingCodePage(), 1251u);
  f.OpenTextFile(Dir + "/anna.txt", 1);
  EXPECT_EQ(f.Text()->Line(), Normalised(Fixture("anna.cp1251.txt"), true));

  Host->ClipboardUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x94 ok";
  f.Pastetext1->Click();
  EXPECT_EQ(f.Text()->Line(), "\xCF\xF0\xE8\xE2\xE5\xF2 \x97 ok");
}

TEST_F(TAppTest, JoinWrappedLinesIsAnOptionKeptInTheSettings) {
  WriteFile("alice.txt", Fixture("alice.utf8.txt"));
  const std::string joined = Normalised(Fixture("alice.cp1252.txt"), true);
  const std::string plain = Normalised(Fixture("alice.cp1252.txt"), false);
  ASSERT_NE(joined, plain);
  TCorvennaForm& f = Start();
  EXPECT_TRUE(f.JoinLines());  // on by default
  f.OpenTextFile(Dir + "/alice.txt", 1);
  EXPECT_EQ(f.Text()->Line(), joined);

  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = dynamic_cast<TPrefForm&>(Dialog);
    EXPECT_TRUE(d.JoinLinesCheck.Checked);
    d.JoinLinesCheck.Checked = false;
    return mrOk;
  };
  f.Preferences1->Click();
  EXPECT_FALSE(f.JoinLines());
  f.OpenTextFile(Dir + "/alice.txt", 1);
  EXPECT_EQ(f.Text()->Line(), plain);
  Stop();
  EXPECT_EQ(TIniFile(IniPath()).ReadString("MAIN", "JoinLines", ""), "0");

  // Read back at the next start, before the last text is reopened.
  TCorvennaForm& again = Start();
  EXPECT_FALSE(again.JoinLines());
  EXPECT_EQ(again.Text()->Line(), plain);
  Stop();
  WriteFile("pelvance.ini", "[MAIN]\r\nJoinLines=2\r\nLastText=" + Dir + "/alice.txt\r\n");
  EXPECT_TRUE(Start().JoinLines());
  EXPECT_EQ(Form->Text()->Line(), joined);
}

namespace {

// The Encoding menu reads the open file again as chosen, at the same place,
// and the choice is kept for that file until Auto is chosen.
TEST_F(TAppTest, TheEncodingMenuRereadsTheFileAndKeepsTheChoice) {
  std::string koi8;
  for (int i = 0; i < 40; ++i)
    koi8 += Utf8ToCodePage(AnsiToUtf8(Fixture("anna.cp1251.txt"), 1251), 20866);
  WriteFile("anna.koi8.txt", koi8);
  const std::string path = Dir + "/anna.koi8.txt";
  const std::string asCp1251 = Normalised(Utf8ToCodePage(AnsiToUtf8(koi8, 20866), 1251), true);
  TCorvennaForm& f = Start();
  f.OpenTextFile(path, 1);
  EXPECT_EQ(f.TextEncoding(), "KOI8-R");
  EXPECT_EQ(f.Text()->Line(), asCp1251);
  EXPECT_TRUE(f.EncodingAuto1->Checked());
  f.SetPosition(300);

  TMenuItem* windows1251 = nullptr;
  for (int32_t i = 0; i < f.Encoding1->Count(); ++i)
    if (f.Encoding1->Items(i)->Caption == "windows-1251") windows1251 = f.Encoding1->Items(i);
  ASSERT_NE(windows1251, nullptr);
  windows1251->Click();
  EXPECT_TRUE(windows1251->Checked());
  EXPECT_EQ(f.TextEncoding(), "windows-1251");
  EXPECT_EQ(f.Text()->Line(), Normalised(koi8, true));  // the bytes as they are
  EXPECT_EQ(f.ReadingPos(), 300);
  EXPECT_EQ(f.TextFile(), path);

  f.OpenTextFile(path, 1);  // the choice is kept for the file
  EXPECT_EQ(f.TextEncoding(), "windows-1251");
  EXPECT_TRUE(windows1251->Checked());

  f.EncodingAuto1->Click();  // takes the choice out of the settings
  EXPECT_EQ(
      TIniFile(IniPath()).ReadString("Encodings", TCorvennaForm::MakePositionKey(path), "none"),
      "none");
  EXPECT_EQ(f.TextEncoding(), "KOI8-R");
  EXPECT_EQ(f.Text()->Line(), asCp1251);
  EXPECT_TRUE(f.EncodingAuto1->Checked());
}

}  // namespace

// The open text stays at the same place in the text when it is read in
// another encoding, with its lines joined or not, or in another script: the
// place goes through the file's bytes, not the line's positions, which all
// of these change.
TEST_F(TAppTest, TheOpenTextKeepsItsPlaceWhenItIsReadAnotherWay) {
  std::string utf8;
  for (int i = 0; i < 10; ++i) utf8 += Fixture("anna.utf8.txt");
  // ASCII, so it can be found in every reading; Cyrillic all around it.
  utf8 += "\n\n\xD0\x9E\xD0\xBD\xD0\xB0 ZQX \xD1\x83\xD1\x88\xD0\xBB\xD0\xB0.\n";
  WriteFile("anna.txt", utf8);
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/anna.txt", 1);
  ASSERT_EQ(f.TextEncoding(), "UTF-8");
  auto marker = [&f] {
    const size_t at = f.Text()->Line().find("ZQX");
    EXPECT_NE(at, std::string::npos);
    return int32_t(at + 1);
  };
  f.SetPosition(marker());
  ASSERT_EQ(f.ReadingPos(), marker());
  auto item = [&f](const std::string& Caption) {
    for (int32_t i = 0; i < f.Encoding1->Count(); ++i)
      if (f.Encoding1->Items(i)->Caption == Caption) return f.Encoding1->Items(i);
    ADD_FAILURE() << Caption;
    return f.EncodingAuto1;
  };
  auto preferences = [&](std::function<void(TPrefForm&)> Change) {
    Host->OnShowModal = [Change](TForm& Dialog) {
      Change(dynamic_cast<TPrefForm&>(Dialog));
      return mrOk;
    };
    f.Preferences1Click(nullptr);
  };
  auto script = [&](uint8_t Charset) {
    Host->OnFontDialog = [Charset](TFontDialog& Dialog) {
      Dialog.Font.SetCharset(Charset);
      return true;
    };
    preferences([](TPrefForm& D) { D.Button3.OnClick(&D); });
  };
  // Joining applies only where the line looks hard-wrapped: UTF-8 read as
  // 8-bit bytes has lines too long in bytes for that.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"lines not joined",
       [&] { preferences([](TPrefForm& D) { D.JoinLinesCheck.Checked = false; }); }},
      {"read as windows-1252", [&] { item("windows-1252")->Click(); }},
      {"read as UTF-8 again", [&] { f.EncodingAuto1->Click(); }},
      {"lines joined", [&] { preferences([](TPrefForm& D) { D.JoinLinesCheck.Checked = true; }); }},
      {"script Central European", [&] { script(EASTEUROPE_CHARSET); }},
      {"read as KOI8-R", [&] { item("KOI8-R")->Click(); }},
      {"default script", [&] { script(DEFAULT_CHARSET); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    const std::string before = f.Text()->Line();
    step();
    EXPECT_TRUE(f.Text()->Line() != before);
    EXPECT_EQ(f.ReadingPos(), marker());
  }
  EXPECT_EQ(f.TextFile(), Dir + "/anna.txt");
}

// A Chinese file name shows in the strip as it is, on an English desktop,
// not as question marks.
TEST_F(TAppTest, AFileNameOfAnyScriptShowsInTheStrip) {
  SetUserAnsiCodePage(1252);
  // The strip of a file of that name, every pixel, and its text.
  auto stripOf = [this](const std::string& Name, std::string& Shown) {
    WriteFile(Name, "Ein kurzer Text mit ein paar Worten.");
    TCorvennaForm& f = Start();
    f.OpenTextFile(Dir + "/" + Name, 1);
    Paint();
    Shown = f.StatusText();
    std::vector<TColor> pixels;
    TBitmap& strip = *f.StatusBitmap();
    for (int32_t y = 0; y < strip.Height(); ++y)
      for (int32_t x = 0; x < strip.Width(); ++x) pixels.push_back(strip.Canvas().Pixel(x, y));
    Stop();
    return pixels;
  };
  std::string chinese, marks;
  const std::vector<TColor> a = stripOf("\xe4\xb8\xad\xe6\x96\x87.txt", chinese);
  const std::vector<TColor> b = stripOf("??.txt", marks);
  EXPECT_NE(chinese.find(" - \xe4\xb8\xad\xe6\x96\x87.txt"), std::string::npos) << chinese;
  EXPECT_NE(a, b) << "the name is drawn as question marks";
}
