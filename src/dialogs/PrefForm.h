#pragma once

#include <cstdint>

#include "drawing/LineColors.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// What the reading window lets the user change, exchanged with the
// Preferences dialog. Font is a copy of the window's font that the dialog
// edits in place.
struct TPreferences {
  int32_t TrailPercent = 100;  // visible trail in percent of the line width
  TFont Font;
  bool OnTop = false;
  bool Underline = true;
  bool JoinLines = true;            // join the lines of hard-wrapped texts
  bool SpeedInWords = false;        // the strip shows words per minute
  bool SlowAtSentenceEnds = false;  // the head dwells after sentences and paragraphs
  TLineColors Colors;
};

// The Preferences dialog: created once at start-up and reused. The host
// shows its controls (by these names) and writes the user's edits back into
// them before ShowModal returns.
class TPrefForm : public TForm {
 public:
  TPrefForm();

  TGroupBox GroupBox1;  // "Text Length": designed hidden, its value passes through
  TLabel Label1;
  TSpinEdit TrailSpin;
  TGroupBox GroupBox2;  // "Font"
  TButton Button3;      // "Font..."
  TLabel FontLabel;
  TCheckBox UnderLineCheck;
  TCheckBox StayOnTop;
  TCheckBox JoinLinesCheck;
  TCheckBox WordsCheck;  // "Show speed in words per minute"
  TCheckBox PaceCheck;   // "Slow down at sentence ends"
  TGroupBox ColorBox;    // "Colours"
  TButton TextColorButton;
  TButton BackColorButton;
  TButton UnderlineColorButton;
  TButton LightButton;
  TButton DarkButton;
  TLabel ColorLabel;  // names the colours chosen
  TButton Button1;    // OK
  TButton Button2;    // Cancel
  TFontDialog FontDialog;
  TColorDialog ColorDialog;

  // Shows the dialog on Prefs. True when closed with OK, and only then are
  // the controls copied back into Prefs; Prefs.Font may change either way.
  bool Execute(TPreferences& Prefs);
  // FontLabel := "name, size, style text" of the record's font.
  void UpdateFontLabel();
  void Button3Click(TObject* Sender);
  std::vector<TLayoutItem> DialogLayout() override;
  // ColorLabel := the three colours as "#RRGGBB" (or the preset's name).
  void UpdateColorLabel();
  // One of the record's colours through the colour dialog.
  void PickColor(TColor TLineColors::*Which, const std::string& Title);
  void SetScheme(const TLineColors& Colors);

 private:
  TPreferences* FPrefs = nullptr;  // the record being edited, only inside Execute
};
