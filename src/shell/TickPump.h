#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

// The periodic timers' ticks on Qt's event loop. The loop watches the
// timers' descriptor and calls Run, which runs the ticks due
// (DispatchTimers) and what they post, as soon as one falls due.
//
// A window that has just shown a frame can show nothing more before the
// next refresh of the screen: the ticks due until then would only mark
// rectangles that wait for the first tick after it. Hold keeps the
// notifier quiet until that tick, which then runs them all back to back
// and shows the same picture at the same moment, one wakeup a frame
// instead of one a tick. Whatever must see every tick due so far (a key, a
// click) calls CatchUp first.
class TTickPump {
 public:
  explicit TTickPump(std::function<void()> Run);
  TTickPump(const TTickPump&) = delete;
  TTickPump& operator=(const TTickPump&) = delete;

  // Holds the ticks that fall due within AfterNs nanoseconds from now back
  // to the first tick due at or after that moment. Not taken where that
  // tick lies LimitNs or more from now, or where no tick falls due before
  // it.
  void Hold(int64_t AfterNs, int64_t LimitNs);
  bool Held() const { return FRelease.isActive(); }
  // Ends a hold, running the ticks due by now.
  void CatchUp();

 private:
  void Release();

  std::function<void()> FRun;
  // Null where the system offers no timer descriptor (no timer runs then).
  std::unique_ptr<QSocketNotifier> FNotifier;
  // Ends a hold at its tick.
  QTimer FRelease;
};
