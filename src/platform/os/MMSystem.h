#pragma once

#include <cstdint>

// Periodic timers as the multimedia timer API offers them, whose callbacks
// run on the thread of the event loop that serves them, the user-interface
// thread: that loop watches GetTimerDescriptor() and calls DispatchTimers()
// whenever it becomes readable, so a tick costs the loop one wakeup and no
// other thread. Deadlines are absolute on the monotonic clock (next +=
// period), so the period does not drift. Ticks missed while the loop was
// busy run back to back, in order, as soon as it gets to them; only a timer
// more than a second behind (a suspended machine, a debugger) runs once and
// resumes from then.
//
// A plain timer, for the one thread that runs the loop: every call below is
// made on it, and the callbacks run on it, one at a time.

using LPTIMECALLBACK = void (*)(uint32_t TimerID, uint32_t Msg, uintptr_t User, uintptr_t Dw1,
                                uintptr_t Dw2);

constexpr uint32_t TIME_ONESHOT = 0x0000;
constexpr uint32_t TIME_PERIODIC = 0x0001;
constexpr uint32_t TIME_CALLBACK_FUNCTION = 0x0000;
constexpr uint32_t TIME_KILL_SYNCHRONOUS = 0x0100;

constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;

// Delay in milliseconds, 1 to 65535 (anything else fails); Resolution is
// ignored (the best accuracy is always used). Returns the timer's id, or 0.
uint32_t timeSetEvent(uint32_t Delay, uint32_t Resolution, LPTIMECALLBACK Callback, uintptr_t User,
                      uint32_t Event);
// Stops a timer: its callback does not run again (one that calls this for
// its own timer finishes its run).
// TIMERR_NOERROR, or MMSYSERR_INVALPARAM for an unknown id.
uint32_t timeKillEvent(uint32_t TimerID);

// A file descriptor that is readable while a timer is due; -1 where the
// system offers none (timeSetEvent then fails).
int GetTimerDescriptor();
// Runs the callbacks of every timer due by now, one after another in
// deadline order, on the calling thread; first waits up to WaitMs
// milliseconds for one to become due. Ticks that fall due meanwhile wait for
// the next call, so an event loop that calls it is never held for long.
// Returns the number of callbacks run. A call from inside a callback runs
// nothing.
int32_t DispatchTimers(int32_t WaitMs);

// The first moment at or after FromNs (CLOCK_MONOTONIC, nanoseconds) at
// which a timer falls due: the earliest deadline of all for FromNs 0; 0 when
// no timer runs or none falls due then (a one-shot timer due before FromNs).
// A loop that wants to wake no more than once in a while (once a frame)
// learns from it when the first tick after that while comes.
int64_t NextTimerDeadline(int64_t FromNs);
// Now, on the clock of the deadlines above.
int64_t TimerClockNanos();
