/*
 * Tests the preferences dialog through Execute, using a test widget host whose OnShowModal and
 * OnFontDialog hooks play the user's part. Execute loads a TPreferences record into the controls
 * and runs the dialog modally. It copies the controls back only on mrOk, while the font button
 * edits the record's font directly during Execute. The fixture creates a fresh form before each
 * test, and the host destroys it afterwards.
 */
#include <gtest/gtest.h>

#include "dialogs/PrefForm.h"
#include "support/TestWidgetSet.h"

class TPrefFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Application().CreateForm(Form); }
  TTestWidgetSet Host;  // destroys the form at the end
  TPrefForm* Form = nullptr;
};

TEST_F(TPrefFormTest, DesignedControls) {
  EXPECT_EQ(Form->Caption, "Preferences");
  EXPECT_EQ(Form->ClientWidth(), 272);
  EXPECT_EQ(Form->ClientHeight(), 364);  // with the colours, their label and the pace
  EXPECT_FALSE(Form->GroupBox1.Visible);
  EXPECT_EQ(Form->TrailSpin.MinValue, 1);
  EXPECT_EQ(Form->TrailSpin.MaxValue, 100);
  EXPECT_EQ(Form->UnderLineCheck.Caption, "Underline place of reading");
  EXPECT_EQ(Form->StayOnTop.Caption, "Always stay on top of other windows");
  EXPECT_EQ(Form->JoinLinesCheck.Caption, "Join wrapped lines");
  EXPECT_EQ(Form->PaceCheck.Caption, "Slow down at sentence ends");
  EXPECT_EQ(Form->Button1.ModalResult, mrOk);
  EXPECT_EQ(Form->Button2.ModalResult, mrCancel);
  EXPECT_EQ(Form->Button3.Caption, "Font...");
}

TEST_F(TPrefFormTest, OkCopiesTheControlsBackAndCancelDoesNot) {
  TPreferences prefs;
  prefs.TrailPercent = 100;
  prefs.Font = TFont("Times New Roman", -15);
  prefs.OnTop = false;
  prefs.Underline = true;

  // Cancel runs first, so the record it must leave untouched is what the mrOk pass starts from.
  for (TModalResult result : {mrCancel, mrOk}) {
    std::string label;
    Host.OnShowModal = [&](TForm& Dialog) {
      auto& d = dynamic_cast<TPrefForm&>(Dialog);
      // What the dialog shows on entry.
      EXPECT_EQ(d.TrailSpin.Value, 100);
      EXPECT_FALSE(d.StayOnTop.Checked);
      EXPECT_TRUE(d.UnderLineCheck.Checked);
      // JoinLines and SlowAtSentenceEnds were not set above, so these two check the record's
      // defaults.
      EXPECT_TRUE(d.JoinLinesCheck.Checked);
      EXPECT_FALSE(d.PaceCheck.Checked);
      label = d.FontLabel.Caption;
      d.StayOnTop.Checked = true;
      d.UnderLineCheck.Checked = false;
      d.JoinLinesCheck.Checked = false;
      d.PaceCheck.Checked = true;
      return result;
    };
    bool ok = Form->Execute(prefs);
    EXPECT_EQ(ok, result == mrOk);
    // The font was given size -15, and the label shows it as 11.
    EXPECT_EQ(label, "Times New Roman, 11, Regular");
    EXPECT_EQ(prefs.OnTop, ok);
    EXPECT_EQ(prefs.Underline, !ok);
    EXPECT_EQ(prefs.JoinLines, !ok);
    EXPECT_EQ(prefs.SlowAtSentenceEnds, ok);
    EXPECT_EQ(prefs.TrailPercent, 100);
    // Keeps the mrOk pass independent of the cancel pass, whose entry checks expect these values.
    if (!ok) {
      prefs.OnTop = false;
      prefs.Underline = true;
      prefs.JoinLines = true;
    }
  }
}

TEST_F(TPrefFormTest, FontButtonEditsTheRecordsFontInPlace) {
  TPreferences prefs;
  prefs.Font = TFont("Arial", 0);
  prefs.Font.SetSize(12);
  prefs.Font.SetStyle(TFontStyles{}.Include(fsUnderline));
  int fontDialogs = 0;
  Host.OnFontDialog = [&](TFontDialog& Dialog) {
    ++fontDialogs;
    EXPECT_EQ(Dialog.Font.Name(), "Arial");
    if (fontDialogs == 1) return false;  // cancelled: nothing changes
    TFont chosen = Dialog.Font;          // effects come back as they went in
    chosen.SetName("Liberation Serif");
    chosen.SetStyle(TFontStyles{chosen.Style()}.Include(fsBold));
    Dialog.Font = chosen;
    return true;
  };
  std::vector<std::string> labels;
  Host.OnShowModal = [&](TForm& Dialog) {
    auto& d = dynamic_cast<TPrefForm&>(Dialog);
    labels.push_back(d.FontLabel.Caption);
    d.Button3.OnClick(&d);
    labels.push_back(d.FontLabel.Caption);
    d.Button3.OnClick(&d);
    labels.push_back(d.FontLabel.Caption);
    return mrCancel;
  };
  EXPECT_FALSE(Form->Execute(prefs));
  // Each style word ends with a space, as FontStyleToText writes it; the cancelled first click
  // leaves the label as it was, and the second adds Bold to the kept Underline.
  EXPECT_EQ(labels, (std::vector<std::string>{"Arial, 12, Underline ", "Arial, 12, Underline ",
                                              "Liberation Serif, 12, Bold Underline "}));
  // The record's font changed even though the dialog was cancelled; the
  // caller decides not to apply it.
  EXPECT_EQ(prefs.Font.Name(), "Liberation Serif");
  // Outside Execute the button has no record to edit.
  Form->Button3Click(nullptr);
  // Still two: the click outside Execute opened no font dialog.
  EXPECT_EQ(fontDialogs, 2);
}

TEST_F(TPrefFormTest, TheHiddenSpinKeepsItsLimits) {
  TPreferences prefs;
  prefs.TrailPercent = 250;
  Host.OnShowModal = [](TForm&) { return mrOk; };
  EXPECT_TRUE(Form->Execute(prefs));
  // 250 is above the spin's MaxValue of 100, so Ok brings back the clamped value.
  EXPECT_EQ(prefs.TrailPercent, 100);
}
