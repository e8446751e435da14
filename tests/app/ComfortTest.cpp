// Reading comfort: the keys and their shortcuts in the menu, find next,
// the time left and words per minute, recent texts, the line's colours,
// and the status strip on a dense screen.
#include <cstdlib>
#include <filesystem>

#include "app/AppFixture.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/settings/IniFile.h"

namespace {
void Press(TCorvennaForm& F, uint16_t Key, TShiftState Shift = 0) {
  F.KeyDown(Key, Shift);
}

bool IsInk(TColor C, TColor Ink) {
  return C == Ink;
}
}  // namespace

TEST_F(TAppTest, KeysRunTheMenuCommandsAndStepTheSpeed) {
  WriteFile("a.txt", Words(300));
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(300), 200);
  struct {
    uint16_t Key;
    int32_t Speed;
  } speeds[] = {{VK_UP, 600},  {VK_RIGHT, 630}, {VK_DOWN, 600}, {VK_DOWN, 300},
                {VK_DOWN, 30}, {VK_DOWN, 30},   {VK_UP, 300},   {VK_LEFT, 270}};
  for (const auto& s : speeds) {
    Press(f, s.Key);
    EXPECT_EQ(f.Speed(), s.Speed) << s.Key;
  }
  // Home keeps scrolling as it was; Escape only pauses.
  f.SetPaused(false);
  Press(f, VK_HOME);
  EXPECT_EQ(f.ReadingPos(), 1);
  EXPECT_FALSE(f.Paused());
  Press(f, VK_ESCAPE);
  EXPECT_TRUE(f.Paused());
  Press(f, VK_ESCAPE);
  EXPECT_TRUE(f.Paused());

  // Ctrl+O: the Open dialog, paused as from the menu.
  f.SetPaused(false);
  Host->AnswerOpen(Dir + "/a.txt");
  Press(f, 'O', ssCtrl);
  WaitForOpen();
  EXPECT_EQ(Host->OpenDialogs.size(), 1u);
  EXPECT_EQ(f.TextFile(), Dir + "/a.txt");
  EXPECT_TRUE(f.Paused());
  // Ctrl+V pastes, Ctrl+F asks.
  Host->ClipboardUtf8 = "pasted words";
  Press(f, 'V', ssCtrl);
  EXPECT_EQ(f.Text()->Line(), "pasted words");
  int asked = 0;
  Host->OnInputQuery = [&](const std::string&, const std::string&, std::string&) {
    ++asked;
    return false;
  };
  Press(f, 'F', ssCtrl);
  EXPECT_EQ(asked, 1);

  // The menu key and Shift+F10 open the menu at the window, paused.
  f.SetPaused(false);
  Press(f, VK_APPS);
  Press(f, VK_F10, ssShift);
  ASSERT_EQ(Host->Popups.size(), 2u);
  EXPECT_EQ(Host->Popups[0].X, f.Left() + f.LineOrigin().X);
  EXPECT_EQ(Host->Popups[0].Y, f.Top() + f.StatusHeight());
  EXPECT_TRUE(f.Paused());

  // Ctrl+Plus and Ctrl+Minus (either key) change the font by a point, and
  // the window's height follows.
  const int32_t size = f.Font.Size();
  const int32_t height = f.ClientHeight();
  for (int i = 0; i < 4; ++i) Press(f, VK_OEM_PLUS, ssCtrl);
  EXPECT_EQ(f.Font.Size(), size + 4);
  EXPECT_GT(f.ClientHeight(), height);
  Press(f, VK_SUBTRACT, ssCtrl);
  Press(f, VK_OEM_MINUS, ssCtrl);
  EXPECT_EQ(f.Font.Size(), size + 2);

  // The menu shows the keys.
  EXPECT_EQ(f.Opentext1->ShortCut, "Ctrl+O");
  EXPECT_EQ(f.Pastetext1->ShortCut, "Ctrl+V");
  EXPECT_EQ(f.Find1->ShortCut, "Ctrl+F");
  EXPECT_EQ(f.Gostart1->ShortCut, "Home");
}

