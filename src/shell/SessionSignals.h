#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program normally when the session or a user asks it to stop
// (SIGTERM, SIGINT, SIGHUP): the reading window is destroyed as after
// "Exit", so the reading position and the settings are saved. The signal
// handler only writes a byte to a socket; the event loop does the rest.
class TSessionSignals : public QObject {
 public:
  TSessionSignals();
  ~TSessionSignals() override;

 private:
  void Activated();
  QSocketNotifier* FNotifier = nullptr;
};
