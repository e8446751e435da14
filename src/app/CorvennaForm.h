#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LineView.h"
#include "app/OpenText.h"
#include "app/Pace.h"
#include "app/ReaderSettings.h"
#include "app/RecentTexts.h"
#include "app/ScrollClock.h"
#include "app/TextOpener.h"
#include "drawing/LineColors.h"
#include "platform/gfx/Bitmap.h"
#include "platform/os/Messages.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

class TOneLineText;
class TCharTrailBuffer;
class THyphenBuffer;
class TTimerORG;
class TAbstractHyphenator;
class TPositionSaver;
struct TTextPlace;

// The window's private messages, always posted with both parameters 0.
constexpr uint32_t WM_MINIMIZEAPP = WM_USER + 100;
constexpr uint32_t WM_SCROLLTICK = WM_USER + 101;
// A notice in the status strip has had its time; WParam is its number.
constexpr uint32_t WM_NOTICEEXPIRED = WM_USER + 102;
// A text read in the background is ready; WParam is the read's number.
constexpr uint32_t WM_TEXTOPENED = WM_USER + 103;
// Time to show how far the read in the background has got.
constexpr uint32_t WM_OPENPROGRESS = WM_USER + 104;

// What the reading rate is worked out from: a sample of the text measured
// in the line's font.
struct TTextSample {
  int64_t Chars = 0;
  int64_t Pixels = 0;
  int64_t Words = 0;
};
// The direction chosen for a file in the "Direction" menu; Auto takes the
// one its characters give it.
enum TDirectionChoice : uint8_t { dcAuto, dcLeftToRight, dcRightToLeft };

// "2 h 14 min left", "14 min left": whole minutes, rounded up.
std::string FormatTimeLeft(int64_t Seconds);
// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(TColor A, TColor B);

// The reading window: a borderless strip with a status line on top and one
// line of text below, shown as a ring of pixel columns that scrolling
// reveals at the head, one column at a time. It keeps the menus, the input
// handlers and the settings, and holds the parts that do the rest: the open
// text (TOpenText), the line's pictures and layout (TLineView), the
// scrolling clock (TScrollClock) and the recent texts (TRecentTexts). The
// text and the line live from FormCreate to FormDestroy; all of it is used
// on the user-interface thread only, where the timer's ticks run too (each
// only posts WM_SCROLLTICK).
class TCorvennaForm : public TForm {
 public:
  TCorvennaForm();
  ~TCorvennaForm() override;

  // The popup menu and its items (owned by the menu's item tree).
  TPopupMenu PopupMenu1;
  TMenuItem* Navigate1;
  TMenuItem* Gostart1;
  TMenuItem* Find1;
  TMenuItem* Findnext1;
  TMenuItem* Goto1;
  TMenuItem* Chapters1;
  TMenuItem* Opentext1;
  TMenuItem* Recenttexts1;
  TMenuItem* Pastetext1;
  TMenuItem* Preferences1;
  TMenuItem* Hyphenation1;
  TMenuItem* AutoDetectonOpen1;
  TMenuItem* None1;
  TMenuItem* Encoding1;
  TMenuItem* EncodingAuto1;
  TMenuItem* Direction1 = nullptr;
  TMenuItem* DirectionAuto1 = nullptr;
  TMenuItem* DirectionLeftToRight1 = nullptr;
  TMenuItem* DirectionRightToLeft1 = nullptr;
  TMenuItem* About1;
  TMenuItem* Exit1;
  TOpenDialog OpenDialog;

  // Life cycle (FormLifecycle.cpp).
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void SetPosition(int32_t Pos);
  void Relayout();
  void GoToPosition(int32_t Pos);
  void UpdateTitle();
  // The pattern set layout uses now, nullptr for none.
  TAbstractHyphenator* CurrentHyphenator();
  void AppActivate(TObject* Sender);
  void AppDeactivate(TObject* Sender);
  void Dispatch(TMessage& Message) override;

