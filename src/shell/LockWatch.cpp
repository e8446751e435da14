/*
 * Watches for the session locking or its screen saver starting, and reports either as
 * Application().Away. The constructor subscribes to ActiveChanged on the session bus. It then asks
 * logind on the system bus, asynchronously, for this process's session, and SessionFound
 * subscribes to that session's Lock signal. If looking the session up by PID fails, one more
 * lookup is made through XDG_SESSION_ID.
 */
#include "shell/LockWatch.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <cstdlib>

#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
#include "shell/DesktopBus.h"

namespace {

const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops send the screen saver's signals from one of these objects, or both.
const QString ScreenSaverPaths[] = {QStringLiteral("/org/freedesktop/ScreenSaver"),
                                    QStringLiteral("/ScreenSaver")};
const QString LoginService = QStringLiteral("org.freedesktop.login1");

void GoneAway() {
  // An exception from Away ends in the error box instead of reaching Qt's event loop.
  RunGuarded([] { Application().Away(); });
}

}  // namespace

TLockWatch::TLockWatch() {
  if (std::optional<QDBusConnection> bus = SessionBus()) {
    // From whichever program is the session's screen saver now.
    for (const QString& path : ScreenSaverPaths)
      bus->connect(QString(), path, ScreenSaverInterface, QStringLiteral("ActiveChanged"), this,
                   SLOT(ScreenSaverActiveChanged(bool)));
  }
  if (std::optional<QDBusConnection> bus = SystemBus()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        LoginService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    call << uint32_t(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* W) {
      W->deleteLater();
      SessionFound(*W, true);
    });
  }
}

void TLockWatch::SessionFound(QDBusPendingCallWatcher& Call, bool ByPid) {
  std::optional<QDBusConnection> bus = SystemBus();
  if (!bus) return;
  if (Call.isError()) {
    // A program started outside the session's process tree (by a service
    // manager, say) still names its session in the environment.
    const char* id = std::getenv("XDG_SESSION_ID");
    // The environment fallback is tried only after the PID lookup. A failed GetSession (ByPid
    // false) ends the search, so logind is asked at most twice.
    if (!ByPid || id == nullptr || *id == 0) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        LoginService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    call << QString::fromLocal8Bit(id);
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* W) {
      W->deleteLater();
      SessionFound(*W, false);
    });
    return;
  }
  QDBusPendingReply<QDBusObjectPath> reply = Call;
  // The reply is the session's object path, which is where logind sends Lock for this session.
  bus->connect(LoginService, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
               QStringLiteral("Lock"), this, SLOT(SessionLocked()));
}

void TLockWatch::ScreenSaverActiveChanged(bool Active) {
  // Only the screen saver starting counts; its ending is ignored.
  if (Active) GoneAway();
}

void TLockWatch::SessionLocked() {
  GoneAway();
}
