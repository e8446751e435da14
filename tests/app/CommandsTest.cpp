#include <unistd.h>

#include "app/AppFixture.h"
#include "platform/encoding/Nls.h"
#include "platform/settings/IniFile.h"
#include "text/OneLineText.h"
#include "text/WideLine.h"

TEST_F(TAppTest, OpeningTheShownFileGoesToItsStoredPosition) {
  WriteFile("a.txt", Words(300));
  TCorvennaForm& f = Start();
  Host->AnswerOpen(Dir + "/a.txt");
  f.Opentext1Click(nullptr);
  WaitForOpen();
  EXPECT_EQ(f.TextFile(), Dir + "/a.txt");
  EXPECT_EQ(f.LastDir(), Dir + "/");
  EXPECT_EQ(f.ReadingPos(), 1);
  EXPECT_NE(f.Title().find(" - a.txt"), std::string::npos);
  f.SetPosition(300);
  // Looked up before the reached position is stored: back to the old entry
  // (none: the default), while 300 is stored; once more goes to 300.
  f.Opentext1Click(nullptr);
  WaitForOpen();
  EXPECT_EQ(f.ReadingPos(), 1);
  f.Opentext1Click(nullptr);
  WaitForOpen();
  EXPECT_EQ(f.ReadingPos(), 300);
  EXPECT_TRUE(f.Paused());
  ASSERT_EQ(Host->OpenDialogs.size(), 3u);
  EXPECT_EQ(f.OpenDialog.Filter,
            "(Books and texts)|*.txt;*.text;*.md;*.epub;*.fb2;*.fb2.zip;*.htm;*.html;*.xhtml;*.pdf;"
            "*.mobi;*.azw3;*.azw;*.prc;*.docx;*.odt;*.zip;*.gz;*.bz2;*.xz|(Text files)|*.txt|"
            "(All files)|*.*");
  EXPECT_EQ(f.OpenDialog.InitialDir, Dir + "/");
}

TEST_F(TAppTest, CancelledOpenChangesNothing) {
  TCorvennaForm& f = Start();
  f.Opentext1Click(nullptr);
  WaitForOpen();
  EXPECT_EQ(Host->OpenDialogs.size(), 1u);
  EXPECT_EQ(f.LastDir(), "");
}

TEST_F(TAppTest, AMissingFileShowsNothingButKeepsTheFolder) {
  WriteFile("a.txt", Words(30));
  TCorvennaForm& f = Start();
  f.OpenTextFile(Dir + "/a.txt", 1);
  f.SetPosition(40);
  Host->AnswerOpen(Dir + "/sub/none.txt");
  f.Opentext1Click(nullptr);
  WaitForOpen();
  EXPECT_EQ(f.Text()->Length(), 0);
  EXPECT_EQ(f.TextFile(), "");
  EXPECT_EQ(f.LastDir(), Dir + "/sub/");
  EXPECT_NE(f.Title().find("Right click for the menu"), std::string::npos);
  // The position reached in the replaced file is not stored.
  EXPECT_EQ(f.ReadPosition(Dir + "/a.txt", -1), -1);
  EXPECT_TRUE(Host->Errors.empty());
}

// A file that exists but cannot be read: the error box, and nothing changes.
TEST_F(TAppTest, AnUnreadableFileLeavesEverythingAsItWas) {
  WriteFile("a.txt", Words(30));
  const std::string big = Dir + "/huge.txt";
  {
    // Too long to be addressed by 32-bit positions, so the loader refuses it.
    std::ofstream(big, std::ios::binary).put('x');
    ASSERT_EQ(truncate(big.c_str(), int64_t(1) << 31), 0);
  }
  TCorvennaForm& f = Start();
  Host->AnswerOpen(Dir + "/a.txt");
  f.Opentext1Click(nullptr);
  WaitForOpen();
  f.SetPosition(40);
  Host->AnswerOpen(big);
  f.Opentext1->Click();
  WaitForOpen();
  ASSERT_EQ(Host->Errors.size(), 1u);
  EXPECT_NE(Host->Errors[0].find("huge.txt"), std::string::npos);
  EXPECT_EQ(f.TextFile(), Dir + "/a.txt");
  EXPECT_EQ(f.ReadingPos(), 40);
  EXPECT_EQ(f.Text()->Length(), 150);
  EXPECT_EQ(f.LastDir(), Dir + "/");
}