  // Rendering (Rendering.cpp). Geometry: S = status height, t = underline
  // thickness, H = line height (text height + t), L = line width.
  void UpdateLayoutSize();
  void Rebuild();
  // Walks the trail once around the ring from its first cell: 0 when not
  // even the first cell can be laid out, 1 when the walk stopped with a next
  // cell available, 2 when the text ended.
  int32_t DrawTrail(TTrailDrawInfo& Info, const TDrawCellEvent& OnCell);
  void DrawCell(int32_t Index, int32_t Clip);
  // Copies columns of a glyph into the line picture, in the line's colours
  // (glyphs are drawn black on white).
  void CopyGlyph(TBitmap& Glyph, const TRect& Source, int32_t X);
  void DrawUnderline(int32_t HeadX, int32_t Top, bool Partial);
  // The underline with the head at Head: the strip's dark part ends there,
  // and it runs on to End (the previous line's end, or the line's); a draw
  // sets columns 0 to the greater of the two.
  using TUnderlineDraw = TLineView::TUnderlineDraw;
  TUnderlineDraw UnderlineDrawAt(int32_t HeadX, bool Partial) const;
  void DrawUnderline(const TUnderlineDraw& Draw, int32_t Top);
  void BuildUnderlineBitmap();
  TRect ClearLineFrom(int32_t X);
  bool GetHeadX(int32_t& X) const;
  int32_t ColumnDistance(int32_t A, int32_t B) const;
  int32_t LineWidth() const;
  int32_t TrailLength() const;
  int32_t UnderlineThickness() const;
  int32_t UnderlineTop() const;
  int32_t StatusHeight() const;
  TPoint LineOrigin() const;
  TRect StatusRect() const;
  void InvalidateStatus();
  int32_t ReadPercent() const;
  // The strip's text, in UTF-8: the title (or a notice) with the reading
  // figures after it.
  std::string StatusText() const;
  // The status text as drawn: the title (or a notice) cut with "..." so
  // that the percent, the speed and the time left stay clear of the boxes.
  std::string FitStatusText(TCanvas& Canvas) const;
  // The status strip's ink: white as designed, or a dark grey where white
  // would not stand out from the strip (3:1).
  TColor StatusTextColor() const;
  // "1200 ch/min", or the real words per minute when that option is on.
  std::string SpeedText() const;
  // Seconds to read the rest of the text at the current speed; -1 when
  // there is nothing to go by.
  int64_t SecondsLeft() const;
  // Scrolling has come to the text's end: nothing is left, all is read.
  bool TextEnded() const;
  // The time left shown in the strip is worked out anew at most once a
  // second unless Force; true when its text changed.
  bool RefreshTimeLeft(bool Force);
  const std::string& TimeLeftText() const { return FTimeLeftText; }
  // Samples the text for its mean advance and word length in the line font.
  void MeasureTextSample();
  const TTextSample& TextSample() const { return FSample; }
  void FormPaint(TObject* Sender);
  void PaintHeadMarker(int32_t X);
  void PaintStatus();

  // Scrolling clock (ScrollClock.cpp).
  void SetPaused(bool Value);
  void ResetScrollClock();
  void ScrollStep(int32_t Columns);
  uint32_t PixelsPerMinute();
  // The timer period for p pixel columns per minute, 3 columns a tick: the
  // low 16 bits of 180000 div p, at least FastestTick; 0 (no timer) only
  // when p is 0.
  static constexpr uint16_t FastestTick = TScrollClock::FastestTick;
  static uint16_t TickInterval(uint32_t PixelsPerMinute) {
    return TScrollClock::TickInterval(PixelsPerMinute);
  }
  void ClockTick(TObject* Sender);
  // The reader went away (the session locked, the window was minimized):
  // scrolling stops as Space stops it.
  void AppAway(TObject* Sender);

  // Keyboard, mouse and window (Input.cpp).
  void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void FormResize(TObject* Sender);
  LRESULT HitTest(int32_t X, int32_t Y) const;  // client coordinates
  // Opens the menu at the window's top left corner (Menu key, Shift+F10).
  void PopupAtWindow();
  // Changes the speed by Delta, never below one step of 30.
  void StepSpeed(int32_t Delta);
  // Up and Down: the speed to the next round figure (see RoundSpeedStep).
  void StepSpeedRound(bool Faster);
  // Changes the window font's size by Delta points, within what can be drawn.
  void StepFontSize(int32_t Delta);
  static constexpr int32_t MinFontSize = 1;
  static constexpr int32_t MaxFontSize = 200;
  bool GetOnTop() const;
  void SetOnTop(bool Value);
  // The smallest client width that keeps both boxes, a drag zone and a line.
  int32_t MinClientWidth() const;
  // Moves and sizes the window to a stored place, kept on the screens; the
  // designed place and width when even that cannot be shown.
  void PlaceWindow(int32_t ALeft, int32_t ATop, int32_t AWidth);
  // The first start's place and width.
  static constexpr int32_t DesignedLeft = 49;
  static constexpr int32_t DesignedTop = 122;
  static constexpr int32_t DesignedWidth = 409;
  // The width of a first start: the designed width at 96 pixels per inch,
  // more on a denser screen.
  static int32_t FirstRunWidth();

