#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <thread>

#include "platform/ui/Guarded.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WidgetSet.h"

TForm::TForm() = default;

TForm::~TForm() {
  // Forms destroyed outside DestroyForms still let the host drop their window.
  if (FKnownToHost) {
    FKnownToHost = false;
    if (TWidgetSet* ws = WidgetSet()) ws->FormDestroying(*this);
  }
}

void TForm::SetLeft(int32_t Value) {
  SetBounds(Value, FTop, FClientWidth, FClientHeight);
}
void TForm::SetTop(int32_t Value) {
  SetBounds(FLeft, Value, FClientWidth, FClientHeight);
}
void TForm::SetWidth(int32_t Value) {
  SetBounds(FLeft, FTop, Value, FClientHeight);
}
void TForm::SetClientHeight(int32_t Value) {
  SetBounds(FLeft, FTop, FClientWidth, Value);
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  bool moved = ALeft != FLeft || ATop != FTop;
  bool sized = AWidth != FClientWidth || AHeight != FClientHeight;
  if (!moved && !sized) return;
  // The picture first: a size that cannot be had changes nothing.
  if (sized) ResizeBackBuffer(AWidth, AHeight);
  FLeft = ALeft;
  FTop = ATop;
  FClientWidth = AWidth;
  FClientHeight = AHeight;
  // A host that fails to follow still leaves the form laid out for the
  // size it now has; the failure is passed on after that.
  std::exception_ptr hostError;
  if (TWidgetSet* ws = WidgetSet(); ws != nullptr && FKnownToHost) {
    try {
      ws->SetFormBounds(*this, FLeft, FTop, FClientWidth, FClientHeight);
    } catch (...) {
      hostError = std::current_exception();
    }
  }
  if (sized) SizeChanged(true);
  if (hostError) std::rethrow_exception(hostError);
}

void TForm::HostMoved(int32_t ALeft, int32_t ATop) {
  FLeft = ALeft;
  FTop = ATop;
  FPlaceReported = true;
}

void TForm::HostResized(int32_t AClientWidth, int32_t AClientHeight) {
  AClientWidth = std::max(AClientWidth, 0);
  AClientHeight = std::max(AClientHeight, 0);
  if (AClientWidth == FClientWidth && AClientHeight == FClientHeight) return;
  ResizeBackBuffer(AClientWidth, AClientHeight);
  FClientWidth = AClientWidth;
  FClientHeight = AClientHeight;
  SizeChanged(true);
}

void TForm::SizeChanged(bool Notify) {
  ResizeBackBuffer(FClientWidth, FClientHeight);
  // The dirty rectangle may lie partly outside the new client area.
  FDirty = IntersectRect(FDirty, ClientRect());
  for (TRect& r : FDirtyRects) r = IntersectRect(r, ClientRect());
  std::erase_if(FDirtyRects, [](const TRect& r) { return r.IsEmpty(); });
  Invalidate();
  if (Notify && OnResize) RunGuarded([&] { OnResize(this); });
}

void TForm::ResizeBackBuffer(int32_t AWidth, int32_t AHeight) {
  // New area shows the form's colour until painted.
  FBackBuffer.Canvas().Brush.Color = Color;
  FBackBuffer.Canvas().Brush.Style = bsSolid;
  FBackBuffer.SetSize(AWidth, AHeight);
}

void TForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  if (TWidgetSet* ws = WidgetSet(); ws != nullptr && FKnownToHost)
    ws->SetStayOnTop(*this, Value == fsStayOnTop);
}

void TForm::Invalidate() {
  InvalidateRect(ClientRect());
}

void TForm::InvalidateRect(const TRect& R) {
  TRect r = IntersectRect(R, ClientRect());
  if (r.IsEmpty()) return;
  FDirty = FDirty.IsEmpty() ? r : UnionRect(FDirty, r);
  AddDirtyRect(r);
  if (TWidgetSet* ws = WidgetSet(); ws != nullptr && FKnownToHost) ws->InvalidateForm(*this);
}

namespace {
int64_t Area(const TRect& R) {
  return int64_t(R.Width()) * R.Height();
}
}  // namespace

