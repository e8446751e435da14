#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/ui/WidgetSet.h"

class QObject;
class QWidget;
class TFormWindow;
class TIdleInhibitor;
class TLockWatch;
class TTickPump;

// The desktop's widget set, made of Qt widgets. The main form gets a window
// of its own for its whole life; dialog forms become Qt dialogs only while
// they are shown. Everything but WakeUp runs on the Qt (user-interface)
// thread, and so do the callbacks of the periodic timers (TTickPump).
//
// A scroll tick: the timers' descriptor wakes the loop, RunTicks runs the
// callbacks due (the scroll clock's posts its WM_SCROLLTICK), then the
// posted messages are handled (ScrollStep marks a few columns), and the
// main window shows what they marked, once for all of them; after that
// frame the window holds the ticks until the next refresh.
class TQtWidgetSet final : public TWidgetSet {
 public:
  TQtWidgetSet();
  ~TQtWidgetSet() override;

  // One pixel of a form is one pixel of the screen: Qt does not scale unless
  // the user asks it to. Call before the QApplication is made.
  static void PrepareEnvironment();

  void FormConstructed(TForm& Form) override;
  void FormDestroying(TForm& Form) override;
  void SetFormBounds(TForm& Form, int32_t Left, int32_t Top, int32_t ClientWidth,
                     int32_t ClientHeight) override;
  void SetStayOnTop(TForm& Form, bool OnTop) override;
  std::vector<TRect> Screens() override;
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
  void KeepAwake(bool Reading) override;

  void WakeUp() override;

  // The periodic timers' ticks, and their hold after a frame.
  TTickPump& Ticks() const { return *FTicks; }

 private:
  class TModalScope;

  TFormWindow* WindowOf(const TForm& Form) const;
  void RunTicks();
  void DrainPostedMessages();
  QWidget* DialogParent() const;

  // Declared first: the main window refers to it until the window goes.
  std::unique_ptr<TTickPump> FTicks;
  std::unique_ptr<TFormWindow> FMainWindow;
  // Made when the line first scrolls: a program that is only looked at
  // never talks to the session's buses.
  std::unique_ptr<TIdleInhibitor> FInhibitor;
  std::unique_ptr<TLockWatch> FLockWatch;
  // Receives the queued calls that drain the posted messages on the Qt thread.
  std::unique_ptr<QObject> FWakeTarget;
  const std::thread::id FThread = std::this_thread::get_id();
  // While timer callbacks run: what they post is handled right after them,
  // in the same wakeup. While posted messages are handled: what they
  // invalidate waits, and the window paints it once they are all done.
  bool FRunningTimers = false;
  bool FDraining = false;
  bool FTerminating = false;
  bool FActive = false;
};

// The Qt platform plugin the program asks for, from the environment's
// QT_QPA_PLATFORM and DISPLAY (either may be null); empty leaves the choice
// to Qt.
std::string PreferredPlatform(const char* QpaPlatform, const char* Display);

// Installs a widget set for the lifetime of the scope.
class TWidgetSetScope {
 public:
  explicit TWidgetSetScope(TWidgetSet& WidgetSet) { SetWidgetSet(&WidgetSet); }
  ~TWidgetSetScope() { SetWidgetSet(nullptr); }
  TWidgetSetScope(const TWidgetSetScope&) = delete;
  TWidgetSetScope& operator=(const TWidgetSetScope&) = delete;
};