  // Hyphenation menu (HyphenMenu.cpp).
  void BuildHyphenationMenu();
  void SelectHyphenation(int32_t Index, bool UpdateMenu);
  void HyphenItemClick(TObject* Sender);
  void AutoDetectonOpen1Click(TObject* Sender);
  std::string GetHyphenFileName() const;
  void RestoreHyphenFile(const std::string& Name);

  // Encoding menu (EncodingMenu.cpp): how the open file's bytes are read,
  // kept per file; "Auto" (an empty name) recognises them.
  void BuildEncodingMenu();
  void EncodingItemClick(TObject* Sender);
  // Reads the open file again as Encoding, at the same place, and keeps the
  // choice for the file.
  void SetFileEncoding(const std::string& Encoding);
  // The encoding chosen for a file, empty for Auto.
  std::string ReadFileEncoding(const std::string& FileName) const;
  // Checks the menu item of an encoding (Auto for an empty one).
  void CheckEncodingItem(const std::string& Encoding);

  // Direction menu (DirectionMenu.cpp): the direction the open text's
  // ring runs in, kept per file; "Auto" takes the one found when it opened.
  void BuildDirectionMenu();
  void DirectionItemClick(TObject* Sender);
  // Shows the open text in Choice's direction, at the same place, and keeps
  // the choice for its file.
  void SetFileDirection(TDirectionChoice Choice);
  TDirectionChoice ReadFileDirection(const std::string& FileName) const;
  TDirectionChoice DirectionChoice() const { return FDirectionChoice; }
  // The direction the line runs in now.
  TTextDirection TextDirection() const;

  // Settings file (Settings.cpp).
  static std::string GetIniFileName();
  void LoadSettings();
  void SaveSettings();
  // The "MAIN" keys SaveSettings writes, with their values as stored, in
  // the order written. SaveSettings writes only the keys whose value is not
  // what LoadSettings found in the file (or the last save wrote), so keys
  // another copy changed meanwhile stay as that copy left them.
  TReaderSettings MainSettings() const;

  // Reading positions (Positions.cpp).
  static std::string MakePositionKey(const std::string& Name);
  void SavePosition();
  int32_t ReadPosition(const std::string& FileName, int32_t DefaultPos) const;
  // Called as the line scrolls: saves the position when it has moved and
  // the last save is a minute old, so a crash loses a minute of reading.
  void SavePositionWhileReading();

