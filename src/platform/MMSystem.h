#pragma once

#include <cstdint>

// Periodic timers on a thread of their own, as the multimedia timer API
// offers them. The timer thread sleeps to absolute deadlines on the monotonic
// clock (next += period), so the period does not drift; ticks that were
// missed fire back to back until caught up.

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
// Stops a timer. When it returns, the callback is no longer running and will
// not run again (except when called from the callback itself).
// TIMERR_NOERROR, or MMSYSERR_INVALPARAM for an unknown id.
uint32_t timeKillEvent(uint32_t TimerID);
