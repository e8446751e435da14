#include <algorithm>
#include <exception>

#include "app/CorvennaForm.h"
#include "app/PositionSaver.h"
#include "app/PositionStore.h"
#include "app/Program.h"
#include "hyphen/HyphenCatalogue.h"
#include "hyphen/TexHyphens.h"
#include "platform/encoding/Bidi.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "platform/os/MMSystem.h"
#include "platform/os/Paths.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/WidgetSet.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "version/VerInfo.h"

namespace {
// The window's designed font, that of the first start.
// 11 points: 15 pixels high at 96 pixels per inch, more on a denser screen.
TFont DesignedFont() {
  TFont font("Times New Roman", 0);
  font.SetSize(11);
  font.SetColor(clBlack);
  font.SetCharset(ANSI_CHARSET);
  return font;
}
}  // namespace

TCorvennaForm::TCorvennaForm()
    : FPositionSaver(std::make_unique<TPositionSaver>(TPositionStore::SaveInterval())) {
  Caption = "Corvenna Inline";
  Color = clWhite;
  Font = DesignedFont();
  SetBounds(DesignedLeft, DesignedTop, DesignedWidth, 20);
  BuildMenu();
  PopupMenu = &PopupMenu1;
  // Books first: the formats ReadBookFile turns into text, and plain texts.
  OpenDialog.Filter =
      "(Books and texts)|*.txt;*.text;*.md;*.epub;*.fb2;*.fb2.zip;*.htm;*.html;*.xhtml;*.pdf;"
      "*.mobi;*.azw3;*.azw;*.prc;*.docx;*.odt;*.zip;*.gz;*.bz2;*.xz|(Text files)|*.txt|"
      "(All files)|*.*";

  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
  OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
    FormKeyDown(Sender, Key, Shift);
  };
  OnKeyPress = [this](TObject* Sender, char& Key) { FormKeyPress(Sender, Key); };
  OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                       int32_t Y) { FormMouseDown(Sender, Button, Shift, X, Y); };
  OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) { FormMouseUp(Sender, Button, Shift, X, Y); };
  OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
  OnResize = [this](TObject* Sender) { FormResize(Sender); };
  OnDropFiles = [this](TObject* Sender, const std::vector<std::string>& FileNames) {
    FormDropFiles(Sender, FileNames);
  };
}

TCorvennaForm::~TCorvennaForm() {
  // Normally FormDestroy has freed everything; a form destroyed without it
  // still stops its timer before the rest goes.
  FScrollClock.Stop();
  FPositionSaver.reset();
  FLineView.reset();
  // The reading window is the first form created and the last destroyed:
  // with it the program's forms are gone.
  if (::CorvennaForm == this) {
    ::CorvennaForm = nullptr;
    ::PrefForm = nullptr;
    ::AboutForm = nullptr;
  }
}

void TCorvennaForm::BuildMenu() {
  TMenuItem& root = PopupMenu1.Items;
  Navigate1 = root.Add("Navigate", "Navigate1");
  Gostart1 = Navigate1->Add("Jump to start", "Gostart1");
  Find1 = Navigate1->Add("Find from current...", "Find1");
  Findnext1 = Navigate1->Add("Find next", "Findnext1");
  Goto1 = Navigate1->Add("Go to...", "Goto1");
  // Filled with the book's contents each time the menu opens.
  Chapters1 = Navigate1->Add("Chapters", "Chapters1");
  Chapters1->Enabled = false;
  root.Add("-", "N3");
  Opentext1 = root.Add("Open text...", "Opentext1");
  // Filled with the recent texts each time the menu opens.
  Recenttexts1 = root.Add("Recent texts", "Recenttexts1");
  Recenttexts1->Add("No recent texts")->Enabled = false;
  Pastetext1 = root.Add("Paste text", "Pastetext1");
  root.Add("-", "N1");
  Preferences1 = root.Add("Preferences...", "Preferences1");
  Hyphenation1 = root.Add("Hyphenation", "Hyphenation1");
  AutoDetectonOpen1 = Hyphenation1->Add("Auto-Detect on Open", "AutoDetectonOpen1");
  AutoDetectonOpen1->SetChecked(true);
  Hyphenation1->Add("-", "N5");
  None1 = Hyphenation1->Add("None", "None1");
  None1->Tag = -1;
  None1->RadioItem = true;
  None1->SetChecked(true);
  Hyphenation1->Add("-", "N4");
  BuildEncodingMenu();
  BuildDirectionMenu();
  root.Add("-", "N2");
  About1 = root.Add("About...", "About1");
  root.Add("-", "N6");
  Exit1 = root.Add("Exit", "Exit1");
  // The keys that run these from the window (FormKeyDown), as the menu shows them.
  Gostart1->ShortCut = "Home";
  Find1->ShortCut = "Ctrl+F";
  Findnext1->ShortCut = "F3";
  Opentext1->ShortCut = "Ctrl+O";
  Pastetext1->ShortCut = "Ctrl+V";

  Gostart1->OnClick = [this](TObject* Sender) { Gostart1Click(Sender); };
  Find1->OnClick = [this](TObject* Sender) { Find1Click(Sender); };
  Findnext1->OnClick = [this](TObject* Sender) { FindNext(Sender); };
  Goto1->OnClick = [this](TObject* Sender) { Goto1Click(Sender); };
  Opentext1->OnClick = [this](TObject* Sender) { Opentext1Click(Sender); };
  Pastetext1->OnClick = [this](TObject* Sender) { Pastetext1Click(Sender); };
  Preferences1->OnClick = [this](TObject* Sender) { Preferences1Click(Sender); };
  AutoDetectonOpen1->OnClick = [this](TObject* Sender) { AutoDetectonOpen1Click(Sender); };
  None1->OnClick = [this](TObject* Sender) { HyphenItemClick(Sender); };
  About1->OnClick = [this](TObject* Sender) { About1Click(Sender); };
  Exit1->OnClick = [this](TObject* Sender) { Exit1Click(Sender); };
  PopupMenu1.OnPopup = [this](TObject* Sender) { PopupMenu1Popup(Sender); };
}

