#include <algorithm>
#include <exception>
#include <utility>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "detection/Detection.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/encoding/Letters.h"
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
#include "text/WideLine.h"
#include "timer/MMTimer.h"

namespace {
// How long a notice stands in the status strip.
constexpr uint32_t NoticeMs = 2000;

// The notice timer's tick: only a post. User holds the window and the
// notice's number.
void NoticeTimerProc(uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
  const uint64_t user = User;
  PostMessage(HWND(user & 0xFFFFFFFFu), WM_NOTICEEXPIRED, WPARAM(user >> 32), 0);
}
}  // namespace

void TCorvennaForm::SetReadingText(std::string Text, int32_t Position, uint32_t CodePage,
                                   bool Wide) {
  InstallReadingText(std::move(Text), CodePage, Wide,
                     [Position](const TOneLineText&) { return Position; });
}

void TCorvennaForm::SetReadingText(std::string Text, const TTextPlace& Place, uint32_t CodePage,
                                   bool Wide) {
  InstallReadingText(std::move(Text), CodePage, Wide,
                     [&Place](const TOneLineText& Line) { return PositionInText(Line, Place); });
}

void TCorvennaForm::InstallReadingText(
    std::string Text, uint32_t CodePage, bool Wide,
    const std::function<int32_t(const TOneLineText& Line)>& Position) {
  SavePosition();
  FOpenText->SetText(std::move(Text), CodePage != 0 ? CodePage : DrawingCodePage(), FJoinLines,
                     Wide);
  FPace.SetText(FOpenText->Text().Line());
  // The glyphs of the new text are drawn in its code page.
  Canvas().Font = DrawingFont();
  FFoundPos = 0;
  MeasureTextSample();
  SetPosition(Position(FOpenText->Text()));
  // Normally the menu has paused already; the timer is stopped here too so
  // that a paused window never scrolls.
  FScrollClock.SetPaused(true);
  UpdateTitle();
  CheckDirectionItem();
  if (AutoDetectonOpen1->Checked()) AutoDetectHyphenation();
}

void TCorvennaForm::AutoDetectHyphenation() {
  // Unreadable pattern files are reported by the catalogue and skipped; any
  // other failure is shown and the text keeps the hyphenation it had.
  int32_t best = -1;
  // No pattern set serves a text written in ideographs, kana or Hangul: it
  // gets none without a file being read.
  const TOneLineText& text = FOpenText->Text();
  if (text.Wide()) {
    const std::string_view script = DominantScript(std::string_view(text.WideLine().Text()));
    if (script == "Hani" || script == "Hira" || script == "Kana" || script == "Hang") {
      SelectHyphenation(-1, true);
      return;
    }
    // The scripts of India and its neighbours have pattern sets of their
    // own in UTF-8; a text in one gets one of those or none.
    if (ScriptHasUtf8Sets(script)) {
      if (RunGuarded([&] { best = DetectUtf8Hyphenation(text.WideLine().Text(), *FHyphens, 200); }))
        SelectHyphenation(best, true);
      return;
    }
  }
  if (RunGuarded([&] { best = DetectHyphenation(text, DrawingCodePage(), *FHyphens, 200); }))
    SelectHyphenation(best, true);
}

void TCorvennaForm::OpenTextFile(const std::string& FileName, int32_t DefaultPos) {
  CancelOpen();
  if (FileExists(FileName)) {
    // Read before anything changes: a file that cannot be read leaves the
    // current text, its position and the file name as they were.
    const std::string encoding = ReadFileEncoding(FileName);
    TDecodedText content = TOpenText::Read(
        FileName,
        TDecodeRequest{ScriptCodePage(), LocaleCodePage(), EncodingChoiceFromName(encoding)});
    InstallOpenedFile(FileName, DefaultPos, encoding, std::move(content));
  } else {
    // The place reached in the replaced text is not kept for its file.
    FOpenText->ForgetFile();
    FDirectionChoice = dcAuto;
    SetReadingText("", 0);
    UpdateTitle();
  }
}