  // Text commands (Commands.cpp).
  // Installs Text (8-bit, in CodePage; 0: in the script's or the user's code
  // page; UTF-8 when Wide, CodePage being the one that fits it) as the line,
  // joining wrapped lines when that option is on.
  void SetReadingText(std::string Text, int32_t Position, uint32_t CodePage = 0, bool Wide = false);
  // The same, at Place in the new line instead of a position.
  void SetReadingText(std::string Text, const TTextPlace& Place, uint32_t CodePage,
                      bool Wide = false);
  void OpenTextFile(const std::string& FileName, int32_t DefaultPos);
  // OpenTextFile with the file read on a thread of its own: the window goes
  // on, the strip shows "Opening... 40%" once it takes longer than
  // OpeningShownAfter, Escape cancels, and the text shown stays until the
  // new one is ready. A refused or cancelled read changes nothing.
  void BeginOpenTextFile(const std::string& FileName, int32_t DefaultPos);
  static constexpr std::chrono::milliseconds OpeningShownAfter{500};
  // A file is being read in the background.
  bool Opening() const { return FOpener != nullptr && FOpener->Busy(); }
  // Stops the read in the background; the text shown stays.
  void CancelOpen();
  // The read in the background numbered Number has ended.
  void TextOpened(uint32_t Number);
  // "Opening... 40%" while a read has taken long enough to be shown, else
  // empty.
  std::string OpeningText() const;
  void Opentext1Click(TObject* Sender);
  // What "Open text..." does with the name the dialog gave.
  void OpenChosenFile(const std::string& FileName);
  // A file named on the command line or dropped on the window: opened as
  // "Open text..." opens a chosen one, from its full path; a name that is
  // no readable file raises the platform's file error.
  void OpenNamedFile(const std::string& FileName);
  void FormDropFiles(TObject* Sender, const std::vector<std::string>& FileNames);
  void Pastetext1Click(TObject* Sender);
  void Find1Click(TObject* Sender);
  // F3: the last search once more, from after its match; the dialog when
  // there was none.
  void FindNext(TObject* Sender);
  // Asks for a percent of the text ("42%") or a position, and goes there.
  void Goto1Click(TObject* Sender);
  // "Chapters": the book's contents, the chapter being read checked; the
  // item is disabled for a text without them. A long list is cut into
  // submenus of ChaptersPerMenu.
  static constexpr int32_t ChaptersPerMenu = 25;
  void UpdateChaptersMenu();
  // Goes to the start of the chapter whose index the item's Tag holds.
  void ChapterItemClick(TObject* Sender);
  const std::vector<TChapter>& Chapters() const { return FOpenText->Chapters(); }
  // Searches FSearchText, after the current match when it is repeated
  // there; beeps and shows "not found" in the strip when there is none.
  void SearchOn();
  // Shows Text in place of the title for two seconds.
  void ShowNotice(const std::string& Text);
  void NoticeExpired(uint32_t Number);
  const std::string& Notice() const { return FNotice; }
  // The recent texts, newest first; Name goes to the front.
  static constexpr size_t MaxRecentTexts = TRecentTexts::MaxCount;
  void AddRecentText(const std::string& Name);
  const std::vector<std::string>& RecentTexts() const { return FRecentTexts.Names(); }
  void SetRecentTexts(std::vector<std::string> Names);
  // Drops the texts that no longer exist and makes the submenu's items.
  void UpdateRecentMenu();
  void RecentItemClick(TObject* Sender);
  void ApplyFont(const TFont& AFont);
  const TLineColors& LineColors() const { return FColors; }
  void SetLineColors(const TLineColors& Colors);
  bool SpeedInWords() const { return FSpeedInWords; }
  void SetSpeedInWords(bool Value);
  // "Slow down at sentence ends": the head dwells after a sentence and at
  // a paragraph's end.
  bool SlowAtSentenceEnds() const { return FPace.Enabled(); }
  void SetSlowAtSentenceEnds(bool Value);
  void Gostart1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void Preferences1Click(TObject* Sender);
  void About1Click(TObject* Sender);

  // State, for the host and the tests.
  int32_t Speed() const { return FScrollClock.Speed(); }
  void SetSpeed(int32_t Value) { FScrollClock.SetSpeed(Value); }
  bool Paused() const { return FScrollClock.Paused(); }
  const std::string& SearchText() const { return FSearchText; }
  const std::string& TextFile() const;
  // The reading position: where the trail starts.
  int32_t ReadingPos() const;
  const std::string& LastDir() const { return FLastDir; }
  // The title in the line's code page, as 8-bit text.
  std::string Title() const;
  TColor StatusColor() const { return FStatusColor; }
  TColor BackColor() const { return FBackColor; }
  int32_t TrailPercent() const { return FTrailPercent; }
  bool Underline() const { return FUnderline; }
  bool JoinLines() const { return FJoinLines; }
  void SetJoinLines(bool Value) { FJoinLines = Value; }
  // The code page the line and the status strip are drawn in: the text's
  // own. File names are shown converted into it.
  uint32_t DrawingCodePage() const;
  // The code page of the script the user chose for the font, 0 while the
  // script is the default (each text then gets the code page that fits it).
  uint32_t ScriptCodePage() const;
  // The user's ANSI code page, from the locale: the default script's.
  uint32_t LocaleCodePage() const;
  // The window's font in the text's code page: what the line is drawn with.
  TFont DrawingFont() const;
  // What the open file was read as ("UTF-8", "windows-1251"); empty for
  // pasted text and no text.
  std::string TextEncoding() const;
  // A file name as the status strip shows it: a UTF-8 name converted into
  // the drawing code page, any other name as its bytes.
  // A file name as the strip shows it, in UTF-8.
  std::string DisplayFileName(const std::string& FileName) const;
  std::string StatusTitle() const;
  int32_t HyphenIndex() const { return FHyphenIndex; }
  int32_t FirstHyphenItem() const { return FFirstHyphenItem; }
  int32_t HeadCell() const { return FLineView ? FLineView->HeadCell() : 0; }
  int32_t HeadRemain() const { return FLineView ? FLineView->HeadRemain() : 0; }
  int32_t ShiftCount() const { return FLineView ? FLineView->ShiftCount() : 0; }
  TOneLineText* Text() const { return FOpenText ? &FOpenText->Text() : nullptr; }
  TCharTrailBuffer* Trail() const { return FLineView ? &FLineView->Trail() : nullptr; }
  THyphenBuffer* Hyphens() const { return FHyphens.get(); }
  TTimerORG* Clock() const { return FScrollClock.Timer(); }
  TBitmap* LineBitmap() const { return FLineView ? FLineView->LineBitmap() : nullptr; }
  TBitmap* StatusBitmap() const { return FLineView ? FLineView->StatusBitmap() : nullptr; }
  TBitmap* UnderlineBitmap() const { return FLineView ? FLineView->UnderlineBitmap() : nullptr; }

