#include <gtest/gtest.h>

#include "dialogs/AboutForm.h"
#include "dialogs/VerInfo.h"
#include "support/TestWidgetSet.h"

TEST(AboutFormTest, CaptionCarriesTheVersionAndTheMemoTheHelp) {
  TTestWidgetSet host;
  TAboutForm* about = nullptr;
  Application().CreateForm(about);
  EXPECT_EQ(about->SoftCaptionPanel.Caption, "Pelvance v." + GetProgramVersion());
  EXPECT_TRUE(about->Memo.WordWrap);
  EXPECT_TRUE(about->Memo.ReadOnly);
  const auto& lines = about->Memo.Lines;
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "------------ Help");
  EXPECT_EQ(lines[2], "Use right-click menu to access the features of the program.");
  EXPECT_EQ(lines[4], "You can adjust your speed of reading with Right and Left arrow keys.");
  EXPECT_EQ(lines[5].rfind("The program supports hyphenations", 0), 0u);
  EXPECT_NE(lines[5].find("(for example ushyphen.tex for US English)"), std::string::npos);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(about->Button1.Caption, "Ok");
  EXPECT_EQ(about->Button1.ModalResult, mrOk);
  EXPECT_EQ(about->ClientWidth(), 264);
  EXPECT_EQ(about->ClientHeight(), 209);
  // Shown modally; the result does not matter.
  EXPECT_EQ(about->ShowModal(), mrCancel);
  EXPECT_EQ(host.ModalForms, std::vector<TForm*>{about});
}