void TCorvennaForm::InstallOpenedFile(const std::string& FileName, int32_t DefaultPos,
                                      const std::string& Encoding, TDecodedText Content) {
  // Looked up now, before the replaced text's place is stored: opening the
  // file that is shown goes to where it was last left.
  const int32_t position = ReadPosition(FileName, DefaultPos);
  FDirectionChoice = ReadFileDirection(FileName);
  SetReadingText(std::move(Content.Text), position, Content.Reading.CodePage, Content.Wide);
  FOpenText->SetFile(FileName, Content.Reading, std::move(Content.Chapters));
  AddRecentText(FileName);
  CheckEncodingItem(Encoding);
  CheckDirectionItem();
  UpdateTitle();
  // Shown, but the user is told that part of it is missing.
  if (!Content.Notice.empty()) ReportLater(Content.Notice);
}

void TCorvennaForm::Opentext1Click(TObject*) {
  if (!FLastDir.empty()) OpenDialog.InitialDir = FLastDir;
  if (!OpenDialog.Execute()) return;
  OpenChosenFile(OpenDialog.FileName);
}

void TCorvennaForm::OpenChosenFile(const std::string& FileName) {
  BeginOpenTextFile(FileName, 1);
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
    // The newer command wins over a file still being read.
    CancelOpen();
    // Pasted text gets its code page, or stays wide, by the rule files
    // follow.
    TDecodedText pasted = DecodeText(Clipboard().AsUtf8(),
                                     TDecodeRequest{ScriptCodePage(), LocaleCodePage(),
                                                    TEncodingChoice{TEncodingChoice::ecUtf8, 0}});
    FDirectionChoice = dcAuto;
    SetReadingText(std::move(pasted.Text), 1, pasted.Reading.CodePage, pasted.Wide);
  } else {
    MessageBeep(0xFFFFFFFF);
  }
}

void TCorvennaForm::Find1Click(TObject*) {
  std::string value = FSearchText;
  // Kept as typed (UTF-8), so any letter of the book can be found whatever
  // the desktop's language and whatever form the text is held in.
  if (!InputQueryUtf8("Enter the string", "Find text:", value)) return;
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

namespace {

// The position a "Go to" answer names in a text of Length characters: a
// percent of the way ("42%", "42.5 %") or a position itself, kept inside the
// text; 0 for an answer that is neither.
int32_t PositionFromAnswer(const std::string& Answer, int32_t Length) {
  std::string s;
  for (char c : Answer)
    if (c != ' ') s += c == ',' ? '.' : c;
  const bool percent = !s.empty() && s.back() == '%';
  if (percent) s.pop_back();
  if (s.empty() || s.size() > 12) return 0;
  double value = 0, scale = 0;
  for (char c : s) {
    if (c == '.' && scale == 0 && percent) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (scale != 0) scale *= 10;
    } else {
      return 0;
    }
  }
  if (scale != 0) value /= scale;
  const int32_t last = std::max<int32_t>(Length, 1);
  if (percent) return std::clamp(int32_t(1 + (last - 1) * std::min(value, 100.0) / 100), 1, last);
  return int32_t(std::clamp<double>(value, 1, last));
}

}  // namespace

void TCorvennaForm::Goto1Click(TObject*) {
  SetPaused(true);
  std::string value = FGotoAnswer;
  if (!InputQuery("Go to", "Percent (42%) or position:", value, DrawingCodePage())) return;
  const int32_t pos = PositionFromAnswer(value, FOpenText->Text().Length());
  if (pos == 0) {
    MessageBeep(0xFFFFFFFF);
    ShowNotice("\"" + value + "\" is no percent or position");
    return;
  }
  FGotoAnswer = value;
  GoToPosition(pos);
}