TEST_F(TAppTest, FindNextGoesFromMatchToMatchAndSaysWhenThereIsNone) {
  TCorvennaForm& f = Start();
  f.SetReadingText("one cat two cat three cat four", 1);
  Host->OnInputQuery = [](const std::string&, const std::string&, std::string& Value) {
    Value = "CAT";
    return true;
  };
  f.Find1Click(nullptr);
  EXPECT_EQ(f.ReadingPos(), 5);
  Host->OnInputQuery = nullptr;  // F3 does not ask again
  Press(f, VK_F3);
  EXPECT_EQ(f.ReadingPos(), 13);
  Press(f, VK_F3);
  EXPECT_EQ(f.ReadingPos(), 23);
  EXPECT_TRUE(Host->Beeps.empty());
  Press(f, VK_F3);
  EXPECT_EQ(f.ReadingPos(), 23);
  EXPECT_EQ(Host->Beeps.size(), 1u);
  EXPECT_EQ(f.Notice(), "\"CAT\" not found");
  Paint();
  // The notice goes when its own time is up, not an earlier one's.
  Press(f, VK_F3);
  TMessage stale{WM_NOTICEEXPIRED, 1, 0, 0};
  f.Dispatch(stale);
  EXPECT_FALSE(f.Notice().empty());
  TMessage own{WM_NOTICEEXPIRED, 2, 0, 0};
  f.Dispatch(own);
  EXPECT_TRUE(f.Notice().empty());
  EXPECT_EQ(f.StatusText().find(f.Title() + " "), 0u);
}

TEST(TimeLeftText, WholeMinutesRoundedUp) {
  struct {
    int64_t Seconds;
    const char* Text;
  } rows[] = {{0, "0 min left"},         {1, "1 min left"},     {60, "1 min left"},
              {61, "2 min left"},        {3540, "59 min left"}, {3600, "1 h 0 min left"},
              {8040, "2 h 14 min left"}, {-5, "0 min left"}};
  for (const auto& r : rows) EXPECT_EQ(FormatTimeLeft(r.Seconds), r.Text) << r.Seconds;
}

// The time left follows the rest of the text, the speed and the real width
// of the text's characters; it shows while paused too.
TEST_F(TAppTest, TimeLeftFollowsTheTextTheSpeedAndTheCharacters) {
  TCorvennaForm& f = Start();
  std::string narrow, wide;
  for (int i = 0; i < 4000; ++i) {
    narrow += "iii ";
    wide += "WWW ";
  }
  f.SetReadingText(narrow, 1);
  const int64_t all = f.SecondsLeft();
  ASSERT_GT(all, 0);
  f.GoToPosition(8001);
  EXPECT_NEAR(double(f.SecondsLeft()), all / 2.0, all * 0.01);
  uint16_t up = VK_UP;  // 300 to 600: twice as fast
  f.KeyDown(up, 0);
  EXPECT_NEAR(double(f.SecondsLeft()), all / 4.0, all * 0.01);
  EXPECT_TRUE(f.Paused());
  EXPECT_NE(f.StatusText().find(" 600 ch/min " + FormatTimeLeft(f.SecondsLeft())),
            std::string::npos);
  // Wider characters take longer at the same speed in widths of "n".
  f.SetReadingText(wide, 8001);
  EXPECT_GT(f.SecondsLeft(), 2 * all / 4);
  // Words per minute, from the set speed as characters a minute are: four
  // characters a word (with its space) make a quarter of them, whatever
  // their width, and every step of the speed shows.
  f.SetSpeedInWords(true);
  EXPECT_EQ(f.SpeedText(), "150 words/min");
  f.SetReadingText(narrow, 1);
  EXPECT_EQ(f.SpeedText(), "150 words/min");
  for (const auto& [key, shown] : {std::pair{VK_LEFT, "143 words/min"},
                                   {VK_LEFT, "135 words/min"},
                                   {VK_RIGHT, "143 words/min"}}) {
    uint16_t k = key;
    f.KeyDown(k, 0);
    EXPECT_EQ(f.SpeedText(), shown);
  }
  // While scrolling it is worked out at most once a second.
  EXPECT_FALSE(f.RefreshTimeLeft(false));
}

