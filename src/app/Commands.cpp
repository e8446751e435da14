#include <algorithm>
#include <exception>
#include <utility>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "hyphen/Detection.h"
#include "platform/encoding/Nls.h"
#include "platform/os/FileStream.h"
#include "platform/os/MMSystem.h"
#include "platform/os/Paths.h"
#include "platform/ui/Guarded.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextPlace.h"
#include "text/TextUtils.h"
#include "timer/MMTimer.h"

namespace {
// How long a notice stands in the status strip.
constexpr uint32_t NoticeMs = 2000;

// The notice timer's thread: only a post. User holds the window and the
// notice's number.
void NoticeTimerProc(uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
  const uint64_t user = User;
  PostMessage(HWND(user & 0xFFFFFFFFu), WM_NOTICEEXPIRED, WPARAM(user >> 32), 0);
}
}  // namespace

void TCorvennaForm::SetReadingText(std::string Text, int32_t Position, uint32_t CodePage) {
  InstallReadingText(std::move(Text), CodePage,
                     [Position](const std::string&) { return Position; });
}

void TCorvennaForm::SetReadingText(std::string Text, const TTextPlace& Place, uint32_t CodePage) {
  InstallReadingText(std::move(Text), CodePage,
                     [&Place](const std::string& Line) { return PositionInLine(Line, Place); });
}

void TCorvennaForm::InstallReadingText(
    std::string Text, uint32_t CodePage,
    const std::function<int32_t(const std::string& Line)>& Position) {
  SavePosition();
  FTextCodePage = CodePage != 0 ? CodePage : DrawingCodePage();
  FTextEncoding.clear();
  // The glyphs of the new text are drawn in its code page.
  Canvas().Font = DrawingFont();
  FText->SetText(std::move(Text), FJoinLines);
  FFoundPos = 0;
  MeasureTextSample();
  SetPosition(Position(FText->Line()));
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
  if (RunGuarded(
          [&] { best = DetectHyphenation(FTrail->Source(), DrawingCodePage(), *FHyphens, 200); }))
    SelectHyphenation(best, true);
}

void TCorvennaForm::OpenTextFile(const std::string& FileName, int32_t DefaultPos) {
  if (FileExists(FileName)) {
    int32_t position = ReadPosition(FileName, DefaultPos);
    // Read before anything changes: a file that cannot be read leaves the
    // current text, its position and the file name as they were.
    const std::string encoding = ReadFileEncoding(FileName);
    TDecodedText content =
        LoadTextFile(FileName, TDecodeRequest{ScriptCodePage(), LocaleCodePage(), encoding});
    SetReadingText(std::move(content.Text), position, content.CodePage);
    FTextFile = FileName;
    AddRecentText(FileName);
    FTextEncoding = content.Encoding;
    CheckEncodingItem(encoding);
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
    // Pasted text gets its code page by the rule files follow.
    const std::string utf8 = Clipboard().AsUtf8();
    const uint32_t codePage = UnicodeCodePage(utf8);
    SetReadingText(Utf8ToCodePage(utf8, codePage), 1, codePage);
  } else {
    MessageBeep(0xFFFFFFFF);
  }
}

void TCorvennaForm::Find1Click(TObject*) {
  std::string value = FSearchText;
  // Typed in the text's own code page, so any letter of the book can be found
  // whatever the desktop's language.
  if (!InputQuery("Enter the string", "Find text:", value, DrawingCodePage())) return;
  // Another string is looked for from the reading position itself.
  if (value != FSearchText) FFoundPos = 0;
  FSearchText = value;
  SearchOn();
}

void TCorvennaForm::FindNext(TObject* Sender) {
  if (FSearchText.empty()) {
    SetPaused(true);
    Find1Click(Sender);
    return;
  }
  SearchOn();
}

