#include "app/ScrollClock.h"

#include <algorithm>
#include <limits>

#include "timer/MMTimer.h"

namespace {
TScrollClock::TTimerMaker& TimerMaker() {
  static TScrollClock::TTimerMaker maker;
  return maker;
}
}  // namespace

TScrollClock::TScrollClock() = default;

TScrollClock::~TScrollClock() = default;

uint32_t TScrollClock::PixelsPerMinute(int32_t Speed, int32_t CharWidth) {
  // A speed below 1 (possible only from a hand-edited settings file) counts
  // as 1, so the interval stays a sensible period instead of a division by
  // zero or a wrapped negative. The product saturates at the top of 32 bits:
  // wrapping would turn a top speed into a slow one, or into 0 (no timer).
  uint64_t speed = uint64_t(std::max<int32_t>(Speed, 1));
  uint64_t n = uint64_t(std::max<int32_t>(CharWidth, 0));
  return uint32_t(std::min<uint64_t>(n * speed, std::numeric_limits<uint32_t>::max()));
}

uint16_t TScrollClock::TickInterval(uint32_t PixelsPerMinute) {
  // 180000 ms is three minutes: p columns a minute are 3p in that time, so
  // every tick reveals 3 columns. Only the low 16 bits fit the timer.
  if (PixelsPerMinute == 0) return 0;
  // Faster than one tick a millisecond: the fastest tick, not 0, which would
  // mean no timer and stop the line.
  const uint16_t interval = uint16_t(180000u / PixelsPerMinute);
  return interval == 0 ? FastestTick : interval;
}

bool TScrollClock::StepSpeed(int32_t Delta, int32_t Step) {
  if (Delta > 0) {
    // No upper limit, but no overflow either.
    if (FSpeed <= std::numeric_limits<int32_t>::max() - Delta) FSpeed += Delta;
    return true;
  }
  if (FSpeed <= Step) return false;
  // One step down goes as far as it takes (45 gives 15); a bigger one
  // stops at a step, where Left stops too.
  FSpeed = Delta == -Step ? FSpeed - Step : std::max(FSpeed + Delta, Step);
  return true;
}

void TScrollClock::SetPaused(bool Value) {
  FPaused = Value;
  if (FClock != nullptr) FClock->SetEnabled(!Value);
}

void TScrollClock::SetShownRate(uint32_t PixelsPerMinute) {
  const uint16_t interval = TickInterval(PixelsPerMinute);
  // Three columns a tick: the rate the line really moves at.
  FColumnsPerMinute = interval == 0 ? 0.0 : 180000.0 / interval;
}

void TScrollClock::SetRate(uint32_t PixelsPerMinute) {
  if (FClock != nullptr) FClock->SetInterval(TickInterval(PixelsPerMinute));
  SetShownRate(PixelsPerMinute);
}

void TScrollClock::SetTimerMaker(TTimerMaker Maker) {
  TimerMaker() = std::move(Maker);
}

void TScrollClock::Start(TNotifyEvent OnTick) {
  if (TimerMaker())
    FClock = TimerMaker()();
  else
    FClock = std::make_unique<TMMTimer00>();
  FClock->SetEnabled(false);
  FClock->SetOnTimer(std::move(OnTick));
}

void TScrollClock::Stop() {
  FClock.reset();
}
