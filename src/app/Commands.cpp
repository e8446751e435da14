#include <exception>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/FileStream.h"
#include "platform/Guarded.h"
#include "platform/Paths.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/TextUtils.h"
#include "timer/MMTimer.h"

void TCorvennaForm::SetReadingText(const std::string& Text, int32_t Position) {
  SavePosition();
  FText->SetText(Text);
  SetPosition(Position);
  // Normally the menu has paused already; the timer is stopped here too so
  // that a paused window never scrolls.
  FPaused = true;
  if (FClock != nullptr) FClock->SetEnabled(false);
  FTextFile.clear();
  UpdateTitle();
  if (AutoDetectonOpen1->Checked()) AutoDetectHyphenation();
}

void TCorvennaForm::AutoDetectHyphenation() {
  // A pattern file that cannot be read is shown; the text stays installed
  // with the hyphenation it had.
  int32_t best = -1;
  if (RunGuarded([&] { best = FTrail->DetectHyphenation(*FHyphens, 200); }))
    SelectHyphenation(best, true);
}

void TCorvennaForm::OpenTextFile(const std::string& FileName, int32_t DefaultPos) {
  if (FileExists(FileName)) {
    int32_t position = ReadPosition(FileName, DefaultPos);
    // Read before anything changes: a file that cannot be read leaves the
    // current text, its position and the file name as they were.
    std::string content = LoadFileToString(FileName);
    SetReadingText(content, position);
    FTextFile = FileName;
    UpdateTitle();
  } else {
    FTextFile.clear();
    SetReadingText("", 0);
    UpdateTitle();
  }
}

void TCorvennaForm::Opentext1Click(TObject*) {
  if (!FLastDir.empty()) OpenDialog.InitialDir = FLastDir;
  if (!OpenDialog.Execute()) return;
  const std::string chosen = OpenDialog.FileName;
  OpenTextFile(chosen, 1);
  FLastDir = ExtractFilePath(chosen);
}

void TCorvennaForm::Pastetext1Click(TObject*) {
  if (Clipboard().HasFormat(CF_TEXT)) {
    SetReadingText(Clipboard().AsText(), 1);
  } else {
    MessageBeep(0xFFFFFFFF);
  }
}

void TCorvennaForm::Find1Click(TObject*) {
  std::string value = FSearchText;
  if (!InputQuery("Enter the string", "", value)) return;
  FSearchText = value;
  int32_t found = ::SearchText(FSearchText, FText->Line(), FTrail->CurrentPos(), false, false);
  if (found > 0) {
    GoToPosition(found);
  } else {
    MessageBeep(0xFFFFFFFF);
  }
}

void TCorvennaForm::Gostart1Click(TObject*) {
  GoToPosition(1);
}

void TCorvennaForm::Exit1Click(TObject*) {
  Application().Terminate();
}

void TCorvennaForm::PopupMenu1Popup(TObject*) {
  SetPaused(true);
}

void TCorvennaForm::Preferences1Click(TObject*) {
  if (PrefForm == nullptr) return;
  TPreferences prefs;
  prefs.TrailPercent = FTrailPercent;
  prefs.OnTop = GetOnTop();
  prefs.Underline = FUnderline;
  prefs.Font = Font;
  if (!PrefForm->Execute(prefs)) return;
  FTrailPercent = prefs.TrailPercent;
  Font = prefs.Font;
  Canvas().Font = Font;
  FTrail->RenderAll(Canvas());
  SetOnTop(prefs.OnTop);
  FUnderline = prefs.Underline;
  UpdateLayoutSize();
  Relayout();
}

void TCorvennaForm::About1Click(TObject*) {
  if (AboutForm != nullptr) AboutForm->ShowModal();
}
