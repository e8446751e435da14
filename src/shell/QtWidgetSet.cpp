#include "shell/QtWidgetSet.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QObject>
#include <QScreen>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/os/MMSystem.h"
#include "platform/os/Messages.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
#include "shell/FormDialogs.h"
#include "shell/FormWindow.h"
#include "shell/IdleInhibitor.h"
#include "shell/LockWatch.h"
#include "shell/MenuPopup.h"
#include "shell/QtText.h"
#include "shell/StdDialogs.h"
#include "shell/TickPump.h"

TQtWidgetSet::TQtWidgetSet() : FWakeTarget(std::make_unique<QObject>()) {
  // The main form's window ends the program through the form, never by
  // Qt's own rule of the last window closed (a closed dialog would do it).
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, FWakeTarget.get(),
                   [this](Qt::ApplicationState State) {
                     bool active = State == Qt::ApplicationActive;
                     if (active == FActive) return;
                     FActive = active;
                     FTicks->CatchUp();
                     RunGuarded([active] {
                       if (active)
                         Application().Activate();
                       else
                         Application().Deactivate();
                     });
                   });
  FTicks = std::make_unique<TTickPump>([this] { RunTicks(); });
}

TQtWidgetSet::~TQtWidgetSet() {
  // The session may blank the screen again from here on.
  FLockWatch.reset();
  FInhibitor.reset();
}

void TQtWidgetSet::PrepareEnvironment() {
  const std::string platform =
      PreferredPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
  if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
  // Qt's own scaling would draw the reading window's pixels as blocks of
  // several screen pixels. Without it the desktop's resolution reaches the
  // program as its logical DPI (Xft.dpi, QT_FONT_DPI): the reader's fonts,
  // the dialogs and the menus grow in screen pixels, and the line stays
  // pixel-exact. A scale the user asks Qt for explicitly is left alone.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING") &&
      !qEnvironmentVariableIsSet("QT_SCALE_FACTOR") &&
      !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
  // Scrolling sends a few small rectangles to the X server many times a
  // second. Through shared memory each of them costs a completion event and
  // a wakeup of two of our threads; sent over the socket they cost neither,
  // and the copy is a few hundred bytes. A user's own choice stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

std::string PreferredPlatform(const char* QpaPlatform, const char* Display) {
  // On a Wayland desktop Qt would talk Wayland, where a window can neither
  // place itself nor stay on top, and where the compositor never says where
  // it is. Through Xwayland (DISPLAY) the reader keeps its place and "Always
  // stay on top". A platform the user names stands.
  if (QpaPlatform != nullptr && *QpaPlatform != 0) return {};
  if (Display == nullptr || *Display == 0) return {};
  return "xcb";
}

TFormWindow* TQtWidgetSet::WindowOf(const TForm& Form) const {
  return FMainWindow != nullptr && &FMainWindow->Form() == &Form ? FMainWindow.get() : nullptr;
}

QWidget* TQtWidgetSet::DialogParent() const {
  // Dialogs stay above the reading window, even one that stays on top.
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  return FMainWindow.get();
}

void TQtWidgetSet::FormConstructed(TForm& Form) {
  if (&Form != Application().MainForm() || FMainWindow != nullptr) return;
  FMainWindow = std::make_unique<TFormWindow>(Form);
  FMainWindow->SetTickPump(FTicks.get());
  // What the form was given before the host knew it.
  FMainWindow->ApplyBounds(Form.Left(), Form.Top(), Form.ClientWidth(), Form.ClientHeight());
  FMainWindow->ApplyStayOnTop(Form.FormStyle() == fsStayOnTop);
}

void TQtWidgetSet::FormDestroying(TForm& Form) {
  if (WindowOf(Form) != nullptr) FMainWindow.reset();
}

void TQtWidgetSet::SetFormBounds(TForm& Form, int32_t Left, int32_t Top, int32_t ClientWidth,
                                 int32_t ClientHeight) {
  if (TFormWindow* w = WindowOf(Form)) w->ApplyBounds(Left, Top, ClientWidth, ClientHeight);
}

void TQtWidgetSet::SetStayOnTop(TForm& Form, bool OnTop) {
  if (TFormWindow* w = WindowOf(Form)) w->ApplyStayOnTop(OnTop);
}

std::vector<TRect> TQtWidgetSet::Screens() {
  std::vector<TRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    rects.push_back(Rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));
  }
  return rects;
}

void TQtWidgetSet::InvalidateForm(TForm& Form) {
  TFormWindow* w = WindowOf(Form);
  if (w == nullptr) return;
  // While posted messages are handled, what they invalidate waits in the
  // form, and the window shows it once they are all done.
  if (!FDraining) w->ScheduleRepaint(false);
}

