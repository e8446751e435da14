#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/ui/Controls.h"
#include "shell/X11Present.h"

class QWindow;
class TForm;
class TTickPump;

// The on-screen window of the main form: borderless, never erased, and a
// one-to-one view of the form's back buffer. The form decides everything
// (hit test, painting, keys, clicks); this window only turns Qt's events into
// the form's calls and carries out the moves and resizes the form asks for.
//
// The window's pixels have one owner, Qt's backing store of the window:
// whatever the form repaints is copied into it and flushed from it, so an
// expose, a move or a map, which Qt answers from the store alone, always
// shows what the form painted last.
class TFormWindow : public QWidget {
 public:
  explicit TFormWindow(TForm& Form);

  TForm& Form() const { return FForm; }
  // Makes the window's place and client size what the form says.
  void ApplyBounds(int32_t Left, int32_t Top, int32_t ClientWidth, int32_t ClientHeight);
  void ApplyStayOnTop(bool OnTop);
  // The form has dirty rectangles: have Qt paint them soon, or with Now
  // right away, copied straight into the backing store. Repaints come at
  // most once a refresh of the screen; what is marked in between waits in
  // the form and goes to the screen with a later one. After a repaint the
  // timers' ticks are held back to the first one due after the next
  // refresh (TTickPump::Hold).
  void ScheduleRepaint(bool Now);
  // The ticks this window holds after its frames, and runs before it
  // handles anything from the window system (a key, a click, a move): a
  // Space that pauses stops the line where the user saw it go, not a tick
  // earlier. None: no hold.
  void SetTickPump(TTickPump* Ticks) { FTicks = Ticks; }
  void ShowAsMainWindow();

 protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;

 private:
  // What a held button is doing: the form got the press (client), or the
  // window is being moved or sized by hand because the window system would
  // not do it (no window manager).
  enum TDragMode : uint8_t { dmNone, dmClient, dmSystem, dmMove, dmSizeLeft, dmSizeRight };

  void RepaintNow();
  // Sees the native window's events before the widget and its filters do.
  void WatchNativeWindow();
  // Paints the form's dirty rectangles and copies them into the backing
  // store, flushing just them; false (nothing done) where the store cannot
  // take them now, and Qt's own paint cycle must.
  bool PresentDirtyRects();
  // The place the window system gives the window, for the form; nothing
  // where it has given none (see WindowSystemPlace).
  void ReportPlace();
  int32_t HitTest(QPoint Local) const;
  void PressButton(QMouseEvent* Event);
  void UpdateCursor(QPoint Local);

  TForm& FForm;
  TDragMode FDrag = dmNone;
  QPoint FDragStart;    // screen position of the press
  QRect FDragGeometry;  // the window's geometry at the press
  bool FPainting = false;
  // Shown, and no place from the window system reported since.
  bool FPlaceWanted = false;
  // The pacing of repaints: when the last one started, the shortest time
  // between two (one refresh of the screen), and the timer that hands
  // waiting rectangles to Qt when nothing else does.
  QElapsedTimer FSinceRepaint;
  qint64 FFrameNs = 0;
  QTimer FFrameTimer;
  // On X11, the flush of a tick's rectangles, done with one request each
  // instead of Qt's upload to a server-side copy and a copy from there.
  std::unique_ptr<TX11Presenter> FPresenter;
  bool FPresenterTried = false;
  TTickPump* FTicks = nullptr;
  QPointer<QWindow> FWatched;  // the native window whose events are watched
};

// Told of every repaint that reaches the window system, with the number of
// pixels it sent. Only the benchmarks install one (bench/), to trace the
// pacing of what the program sends.
using TRepaintObserver = void (*)(long long Pixels);
void SetRepaintObserver(TRepaintObserver Observer);

// Qt's key code as the window system's virtual-key code; 0 for keys that
// have none.
uint16_t VirtualKeyOf(int QtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
