#include "shell/FormWindow.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "platform/os/Messages.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
#include "shell/QtText.h"
#include "shell/TickPump.h"
#include "shell/WindowPlace.h"

namespace {

QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

TRect ToTRect(const QRect& R) {
  return Rect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height());
}

TMouseButton ButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

// The local files among what a file manager drags (text/uri-list); links to
// anything else (web pages, remote shares) are not files the form can read.
std::vector<std::string> LocalFilesOf(const QMimeData* Data) {
  std::vector<std::string> names;
  if (Data == nullptr || !Data->hasUrls()) return names;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) names.push_back(QStringToFileName(url.toLocalFile()));
  return names;
}

bool IsFormButton(Qt::MouseButton Button) {
  return Button == Qt::LeftButton || Button == Qt::RightButton || Button == Qt::MiddleButton;
}

TRepaintObserver GRepaintObserver = nullptr;

void TellRepaint(const QRegion& Area) {
  if (GRepaintObserver == nullptr) return;
  long long pixels = 0;
  for (const QRect& r : Area) pixels += qint64(r.width()) * r.height();
  GRepaintObserver(pixels);
}

// Draws Area of the form's back buffer at the same place of Device; what
// the buffer does not cover (while the window system's size runs ahead of
// the form's) gets the form's colour.
void DrawBackBuffer(TForm& Form, QPaintDevice& Device, const QRegion& Area) {
  QPainter painter(&Device);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  TBitmap& buffer = Form.BackBuffer();
  QRect bufferRect;
  if (!buffer.Empty()) {
    // The back buffer's 0x00RRGGBB words are an RGB32 image as they stand:
    // wrapped, not copied, and drawn one pixel to one pixel.
    bufferRect = QRect(0, 0, buffer.Width(), buffer.Height());
    QImage image(reinterpret_cast<const uchar*>(buffer.Bits()), buffer.Width(), buffer.Height(),
                 qsizetype(buffer.Width()) * 4, QImage::Format_RGB32);
    for (const QRect& r : Area& bufferRect) painter.drawImage(r.topLeft(), image, r);
  }
  const QRegion rest = Area - QRegion(bufferRect);
  if (!rest.isEmpty()) {
    const TColor c = Form.Color;
    const QColor color(GetRValue(c), GetGValue(c), GetBValue(c));
    for (const QRect& r : rest) painter.fillRect(r, color);
  }
}

// Copies Area of the back buffer into Image, a backing store's picture one
// pixel to one pixel, as a painter would but without one (which costs more
// than the copy of a few columns); false for a picture of another kind.
bool CopyBackBuffer(TForm& Form, QImage& Image, const QRegion& Area) {
  const QImage::Format format = Image.format();
  const bool opaque = format == QImage::Format_RGB32;
  if (!opaque && format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32)
    return false;
  if (Image.devicePixelRatio() != 1.0) return false;
  const TBitmap& buffer = Form.BackBuffer();
  const QRect bufferRect(0, 0, buffer.Width(), buffer.Height());
  if (!bufferRect.contains(Area.boundingRect()) || !Image.rect().contains(Area.boundingRect()))
    return false;
  for (const QRect& r : Area)
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const uint32_t* from = buffer.ScanLine(y) + r.left();
      auto* to = reinterpret_cast<uint32_t*>(Image.scanLine(y)) + r.left();
      for (int x = 0; x < r.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
  return true;
}

}  // namespace

void SetRepaintObserver(TRepaintObserver Observer) {
  GRepaintObserver = Observer;
}

namespace {
// Qt's keys and the virtual-key codes the form is given for them; the
// letters, digits and function keys run in blocks and are reckoned apart.
struct TKeyPair {
  int QtKey;
  uint16_t VirtualKey;
};
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // "+" is the shifted "=" key, or the keypad's; "_" the shifted "-".
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
};
}  // namespace