// A dialog, box or menu runs an event loop of its own, perhaps inside a
// handler of posted messages: for as long as it is open, what is
// invalidated is painted as usual rather than waiting for the handler to
// return, and what already waits goes to Qt now.
class TQtWidgetSet::TModalScope {
 public:
  explicit TModalScope(TQtWidgetSet& WidgetSet)
      : FWidgetSet(WidgetSet), FDraining(std::exchange(WidgetSet.FDraining, false)) {
    if (FDraining && WidgetSet.FMainWindow != nullptr &&
        !WidgetSet.FMainWindow->Form().DirtyRects().empty())
      WidgetSet.FMainWindow->ScheduleRepaint(false);
  }
  ~TModalScope() { FWidgetSet.FDraining = FDraining; }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

 private:
  TQtWidgetSet& FWidgetSet;
  bool FDraining;
};

TModalResult TQtWidgetSet::ShowModal(TForm& Form) {
  TModalScope modal(*this);
  return ShowFormDialog(Form, DialogParent());
}

void TQtWidgetSet::RunMessageLoop() {
  // Terminate may come before the loop (from a form's creation); Qt would
  // forget a quit asked for then, and the window need not show at all.
  if (FTerminating) return;
  if (FMainWindow != nullptr) FMainWindow->ShowAsMainWindow();
  QApplication::exec();
}

void TQtWidgetSet::Terminate() {
  FTerminating = true;
  QCoreApplication::quit();
}

void TQtWidgetSet::Minimize() {
  if (FMainWindow != nullptr) FMainWindow->showMinimized();
}

void TQtWidgetSet::ShowException(const std::exception& E) {
  // The standard error box: the message as a sentence.
  std::string message = E.what();
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  TModalScope modal(*this);
  // Titled with the program's name as the desktop shows it, not with the
  // name of its file.
  QMessageBox::critical(DialogParent(), QStringLiteral("Pelvance"), MessageToQString(message));
}

void TQtWidgetSet::PopupMenu(TPopupMenu& Menu, int32_t ScreenX, int32_t ScreenY) {
  TModalScope modal(*this);
  ShowPopupMenu(Menu, ScreenX, ScreenY, DialogParent());
}

bool TQtWidgetSet::ExecuteOpenDialog(TOpenDialog& Dialog) {
  TModalScope modal(*this);
  return ::ExecuteOpenDialog(Dialog, DialogParent());
}

bool TQtWidgetSet::ExecuteColorDialog(TColorDialog& Dialog) {
  return ::ExecuteColorDialog(Dialog, DialogParent());
}

bool TQtWidgetSet::ExecuteFontDialog(TFontDialog& Dialog) {
  TModalScope modal(*this);
  return ::ExecuteFontDialog(Dialog, DialogParent());
}

bool TQtWidgetSet::InputQuery(const std::string& Caption, const std::string& Prompt,
                              std::string& Value) {
  TModalScope modal(*this);
  return ExecuteInputQuery(Caption, Prompt, Value, DialogParent());
}

bool TQtWidgetSet::ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

std::string TQtWidgetSet::ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void TQtWidgetSet::MessageBeep(uint32_t) {
  QApplication::beep();
}

void TQtWidgetSet::KeepAwake(bool Reading) {
  if (Reading && FInhibitor == nullptr) {
    FInhibitor = std::make_unique<TIdleInhibitor>();
    // A lock matters only to a line that moves by itself.
    FLockWatch = std::make_unique<TLockWatch>();
  }
  if (FInhibitor != nullptr) FInhibitor->SetInhibited(Reading);
}

void TQtWidgetSet::WakeUp() {
  // A scroll tick posted by a timer callback: handled when they return.
  if (std::this_thread::get_id() == FThread && FRunningTimers) return;
  QMetaObject::invokeMethod(
      FWakeTarget.get(), [this] { DrainPostedMessages(); }, Qt::QueuedConnection);
}

void TQtWidgetSet::RunTicks() {
  const bool outer = std::exchange(FRunningTimers, true);
  RunGuarded([] { DispatchTimers(0); });
  FRunningTimers = outer;
  DrainPostedMessages();
}

void TQtWidgetSet::DrainPostedMessages() {
  const bool outer = std::exchange(FDraining, true);
  RunGuarded([] { ProcessPostedMessages(); });
  FDraining = outer;
  // A scroll tick changes a few columns; painting them right here spares
  // the event loop a second round (and a wakeup) for Qt's update request.
  if (!outer && FMainWindow != nullptr && !FMainWindow->Form().DirtyRects().empty())
    FMainWindow->ScheduleRepaint(true);
}
