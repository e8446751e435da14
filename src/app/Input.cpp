#include <algorithm>
#include <limits>

#include "app/CorvennaForm.h"
#include "app/ReadingFigures.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Guarded.h"

namespace {
constexpr int32_t PageStep = 100;
constexpr int32_t EdgeWidth = 3;
// The square of the status strip's drag zone that must stay on a screen for
// the window to be dragged back.
constexpr int32_t GripSize = 16;

// Both boxes, a piece of drag zone and a line, for a strip S pixels high.
int32_t MinWidthFor(int32_t S) {
  return std::max(3 * S, 2 * EdgeWidth + 1);
}
}  // namespace

void TCorvennaForm::StepSpeed(int32_t Delta) {
  if (FScrollClock.StepSpeed(Delta, SpeedStep)) ResetScrollClock();
}

void TCorvennaForm::StepSpeedRound(bool Faster) {
  const int32_t speed = RoundSpeedStep(Speed(), Faster);
  if (speed == Speed()) return;
  FScrollClock.SetSpeed(speed);
  ResetScrollClock();
}

void TCorvennaForm::StepFontSize(int32_t Delta) {
  TFont font = Font;
  font.SetSize(std::clamp(Font.Size() + Delta, MinFontSize, MaxFontSize));
  if (font.Size() != Font.Size()) ApplyFont(font);
}

void TCorvennaForm::PopupAtWindow() {
  const TPoint p = ClientToScreen(Point(LineOrigin().X, StatusHeight()));
  PopupMenu1.Popup(p.X, p.Y);
}

void TCorvennaForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  const bool ctrl = (Shift & ssCtrl) != 0;
  // The commands of the menu's shortcuts run paused, as from the menu.
  auto command = [this](void (TCorvennaForm::*Handler)(TObject*)) {
    SetPaused(true);
    (this->*Handler)(this);
  };
  switch (Key) {
    case VK_RIGHT:
      StepSpeed(SpeedStep);
      break;
    case VK_LEFT:
      StepSpeed(-SpeedStep);
      break;
    case VK_UP:
    case VK_DOWN:
      StepSpeedRound(Key == VK_UP);
      break;
    case VK_HOME:
      Gostart1Click(this);
      break;
    case VK_ESCAPE:
      CancelOpen();
      SetPaused(true);
      break;
    case VK_APPS:
      PopupAtWindow();
      break;
    case VK_F10:
      if ((Shift & ssShift) != 0) PopupAtWindow();
      break;
    case VK_F3:
      FindNext(this);
      break;
    case 'O':
      if (ctrl) command(&TCorvennaForm::Opentext1Click);
      break;
    case 'V':
      if (ctrl) command(&TCorvennaForm::Pastetext1Click);
      break;
    case 'F':
      if (ctrl) command(&TCorvennaForm::Find1Click);
      break;
    case VK_OEM_PLUS:
    case VK_ADD:
      if (ctrl) StepFontSize(1);
      break;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      if (ctrl) StepFontSize(-1);
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      int64_t t = int64_t(ReadingPos()) + (Key == VK_PRIOR ? -PageStep : PageStep);
      // Never further than a page before the end; never before the start.
      t = std::min<int64_t>(t, int64_t(FLineView->TextLength()) - PageStep);
      t = std::max<int64_t>(t, 1);
      GoToPosition(int32_t(t));
      break;
    }
    default:
      break;
  }
}

void TCorvennaForm::FormKeyPress(TObject*, char& Key) {
  if (Key == ' ') SetPaused(!Paused());
}

void TCorvennaForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int32_t X,
                                  int32_t Y) {
  const int32_t s = StatusHeight();
  const int32_t w = ClientWidth();
  if (Y < s) {
    // The close box acts on the press, whatever the button.
    if (X > w - s) Application().Terminate();
    return;
  }
  if (Button == mbLeft) SetPaused(!Paused());
}

void TCorvennaForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
  const int32_t s = StatusHeight();
  const int32_t w = ClientWidth();
  // Posted, so that minimizing happens after the mouse event has returned.
  if (Y < s && X <= w - s && X > w - 2 * s) PostMessage(Handle(), WM_MINIMIZEAPP, 0, 0);
}

void TCorvennaForm::FormResize(TObject*) {
  if (FCreating || !FCreated) return;
  UpdateLayoutSize();
  Relayout();
}

LRESULT TCorvennaForm::HitTest(int32_t X, int32_t Y) const {
  const int32_t s = StatusHeight();
  const int32_t w = ClientWidth();
  if (Y < s && X < w - 2 * s) return HTCAPTION;
  if (X < EdgeWidth) return HTLEFT;
  if (X > w - EdgeWidth) return HTRIGHT;
  return HTCLIENT;
}

void TCorvennaForm::WMNCHitTest(TMessage& Message) {
  TPoint p = ScreenToClient(Point(LParamX(Message.LParam), LParamY(Message.LParam)));
  Message.Result = HitTest(p.X, p.Y);
}

void TCorvennaForm::WMNCRButtonDown(TMessage& Message) {
  TPoint screen = Point(LParamX(Message.LParam), LParamY(Message.LParam));
  TPoint p = ScreenToClient(screen);
  if (p.Y < StatusHeight() && p.X < ClientWidth() - 2 * StatusHeight())
    PopupMenu1.Popup(screen.X, screen.Y);
  Message.Result = 0;
}

bool TCorvennaForm::GetOnTop() const {
  return FormStyle() == fsStayOnTop;
}

void TCorvennaForm::SetOnTop(bool Value) {
  SetFormStyle(Value ? fsStayOnTop : fsNormal);
}

int32_t TCorvennaForm::MinClientWidth() const {
  return MinWidthFor(StatusHeight());
}

void TCorvennaForm::PlaceWindow(int32_t ALeft, int32_t ATop, int32_t AWidth) {
  // A hand-edited or stale settings file (another monitor, another
  // resolution) may put the window anywhere, at any width.
  // A grip is a piece of the status strip's drag zone: the two boxes at its
  // right end are no grip. The strip is as high as its font, which is known
  // before the first layout.
  TBitmap probe;
  SetStatusFont(probe.Canvas(), DrawingFont());
  const int32_t s = probe.Canvas().TextHeight("A");
  TWindowPlace p =
      KeepOnScreens({ALeft, ATop, AWidth}, MinWidthFor(s), GripSize, 2 * s, MonitorRects());
  if (!RunGuarded([&] { SetBounds(p.Left, p.Top, p.Width, ClientHeight()); }))
    SetBounds(DesignedLeft, DesignedTop, DesignedWidth, ClientHeight());
}
