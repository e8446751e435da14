#pragma once

#include <QObject>

class QDBusPendingCallWatcher;

// Tells the application that the reader has gone away (Application().Away)
// when the session locks or its screen saver starts: the screen saver's
// ActiveChanged on the session bus, and the Lock signal of this program's
// session from logind on the system bus. Where neither bus is there it
// hears nothing and costs nothing.
class TLockWatch final : public QObject {
  Q_OBJECT

 public:
  TLockWatch();

 public Q_SLOTS:
  void ScreenSaverActiveChanged(bool Active);
  void SessionLocked();

 private:
  // logind's answer to which session this program belongs to.
  void SessionFound(QDBusPendingCallWatcher& Call, bool ByPid);
};
