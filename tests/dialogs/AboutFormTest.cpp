#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // The help text is the program's own, word for word (its spelling included).
  const std::vector<std::string> help = {
      "",
      "------------ Help",
      "Use right-click menu to access the features of the program.",
      "To read a book, open it, use space to switch auto-scrolling on and off and follow the "
      "underlined text.",
      "You can adjust your speed of reading with Right and Left arrow keys.",
      "The program supports hyphenations and it is highly recommended to use them for better "
      "reading experience. The only format supported is TeX hyphenation file. Find the proper "
      "file for your language(s) (for example ushyphen.tex for US English) and copy it (them) to "
      "the folder of the exe file or to any of subfolders of your choice. Use auto-detection or "
      "select manually if you read in different lanugages",
      "",
  };
  EXPECT_EQ(about->Memo.Lines, help);
  EXPECT_EQ(about->Button1.Caption, "Ok");
  EXPECT_EQ(about->Button1.ModalResult, mrOk);
  EXPECT_EQ(about->ClientWidth(), 264);
  EXPECT_EQ(about->ClientHeight(), 209);
  // Shown modally; the result does not matter.
  EXPECT_EQ(about->ShowModal(), mrCancel);
  EXPECT_EQ(host.ModalForms, std::vector<TForm*>{about});
}
