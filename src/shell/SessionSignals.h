#pragma once

#include <QObject>
#include <thread>

class QSocketNotifier;

// Ends the program normally when the session or a user asks it to stop
// (SIGTERM, SIGINT, SIGHUP): the reading window is destroyed as after
// "Exit", so the reading position and the settings are saved. The signal
// handler only writes a byte to a socket; the event loop does the rest. An
// error from then on (a settings file that cannot be written) goes to
// standard error: no box holds up an end nobody is there to watch.
//
// The event loop may be busy for long (start-up loading a huge pattern
// file, say), and a session that asks a program to stop expects it gone
// within seconds. So a watchdog thread gives the normal end GraceMs; when
// the program is still there then, the signal's own default action ends it,
// unless a settings save is under way, which gets up to SaveGraceMs more.
// The settings file is written by renaming a complete new file over it, so
// such an end leaves the old file or the new one, never a torn one.
class TSessionSignals : public QObject {
 public:
  static constexpr int GraceMs = 1500;
  static constexpr int SaveGraceMs = 4000;

  TSessionSignals();
  ~TSessionSignals() override;

 private:
  void Activated();
  void Watch();
  QSocketNotifier* FNotifier = nullptr;
  std::thread FWatchdog;
};
