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
  // The help's heading, and its sentence on pattern files, which tells the
  // user the one format read and where the files go (the catalogue looks in
  // the program's folder and every folder below it).
  const std::vector<std::string>& lines = about->Memo.Lines;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "------------ Help");
  auto line = [&](const std::string& Part) {
    for (const std::string& l : lines)
      if (l.find(Part) != std::string::npos) return l;
    return std::string();
  };
  const std::string patterns = line("The only format supported is TeX hyphenation file.");
  EXPECT_NE(patterns.find("(for example ushyphen.tex for US English)"), std::string::npos);
  EXPECT_NE(patterns.find("to the folder of the exe file or to any of subfolders of your choice"),
            std::string::npos);
  EXPECT_NE(line("use space to switch auto-scrolling on and off"), "");
  EXPECT_EQ(about->Button1.Caption, "Ok");
  EXPECT_EQ(about->Button1.ModalResult, mrOk);
  EXPECT_EQ(about->ClientWidth(), 264);
  EXPECT_EQ(about->ClientHeight(), 209);
  // Shown modally; the result does not matter.
  EXPECT_EQ(about->ShowModal(), mrCancel);
  EXPECT_EQ(host.ModalForms, std::vector<TForm*>{about});
}