void TCorvennaForm::FormCreate(TObject*) {
  FCreating = true;
  try {
    CreateParts();
  } catch (const std::exception& E) {
    // Not even the designed window could be made (out of memory, most
    // likely). A half-built window would only fail later, one event at a
    // time: the program ends instead, and the settings file stays as it was.
    FCreating = false;
    ReportException(Exception("The reading window cannot be created: " + std::string(E.what())));
    Application().Terminate();
    return;
  }
  FCreating = false;
  FCreated = true;
}

void TCorvennaForm::CreateParts() {
  FHyphenIndex = -1;
  FOpenText = std::make_unique<TOpenText>();
  FLineView = std::make_unique<TLineView>(FOpenText->Text());
  FLineView->Hyphenator = [this] { return CurrentHyphenator(); };
  FLineView->OnInvalidate = [this](const TRect& R) { InvalidateLineRect(R); };
  FBackColor = Color;
  FStatusColor = clSilver;
  // The pattern files and the settings are the user's: whatever they hold,
  // the window opens, with what could be read and the designed place, width
  // and font where that fails.
  RunGuarded([&] { BuildHyphenationMenu(); });
  if (!RunGuarded([&] { LoadSettings(); })) RestoreDesignedLook();
  if (!RunGuarded([&] { UpdateLayoutSize(); })) {
    RestoreDesignedLook();
    UpdateLayoutSize();
  }
  SetPaused(true);
  UpdateTitle();
  Application().OnActivate = [this](TObject* Sender) { AppActivate(Sender); };
  Application().OnDeactivate = [this](TObject* Sender) { AppDeactivate(Sender); };
  Application().OnAway = [this](TObject* Sender) { AppAway(Sender); };
  FScrollClock.Start([this](TObject* Sender) { ClockTick(Sender); });
}

int32_t TCorvennaForm::FirstRunWidth() {
  return std::max(MulDiv(DesignedWidth, TFont::PixelsPerInch(), 96), DesignedWidth);
}

void TCorvennaForm::RestoreDesignedLook() {
  Font = DesignedFont();
  SetBounds(DesignedLeft, DesignedTop, DesignedWidth, ClientHeight());
}

void TCorvennaForm::FormDestroy(TObject*) {
  // The timer goes first: no tick may arrive while the rest is torn down.
  FScrollClock.Stop();
  if (FNoticeTimer != 0) timeKillEvent(FNoticeTimer);
  FNoticeTimer = 0;
  // A file still being read is dropped: the text shown is the one saved.
  if (FOpenProgressTimer != 0) timeKillEvent(FOpenProgressTimer);
  FOpenProgressTimer = 0;
  FOpener.reset();
  if (FLineView != nullptr) FLineView->FreePictures();
  Application().OnActivate = nullptr;
  Application().OnDeactivate = nullptr;
  Application().OnAway = nullptr;
  // The clock is gone: the line no longer scrolls, and the session may
  // blank the screen again.
  if (!Paused()) {
    FScrollClock.SetPaused(true);
    if (TWidgetSet* ws = WidgetSet()) ws->KeepAwake(false);
  }
  // A settings file that cannot be written is reported; the program still
  // ends. A window that was never built has nothing to save, and must not
  // overwrite what the file holds.
  if (FCreated) RunGuarded([&] { SaveSettings(); });
  FCreated = false;
  FLineView.reset();
  FOpenText.reset();
  FHyphens.reset();
}

