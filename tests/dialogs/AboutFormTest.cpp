#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AboutForm.h"
#include "support/TestWidgetSet.h"
#include "version/VerInfo.h"

TEST(AboutFormTest, CaptionCarriesTheVersionAndTheMemoTheHelp) {
  TTestWidgetSet host;
  TAboutForm* about = nullptr;
  Application().CreateForm(about);
  EXPECT_EQ(about->SoftCaptionPanel.Caption, "Pelvance v." + GetProgramVersion());
  EXPECT_TRUE(about->Memo.WordWrap);
  EXPECT_TRUE(about->Memo.ReadOnly);
  // The help starts as designed; it names the keys and where an installed
  // copy's user puts extra pattern files (a folder of their own, not the
  // program's).
  ASSERT_GE(about->Memo.Lines.size(), 7u);
  EXPECT_EQ(about->Memo.Lines[1], "------------ Help");
  EXPECT_EQ(about->Memo.Lines.back(), "");
  std::string help;
  for (const std::string& line : about->Memo.Lines) help += line + "\n";
  for (const char* part : {"~/.local/share/pelvance/hyphenation", "$XDG_DATA_HOME", "Ctrl+O", "F3",
                           "Shift+F10", "different languages"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(help.find("lanugages"), std::string::npos);
  EXPECT_EQ(help.find("exe file"), std::string::npos);
  EXPECT_EQ(about->Button1.Caption, "Ok");
  EXPECT_EQ(about->Button1.ModalResult, mrOk);
  EXPECT_EQ(about->ClientWidth(), 264);
  EXPECT_EQ(about->ClientHeight(), 209);
  // Shown modally; the result does not matter.
  EXPECT_EQ(about->ShowModal(), mrCancel);
  EXPECT_EQ(host.ModalForms, std::vector<TForm*>{about});
}