uint16_t VirtualKeyOf(int QtKey) {
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return uint16_t('A' + (QtKey - Qt::Key_A));
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return uint16_t('0' + (QtKey - Qt::Key_0));
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return uint16_t(VK_F1 + (QtKey - Qt::Key_F1));
  for (const TKeyPair& pair : KeyTable)
    if (pair.QtKey == QtKey) return pair.VirtualKey;
  return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState s = 0;
  if (Modifiers & Qt::ShiftModifier) s |= ssShift;
  if (Modifiers & Qt::AltModifier) s |= ssAlt;
  if (Modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (Buttons & Qt::LeftButton) s |= ssLeft;
  if (Buttons & Qt::RightButton) s |= ssRight;
  if (Buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TFormWindow::TFormWindow(TForm& Form) : QWidget(nullptr), FForm(Form) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // The form paints every pixel of what it invalidates from its back
  // buffer: Qt must neither erase nor fill a background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // the cursor follows the zones under it
  setMinimumSize(1, 1);
  FFrameTimer.setSingleShot(true);
  FFrameTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FFrameTimer, &QTimer::timeout, this, [this] { ScheduleRepaint(true); });
  // Files from a file manager; the form says whether it takes them.
  setAcceptDrops(true);
}

void TFormWindow::ApplyBounds(int32_t Left, int32_t Top, int32_t ClientWidth,
                              int32_t ClientHeight) {
  // Qt has no windows of size 0; such a form shows as one pixel. Qt's
  // rectangles are plain ints whose right edge must not overflow, and no
  // window system has coordinates anywhere near that far out.
  auto coord = [](int32_t V) { return std::clamp<int32_t>(V, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
  QRect r(coord(Left), coord(Top), std::clamp<int32_t>(ClientWidth, 1, QWIDGETSIZE_MAX),
          std::clamp<int32_t>(ClientHeight, 1, QWIDGETSIZE_MAX));
  if (geometry() != r) setGeometry(r);
}

void TFormWindow::ApplyStayOnTop(bool OnTop) {
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, OnTop);
  if (flags == windowFlags()) return;
  if (QWindow* w = windowHandle()) {
    // setWindowFlags would recreate and hide the window (a flicker); the
    // native window takes the hint in place instead.
    overrideWindowFlags(flags);
    w->setFlags(flags);
    if (OnTop && isVisible()) raise();
  } else {
    setWindowFlags(flags);
  }
}

void TFormWindow::ScheduleRepaint(bool Now) {
  // Inside paintEvent the form is painting what is dirty right now.
  if (FPainting) return;
  if (FFrameNs == 0) {
    // The screen's refresh rate, within what any display does.
    const QScreen* s = screen();
    const qreal hz = std::clamp<qreal>(s != nullptr ? s->refreshRate() : 60, 24, 240);
    FFrameNs = qint64(1e9 / hz);
  }
  const qint64 since = FSinceRepaint.isValid() ? FSinceRepaint.nsecsElapsed() : FFrameNs;
  if (since < FFrameNs) {
    // Too soon after the last repaint: the rectangles wait in the form.
    // When the scroll ticks faster than the screen refreshes, a later tick
    // finds the time up and takes them along, in a wakeup the program has
    // anyway; the timer serves only when no tick comes, within two
    // refreshes.
    if (!FFrameTimer.isActive()) FFrameTimer.start(int((2 * FFrameNs - since + 999999) / 1000000));
    return;
  }
  FFrameTimer.stop();
  if (Now)
    RepaintNow();
  else
    for (const TRect& r : FForm.DirtyRects()) update(ToQRect(r));
}

void TFormWindow::RepaintNow() {
  if (!isVisible()) return;
  FSinceRepaint.start();
  if (PresentDirtyRects()) {
    // Nothing more reaches the screen before the next refresh: the ticks
    // due until then only mark rectangles that wait for the first tick
    // after it. Their wakeups are held back to that tick, which runs them
    // all back to back and shows the same picture at the same moment with
    // one wakeup instead of several. Not where that tick comes two
    // refreshes or more from now, when the frame timer would show the
    // waiting rectangles first.
    const qint64 since = FSinceRepaint.nsecsElapsed();
    if (FTicks != nullptr) FTicks->Hold(FFrameNs - since, 2 * FFrameNs - since);
    // Marked while painting: with the next repaint.
    if (!FForm.DirtyRects().empty()) ScheduleRepaint(false);
    return;
  }
  QRegion dirty;
  for (const TRect& r : FForm.DirtyRects()) dirty += ToQRect(r);
  repaint(dirty);
}

bool TFormWindow::PresentDirtyRects() {
  // A scroll tick changes a few columns. Through Qt's paint cycle they would
  // cost a paint event and its bookkeeping each; copied into the backing
  // store here they cost the copy, and the store stays the one picture of
  // the window that Qt shows again on every expose. Where the store does not
  // match the window (not yet exposed, or resized and not yet repainted) Qt
  // must bring it up to date first, with its own cycle.
  QBackingStore* store = backingStore();
  QWindow* window = windowHandle();
  if (store == nullptr || window == nullptr || !window->isExposed() || store->size() != size())
    return false;
  const TRect painted = FForm.DirtyRect();
  QRegion area;
  for (const TRect& r : FForm.DirtyRects()) area += ToQRect(r);
  area &= rect();
  FPainting = true;
  RunGuarded([&] { FForm.Paint(); });
  FPainting = false;
  if (painted.IsEmpty() || area.isEmpty()) return true;
  store->beginPaint(area);
  if (QPaintDevice* device = store->paintDevice()) {
    if (device->devType() != QInternal::Image ||
        !CopyBackBuffer(FForm, *static_cast<QImage*>(device), area))
      DrawBackBuffer(FForm, *device, area);
  }
  store->endPaint();
  if (!FPresenterTried || (FPresenter != nullptr && !FPresenter->Serves(*this))) {
    FPresenterTried = true;
    FPresenter = TX11Presenter::Create(*this);
  }
  std::vector<TRect> rects;
  if (FPresenter != nullptr)
    for (const QRect& r : area) rects.push_back(ToTRect(r));
  // The store now holds these pixels, and Qt sends them from it whenever
  // the window system asks again; the presenter only sends them sooner.
  if (FPresenter == nullptr || !FPresenter->Present(FForm.BackBuffer(), rects))
    store->flush(area, window);
  TellRepaint(area);
  return true;
}

void TFormWindow::ShowAsMainWindow() {
  setWindowTitle(AnsiToQString(FForm.Caption));
  FForm.SetVisible(true);
  show();
  activateWindow();
  // A window is told its size when it first shows, whether or not the size
  // changed: the form lays itself out for it then.
  RunGuarded([&] {
    if (FForm.OnResize) FForm.OnResize(&FForm);
  });
}

bool TFormWindow::event(QEvent* Event) {
  // A new native window (made when the window is shown, or made again).
  if (Event->type() == QEvent::WinIdChange || Event->type() == QEvent::Show) WatchNativeWindow();
  return QWidget::event(Event);
}

void TFormWindow::WatchNativeWindow() {
  QWindow* w = windowHandle();
  if (w == nullptr || w == FWatched) return;
  FWatched = w;
  w->installEventFilter(this);
}

bool TFormWindow::eventFilter(QObject* Watched, QEvent* Event) {
  // What comes from the window system reaches the native window first.
  if (Watched == FWatched && Event->spontaneous() && FTicks != nullptr) FTicks->CatchUp();
  return QWidget::eventFilter(Watched, Event);
}

void TFormWindow::paintEvent(QPaintEvent* Event) {
  // The first paint after the map: a window that the window system left
  // where it was asked to be has had no move to report its place.
  if (FPlaceWanted) ReportPlace();
  FSinceRepaint.start();
  FFrameTimer.stop();
  const QRegion area = Event->region();
  QRegion shown;
  FPainting = true;
  RunGuarded([&] {
    // What Qt asks for (an exposed part, say) is painted anew as well as
    // what the form marked itself.
    for (const QRect& r : area) FForm.InvalidateRect(ToTRect(r));
    for (const TRect& r : FForm.DirtyRects()) shown += ToQRect(r);
    FForm.Paint();
  });
  FPainting = false;

  DrawBackBuffer(FForm, *this, area);
  TellRepaint(area);

  // Marked while painting, or more than what Qt let us draw: once more.
  for (const TRect& r : FForm.DirtyRects()) shown += ToQRect(r);
  for (const QRect& r : shown - area) update(r);
}

void TFormWindow::keyPressEvent(QKeyEvent* Event) {
  RunGuarded([&] {
    TShiftState shift = ShiftStateOf(Event->modifiers(), QGuiApplication::mouseButtons());
    uint16_t key = VirtualKeyOf(Event->key());
    if (key != 0) FForm.KeyDown(key, shift);
    // The character of the key comes after the key itself, as one byte of
    // the user's code page; keys without a character give none.
    std::string text = QStringToAnsi(Event->text());
    if (text.size() == 1) {
      char ch = text[0];
      FForm.KeyPress(ch);
    }
  });
}

int32_t TFormWindow::HitTest(QPoint Local) const {
  // The form converts the screen position back with its own idea of where
  // the window is, so it gets the position in that same frame.
  TPoint screen = FForm.ClientToScreen(Point(Local.x(), Local.y()));
  TMessage m{WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y), 0};
  FForm.Dispatch(m);
  return int32_t(m.Result);
}

void TFormWindow::mousePressEvent(QMouseEvent* Event) {
  RunGuarded([&] { PressButton(Event); });
}

void TFormWindow::PressButton(QMouseEvent* Event) {
  Qt::MouseButton button = Event->button();
  if (!IsFormButton(button)) return;
  // The first button of a new press: whatever an earlier press was doing
  // is over (a menu or dialog opened by it may have taken its release).
  if (Event->buttons() == button) FDrag = dmNone;
  QPoint local = Event->position().toPoint();
  TShiftState shift = ShiftStateOf(Event->modifiers(), Event->buttons());

  if (FDrag == dmClient) {
    FForm.MouseDown(ButtonOf(button), shift, local.x(), local.y());
    return;
  }
  if (FDrag != dmNone) return;

  int32_t hit = HitTest(local);
  if (hit == HTCAPTION || hit == HTLEFT || hit == HTRIGHT) {
    if (button == Qt::RightButton && hit == HTCAPTION) {
      TPoint screen = FForm.ClientToScreen(Point(local.x(), local.y()));
      TMessage m{WM_NCRBUTTONDOWN, WPARAM(hit), MakeLParam(screen.X, screen.Y), 0};
      FForm.Dispatch(m);
      return;
    }
    if (button != Qt::LeftButton) return;
    FDragStart = Event->globalPosition().toPoint();
    FDragGeometry = geometry();
    QWindow* w = windowHandle();
    if (hit == HTCAPTION) {
      FDrag = w != nullptr && w->startSystemMove() ? dmSystem : dmMove;
    } else {
      Qt::Edge edge = hit == HTLEFT ? Qt::LeftEdge : Qt::RightEdge;
      if (w != nullptr && w->startSystemResize(edge))
        FDrag = dmSystem;
      else
        FDrag = hit == HTLEFT ? dmSizeLeft : dmSizeRight;
    }
    return;
  }
  FDrag = dmClient;
  FForm.MouseDown(ButtonOf(button), shift, local.x(), local.y());
}

void TFormWindow::mouseMoveEvent(QMouseEvent* Event) {
  RunGuarded([&] {
    QPoint delta = Event->globalPosition().toPoint() - FDragStart;
    QRect g = FDragGeometry;
    switch (FDrag) {
      case dmMove:
        move(g.topLeft() + delta);
        break;
      case dmSizeRight:
        ApplyBounds(g.x(), g.y(), std::max(g.width() + delta.x(), 1), height());
        break;
      case dmSizeLeft: {
        // The right edge stays where it was.
        int32_t w = std::max(g.width() - delta.x(), 1);
        ApplyBounds(g.x() + g.width() - w, g.y(), w, height());
        break;
      }
      case dmNone:
        UpdateCursor(Event->position().toPoint());
        break;
      default:
        break;
    }
  });
}

void TFormWindow::mouseReleaseEvent(QMouseEvent* Event) {
  RunGuarded([&] {
    Qt::MouseButton button = Event->button();
    TDragMode drag = FDrag;
    if (Event->buttons() == Qt::NoButton || (drag != dmClient && button == Qt::LeftButton))
      FDrag = dmNone;
    // Only a press the form itself received gets its release; the end of a
    // move or resize is the window system's business.
    if (drag == dmClient && IsFormButton(button)) {
      QPoint local = Event->position().toPoint();
      FForm.MouseUp(ButtonOf(button), ShiftStateOf(Event->modifiers(), Event->buttons()), local.x(),
                    local.y());
    }
    if (FDrag == dmNone) UpdateCursor(Event->position().toPoint());
  });
}

void TFormWindow::UpdateCursor(QPoint Local) {
  int32_t hit = HitTest(Local);
  if (hit == HTLEFT || hit == HTRIGHT)
    setCursor(Qt::SizeHorCursor);
  else
    unsetCursor();
}

void TFormWindow::moveEvent(QMoveEvent*) {
  // Before the window is shown, its place is only what the program asked
  // for; the window system has not placed it yet.
  if (isVisible()) ReportPlace();
}

void TFormWindow::showEvent(QShowEvent*) {
  // The window is about to be mapped: its place is the window system's once
  // it is, which the first move or paint after this reports.
  FPlaceWanted = true;
  ReportPlace();
}

void TFormWindow::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // Minimized, by the strip's box or by the window system: nobody watches
  // the line, so it waits.
  if (Event->type() == QEvent::WindowStateChange && isMinimized())
    RunGuarded([] { Application().Away(); });
}