// Pasted text follows the rule files follow: 8-bit in the code page that
// holds it, else Unicode, every character kept.
TEST_F(TAppTest, PasteTakesTheClipboardByTheRuleOfFiles) {
  TCorvennaForm& f = Start();
  f.Pastetext1Click(nullptr);
  EXPECT_EQ(Host->Beeps, std::vector<uint32_t>{0xFFFFFFFF});
  EXPECT_EQ(f.Text()->Length(), 0);

  Host->ClipboardUtf8 = "Gr\u00fc\u00dfe \u4e16 ok";
  f.SetPaused(false);
  f.Pastetext1->Click();
  ASSERT_TRUE(f.Text()->Wide());
  EXPECT_EQ(f.Text()->WideLine().Text(), "Gr\u00fc\u00dfe \u4e16 ok");
  EXPECT_EQ(f.Text()->CharAt(3), '\xfc');  // as the code page that fits it has it
  // A new text is shown paused, and the timer stops with it even when the
  // command did not come through the menu.
  EXPECT_TRUE(f.Paused());
  EXPECT_FALSE(f.Clock()->Enabled());
  EXPECT_EQ(f.Title(), "Pelvance " + GetProgramVersion() + " - Pasted text");
  EXPECT_EQ(Host->Beeps.size(), 1u);

  Host->ClipboardUtf8 = "Gr\u00fc\u00dfe ok";
  f.Pastetext1->Click();
  ASSERT_FALSE(f.Text()->Wide());
  EXPECT_EQ(f.Text()->Line(),
            "Gr\xfc\xdf"
            "e ok");
}

// A Japanese text: found by a word typed in its own script, the Encoding
// menu names what Auto found, and a text of kana and ideographs gets no
// hyphenation.
TEST_F(TAppTest, AJapaneseTextIsFoundInAndNamed) {
  const std::string japanese =
      "\u3059\u3079\u3066\u306e\u4eba\u9593\u306f\u3001"
      "\u540c\u80de\u306e\u7cbe\u795e\u3092\u3082\u3063\u3066";
  WriteFile("ja.txt", japanese);
  TCorvennaForm& f = Start();
  Host->AnswerOpen(Dir + "/ja.txt");
  f.Opentext1Click(nullptr);
  WaitForOpen();
  ASSERT_TRUE(f.Text()->Wide());
  EXPECT_EQ(f.Text()->Length(), 17);
  Host->OnInputQuery = [](const std::string&, const std::string&, std::string& Value) {
    Value = "\u540c\u80de";  // the word typed as the desktop gives it, in UTF-8
    return true;
  };
  f.Find1Click(nullptr);
  EXPECT_EQ(f.ReadingPos(), 9);
  EXPECT_TRUE(Host->Beeps.empty());
  EXPECT_TRUE(f.None1->Checked());
  EXPECT_EQ(f.EncodingAuto1->Caption, "Auto");

  // The same text in Shift-JIS: read as Unicode, and Auto says so.
  std::string longer = japanese;
  for (int i = 0; i < 5; ++i) longer += " " + japanese;
  WriteFile("sjis.txt", Utf8ToCodePage(longer, 932));
  Host->AnswerOpen(Dir + "/sjis.txt");
  f.Opentext1Click(nullptr);
  WaitForOpen();
  ASSERT_TRUE(f.Text()->Wide());
  EXPECT_EQ(f.Text()->Length(), 6 * 17 + 5);
  EXPECT_EQ(f.EncodingAuto1->Caption, "Auto (Shift-JIS)");
  bool listed = false;
  for (int32_t i = 0; i < f.Encoding1->Count(); ++i)
    listed = listed || f.Encoding1->Items(i)->Caption == "Shift-JIS";
  EXPECT_TRUE(listed);
}

// Find looks from the reading position; repeated on its own match it goes on
// after it, and a failure beeps and says so in the strip.
TEST_F(TAppTest, FindStartsAtTheReadingPositionAndGoesOnWhenRepeated) {
  TCorvennaForm& f = Start();
  f.SetReadingText("alpha beta\r\ngamma beta delta", 1);
  std::vector<std::string> offered;
  std::string answer = "BETA";
  Host->OnInputQuery = [&](const std::string& Caption, const std::string& Prompt,
                           std::string& Value) {
    EXPECT_EQ(Caption, "Enter the string");
    EXPECT_EQ(Prompt, "Find text:");
    offered.push_back(Value);
    Value = answer;
    return true;
  };
  f.Find1Click(nullptr);
  EXPECT_EQ(f.ReadingPos(), 7);
  f.Find1Click(nullptr);  // on its own match: the next one
  EXPECT_EQ(f.ReadingPos(), 19);
  EXPECT_EQ(offered, (std::vector<std::string>{"", "BETA"}));
  EXPECT_TRUE(Host->Beeps.empty());
  // Another string is looked for from the reading position itself.
  f.SetPosition(7);
  answer = "beta";
  f.Find1Click(nullptr);
  EXPECT_EQ(f.ReadingPos(), 7);
  EXPECT_TRUE(f.Notice().empty());
  f.SetPosition(19);

  answer = "beta gamma";  // broken by a line break in the text
  f.Find1Click(nullptr);
  EXPECT_EQ(Host->Beeps.size(), 1u);
  EXPECT_EQ(f.ReadingPos(), 19);
  EXPECT_EQ(f.Notice(), "\"beta gamma\" not found");
  EXPECT_EQ(f.StatusText().find("\"beta gamma\" not found "), 0u);
  answer = "";
  f.Find1Click(nullptr);
  EXPECT_EQ(Host->Beeps.size(), 2u);

  Host->OnInputQuery = nullptr;  // cancelled: the string stays
  f.Find1Click(nullptr);
  EXPECT_EQ(f.SearchText(), "");
  EXPECT_EQ(Host->Beeps.size(), 2u);
  EXPECT_EQ(Host->Beeps.size(), 2u);
}

