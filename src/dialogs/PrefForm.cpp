/*
 * Runs the Preferences dialog on a TPreferences record. Execute copies the record into the check
 * boxes and spin edit, shows the dialog modally and copies them back only on OK. The font and
 * colour buttons instead write straight into the record through FPrefs, which is set only while
 * Execute runs. Every handler that touches the record returns at once when FPrefs is null, so
 * those buttons change nothing outside Execute. UpdateFontLabel and UpdateColorLabel keep the
 * labels in step with the record after each edit.
 */
#include "dialogs/PrefForm.h"

#include <cstdio>

#include "drawing/FontStyleText.h"

TPrefForm::TPrefForm() {
  Caption = "Preferences";
  Font = TFont("MS Sans Serif", 0);
  Font.SetSize(8);
  SetBounds(0, 0, 272, 364);

  GroupBox1.Caption = "Text Length";
  // Although hidden, TrailSpin is still loaded and read back by Execute, so TrailPercent makes the
  // round trip through it.
  GroupBox1.Visible = false;
  Label1.Caption = "% of window width";
  TrailSpin.MinValue = 1;
  TrailSpin.MaxValue = 100;
  TrailSpin.Value = 80;
  GroupBox2.Caption = "Font";
  Button3.Caption = "Font...";
  Button3.OnClick = [this](TObject* Sender) { Button3Click(Sender); };
  UnderLineCheck.Caption = "Underline place of reading";
  StayOnTop.Caption = "Always stay on top of other windows";
  JoinLinesCheck.Caption = "Join wrapped lines";
  WordsCheck.Caption = "Show speed in words per minute";
  PaceCheck.Caption = "Slow down at sentence ends";
  ColorBox.Caption = "Colours";
  TextColorButton.Caption = "Text...";
  // Each colour button passes a member pointer, so one PickColor serves all three colours.
  TextColorButton.OnClick = [this](TObject*) { PickColor(&TLineColors::Text, "Text colour"); };
  BackColorButton.Caption = "Background...";
  BackColorButton.OnClick = [this](TObject*) {
    PickColor(&TLineColors::Back, "Background colour");
  };
  UnderlineColorButton.Caption = "Underline...";
  UnderlineColorButton.OnClick = [this](TObject*) {
    PickColor(&TLineColors::Underline, "Underline colour");
  };
  LightButton.Caption = "Light";
  // The presets replace all three colours at once and, like the colour buttons, go into the record
  // immediately.
  LightButton.OnClick = [this](TObject*) { SetScheme(LightColors); };
  DarkButton.Caption = "Dark";
  DarkButton.OnClick = [this](TObject*) { SetScheme(DarkColors); };
  Button1.Caption = "OK";
  Button1.ModalResult = mrOk;
  Button2.Caption = "Cancel";
  Button2.ModalResult = mrCancel;
}

bool TPrefForm::Execute(TPreferences& Prefs) {
  // The record is referred to only while the dialog is up, whatever ends it.
  struct TClear {
    // A reference to the member itself, so the destructor resets FPrefs and not a copy; FPrefs is
    // null again after every return or exception out of Execute.
    TPreferences*& P;
    ~TClear() { P = nullptr; }
  } clear{FPrefs};
  FPrefs = &Prefs;
  TrailSpin.SetValue(Prefs.TrailPercent);
  // The label updaters read the record through FPrefs and do nothing while it is null, so FPrefs
  // must be set before these calls.
  UpdateFontLabel();
  StayOnTop.Checked = Prefs.OnTop;
  UnderLineCheck.Checked = Prefs.Underline;
  JoinLinesCheck.Checked = Prefs.JoinLines;
  WordsCheck.Checked = Prefs.SpeedInWords;
  PaceCheck.Checked = Prefs.SlowAtSentenceEnds;
  UpdateColorLabel();
  bool ok = ShowModal() == mrOk;
  // On Cancel the control values are dropped, but font and colour changes already written into
  // Prefs stay.
  if (ok) {
    Prefs.TrailPercent = TrailSpin.Value;
    Prefs.OnTop = StayOnTop.Checked;
    Prefs.Underline = UnderLineCheck.Checked;
    Prefs.JoinLines = JoinLinesCheck.Checked;
    Prefs.SpeedInWords = WordsCheck.Checked;
    Prefs.SlowAtSentenceEnds = PaceCheck.Checked;
  }
  return ok;
}

void TPrefForm::UpdateFontLabel() {
  if (FPrefs == nullptr) return;
  const TFont& font = FPrefs->Font;
  FontLabel.Caption =
      font.Name() + ", " + std::to_string(font.Size()) + ", " + FontStyleToText(font.Style());
}

