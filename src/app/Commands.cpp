#include <exception>
#include <utility>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "hyphen/Detection.h"
#include "platform/FileStream.h"
#include "platform/Guarded.h"
#include "platform/Nls.h"
#include "platform/Paths.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"
#include "timer/MMTimer.h"

void TCorvennaForm::SetReadingText(std::string Text, int32_t Position) {
  SavePosition();
  FText->SetText(std::move(Text), FJoinLines);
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
  // Unreadable pattern files are reported by the catalogue and skipped; any
  // other failure is shown and the text keeps the hyphenation it had.
  int32_t best = -1;
  if (RunGuarded([&] { best = DetectHyphenation(FTrail->Source(), *FHyphens, 200); }))
    SelectHyphenation(best, true);
}

void TCorvennaForm::OpenTextFile(const std::string& FileName, int32_t DefaultPos) {
  if (FileExists(FileName)) {
    int32_t position = ReadPosition(FileName, DefaultPos);
    // Read before anything changes: a file that cannot be read leaves the
    // current text, its position and the file name as they were.
    std::string content = LoadTextFile(FileName, DrawingCodePage());
    SetReadingText(std::move(content), position);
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
  OpenChosenFile(OpenDialog.FileName);
}

void TCorvennaForm::OpenChosenFile(const std::string& FileName) {
  OpenTextFile(FileName, 1);
  FLastDir = ExtractFilePath(FileName);
}

void TCorvennaForm::OpenNamedFile(const std::string& FileName) {
  const std::string name = ExpandFileName(FileName);
  // A name typed into the dialog that names nothing just empties the window;
  // a file handed over from outside was meant to exist, so opening it is
  // tried to report why it cannot be read (missing, a folder, no rights).
  if (!FileExists(name)) TFileStream probe(name, fmOpenRead | fmShareDenyNone);
  // As the menu does before any command.
  SetPaused(true);
  OpenChosenFile(name);
}

void TCorvennaForm::FormDropFiles(TObject*, const std::vector<std::string>& FileNames) {
  // One text at a time: the first of several dropped files is read.
  OpenNamedFile(FileNames.front());
}

void TCorvennaForm::Pastetext1Click(TObject*) {
  if (Clipboard().HasFormat(CF_TEXT)) {
    SetReadingText(Clipboard().AsText(DrawingCodePage()), 1);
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
  prefs.JoinLines = FJoinLines;
  prefs.Font = Font;
  if (!PrefForm->Execute(prefs)) return;
  FTrailPercent = prefs.TrailPercent;
  Font = prefs.Font;
  Canvas().Font = Font;
  FTrail->RenderAll(Canvas());
  SetOnTop(prefs.OnTop);
  FUnderline = prefs.Underline;
  // Takes effect when a text is next installed: the current line keeps the
  // positions it was stored with.
  FJoinLines = prefs.JoinLines;
  // A new character set changes how the file name reads.
  UpdateTitle();
  UpdateLayoutSize();
  Relayout();
}

void TCorvennaForm::About1Click(TObject*) {
  if (AboutForm != nullptr) AboutForm->ShowModal();
}