// Go to takes a percent of the text or a position, kept inside the text; an
// answer that is neither beeps and says so, and the place stays.
TEST_F(TAppTest, GoToTakesAPercentOrAPosition) {
  TCorvennaForm& f = Start();
  f.SetReadingText(std::string(1001, 'a'), 1);
  std::string answer;
  std::vector<std::string> offered;
  Host->OnInputQuery = [&](const std::string& Caption, const std::string& Prompt,
                           std::string& Value) {
    EXPECT_EQ(Caption, "Go to");
    EXPECT_EQ(Prompt, "Percent (42%) or position:");
    offered.push_back(Value);
    Value = answer;
    return true;
  };
  const struct {
    const char* Answer;
    int32_t Pos;
  } rows[] = {{"42%", 421},   {" 50 %", 501}, {"12,5%", 126}, {"0%", 1},     {"100%", 1001},
              {"250%", 1001}, {"777", 777},   {"0", 1},       {"5000", 1001}};
  for (const auto& r : rows) {
    f.SetPosition(300);
    answer = r.Answer;
    f.Goto1Click(nullptr);
    EXPECT_EQ(f.ReadingPos(), r.Pos) << r.Answer;
  }
  EXPECT_EQ(offered[1], "42%");  // the last answer is offered again
  EXPECT_TRUE(Host->Beeps.empty());
  for (const char* bad : {"", "abc", "4.2", "%"}) {
    f.SetPosition(300);
    answer = bad;
    f.Goto1Click(nullptr);
    EXPECT_EQ(f.ReadingPos(), 300) << bad;
  }
  EXPECT_EQ(Host->Beeps.size(), 4u);
  EXPECT_EQ(f.Notice(), "\"%\" is no percent or position");
}

// A Russian text on a western desktop: the find box offers and takes the
// string as Unicode, so Cyrillic typed in it reaches the text's code page
// (and its case folding) instead of becoming "?" in the desktop's.
TEST_F(TAppTest, FindTakesLettersOfTheTextsCodePage) {
  TCorvennaForm& f = Start();
  f.SetReadingText("alpha \xEA\xED\xE8\xE3\xE0 beta", 1, 1251);  // "книга" in 1251
  std::vector<std::string> offered;
  Host->OnInputQuery = [&](const std::string&, const std::string&, std::string& Value) {
    offered.push_back(Value);
    Value = "\xD0\x9A\xD0\x9D\xD0\x98\xD0\x93\xD0\x90";  // "КНИГА" in UTF-8
    return true;
  };
  f.Find1Click(nullptr);
  EXPECT_EQ(f.ReadingPos(), 7);
  EXPECT_TRUE(Host->Beeps.empty());
  f.Find1Click(nullptr);  // the string comes back to the box as it was typed
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], "\xD0\x9A\xD0\x9D\xD0\x98\xD0\x93\xD0\x90");
}

TEST_F(TAppTest, MenuLayoutAndSimpleCommands) {
  TCorvennaForm& f = Start();
  std::vector<std::string> captions;
  for (int32_t i = 0; i < f.PopupMenu1.Items.Count(); ++i)
    captions.push_back(f.PopupMenu1.Items.Items(i)->Caption);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Navigate", "-", "Open text...", "Recent texts", "Paste text",
                                      "-", "Preferences...", "Hyphenation", "Encoding", "Direction",
                                      "-", "About...", "-", "Exit"}));
  EXPECT_EQ(f.Navigate1->Items(0)->Caption, "Jump to start");
  EXPECT_EQ(f.Navigate1->Items(1)->Caption, "Find from current...");
  EXPECT_EQ(f.Navigate1->Items(2)->Caption, "Find next");
  EXPECT_EQ(f.Navigate1->Items(2)->ShortCut, "F3");
  EXPECT_EQ(f.Navigate1->Items(3)->Caption, "Go to...");

  f.SetReadingText(Words(100), 1);
  f.SetPosition(200);
  f.Gostart1->Click();
  EXPECT_EQ(f.ReadingPos(), 1);

  // Opening the menu always pauses.
  f.SetPaused(false);
  f.PopupMenu1.Popup(0, 0);
  EXPECT_TRUE(f.Paused());

  f.Exit1->Click();
  EXPECT_EQ(Host->TerminateCount, 1);
}