void TPrefForm::Button3Click(TObject*) {
  if (FPrefs == nullptr) return;
  FontDialog.Font = FPrefs->Font;
  if (!FontDialog.Execute()) return;
  FPrefs->Font = FontDialog.Font;
  UpdateFontLabel();
}

std::vector<TLayoutItem> TPrefForm::DialogLayout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  const int32_t buttons = 41;  // the strip of OK and Cancel
  // The panel is inset 4 pixels from each side and the boxes another 8 from it, giving w - 24; a
  // client width of 264 gives 240.
  const int32_t inner = w - 8 - 16;
  const int32_t panel = 0, length = 1, font = 4, colors = 12;
  // The second field of each entry is the index in this same list of the box the item sits in (0
  // the sunken panel, 1 GroupBox1, 4 GroupBox2, 12 ColorBox). Inserting or moving an entry means
  // updating those indices.
  return {
      {TSunkenPanel{}, -1, LayoutRect(4, 4, w - 8, h - buttons - 4)},
      {&GroupBox1, panel, LayoutRect(8, 8, inner, 52)},
      {&Label1, length, LayoutRect(72, 24, inner - 80, 20)},
      {&TrailSpin, length, LayoutRect(8, 22, 56, 24)},
      {&GroupBox2, panel, LayoutRect(8, 4, inner, 58)},
      {&Button3, font, LayoutRect(6, 22, 60, 25)},
      {&FontLabel, font, LayoutRect(72, 24, inner - 76, 20)},
      {&UnderLineCheck, panel, LayoutRect(8, 68, inner, 20)},
      {&StayOnTop, panel, LayoutRect(8, 92, inner, 20)},
      {&JoinLinesCheck, panel, LayoutRect(8, 116, inner, 20)},
      {&WordsCheck, panel, LayoutRect(8, 140, inner, 20)},
      {&PaceCheck, panel, LayoutRect(8, 164, inner, 20)},
      {&ColorBox, panel, LayoutRect(8, 188, inner, 104)},
      {&TextColorButton, colors, LayoutRect(6, 20, 76, 25)},
      {&BackColorButton, colors, LayoutRect(86, 20, 76, 25)},
      {&UnderlineColorButton, colors, LayoutRect(166, 20, 76, 25)},
      {&LightButton, colors, LayoutRect(6, 50, 56, 25)},
      {&DarkButton, colors, LayoutRect(66, 50, 56, 25)},
      // A row of its own: three colours written out need the box's width.
      {&ColorLabel, colors, LayoutRect(6, 80, inner - 12, 20)},
      {&Button1, -1, LayoutRect(w - 164, h - 33, 75, 25), lsDefaultButton},
      {&Button2, -1, LayoutRect(w - 84, h - 33, 75, 25)},
  };
}

namespace {
std::string ColorText(TColor C) {
  // Eight bytes hold "#", six hex digits and the terminating null; each channel is 0 to 255 and
  // takes exactly two digits, so RGB(0xE0, 0x9A, 0x3C) gives "#E09A3C".
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
  return buf;
}
}  // namespace

void TPrefForm::UpdateColorLabel() {
  if (FPrefs == nullptr) return;
  const TLineColors& c = FPrefs->Colors;
  // Only an exact match of all three colours shows a preset's name. Dark with its text changed to
  // white shows "#FFFFFF on #1C1C1E, #E09A3C".
  if (c == LightColors)
    ColorLabel.Caption = "Light";
  else if (c == DarkColors)
    ColorLabel.Caption = "Dark";
  else
    ColorLabel.Caption =
        ColorText(c.Text) + " on " + ColorText(c.Back) + ", " + ColorText(c.Underline);
}

void TPrefForm::PickColor(TColor TLineColors::*Which, const std::string& Title) {
  if (FPrefs == nullptr) return;
  // The colours are the record's at once, like the font: only OK on the
  // dialog applies them to the window.
  ColorDialog.Color = FPrefs->Colors.*Which;
  ColorDialog.Title = Title;
  // Cancelling the colour dialog leaves both the record and the label as they were.
  if (!ColorDialog.Execute()) return;
  FPrefs->Colors.*Which = ColorDialog.Color;
  UpdateColorLabel();
}

void TPrefForm::SetScheme(const TLineColors& Colors) {
  if (FPrefs == nullptr) return;
  // Goes into the record at once, like PickColor; Cancel on the dialog does not undo it.
  FPrefs->Colors = Colors;
  UpdateColorLabel();
}
