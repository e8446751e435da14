/*
 * Gives the timer its property setters, each of which restarts the system timer through
 * UpdateTimer when a value changes, and gives the multimedia-timer descendant its system timer.
 * The base UpdateTimer does nothing, so a plain TTimerORG ticks only when DoTimer is called
 * directly. MMTimerProc gets the timer's address as User and forwards each tick to DoTimer.
 */
#include "timer/MMTimer.h"

#include "platform/os/Exceptions.h"
#include "platform/os/MMSystem.h"

void TTimerORG::SetEnabled(bool Value) {
  // An unchanged value returns early, so repeating a value never restarts the system timer.
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimerORG::SetInterval(uint16_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimerORG::SetOnTimer(TNotifyEvent Value) {
  const bool enabled = FEnabled;
  SetEnabled(false);
  FOnTimer = std::move(Value);
  SetEnabled(enabled);
}

bool TTimerORG::IsActive() const {
  return FEnabled && FInterval > 0 && bool(FOnTimer);
}

void TTimerORG::UpdateTimer() {}

void TTimerORG::Assign(const TObject* Source) {
  const auto* timer = dynamic_cast<const TTimerORG*>(Source);
  if (!timer)
    throw Exception(Source ? "Cannot assign an object to a TTimerORG"
                           : "Cannot assign a nil to a TTimerORG");
  // Read first: assigning a timer to itself must not lose its state.
  const bool enabled = timer->FEnabled;
  const uint16_t interval = timer->FInterval;
  SetEnabled(false);
  SetInterval(interval);
  SetEnabled(enabled);
}

void TTimerORG::DoTimer() {
  if (FOnTimer) FOnTimer(this);
}

TMMTimer00::~TMMTimer00() {
  // Must not throw from a destructor; switching off only kills the timer.
  SetEnabled(false);
}

void TMMTimer00::UpdateTimer() {
  // The running event is killed before any new one starts, so a new interval always takes effect
  // through a fresh periodic event.
  if (FTimerID != 0) {
    timeKillEvent(FTimerID);
    FTimerID = 0;
  }
  if (IsActive()) {
    // The pointer is cast to TTimerORG* before it becomes an integer, matching the cast
    // MMTimerProc makes back.
    FTimerID =
        timeSetEvent(FInterval, 0, MMTimerProc,
                     reinterpret_cast<uintptr_t>(static_cast<TTimerORG*>(this)), TIME_PERIODIC);
    if (FTimerID == 0) throw Exception("Not enough system timers");
  }
}

void MMTimerProc(uint32_t /*TimerID*/, uint32_t /*Msg*/, uintptr_t User, uintptr_t /*Dw1*/,
                 uintptr_t /*Dw2*/) {
  if (User != 0) reinterpret_cast<TTimerORG*>(User)->DoTimer();
}