void TCorvennaForm::SearchOn() {
  // Standing on the match found last, the same search goes on after it:
  // otherwise it would find the same place for ever.
  int32_t from = FTrail->CurrentPos();
  if (FFoundPos != 0 && from == FFoundPos) ++from;
  int32_t found =
      SearchTextFolded(FSearchText, FText->Line(), from, UpperCaseMap(DrawingCodePage()));
  if (found > 0) {
    FFoundPos = found;
    GoToPosition(found);
  } else {
    MessageBeep(0xFFFFFFFF);
    ShowNotice("\"" + FSearchText + "\" not found");
  }
}

void TCorvennaForm::ShowNotice(const std::string& Text) {
  FNotice = Text;
  ++FNoticeNumber;
  if (FNoticeTimer != 0) timeKillEvent(FNoticeTimer);
  const uint64_t user = (uint64_t(FNoticeNumber) << 32) | Handle();
  FNoticeTimer = timeSetEvent(NoticeMs, 0, NoticeTimerProc, uintptr_t(user), TIME_ONESHOT);
  InvalidateStatus();
}

void TCorvennaForm::NoticeExpired(uint32_t Number) {
  // A notice shown since has its own two seconds.
  if (Number != FNoticeNumber) return;
  FNoticeTimer = 0;
  FNotice.clear();
  InvalidateStatus();
}

void TCorvennaForm::AddRecentText(const std::string& Name) {
  std::erase(FRecentTexts, Name);
  FRecentTexts.insert(FRecentTexts.begin(), Name);
  if (FRecentTexts.size() > MaxRecentTexts) FRecentTexts.resize(MaxRecentTexts);
}

void TCorvennaForm::SetRecentTexts(std::vector<std::string> Names) {
  FRecentTexts.clear();
  // Newest first: a name listed twice keeps its first place.
  for (auto it = Names.rbegin(); it != Names.rend(); ++it)
    if (!it->empty()) AddRecentText(*it);
}

void TCorvennaForm::UpdateRecentMenu() {
  std::erase_if(FRecentTexts, [](const std::string& Name) { return !FileExists(Name); });
  Recenttexts1->Clear();
  for (size_t i = 0; i < FRecentTexts.size(); ++i) {
    TMenuItem* item = Recenttexts1->Add(FRecentTexts[i]);
    item->Tag = int32_t(i);
    item->OnClick = [this](TObject* Sender) { RecentItemClick(Sender); };
  }
  // Never empty, so that the menu's keyboard steps are the same with and
  // without recent texts.
  if (FRecentTexts.empty()) Recenttexts1->Add("No recent texts")->Enabled = false;
}

void TCorvennaForm::RecentItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr || item->Tag < 0 || size_t(item->Tag) >= FRecentTexts.size()) return;
  const std::string name = FRecentTexts[size_t(item->Tag)];
  // Gone since the menu opened: dropped, and the text shown stays.
  if (!FileExists(name)) {
    std::erase(FRecentTexts, name);
    MessageBeep(0xFFFFFFFF);
    return;
  }
  OpenTextFile(name, 1);
}

void TCorvennaForm::Gostart1Click(TObject*) {
  GoToPosition(1);
}

void TCorvennaForm::Exit1Click(TObject*) {
  Application().Terminate();
}

void TCorvennaForm::PopupMenu1Popup(TObject*) {
  SetPaused(true);
  UpdateRecentMenu();
}

void TCorvennaForm::ApplyFont(const TFont& AFont) {
  Font = AFont;
  Canvas().Font = Font;
  FTrail->RenderAll(Canvas());
  UpdateTitle();
  UpdateLayoutSize();
  Relayout();
}

void TCorvennaForm::SetLineColors(const TLineColors& Colors) {
  FColors = Colors;
  FBackColor = Colors.Back;
  // The frame's inner lines and anything the window system shows before a
  // paint take the background too.
  Color = Colors.Back;
  // While the settings are read the pictures are not laid out yet.
  if (!FCreated) return;
  BuildUnderlineBitmap();
  Rebuild();
}

void TCorvennaForm::SetSpeedInWords(bool Value) {
  FSpeedInWords = Value;
  InvalidateStatus();
}

