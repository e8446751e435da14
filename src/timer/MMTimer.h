#pragma once

#include <cstdint>

#include "platform/os/Object.h"

// A timer whose system timer is supplied by a descendant. Its properties are
// set on the user-interface thread; changing one while the timer runs stops
// the system timer and starts it again with the new value.
class TTimerORG : public TObject {
 public:
  TTimerORG() = default;
  ~TTimerORG() override = default;
  TTimerORG(const TTimerORG&) = delete;
  TTimerORG& operator=(const TTimerORG&) = delete;

  bool Enabled() const { return FEnabled; }
  uint16_t Interval() const { return FInterval; }  // milliseconds

  virtual void SetEnabled(bool Value);
  virtual void SetInterval(uint16_t Value);
  // The handler is swapped with the timer stopped, so a tick never sees it
  // half-assigned; the timer then runs again if it ran before.
  virtual void SetOnTimer(TNotifyEvent Value);
  // Enabled, with a non-zero interval and a handler: only then does a
  // system timer run.
  virtual bool IsActive() const;
  // Starts or stops the system timer to match the properties.
  virtual void UpdateTimer();
  // Takes the interval and the enabled state of another timer (the handler
  // stays). Anything else than a timer raises an exception.
  virtual void Assign(const TObject* Source);
  // One tick: calls the handler with this timer as sender.
  virtual void DoTimer();

 protected:
  bool FEnabled = false;
  uint16_t FInterval = 1000;
  TNotifyEvent FOnTimer;
};

// A timer driven by the periodic multimedia timer.
//
// Its ticks arrive from the event loop of the user-interface thread (see
// platform/MMSystem.h). A handler posts a message (see PostMessage) to a
// window, whose handler does the work once the ticks due are all run: a
// tick's work never delays the ticks behind it.
class TMMTimer00 : public TTimerORG {
 public:
  TMMTimer00() = default;
  // Stops the system timer first: when the destructor has begun, no tick is
  // running and none will come.
  ~TMMTimer00() override;

  // Raises Exception("Not enough system timers") when the system refuses a
  // timer; Enabled then stays set but no timer runs.
  void UpdateTimer() override;

  uint32_t TimerID() const { return FTimerID; }  // 0: no system timer runs

 private:
  uint32_t FTimerID = 0;
};

// The callback given to the system: User is the TTimerORG whose DoTimer
// runs; 0 is ignored.
void MMTimerProc(uint32_t TimerID, uint32_t Msg, uintptr_t User, uintptr_t Dw1, uintptr_t Dw2);
