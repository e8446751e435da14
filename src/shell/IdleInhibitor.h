#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class QDBusPendingCallWatcher;

// Keeps the desktop session from blanking or locking the screen for being
// idle while the program asks it to, through the first of these that the
// session offers: the screen saver's service on the session bus
// (org.freedesktop.ScreenSaver), the desktop portal's Inhibit with the idle
// flag (Wayland sessions, sandboxes), and on a plain X11 session the X
// screen saver extension's suspension. Each of them ends with the program's
// connection, so a program that crashes lets the screen go as well.
//
// The D-Bus calls do not wait for their answer: the line goes on scrolling
// while the session takes note. An answer that comes after the program
// stopped asking is let go at once; a way that fails hands over to the next.
class TIdleInhibitor final : public QObject {
 public:
  TIdleInhibitor();
  ~TIdleInhibitor() override;
  TIdleInhibitor(const TIdleInhibitor&) = delete;
  TIdleInhibitor& operator=(const TIdleInhibitor&) = delete;

  void SetInhibited(bool Value);

 private:
  enum TWay : uint8_t { iwScreenSaver, iwPortal, iwX11, iwNone };

  // The first way at or after From that this session offers.
  static TWay FirstWay(TWay From);
  void Take();
  void Release(bool Wait);
  void Answered(QDBusPendingCallWatcher& Call);

  TWay FWay;
  bool FWanted = false;
  bool FPending = false;  // a D-Bus call that takes it waits for its answer
  bool FHeld = false;
  uint32_t FCookie = 0;  // the screen saver's
  QString FRequest;      // the portal's request object
};