void TForm::AddDirtyRect(TRect R) {
  // A new rectangle swallows those it can take in at no extra cost (the
  // columns of one step side by side, a rectangle inside another), and the
  // result is tried against the rest again.
  for (size_t i = 0; i < FDirtyRects.size();) {
    const TRect u = UnionRect(FDirtyRects[i], R);
    if (Area(u) <= Area(FDirtyRects[i]) + Area(R)) {
      R = u;
      FDirtyRects.erase(FDirtyRects.begin() + int64_t(i));
      i = 0;
    } else {
      ++i;
    }
  }
  FDirtyRects.push_back(R);
  if (FDirtyRects.size() > MaxDirtyRects) FDirtyRects.assign(1, FDirty);
}

TRect TForm::TakeDirtyRect() {
  TRect r = FDirty;
  FDirty = TRect{};
  FDirtyRects.clear();
  return r;
}

void TForm::DoCreate() {
  if (OnCreate) RunGuarded([&] { OnCreate(this); });
}

void TForm::DoDestroy() {
  if (OnDestroy) RunGuarded([&] { OnDestroy(this); });
}

TRect TForm::Paint() {
  TRect r = IntersectRect(TakeDirtyRect(), ClientRect());
  if (r.IsEmpty() || FBackBuffer.Empty()) return TRect{};
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  canvas.SetClipRect(r);
  if (OnPaint) RunGuarded([&] { OnPaint(this); });
  canvas.ResetClipRect();
  return r;
}

void TForm::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) RunGuarded([&] { OnKeyDown(this, Key, Shift); });
}

void TForm::KeyPress(char& Key) {
  if (OnKeyPress) RunGuarded([&] { OnKeyPress(this, Key); });
}

void TForm::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) RunGuarded([&] { OnMouseDown(this, Button, Shift, X, Y); });
}

void TForm::DropFiles(const std::vector<std::string>& FileNames) {
  if (OnDropFiles && !FileNames.empty()) RunGuarded([&] { OnDropFiles(this, FileNames); });
}

void TForm::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) RunGuarded([&] { OnMouseUp(this, Button, Shift, X, Y); });
  // The context menu opens when the right button is released in the client area.
  if (Button == mbRight && PopupMenu != nullptr) {
    TPoint p = ClientToScreen(Point(X, Y));
    RunGuarded([&] { PopupMenu->Popup(p.X, p.Y); });
  }
}

void TForm::Dispatch(TMessage& Message) {
  DefaultHandler(Message);
}

void TForm::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCHITTEST:
      Message.Result = HTCLIENT;
      break;
    case WM_ERASEBKGND:
      Message.Result = 1;
      break;
    default:
      Message.Result = 0;
      break;
  }
}

TModalResult TForm::ShowModal() {
  ModalResult = mrNone;
  TWidgetSet* ws = WidgetSet();
  FVisible = true;
  TModalResult result = mrCancel;
  if (ws != nullptr) result = ws->ShowModal(*this);
  FVisible = false;
  // A dialog closed by the window system's own means counts as cancelled.
  if (result == mrNone) result = mrCancel;
  ModalResult = result;
  return result;
}

// The application object.

namespace {
// The thread running the message loop, while it runs.
bool LoopRunning = false;
std::thread::id LoopThread;

// The process is ending from inside the message loop: a library of the
// host gave up and called exit() (Qt does when its X11 connection breaks).
// Static objects are about to go, the forms still refer to them, and their
// windows are gone; so the forms' OnDestroy runs now, which saves the
// settings whole, and the process ends here without touching the windows.
extern "C" void EndUnderLoop(int Status, void*) {
  if (!LoopRunning || std::this_thread::get_id() != LoopThread) return;
  LoopRunning = false;
  Application().DestroyFormsAtExit();
  std::fflush(nullptr);
  std::_Exit(Status);
}
}  // namespace

TApplication::~TApplication() {
  DestroyForms();
}