 private:
  void BuildMenu();
  // FormCreate's steps; they raise only what even the designed window cannot survive.
  void CreateParts();
  // The designed place, width and font, for settings that cannot be shown.
  void RestoreDesignedLook();
  // A rectangle of the line picture, invalidated where it shows in the window.
  void InvalidateLineRect(const TRect& R);
  // How the line is to look now, for the line view.
  TLineLook LineLook() const;
  void WMNCHitTest(TMessage& Message);
  void WMNCRButtonDown(TMessage& Message);
  // Runs the detection for a new text; an unreadable pattern file is
  // reported and leaves the selection as it was.
  void AutoDetectHyphenation();
  // Reads the open text again (a file from its bytes, pasted text through
  // Unicode) into the code page the script now gives it, at the same place.
  void ReinstallText();
  // Reads the open file again in Encoding ("" = recognised), at the same
  // place in the text.
  void RereadTextFile(const std::string& Encoding);
  // Installs Text; Position is asked for once the new line is there.
  void InstallReadingText(std::string Text, uint32_t CodePage, bool Wide,
                          const std::function<int32_t(const TOneLineText& Line)>& Position);

  // The text being read: its line, file, code page and encoding.
  std::unique_ptr<TOpenText> FOpenText;
  TColor FBackColor = clWhite;
  // The speed, the pause and the timer.
  TScrollClock FScrollClock;
  std::string FSearchText;
  std::string FGotoAnswer;  // the last answer to "Go to", offered again
  int32_t FTrailPercent = 100;
  std::string FLastDir;
  std::string FTitle;  // UTF-8
  TColor FStatusColor = clSilver;
  // The trail, the head and the pictures; refers to FOpenText's line:
  // declared after it, freed before it.
  std::unique_ptr<TLineView> FLineView;
  int32_t FFirstHyphenItem = 0;
  int32_t FHyphenIndex = -1;
  std::unique_ptr<THyphenBuffer> FHyphens;
  bool FUnderline = true;
  bool FJoinLines = true;  // join the lines of hard-wrapped texts
  TLineColors FColors;
  bool FSpeedInWords = false;  // the strip shows words per minute
  TTextSample FSample;
  // Where the head dwells in the text, and the dwell it is in.
  TPace FPace;
  // The head stopped at the text's end; a new place clears it.
  bool FTextEnded = false;
  std::string FTimeLeftText;
  int64_t FTimeLeftAt = 0;  // monotonic milliseconds of its last working out
  std::string FNotice;
  uint32_t FNoticeNumber = 0;
  uint32_t FNoticeTimer = 0;
  int32_t FFoundPos = 0;  // where the last search found its match, 0 for none
  TRecentTexts FRecentTexts;
  int32_t FStatusHeight = 0;  // S: the status picture's height, kept apart from its width
  // FormCreate is running: the window does not exist for the window system
  // yet, so size changes bring no resize event.
  bool FCreating = false;
  // FormCreate has built the whole window, and FormDestroy not yet begun.
  bool FCreated = false;
  // The "MAIN" values the settings file holds as far as this run knows.
  TReaderSettings FSavedMain;
  // The selected pattern file, when it could not be read and hyphenation
  // went off: still the choice that is saved.
  std::string FUnreadHyphenFile;
  // Saves the position while the line scrolls, off this thread.
  std::unique_ptr<TPositionSaver> FPositionSaver;
  // Reads files in the background; what the read under way was asked with.
  std::unique_ptr<TTextOpener> FOpener;
  int32_t FOpenDefaultPos = 1;
  // The open text's "Direction" choice; a new text without a file is Auto.
  TDirectionChoice FDirectionChoice = dcAuto;
  void CheckDirectionItem();
  std::string FOpenEncoding;
  uint32_t FOpenProgressTimer = 0;
  // Installs a file's text read as Encoding, at its remembered position or
  // DefaultPos.
  void InstallOpenedFile(const std::string& FileName, int32_t DefaultPos,
                         const std::string& Encoding, TDecodedText Content);
  void StopOpenProgress();
};
