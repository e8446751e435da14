/*
 * Asks the desktop session not to go idle and lets it go again, through one of three ways picked
 * at construction: the screen saver's D-Bus service, the portal's Inhibit, or the X screen saver
 * extension. SetInhibited only records the wish in FWanted; Take then suspends X11 at once or
 * starts an asynchronous D-Bus call and sets FPending. Answered stores the cookie or request path
 * and sets FHeld, or moves to the next way on an error. Release undoes a held inhibition, and it
 * must come after the answer, since the cookie or path comes from there.
 */
#include "shell/IdleInhibitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "shell/DesktopBus.h"

#if PELVANCE_HAVE_XCB_SCREENSAVER
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#endif

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Reason = QStringLiteral("Reading: the line scrolls by itself");
// The portal's flag for "the session must not become idle".
constexpr uint32_t PortalIdle = 8;
// How long the program waits, as it ends, for the session to take note.
constexpr int EndTimeoutMs = 1000;

// Whether the bus has the service now, or starts it when asked.
bool Offers(QDBusConnection& Bus, const QString& Service) {
  // With no bus interface the service counts as absent. A service the bus can start on demand
  // counts as offered even if it is not running yet.
  QDBusConnectionInterface* bus = Bus.interface();
  if (bus == nullptr) return false;
  if (bus->isServiceRegistered(Service)) return true;
  const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(Service);
}

#if PELVANCE_HAVE_XCB_SCREENSAVER
xcb_connection_t* X11Connection() {
  // Only on Qt's xcb platform is there an X connection. Anywhere else this is null, so
  // X11CanSuspend is false and X11Suspend does nothing.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Suspending came with version 1.1 of the extension.
bool X11CanSuspend() {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr) return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (ext == nullptr || !ext->present) return false;
  // The reply is malloc'ed by xcb, hence std::free, and it is null when the query fails. For
  // example, server 1.0 gives false, and 1.1 or 2.0 gives true.
  std::unique_ptr<xcb_screensaver_query_version_reply_t, decltype(&std::free)> version(
      xcb_screensaver_query_version_reply(c, xcb_screensaver_query_version(c, 1, 1), nullptr),
      &std::free);
  return version != nullptr &&
         (version->server_major_version > 1 ||
          (version->server_major_version == 1 && version->server_minor_version >= 1));
}

void X11Suspend(bool Value) {
  if (xcb_connection_t* c = X11Connection()) {
    xcb_screensaver_suspend(c, Value ? 1 : 0);
    // Without the flush the request could sit in xcb's output buffer until some later request goes
    // out.
    xcb_flush(c);
  }
}
#else
bool X11CanSuspend() {
  return false;
}
void X11Suspend(bool) {}
#endif

}  // namespace

// Probes every way in order, once, at construction.
TIdleInhibitor::TIdleInhibitor() : FWay(FirstWay(iwScreenSaver)) {}

TIdleInhibitor::~TIdleInhibitor() {
  FWanted = false;
  Release(true);
}

TIdleInhibitor::TWay TIdleInhibitor::FirstWay(TWay From) {
  std::optional<QDBusConnection> bus = SessionBus();
  // The ways are tried in enum order from From on. For example, From == iwPortal skips the screen
  // saver. Without a session bus only X11 can remain.
  if (From <= iwScreenSaver && bus && Offers(*bus, ScreenSaverService)) return iwScreenSaver;
  if (From <= iwPortal && bus && Offers(*bus, PortalService)) return iwPortal;
  if (From <= iwX11 && X11CanSuspend()) return iwX11;
  return iwNone;
}

void TIdleInhibitor::SetInhibited(bool Value) {
  // A repeated value changes nothing.
  if (Value == FWanted) return;
  FWanted = Value;
  if (Value) {
    // While a call is pending, its answer reads FWanted and takes care of the new wish.
    if (!FHeld && !FPending) Take();
  } else {
    Release(false);
  }
}

void TIdleInhibitor::Take() {
  // X11 suspension is immediate and needs no answer, so it is held right away.
  if (FWay == iwX11) {
    X11Suspend(true);
    FHeld = true;
    return;
  }
  if (FWay == iwNone) return;
  std::optional<QDBusConnection> bus = SessionBus();
  if (!bus) {
    // FirstWay(iwX11) yields iwX11 or iwNone, and neither reaches this branch again, so the retry
    // ends.
    FWay = FirstWay(iwX11);
    Take();
    return;
  }
  QDBusMessage call;
  if (FWay == iwScreenSaver) {
    call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                          QStringLiteral("Inhibit"));
    // The screen saver takes an application name and a reason, and answers with a uint32 cookie
    // (read in Answered).
    call << QStringLiteral("Pelvance") << Reason;
  } else {
    call = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                          QStringLiteral("org.freedesktop.portal.Inhibit"),
                                          QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("reason"), Reason);
    // The portal takes an empty parent window, the flags and the options, and answers with a
    // request object path.
    call << QString() << PortalIdle << options;
  }
  FPending = true;
  // The watcher is a child of this, so it is destroyed along with the inhibitor.
  auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* W) {
    // Deleted once the handler has returned, not inside its own signal.
    W->deleteLater();
    Answered(*W);
  });
}

void TIdleInhibitor::Answered(QDBusPendingCallWatcher& Call) {
  FPending = false;
  if (Call.isError()) {
    // The service is there but refuses: the next way the session offers.
    FWay = FirstWay(TWay(FWay + 1));
    if (FWanted) Take();
    return;
  }
  if (FWay == iwScreenSaver) {
    QDBusPendingReply<uint32_t> reply = Call;
    FCookie = reply.value();
  } else {
    QDBusPendingReply<QDBusObjectPath> reply = Call;
    FRequest = reply.value().path();
  }
  FHeld = true;
  // The program stopped asking while the call was on its way, so the fresh inhibition is let go at
  // once.
  if (!FWanted) Release(false);
}

void TIdleInhibitor::Release(bool Wait) {
  if (!FHeld) return;  // a call still on its way is let go when answered
  FHeld = false;
  if (FWay == iwX11) {
    X11Suspend(false);
    return;
  }
  std::optional<QDBusConnection> bus = SessionBus();
  // FHeld is already cleared, so without a bus the release is simply dropped.
  if (!bus) return;
  QDBusMessage call;
  if (FWay == iwScreenSaver) {
    call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                          QStringLiteral("UnInhibit"));
    call << FCookie;
  } else {
    call = QDBusMessage::createMethodCall(PortalService, FRequest,
                                          QStringLiteral("org.freedesktop.portal.Request"),
                                          QStringLiteral("Close"));
  }
  // Only the destructor blocks, for at most EndTimeoutMs. Otherwise the release is sent without
  // waiting, and reading goes on.
  if (Wait)
    bus->call(call, QDBus::Block, EndTimeoutMs);
  else
    bus->send(call);
}