uint32_t TCorvennaForm::ScriptCodePage() const {
  const TFontCharset charset = Font.Charset();
  return charset == ANSI_CHARSET || charset == DEFAULT_CHARSET ? 0 : CharsetToCodePage(charset);
}

uint32_t TCorvennaForm::LocaleCodePage() const {
  return GetACP();
}

uint32_t TCorvennaForm::DrawingCodePage() const {
  if (const uint32_t script = ScriptCodePage()) return script;
  const uint32_t text = FOpenText != nullptr ? FOpenText->CodePage() : 0;
  return text != 0 ? text : LocaleCodePage();
}

TFont TCorvennaForm::DrawingFont() const {
  TFont font = Font;
  font.SetCodePage(DrawingCodePage());
  return font;
}

std::string TCorvennaForm::DisplayFileName(const std::string& FileName) const {
  // The strip draws Unicode, so a name of any script shows as it is; a name
  // that is not UTF-8 is read in the line's code page.
  if (IsValidUtf8(FileName.data(), FileName.size())) return FileName;
  return AnsiToUtf8(FileName, DrawingCodePage());
}

std::string TCorvennaForm::Title() const {
  return Utf8ToCodePage(FTitle, DrawingCodePage());
}

void TCorvennaForm::UpdateTitle() {
  std::string filePart;
  // The strip draws characters one after another from the left: a name in
  // a right-to-left script is put in the order it is read in there.
  if (!TextFile().empty())
    filePart = VisualTitle(DisplayFileName(ExtractFileName(TextFile())));
  else if (FOpenText == nullptr || FOpenText->Text().Length() == 0)
    filePart = "Right click for the menu";
  else
    filePart = "Pasted text";
  FTitle = "Pelvance " + GetProgramVersion() + " - " + filePart;
}

void TCorvennaForm::SetPosition(int32_t Pos) {
  FTextEnded = false;
  FLineView->Trail().Restart(Pos);
  Rebuild();
}

void TCorvennaForm::Relayout() {
  SetPosition(ReadingPos());
}

int32_t TCorvennaForm::ReadingPos() const {
  return FLineView != nullptr ? FLineView->CurrentPos() : 1;
}

const std::string& TCorvennaForm::TextFile() const {
  static const std::string none;
  return FOpenText != nullptr ? FOpenText->File() : none;
}

std::string TCorvennaForm::TextEncoding() const {
  return FOpenText != nullptr ? FOpenText->Encoding() : std::string();
}

void TCorvennaForm::GoToPosition(int32_t Pos) {
  SetPosition(Pos);
  ResetScrollClock();
}

TAbstractHyphenator* TCorvennaForm::CurrentHyphenator() {
  if (FHyphenIndex < 0 || FHyphens == nullptr) return nullptr;
  try {
    return FHyphens->GetHyphens(FHyphenIndex);
  } catch (const std::exception& E) {
    // The chosen pattern file cannot be read (deleted or locked since the
    // scan). Layout runs on every tick, so rather than failing each one the
    // error is shown once and the line goes on without hyphenation. The
    // choice itself is kept for the settings: the file may be back next time.
    FUnreadHyphenFile = GetHyphenFileName();
    FHyphenIndex = -1;
    if (None1 != nullptr) None1->SetChecked(true);
    ReportException(E);
    return nullptr;
  }
}

void TCorvennaForm::AppActivate(TObject*) {
  FStatusColor = clGray;
  Invalidate();
}

void TCorvennaForm::AppDeactivate(TObject*) {
  FStatusColor = clSilver;
  Invalidate();
}

void TCorvennaForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Painting covers every pixel; erasing first would only flicker.
      Message.Result = 1;
      return;
    case WM_NCHITTEST:
      WMNCHitTest(Message);
      return;
    case WM_NCRBUTTONDOWN:
      WMNCRButtonDown(Message);
      return;
    case WM_NOTICEEXPIRED:
      NoticeExpired(uint32_t(Message.WParam));
      Message.Result = 0;
      return;
    case WM_TEXTOPENED:
      TextOpened(uint32_t(Message.WParam));
      Message.Result = 0;
      return;
    case WM_OPENPROGRESS:
      if (!OpeningText().empty()) InvalidateStatus();
      Message.Result = 0;
      return;
    case WM_MINIMIZEAPP:
    case WM_SCROLLTICK:
      // Posted messages reach the form from the queue; a failure is shown
      // as the message loop would show it.
      RunGuarded([&] {
        if (Message.Msg == WM_MINIMIZEAPP)
          Application().Minimize();
        else
          ScrollStep(3);
      });
      Message.Result = 0;
      return;
    default:
      TForm::Dispatch(Message);
  }
}