TEST_F(TAppTest, RecentTextsNewestFirstReopenAtTheirPositionAndOutliveTheRun) {
  for (int i = 0; i < 12; ++i) WriteFile("t" + std::to_string(i) + ".txt", Words(300));
  TCorvennaForm& f = Start();
  auto name = [&](int I) { return Dir + "/t" + std::to_string(I) + ".txt"; };
  for (int i = 0; i < 12; ++i) f.OpenTextFile(name(i), 1);
  f.SetPosition(500);
  ASSERT_EQ(f.RecentTexts().size(), 10u);
  EXPECT_EQ(f.RecentTexts().front(), name(11));
  EXPECT_EQ(f.RecentTexts().back(), name(2));
  f.OpenTextFile(name(5), 1);
  EXPECT_EQ(f.RecentTexts()[0], name(5));
  EXPECT_EQ(f.RecentTexts()[1], name(11));
  EXPECT_EQ(f.RecentTexts().size(), 10u);

  // A file gone is dropped when the menu opens; the items reopen the others
  // at their stored positions.
  std::filesystem::remove(name(10));
  f.PopupMenu1.Popup(0, 0);
  ASSERT_EQ(f.Recenttexts1->Count(), 9);
  EXPECT_EQ(f.Recenttexts1->Items(0)->Caption, name(5));
  EXPECT_EQ(f.Recenttexts1->Items(1)->Caption, name(11));
  EXPECT_EQ(f.Recenttexts1->Items(2)->Caption, name(9));
  f.Recenttexts1->Items(1)->Click();
  WaitForOpen();
  EXPECT_EQ(f.TextFile(), name(11));
  EXPECT_EQ(f.ReadingPos(), 500);
  EXPECT_EQ(f.RecentTexts()[0], name(11));

  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("Recent texts", "1", ""), name(11));
  EXPECT_EQ(ini.ReadString("Recent texts", "2", ""), name(5));
  EXPECT_EQ(ini.ReadString("Recent texts", "10", ""), "");
  TCorvennaForm& g = Start();
  ASSERT_EQ(g.RecentTexts().size(), 9u);
  EXPECT_EQ(g.RecentTexts()[0], name(11));
  EXPECT_EQ(g.RecentTexts()[2], name(9));
}

TEST_F(TAppTest, NoRecentTextsShowOneItemThatCannotBeChosen) {
  TCorvennaForm& f = Start();
  f.PopupMenu1.Popup(0, 0);
  ASSERT_EQ(f.Recenttexts1->Count(), 1);
  EXPECT_EQ(f.Recenttexts1->Items(0)->Caption, "No recent texts");
  EXPECT_FALSE(f.Recenttexts1->Items(0)->Enabled);
}