void TApplication::DestroyFormsAtExit() {
  // The host cannot show anything any more: errors go to the terminal.
  SetWidgetSet(nullptr);
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it) (*it)->DoDestroy();
}

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
  TForm* form = Form.get();
  FForms.push_back(std::move(Form));
  if (FMainForm == nullptr) FMainForm = form;
  if (TWidgetSet* ws = WidgetSet()) {
    ws->FormConstructed(*form);
    form->FKnownToHost = true;
  }
  form->DoCreate();
}

void TApplication::Run() {
  // Registered once, after the forms and what they use were first made, so
  // that it runs before any of those is destroyed.
  static const bool hooked = on_exit(EndUnderLoop, nullptr) == 0;
  (void)hooked;
  if (TWidgetSet* ws = WidgetSet(); ws != nullptr && !FTerminated) {
    LoopThread = std::this_thread::get_id();
    LoopRunning = true;
    ws->RunMessageLoop();
    LoopRunning = false;
  }
  DestroyForms();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (TWidgetSet* ws = WidgetSet()) ws->Terminate();
}

void TApplication::Minimize() {
  if (TWidgetSet* ws = WidgetSet()) ws->Minimize();
}

void TApplication::TerminateUnattended() {
  FUnattended = true;
  Terminate();
}

void TApplication::ShowException(const std::exception& E) {
  if (TWidgetSet* ws = WidgetSet(); ws != nullptr && !FUnattended) {
    ws->ShowException(E);
    return;
  }
  std::fprintf(stderr, "%s\n", E.what());
}

void TApplication::DestroyForms() {
  // Reverse order of creation, each form's OnDestroy while all later ones are gone.
  while (!FForms.empty()) {
    std::unique_ptr<TForm> form = std::move(FForms.back());
    FForms.pop_back();
    form->DoDestroy();
    if (form->FKnownToHost) {
      form->FKnownToHost = false;
      if (TWidgetSet* ws = WidgetSet()) ws->FormDestroying(*form);
    }
  }
  FMainForm = nullptr;
  FTerminated = false;
  FUnattended = false;
}

void TApplication::Activate() {
  if (OnActivate) RunGuarded([&] { OnActivate(this); });
}

void TApplication::Deactivate() {
  if (OnDeactivate) RunGuarded([&] { OnDeactivate(this); });
}

TApplication& Application() {
  static TApplication application;
  return application;
}

std::vector<TRect> MonitorRects() {
  TWidgetSet* ws = WidgetSet();
  return ws != nullptr ? ws->Screens() : std::vector<TRect>{};
}

TWindowPlace KeepOnScreens(const TWindowPlace& Place, int32_t MinWidth, int32_t Grip,
                           int32_t Reserve, const std::vector<TRect>& Screens) {
  TRect desktop;
  for (const TRect& s : Screens) desktop = UnionRect(desktop, s);
  if (desktop.IsEmpty()) return Place;
  const int64_t desktopWidth = int64_t(desktop.Right) - desktop.Left;
  const int64_t width =
      std::clamp<int64_t>(Place.Width, MinWidth, std::max<int64_t>(desktopWidth, MinWidth));
  // The columns a grip may lie in, counted from the window's left edge.
  const int64_t span = std::max<int64_t>(width - Reserve, Grip);
  // The screen that needs the shortest move wins; one that already holds
  // a grip needs none.
  TWindowPlace best = Place;
  int64_t bestDistance = -1;
  for (const TRect& s : Screens) {
    if (s.IsEmpty()) continue;
    const int64_t g =
        std::min<int64_t>({Grip, int64_t(s.Right) - s.Left, int64_t(s.Bottom) - s.Top});
    // At least g of the span's columns and the top g rows on this screen.
    const int64_t left = std::clamp<int64_t>(Place.Left, s.Left + g - span, s.Right - g);
    const int64_t top = std::clamp<int64_t>(Place.Top, s.Top, s.Bottom - g);
    const int64_t distance = std::abs(left - Place.Left) + std::abs(top - Place.Top);
    if (bestDistance < 0 || distance < bestDistance) {
      best.Left = int32_t(left);
      best.Top = int32_t(top);
      bestDistance = distance;
    }
  }
  // The whole window's columns must be numbers too.
  best.Width =
      int32_t(std::min<int64_t>(width, std::numeric_limits<int32_t>::max() - int64_t(best.Left)));
  return best;
}
