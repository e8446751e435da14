#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/os/Messages.h"
#include "platform/os/Object.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

class TPopupMenu;

enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };

using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
// Files dropped on a form from a file manager: full paths, in the order given.
using TDropFilesEvent =
    std::function<void(TObject* Sender, const std::vector<std::string>& FileNames)>;

// A top-level window. Its client area is a back buffer (a bitmap of the
// client size) that painting draws into through Canvas(); the host copies
// the invalidated rectangles of it to the screen, pixel for pixel. The
// window's place and size are what the host reports; setting them asks the
// host to move or size the real window.
class TForm : public TObject, public TMessageTarget {
 public:
  TForm();
  ~TForm() override;

  std::string Caption;
  TColor Color = clWhite;
  TFont Font;
  TPopupMenu* PopupMenu = nullptr;  // opened on a right click in the client area; not owned

  TNotifyEvent OnCreate, OnDestroy, OnPaint, OnResize;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown, OnMouseUp;
  // Set: the form accepts files dropped on it.
  TDropFilesEvent OnDropFiles;

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FClientWidth; }  // the windows are borderless
  int32_t Height() const { return FClientHeight; }
  int32_t ClientWidth() const { return FClientWidth; }
  int32_t ClientHeight() const { return FClientHeight; }
  void SetLeft(int32_t Value);
  void SetTop(int32_t Value);
  void SetWidth(int32_t Value);
  void SetClientWidth(int32_t Value) { SetWidth(Value); }
  void SetClientHeight(int32_t Value);
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TRect ClientRect() const { return {0, 0, FClientWidth, FClientHeight}; }
  TPoint ScreenToClient(TPoint P) const { return {P.X - FLeft, P.Y - FTop}; }
  TPoint ClientToScreen(TPoint P) const { return {P.X + FLeft, P.Y + FTop}; }

  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);

  // The client area's back buffer, sized to the client area; its font is
  // the form's Font when painting starts.
  TCanvas& Canvas() { return FBackBuffer.Canvas(); }
  TBitmap& BackBuffer() { return FBackBuffer; }

  // Marks a rectangle (or the whole client area) for painting; the
  // background is never erased.
  void Invalidate();
  void InvalidateRect(const TRect& R);
  // The rectangle waiting to be painted (empty when none), and taking it.
  TRect DirtyRect() const { return FDirty; }
  TRect TakeDirtyRect();
  // The same area as the rectangles that were marked, which the host copies
  // to the screen instead of their bounding box. Rectangles whose bounding
  // box costs no more than the two of them are merged; past MaxDirtyRects
  // everything merges into DirtyRect.
  const std::vector<TRect>& DirtyRects() const { return FDirtyRects; }
  static constexpr size_t MaxDirtyRects = 16;

  // Called by the host. Paint: paints the dirty part of the back buffer
  // (the canvas clipped to it) through OnPaint and returns that part, which
  // the host then copies to the screen. An exception raised by an event
  // handler is shown with Application().ShowException and goes no further,
  // as one reaching the message loop would.
  // DoCreate runs OnCreate (CreateForm calls it once the form is fully
  // constructed and known to the host); DoDestroy runs OnDestroy.
  virtual void DoCreate();
  virtual void DoDestroy();
  TRect Paint();
  void KeyDown(uint16_t& Key, TShiftState Shift);
  void KeyPress(char& Key);
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void DropFiles(const std::vector<std::string>& FileNames);
  // The host reports where the window system has put the window.
  void HostMoved(int32_t ALeft, int32_t ATop);
  // Whether the host ever reported a place: until then Left and Top are
  // only what the program asked for (some window systems never say where a
  // window is, and a window that was never shown has no place).
  bool PlaceReported() const { return FPlaceReported; }
  void HostResized(int32_t AClientWidth, int32_t AClientHeight);

  // Messages: a form handles WM_NCHITTEST with HTCLIENT by default.
  void Dispatch(TMessage& Message) override;
  // Whether the host shows it.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  TModalResult ShowModal();
  TModalResult ModalResult = mrNone;
  // How the host lays out the form shown as a dialog; empty for a form that
  // is no dialog (the host then cancels it at once).
  virtual std::vector<TLayoutItem> DialogLayout() { return {}; }

 protected:
  virtual void DefaultHandler(TMessage& Message);

 private:
  friend class TApplication;
  void ResizeBackBuffer(int32_t AWidth, int32_t AHeight);
  void AddDirtyRect(TRect R);
  void SizeChanged(bool Notify);

  int32_t FLeft = 0;
  int32_t FTop = 0;
  int32_t FClientWidth = 0;
  int32_t FClientHeight = 0;
  TFormStyle FFormStyle = fsNormal;
  TBitmap FBackBuffer;
  TRect FDirty;
  std::vector<TRect> FDirtyRects;
  bool FVisible = false;
  bool FPlaceReported = false;
  bool FKnownToHost = false;  // FormConstructed was reported and FormDestroying not yet
};

// The application object: the main form, activation events, the message
// loop (run by the host), termination and minimizing.
class TApplication : public TObject {
 public:
  TNotifyEvent OnActivate, OnDeactivate;

  void Initialize() {}
  // Creates a form; the first one created is the main form. The form's
  // OnCreate runs now.
  template <class T>
  void CreateForm(T*& Reference) {
    auto form = std::make_unique<T>();
    Reference = form.get();
    AddForm(std::move(form));
  }
  TForm* MainForm() const { return FMainForm; }
  // Runs the host's message loop until Terminate; then destroys the forms
  // in reverse order of creation (their OnDestroy runs).
  void Run();
  void Terminate();
  // Terminate for a stop the session asked for: nobody may be there to
  // answer a box, and the session expects the program gone at once, so
  // from now on errors (a settings file that cannot be written) go to
  // standard error instead.
  void TerminateUnattended();
  bool Terminated() const { return FTerminated; }
  void Minimize();
  // The standard error box (standard error once the end is unattended);
  // the program goes on.
  void ShowException(const std::exception& E);
  // Destroys all forms now (Run does this at its end; tests call it) and
  // leaves the application as it was before the first CreateForm.
  void DestroyForms();
  // For a process that ends while Run's message loop runs (exit() from
  // inside the host): runs every form's OnDestroy, in reverse order of
  // creation, without telling the host; the forms are left to the end of
  // the process.
  void DestroyFormsAtExit();
  // Called by the host when the program becomes active or inactive.
  void Activate();
  void Deactivate();

  ~TApplication() override;

 private:
  void AddForm(std::unique_ptr<TForm> Form);
  std::vector<std::unique_ptr<TForm>> FForms;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FUnattended = false;
};

// The one application object.
TApplication& Application();

// The desktop as the host reports it: every screen's rectangle in desktop
// coordinates (none without a host that knows them).
std::vector<TRect> MonitorRects();
// A window's place and width.
struct TWindowPlace {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};
// Where a window stays usable: its width within MinWidth and the width of
// the virtual desktop (the screens' bounding box), and its place moved the
// shortest way so that a Grip x Grip square of its top rows lies on one
// screen, within the columns left of the Reserve at its right end. Without
// screens the place is kept. Safe for any 32-bit input.
TWindowPlace KeepOnScreens(const TWindowPlace& Place, int32_t MinWidth, int32_t Grip,
                           int32_t Reserve, const std::vector<TRect>& Screens);