void TFormWindow::ReportPlace() {
  // Only a place the window system gave a mapped window reaches the form:
  // what Qt holds before that (a window manager has not placed the frame
  // yet, an error box held the start up, the program ends before the map)
  // or on Wayland, where compositors never say, is a guess that must not
  // reach the settings.
  RunGuarded([&] {
    if (const std::optional<QPoint> place = WindowSystemPlace(*this)) {
      FPlaceWanted = false;
      FForm.HostMoved(place->x(), place->y());
    }
  });
}

void TFormWindow::resizeEvent(QResizeEvent*) {
  RunGuarded([&] {
    // The height is the form's own (it follows the fonts); only the width
    // is the user's.
    if (width() != FForm.ClientWidth()) FForm.HostResized(width(), FForm.ClientHeight());
  });
}

void TFormWindow::closeEvent(QCloseEvent* Event) {
  // The window system's close ends the program the same way "Exit" does;
  // the window goes when the form is destroyed.
  Event->ignore();
  RunGuarded([] { Application().Terminate(); });
}

void TFormWindow::dragEnterEvent(QDragEnterEvent* Event) {
  if (FForm.OnDropFiles && !LocalFilesOf(Event->mimeData()).empty()) Event->acceptProposedAction();
}

void TFormWindow::dropEvent(QDropEvent* Event) {
  std::vector<std::string> names = LocalFilesOf(Event->mimeData());
  if (names.empty()) return;
  Event->acceptProposedAction();
  // The form may open a modal box (an error) in answer: the drag source
  // should not wait for that, so the form hears of the drop once the drag
  // is over.
  QMetaObject::invokeMethod(
      this, [this, names] { RunGuarded([&] { FForm.DropFiles(names); }); }, Qt::QueuedConnection);
}

bool TFormWindow::focusNextPrevChild(bool) {
  // Tab is a key like any other for the form.
  return false;
}
