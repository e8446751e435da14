#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/WidgetSet.h"

class TPopupMenu;
class TOpenDialog;
class TFontDialog;
class TColorDialog;

// A headless window system for tests. It records what the portable code
// asks of the host (bounds, invalidations, beeps, popups, errors) and gives
// the answers a test sets up (dialog results, clipboard text). Installed as
// the widget set for its lifetime.
class TTestWidgetSet : public TWidgetSet {
 public:
  TTestWidgetSet();
  ~TTestWidgetSet() override;
  TTestWidgetSet(const TTestWidgetSet&) = delete;
  TTestWidgetSet& operator=(const TTestWidgetSet&) = delete;

  struct TBoundsCall {
    TForm* Form;
    int32_t Left, Top, ClientWidth, ClientHeight;
  };
  struct TPopupCall {
    TPopupMenu* Menu;
    int32_t X, Y;
  };

  // What happened.
  std::vector<TForm*> Forms;  // forms the host knows, in order of construction
  std::vector<TBoundsCall> BoundsCalls;
  std::vector<std::pair<TForm*, bool>> StayOnTopCalls;
  int32_t InvalidateCount = 0;
  std::vector<TForm*> ModalForms;  // forms shown modally, in order
  std::vector<TPopupCall> Popups;
  std::vector<std::string> Errors;  // messages of ShowException
  std::vector<uint32_t> Beeps;
  std::vector<TOpenDialog*> OpenDialogs;  // dialogs executed, in order
  int32_t TerminateCount = 0;
  int32_t MinimizeCount = 0;
  std::vector<bool> KeepAwakeCalls;  // the values KeepAwake was called with, in order
  std::atomic<int32_t> WakeUps{0};   // counted on the posting threads

  // Answers. ShowModal calls OnShowModal, which may edit the form's controls
  // and returns the modal result (mrCancel when unset). The dialogs' handlers
  // fill their dialog and return whether it was accepted (cancelled when unset).
  std::function<TModalResult(TForm&)> OnShowModal;
  std::function<bool(TOpenDialog&)> OnOpenDialog;
  std::function<bool(TFontDialog&)> OnFontDialog;
  std::function<bool(TColorDialog&)> OnColorDialog;
  std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Value)>
      OnInputQuery;
  // The clipboard's text as UTF-8; none when unset.
  std::optional<std::string> ClipboardUtf8;
  // Whether the window system puts windows where they are asked to be and
  // says so (as X11 does); false plays one that keeps places to itself.
  bool ReportsPlaces = true;
  // Called by SetFormBounds after recording the call; a test may raise from
  // it to play a window system that fails.
  std::function<void(TForm&)> OnSetFormBounds;
  // The screens Screens() reports: one full-HD screen unless a test says otherwise.
  std::vector<TRect> ScreenRects = {Rect(0, 0, 1920, 1080)};
  // Run by RunMessageLoop whenever the queue is empty, until Terminate (or
  // until it returns false); without it the loop ends when the queue is empty.
  // The loop runs the timers that are due (DispatchTimers) before each round.
  std::function<bool()> OnIdle;

  // Accepts the next Open dialog with this file name.
  void AnswerOpen(const std::string& FileName);
  // Dispatches posted messages and paints every dirty form until nothing is left.
  void ProcessPending();

  // TWidgetSet
  void FormConstructed(TForm& Form) override;
  void FormDestroying(TForm& Form) override;
  void SetFormBounds(TForm& Form, int32_t Left, int32_t Top, int32_t ClientWidth,
                     int32_t ClientHeight) override;
  void SetStayOnTop(TForm& Form, bool OnTop) override;
  std::vector<TRect> Screens() override { return ScreenRects; }
  void InvalidateForm(TForm& Form) override;
  TModalResult ShowModal(TForm& Form) override;
  void RunMessageLoop() override;
  void Terminate() override;
  void Minimize() override;
  void ShowException(const std::exception& E) override;
  void PopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY) override;
  bool ExecuteOpenDialog(TOpenDialog& Dialog) override;
  bool ExecuteFontDialog(TFontDialog& Dialog) override;
  bool ExecuteColorDialog(TColorDialog& Dialog) override;
  bool InputQuery(const std::string& Caption, const std::string& Prompt,
                  std::string& Value) override;
  bool ClipboardHasText() override;
  std::string ClipboardText() override;
  void MessageBeep(uint32_t Type) override;
  void KeepAwake(bool Reading) override { KeepAwakeCalls.push_back(Reading); }
  void WakeUp() override;

 private:
  bool FTerminated = false;
};