// The line in the Dark colours: text, background, underline ramp, paused
// marks, frame and break marks, on real pixels.
TEST_F(TAppTest, DarkColoursReachEveryPixelOfTheLine) {
  TCorvennaForm& f = Start();
  f.SetJoinLines(false);
  f.SetReadingText("one two\r\nthree four five six seven eight nine ten eleven twelve", 1);
  Host->OnShowModal = [](TForm& Dialog) {
    auto& pref = static_cast<TPrefForm&>(Dialog);
    pref.DarkButton.OnClick(nullptr);
    EXPECT_EQ(pref.ColorLabel.Caption, "Dark");
    return mrOk;
  };
  f.Preferences1Click(nullptr);
  ASSERT_EQ(f.LineColors(), DarkColors);
  const TLineColors& c = DarkColors;
  const int32_t top = f.UnderlineTop();
  // Paused: the rule in the underline colour; the frame inside the silver line.
  Paint();
  const int32_t ruleY = f.LineOrigin().Y + top;
  EXPECT_EQ(ScreenPixel(10, ruleY), c.Underline);
  EXPECT_EQ(ScreenPixel(1, f.StatusHeight() + 5), c.Back);
  EXPECT_EQ(ScreenPixel(0, f.StatusHeight() + 5), clSilver);

  // Scrolling, the window shows the line as it is.
  f.SetPaused(false);
  const TShownPixels line = ShownLine();
  int text = 0, back = 0, other = 0;
  for (int32_t y = 0; y < top; ++y)
    for (int32_t x = 0; x < line.Width; ++x) {
      TColor p = line.Pixel(x, y);
      if (p == c.Text)
        ++text;
      else if (p == c.Back)
        ++back;
      else
        ++other;
    }
  EXPECT_GT(text, 50);
  EXPECT_GT(back, text);
  EXPECT_EQ(line.Pixel(line.Width - 1, 0), c.Back);
  // The ramp: the background at its ends, the underline colour at its darkest.
  TBitmap& strip = *f.UnderlineBitmap();
  EXPECT_EQ(strip.Canvas().Pixel(0, 0), c.Back);
  EXPECT_EQ(strip.Canvas().Pixel(strip.Width() - 1, 0), c.Back);
  EXPECT_EQ(strip.Canvas().Pixel(strip.Width() / 2 - 2, 0), c.Underline);

  // Blends of the text and background colours only: a channel never
  // outside their range.
  auto twoColours = [&](const TShownPixels& Shown) {
    for (int32_t y = 0; y < top; ++y)
      for (int32_t x = 0; x < Shown.Width; ++x) {
        const TColor p = Shown.Pixel(x, y);
        for (int shift : {0, 8, 16}) {
          const int v = int(p >> shift) & 0xFF;
          const int a = int(c.Text >> shift) & 0xFF, b = int(c.Back >> shift) & 0xFF;
          if (v < std::min(a, b) - 1 || v > std::max(a, b) + 1) return false;
        }
      }
    return true;
  };
  // The break mark after "two" is drawn in the text colour: where the line
  // differs from one with a space there, it has ink of that colour.
  EXPECT_TRUE(twoColours(line));
  f.SetReadingText("one two three four five six seven eight nine ten eleven twelve", 1);
  f.SetPaused(false);
  const TShownPixels spaced = ShownLine();
  bool markInk = false;
  for (int32_t y = 0; y < top; ++y)
    for (int32_t x = 0; x < line.Width; ++x)
      markInk =
          markInk || (line.Pixel(x, y) != spaced.Pixel(x, y) && IsInk(line.Pixel(x, y), c.Text));
  EXPECT_TRUE(markInk);

  // Scrolling reveals the text in the same colours.
  f.SetReadingText(Words(200), 1);
  f.SetPaused(false);
  EXPECT_EQ(Ticks(40), 40);
  EXPECT_TRUE(twoColours(ShownLine()));
  f.SetPaused(true);

  // Stored as three "#RRGGBB" keys and read back; Light brings the design back.
  Stop();
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "BackColor", ""), "#1C1C1E");
  EXPECT_EQ(ini.ReadString("MAIN", "TextColor", ""), "#D8D4CC");
  EXPECT_EQ(ini.ReadString("MAIN", "UnderlineColor", ""), "#E09A3C");
  TCorvennaForm& g = Start();
  EXPECT_EQ(g.LineColors(), DarkColors);
  EXPECT_EQ(g.BackColor(), DarkColors.Back);
  Host->OnShowModal = [](TForm& Dialog) {
    static_cast<TPrefForm&>(Dialog).LightButton.OnClick(nullptr);
    return mrOk;
  };
  g.Preferences1Click(nullptr);
  EXPECT_EQ(g.LineColors(), LightColors);
  EXPECT_EQ(g.UnderlineBitmap()->Canvas().Pixel(0, 0), clWhite);
}