void TCorvennaForm::SearchOn() {
  // Standing on the match found last, the same search goes on after it:
  // otherwise it would find the same place for ever.
  int32_t from = ReadingPos();
  if (FFoundPos != 0 && from == FFoundPos) ++from;
  const TOneLineText& text = FOpenText->Text();
  // An 8-bit text is searched for the string in its code page.
  const std::string pattern = Utf8ToCodePage(FSearchText, DrawingCodePage());
  const int32_t found =
      text.Wide() ? SearchWideText(FSearchText, text, from)
                  : SearchTextFolded(pattern, text.Line(), from, UpperCaseMap(DrawingCodePage()));
  if (found > 0) {
    FFoundPos = found;
    GoToPosition(found);
  } else {
    MessageBeep(0xFFFFFFFF);
    ShowNotice("\"" + pattern + "\" not found");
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
  FRecentTexts.Add(Name);
}

void TCorvennaForm::SetRecentTexts(std::vector<std::string> Names) {
  FRecentTexts.Assign(std::move(Names));
}

void TCorvennaForm::UpdateRecentMenu() {
  FRecentTexts.DropMissing();
  Recenttexts1->Clear();
  for (const TRecentTexts::TMenuEntry& e : FRecentTexts.MenuEntries()) {
    TMenuItem* item = Recenttexts1->Add(e.Caption);
    item->Enabled = e.Enabled;
    if (e.Index < 0) continue;
    item->Tag = e.Index;
    item->OnClick = [this](TObject* Sender) { RecentItemClick(Sender); };
  }
}

void TCorvennaForm::RecentItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  const std::vector<std::string>& names = FRecentTexts.Names();
  if (item == nullptr || item->Tag < 0 || size_t(item->Tag) >= names.size()) return;
  const std::string name = names[size_t(item->Tag)];
  // Gone since the menu opened: dropped, and the text shown stays.
  if (!FileExists(name)) {
    FRecentTexts.Remove(name);
    MessageBeep(0xFFFFFFFF);
    return;
  }
  BeginOpenTextFile(name, 1);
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
  UpdateChaptersMenu();
}

void TCorvennaForm::ApplyFont(const TFont& AFont) {
  Font = AFont;
  Canvas().Font = Font;
  FLineView->Trail().RenderAll(Canvas());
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

void TCorvennaForm::SetSlowAtSentenceEnds(bool Value) {
  if (Value == FPace.Enabled()) return;
  static const std::string noText;
  FPace.SetEnabled(Value, FOpenText != nullptr ? FOpenText->Text().Line() : noText);
  // The dwells still to come count in the time left, or no longer.
  RefreshTimeLeft(true);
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
  prefs.SlowAtSentenceEnds = SlowAtSentenceEnds();
  prefs.Colors = FColors;
  prefs.Font = Font;
  if (!PrefForm->Execute(prefs)) return;
  FTrailPercent = prefs.TrailPercent;
  const uint32_t oldScript = ScriptCodePage();
  Font = prefs.Font;
  Canvas().Font = DrawingFont();
  FLineView->Trail().RenderAll(Canvas());
  SetOnTop(prefs.OnTop);
  FUnderline = prefs.Underline;
  const bool joinChanged = prefs.JoinLines != FJoinLines;
  FJoinLines = prefs.JoinLines;
  FSpeedInWords = prefs.SpeedInWords;
  SetSlowAtSentenceEnds(prefs.SlowAtSentenceEnds);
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
  else if (joinChanged && !TextFile().empty())
    RereadTextFile(ReadFileEncoding(TextFile()));
}

void TCorvennaForm::ReinstallText() {
  if (FOpenText == nullptr || FOpenText->Text().Length() == 0) return;
  if (!TextFile().empty()) {
    RereadTextFile(ReadFileEncoding(TextFile()));
    return;
  }
  TRereadText now =
      FOpenText->Reconvert(TDecodeRequest{ScriptCodePage(), LocaleCodePage(), {}}, ReadingPos());
  SetReadingText(std::move(now.Content.Text), now.Place, now.Content.Reading.CodePage,
                 now.Content.Wide);
  UpdateTitle();
}

void TCorvennaForm::RereadTextFile(const std::string& Encoding) {
  const std::string file = TextFile();
  TRereadText now = FOpenText->Reread(
      TDecodeRequest{ScriptCodePage(), LocaleCodePage(), EncodingChoiceFromName(Encoding)},
      ReadingPos());
  SetReadingText(std::move(now.Content.Text), now.Place, now.Content.Reading.CodePage,
                 now.Content.Wide);
  FOpenText->SetFile(file, now.Content.Reading, std::move(now.Content.Chapters));
  CheckEncodingItem(Encoding);
  UpdateTitle();
}

void TCorvennaForm::About1Click(TObject*) {
  if (AboutForm != nullptr) AboutForm->ShowModal();
}
