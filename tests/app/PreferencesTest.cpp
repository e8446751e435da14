#include <unistd.h>

#include <chrono>

#include "app/AppFixture.h"
#include "platform/settings/IniFile.h"

TEST_F(TAppTest, PreferencesOkAppliesAndCancelKeepsTheWindowFont) {
  TCorvennaForm& f = Start();
  f.SetReadingText(Words(200), 1);
  f.SetPosition(57);
  const TFont designed = f.Font;
  const int32_t height = f.ClientHeight();
  Host->OnFontDialog = [](TFontDialog& Dialog) {
    Dialog.Font.SetName("Liberation Sans");
    Dialog.Font.SetSize(16);
    return true;
  };
  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = dynamic_cast<TPrefForm&>(Dialog);
    d.Button3.OnClick(&d);
    d.StayOnTop.Checked = true;
    return mrCancel;
  };
  f.Preferences1->Click();
  EXPECT_EQ(f.Font, designed);
  EXPECT_FALSE(f.GetOnTop());
  EXPECT_EQ(Host->ModalForms, std::vector<TForm*>{PrefForm});

  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = dynamic_cast<TPrefForm&>(Dialog);
    d.Button3.OnClick(&d);
    d.StayOnTop.Checked = true;
    return mrOk;
  };
  f.Preferences1->Click();
  EXPECT_EQ(f.Font.Name(), "Liberation Sans");
  EXPECT_EQ(f.Font.Size(), 16);
  EXPECT_TRUE(f.GetOnTop());
  EXPECT_EQ(f.UnderlineThickness(), 2);
  EXPECT_GT(f.ClientHeight(), height);  // the height follows the font
  EXPECT_EQ(f.ReadingPos(), 57);
  EXPECT_EQ(f.TrailPercent(), 100);
  EXPECT_TRUE(Host->Errors.empty());

  // OK without touching anything re-applies the same values.
  Host->OnShowModal = [](TForm&) { return mrOk; };
  const TFont chosen = f.Font;
  f.Preferences1->Click();
  EXPECT_EQ(f.Font, chosen);
  EXPECT_EQ(f.ReadingPos(), 57);
}

TEST_F(TAppTest, AboutIsShownModally) {
  TCorvennaForm& f = Start();
  f.About1->Click();
  EXPECT_EQ(Host->ModalForms, std::vector<TForm*>{AboutForm});
}

// The whole program on the headless host: start, a few commands from the
// message loop, exit from the menu; the settings are written at the end.
TEST_F(TAppTest, ProgramRunsUntilExit) {
  UseSystemTimer();  // the loop runs the ticks the system's timer brings
  WriteFile("book.txt", Words(100));
  Host->AnswerOpen(Dir + "/book.txt");
  int idle = 0;
  // Generous: the ticks come every few milliseconds; a timer that never
  // ticks fails the test instead of hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  Host->OnIdle = [&] {
    switch (idle++) {
      case 0:
        EXPECT_EQ(Host->Forms.size(), 3u);
        EXPECT_EQ(Application().MainForm(), CorvennaForm);
        CorvennaForm->Opentext1->Click();
        return true;
      case 1: {
        // The file is read in the background; scrolling starts on its text.
        if (CorvennaForm->Opening()) {
          --idle;
          return true;
        }
        char space = ' ';
        CorvennaForm->KeyPress(space);  // scrolling on: ticks arrive from the timer
        return true;
      }
      case 2:
        if (CorvennaForm->ReadingPos() < 3) {
          if (std::chrono::steady_clock::now() < giveUp) {
            --idle;  // wait for the ticks
            usleep(5000);
            return true;
          }
          ADD_FAILURE() << "the timer moved the text to " << CorvennaForm->ReadingPos();
        }
        CorvennaForm->Exit1->Click();
        return true;
      default:
        return false;
    }
  };
  EXPECT_EQ(PelvanceMain(), 0);
  EXPECT_EQ(CorvennaForm, nullptr);
  EXPECT_TRUE(Host->Forms.empty());
  EXPECT_TRUE(Host->Errors.empty());
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadString("MAIN", "LastText", ""), Dir + "/book.txt");
  EXPECT_GE(ini.ReadInteger("Positions", TCorvennaForm::MakePositionKey(Dir + "/book.txt"), 0), 3);
}

// A script chosen with the face unchanged takes effect at once: the open
// file is read again into the script's code page, at the same place.
TEST_F(TAppTest, AChangedScriptReinstallsTheOpenText) {
  std::string utf8;
  for (int i = 0; i < 30; ++i) utf8 += "\xD1\x87\xD0\xB0\xD0\xB9 \xC3\xA9t\xC3\xA9 ";  // чай été
  WriteFile("mixed.txt", utf8);
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/mixed.txt", 1);
  EXPECT_EQ(f.DrawingCodePage(), 1251u);  // more Cyrillic letters than Latin ones
  f.SetPosition(41);
  Host->OnFontDialog = [](TFontDialog& Dialog) {
    Dialog.Font.SetCharset(ANSI_CHARSET == Dialog.Font.Charset() ? 0xEE : ANSI_CHARSET);
    return true;
  };
  Host->OnShowModal = [](TForm& Dialog) {
    auto& d = dynamic_cast<TPrefForm&>(Dialog);
    d.Button3.OnClick(&d);
    return mrOk;
  };
  f.Preferences1->Click();
  EXPECT_EQ(f.DrawingCodePage(), 1250u);  // Central European: été, and "?" for the Cyrillic
  EXPECT_EQ(f.Text()->Line().substr(0, 8), "??? \xE9t\xE9 ");
  EXPECT_EQ(f.ReadingPos(), 41);
  EXPECT_EQ(f.TextFile(), Dir + "/mixed.txt");
  EXPECT_TRUE(Host->Errors.empty());
}