TEST_F(TAppTest, ColourButtonsUseTheColourDialogAndCancelKeepsTheWindowsColours) {
  WriteFile("pelvance.ini", "[MAIN]\r\nTextColor=#12345\r\nBackColor=oops\r\n");
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.LineColors(), LightColors);  // malformed: the defaults
  std::vector<TColor> offered;
  Host->OnColorDialog = [&](TColorDialog& D) {
    offered.push_back(D.Color);
    D.Color = RGB(1, 2, 3);
    return true;
  };
  Host->OnShowModal = [](TForm& Dialog) {
    auto& pref = static_cast<TPrefForm&>(Dialog);
    pref.UnderlineColorButton.OnClick(nullptr);
    EXPECT_EQ(pref.ColorLabel.Caption, "#000000 on #FFFFFF, #010203");
    return mrCancel;
  };
  f.Preferences1Click(nullptr);
  EXPECT_EQ(offered, std::vector<TColor>{clBlack});
  EXPECT_EQ(f.LineColors(), LightColors);
  Host->OnShowModal = [](TForm& Dialog) {
    static_cast<TPrefForm&>(Dialog).BackColorButton.OnClick(nullptr);
    static_cast<TPrefForm&>(Dialog).WordsCheck.Checked = true;
    return mrOk;
  };
  f.Preferences1Click(nullptr);
  EXPECT_EQ(f.LineColors().Back, RGB(1, 2, 3));
  EXPECT_TRUE(f.SpeedInWords());
}

// At 192 pixels per inch a first start is twice as wide, and a long title
// is cut before the boxes while the percent, speed and time left stay.
TEST_F(TAppTest, TheStripAtHighDensityKeepsItsFiguresClearOfTheBoxes) {
  TFont::SetPixelsPerInch(192);
  struct TRestore {
    ~TRestore() { TFont::SetPixelsPerInch(96); }
  } restore;
  const std::string name(120, 'x');
  WriteFile(name + ".txt", Words(300));
  TCorvennaForm& f = Start();
  EXPECT_EQ(f.Width(), 2 * TCorvennaForm::DesignedWidth);
  f.OpenTextFile(Dir + "/" + name + ".txt", 1);
  Paint();
  const int32_t s = f.StatusHeight();
  const int32_t w = f.ClientWidth();
  const std::string shown = f.FitStatusText(f.StatusBitmap()->Canvas());
  EXPECT_NE(shown.find("xxx... 0% 300 ch/min " + f.TimeLeftText()), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Pelvance"), 0u);
  // No ink between the text and the minimize box.
  const TColor strip = f.StatusColor();
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = w - 2 * s - 4; x < w - 2 * s; ++x)
      EXPECT_EQ(ScreenPixel(x, y), strip) << x << "," << y;
  // Some ink just before that gap: the text runs up to it.
  bool ink = false;
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = w - 2 * s - 60; x < w - 2 * s - 4; ++x)
      ink = ink || ScreenPixel(x, y) != strip;
  EXPECT_TRUE(ink);
  // A short title is not cut.
  f.SetReadingText(Words(30), 1);
  EXPECT_EQ(f.FitStatusText(f.StatusBitmap()->Canvas()), f.StatusText());
}

// A stored width looks as wide at any resolution: it is kept with the one
// it was set at, and a file without it was written at 96 pixels per inch.
TEST_F(TAppTest, TheStoredWidthFollowsTheResolutionItWasSetAt) {
  struct TRestore {
    ~TRestore() { TFont::SetPixelsPerInch(96); }
  } restore;
  const struct {
    const char* Main;
    int32_t Dpi, Width;
  } rows[] = {
      {"Width=500", 96, 500},                    // an older file on a normal screen
      {"Width=409", 192, 818},                   // the same on a denser one
      {"Width=500", 144, 750},                   //
      {"Width=500\r\nWidthDpi=144", 144, 500},   // set here
      {"Width=818\r\nWidthDpi=192", 96, 409},    // set on the denser screen
      {"Width=600\r\nWidthDpi=oops", 120, 750},  // a resolution that cannot be read: 96
      {"WidthDpi=192", 192, 2 * TCorvennaForm::DesignedWidth},  // a first start
  };
  for (const auto& r : rows) {
    TFont::SetPixelsPerInch(r.Dpi);
    WriteFile("pelvance.ini", std::string("[MAIN]\r\n") + r.Main + "\r\n");
    TCorvennaForm& f = Start();
    EXPECT_EQ(f.Width(), r.Width) << r.Main << " at " << r.Dpi;
    Stop();
    // Written back with the resolution it is seen at now.
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("MAIN", "Width", 0), r.Width) << r.Main;
    EXPECT_EQ(ini.ReadInteger("MAIN", "WidthDpi", 0), r.Dpi) << r.Main;
  }
}