void TCorvennaForm::Preferences1Click(TObject*) {
  if (PrefForm == nullptr) return;
  TPreferences prefs;
  prefs.TrailPercent = FTrailPercent;
  prefs.OnTop = GetOnTop();
  prefs.Underline = FUnderline;
  prefs.JoinLines = FJoinLines;
  prefs.SpeedInWords = FSpeedInWords;
  prefs.Colors = FColors;
  prefs.Font = Font;
  if (!PrefForm->Execute(prefs)) return;
  FTrailPercent = prefs.TrailPercent;
  const uint32_t oldScript = ScriptCodePage();
  Font = prefs.Font;
  Canvas().Font = DrawingFont();
  FTrail->RenderAll(Canvas());
  SetOnTop(prefs.OnTop);
  FUnderline = prefs.Underline;
  const bool joinChanged = prefs.JoinLines != FJoinLines;
  FJoinLines = prefs.JoinLines;
  FSpeedInWords = prefs.SpeedInWords;
  SetLineColors(prefs.Colors);
  // A new character set changes how the file name reads.
  UpdateTitle();
  UpdateLayoutSize();
  Relayout();
  // A new script changes the code page the text is in; joining lines or not
  // changes the line. A pasted text has lost the breaks it was joined at, so
  // it keeps its line until the next paste.
  if (ScriptCodePage() != oldScript)
    ReinstallText();
  else if (joinChanged && !FTextFile.empty())
    RereadTextFile(ReadFileEncoding(FTextFile));
}

uint32_t TCorvennaForm::UnicodeCodePage(const std::string& Utf8) const {
  if (const uint32_t script = ScriptCodePage()) return script;
  TCharCounts counts;
  CountUtf8Characters(Utf8.data(), Utf8.size(), false, counts);
  return FitCodePage(counts, LocaleCodePage());
}

void TCorvennaForm::ReinstallText() {
  if (FText == nullptr || FText->Length() == 0) return;
  if (!FTextFile.empty()) {
    RereadTextFile(ReadFileEncoding(FTextFile));
    return;
  }
  // Pasted text exists only as the line: it goes through Unicode, and the
  // place is carried through that.
  const TTextPlace place = PlaceInLine(FText->Line(), FTrail->CurrentPos());
  const std::string utf8 = AnsiToUtf8(FText->Line(), FTextCodePage);
  const uint32_t codePage = UnicodeCodePage(utf8);
  const int64_t offset = SourceOffsetOfPlace(utf8, TTextReading{"UTF-8", FTextCodePage}, place);
  const TTextPlace now =
      PlaceAtSourceOffset(utf8, TTextReading{"UTF-8", codePage}, offset, place.AtSeparator);
  SetReadingText(Utf8ToCodePage(utf8, codePage), now, codePage);
  UpdateTitle();
}

void TCorvennaForm::RereadTextFile(const std::string& Encoding) {
  const std::string file = FTextFile;
  const TTextPlace place = PlaceInLine(FText->Line(), FTrail->CurrentPos());
  const TTextReading before{FTextEncoding, FTextCodePage};
  TDecodedText content =
      LoadTextFile(file, TDecodeRequest{ScriptCodePage(), LocaleCodePage(), Encoding});
  const TTextReading after{content.Encoding, content.CodePage};
  TTextPlace now = place;
  if (after != before) {
    // Another reading gives other characters: the place goes through the
    // byte of the file it came from.
    const std::string source = LoadTextSource(file);
    now = PlaceAtSourceOffset(source, after, SourceOffsetOfPlace(source, before, place),
                              place.AtSeparator);
  }
  SetReadingText(std::move(content.Text), now, content.CodePage);
  FTextFile = file;
  FTextEncoding = content.Encoding;
  CheckEncodingItem(Encoding);
  UpdateTitle();
}

void TCorvennaForm::About1Click(TObject*) {
  if (AboutForm != nullptr) AboutForm->ShowModal();
}
