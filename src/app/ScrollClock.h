#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/Object.h"

class TTimerORG;

// The scrolling clock: the reading speed, whether the line scrolls, and the
// timer whose ticks move it three columns each.
class TScrollClock {
 public:
  TScrollClock();
  ~TScrollClock();
  TScrollClock(const TScrollClock&) = delete;
  TScrollClock& operator=(const TScrollClock&) = delete;

  // The timer period for p pixel columns per minute, 3 columns a tick: the
  // low 16 bits of 180000 div p, at least FastestTick; 0 (no timer) only
  // when p is 0.
  static constexpr uint16_t FastestTick = 1;
  static uint16_t TickInterval(uint32_t PixelsPerMinute);
  // The columns a minute for a speed in characters a minute, a character
  // being as wide as the line font's "n" (CharWidth pixels).
  static uint32_t PixelsPerMinute(int32_t Speed, int32_t CharWidth);

  int32_t Speed() const { return FSpeed; }
  void SetSpeed(int32_t Value) { FSpeed = Value; }
  // Changes the speed by Delta, never below one step of Step; true when it changed.
  bool StepSpeed(int32_t Delta, int32_t Step);

  bool Paused() const { return FPaused; }
  // Starts or stops the timer with it.
  void SetPaused(bool Value);

  // The timer runs at the rate for PixelsPerMinute from now on.
  void SetRate(uint32_t PixelsPerMinute);
  // The rate for PixelsPerMinute, for what the strip works out from it,
  // while the timer keeps its period until the next SetRate.
  void SetShownRate(uint32_t PixelsPerMinute);
  // The rate the line really moves at: three columns a tick.
  double ColumnsPerMinute() const { return FColumnsPerMinute; }

  // Makes the timer, stopped; OnTick is called on each tick, from the event loop.
  void Start(TNotifyEvent OnTick);
  // Frees the timer: no tick arrives after it returns.
  void Stop();
  TTimerORG* Timer() const { return FClock.get(); }

  // Where a clock's timer comes from: the multimedia timer, unless a test
  // has installed a maker of its own (typically a plain TTimerORG, which
  // ticks only when the test calls its DoTimer). Clocks started from now on
  // use Maker; an empty one brings the multimedia timer back.
  using TTimerMaker = std::function<std::unique_ptr<TTimerORG>()>;
  static void SetTimerMaker(TTimerMaker Maker);

 private:
  int32_t FSpeed = 300;
  bool FPaused = true;
  double FColumnsPerMinute = 0;
  std::unique_ptr<TTimerORG> FClock;
};