// Inactive, the strip's text is dark on silver (white would be 1.8:1);
// active, it is white on grey as designed.
TEST_F(TAppTest, TheInactiveStripTextIsReadable) {
  EXPECT_LT(ContrastRatio(clWhite, clSilver), 3.0);
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(30), 1);
  Application().Deactivate();
  EXPECT_GE(ContrastRatio(f.StatusTextColor(), clSilver), 3.0);
  Paint();
  // The strongest ink of the title's first letters.
  double best = 1.0;
  for (int32_t y = 0; y < f.StatusHeight(); ++y)
    for (int32_t x = 2; x < 100; ++x)
      best = std::max(best, ContrastRatio(ScreenPixel(x, y), clSilver));
  EXPECT_GE(best, 3.0);
  Application().Activate();
  EXPECT_EQ(f.StatusTextColor(), clWhite);
  EXPECT_GE(ContrastRatio(clWhite, clGray), 3.0);
}

TEST_F(TAppTest, PatternFilesOfTheUsersDataFolderFollowTheProgramsOwn) {
  // Outside the program's folder, as a user's home is.
  const std::string data = TestPaths::MakeTempDir();
  std::filesystem::create_directories(data + "/pelvance/hyphenation/sub");
  std::filesystem::create_directories(Dir + "/hyph");
  const std::string patterns = "\\patterns{1a1}\n";
  WriteFile("hyph/zz.tex", patterns);
  std::ofstream(data + "/pelvance/hyphenation/sub/B.tex") << patterns;
  std::ofstream(data + "/pelvance/hyphenation/a.tex") << patterns;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  TCorvennaForm& f = Start();
  if (old != nullptr)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  const std::string user = data + "/pelvance/hyphenation/";
  ASSERT_EQ(f.Hyphens()->Count(), 3);
  EXPECT_EQ(f.Hyphens()->FileName(0), "hyph/zz.tex");
  EXPECT_EQ(f.Hyphens()->FileName(1), user + "a.tex");
  EXPECT_EQ(f.Hyphens()->FileName(2), user + "sub/B.tex");
  EXPECT_EQ(f.Hyphenation1->Items(f.FirstHyphenItem() + 2)->Caption, user + "sub/B.tex");
  ASSERT_NE(f.Hyphens()->GetHyphens(2), nullptr);
  EXPECT_TRUE(f.Hyphens()->Loaded(2));
  // Chosen and stored by its full path.
  f.Hyphenation1->Items(f.FirstHyphenItem() + 1)->Click();
  EXPECT_EQ(f.GetHyphenFileName(), user + "a.tex");
  std::filesystem::remove_all(data);
}

// At the end of a short text: all read, nothing left; the time left counts
// from the head, not from the oldest character on the line.
TEST_F(TAppTest, TheEndOfTheTextShowsAllReadAndNothingLeft) {
  TCorvennaForm& f = Start();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  f.SetReadingText(text + text, 1);
  f.SetPaused(false);
  for (int i = 0; i < 5000 && !f.Paused(); ++i) f.ScrollStep(3);
  ASSERT_TRUE(f.Paused());
  f.RefreshTimeLeft(true);
  EXPECT_EQ(f.ReadPercent(), 100);
  EXPECT_EQ(f.TimeLeftText(), "0 min left");
  EXPECT_NE(f.StatusText().find(" 100% 300 ch/min 0 min left"), std::string::npos)
      << f.StatusText();
  // A new place reads as before.
  f.GoToPosition(1);
  EXPECT_EQ(f.ReadPercent(), 0);
}
