#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/ui/Controls.h"

class TForm;
class TPopupMenu;
class TOpenDialog;
class TFontDialog;
class TColorDialog;

// What the window system does for the portable code: the Qt shell
// implements it for the desktop, tests implement it headless. Every call is
// made on the user-interface thread, except WakeUp.
class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;

  // A form came into existence or is going; the host makes or drops its window.
  virtual void FormConstructed(TForm& Form) = 0;
  virtual void FormDestroying(TForm& Form) = 0;
  // Place and client size of a form's window changed by the program.
  virtual void SetFormBounds(TForm& Form, int32_t Left, int32_t Top, int32_t ClientWidth,
                             int32_t ClientHeight) = 0;
  virtual void SetStayOnTop(TForm& Form, bool OnTop) = 0;
  // The rectangle of every screen, in desktop coordinates; none when the
  // host cannot tell.
  virtual std::vector<TRect> Screens() { return {}; }
  // Part of the form's back buffer needs to reach the screen; the host calls
  // Form.Paint() soon and copies the returned rectangle.
  virtual void InvalidateForm(TForm& Form) = 0;
  virtual TModalResult ShowModal(TForm& Form) = 0;

  // Runs the user-interface thread's event loop until Terminate. Besides
  // the host's own events it serves the posted messages (WakeUp) and the
  // periodic timers: whenever GetTimerDescriptor() (platform/os/MMSystem.h)
  // is readable it calls DispatchTimers. A host that stops watching the
  // descriptor until its next frame runs the ticks already due before it
  // hands the form any input, so input sees them as if each had woken the
  // loop.
  virtual void RunMessageLoop() = 0;
  virtual void Terminate() = 0;
  virtual void Minimize() = 0;
  virtual void ShowException(const std::exception& E) = 0;

  virtual void PopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY) = 0;
  virtual bool ExecuteOpenDialog(TOpenDialog& Dialog) = 0;
  virtual bool ExecuteFontDialog(TFontDialog& Dialog) = 0;
  // A host without a colour dialog cancels it.
  virtual bool ExecuteColorDialog(TColorDialog&) { return false; }
  // Caption and Prompt are the program's own texts; Value, given and edited,
  // is UTF-8, so the box can take any letter whatever the desktop's code page.
  virtual bool InputQuery(const std::string& Caption, const std::string& Prompt,
                          std::string& Value) = 0;
  virtual bool ClipboardHasText() = 0;
  // The clipboard's text as UTF-8.
  virtual std::string ClipboardText() = 0;
  virtual void MessageBeep(uint32_t Type) = 0;
  // Whether the program reads on by itself now (the line scrolls): while
  // it does, the host keeps the session from blanking or locking the screen
  // for being idle. Called on every change of it, and only then; a host
  // lets go of the screen by itself when the program ends, however it ends.
  virtual void KeepAwake(bool) {}

  // A message was posted (from any thread): schedule ProcessPostedMessages.
  virtual void WakeUp() = 0;
};

// The widget set in use; with none, every window-system call does nothing
// and dialogs are cancelled.
void SetWidgetSet(TWidgetSet* WidgetSet);
TWidgetSet* WidgetSet();
