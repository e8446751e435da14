#include "platform/os/MMSystem.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <map>

namespace {

using TNanos = int64_t;  // CLOCK_MONOTONIC, nanoseconds

constexpr TNanos NanosPerMilli = 1'000'000;
constexpr TNanos NanosPerSecond = 1'000'000'000;
constexpr uint32_t MaxDelay = 65535;
// A timer further behind than this was not held up by the program's own
// work but stopped from outside (a suspended machine, a debugger): running
// every tick it missed would move the line a lap or more at once.
constexpr TNanos StallLimit = NanosPerSecond;

TNanos MonotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return TNanos(ts.tv_sec) * NanosPerSecond + ts.tv_nsec;
}

timespec ToTimespec(TNanos T) {
  return timespec{time_t(T / NanosPerSecond), long(T % NanosPerSecond)};
}

struct TTimer {
  TNanos Period;
  TNanos Next;  // the deadline of the next tick
  bool Periodic;
  LPTIMECALLBACK Callback;
  uintptr_t User;
};

// Every timer of the process shares one timerfd, armed for the earliest
// deadline. While a single periodic timer runs the kernel rearms it by
// itself, period after period, so a tick costs the loop one wakeup and one
// read, and no call to set the next deadline.
class TTimerService {
 public:
  TTimerService() : FFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

  int Descriptor() const { return FFd; }

  uint32_t Add(uint32_t Delay, LPTIMECALLBACK Callback, uintptr_t User, bool Periodic) {
    if (FFd < 0) return 0;
    do {
      ++FLastID;
    } while (FLastID == 0 || FTimers.contains(FLastID));
    const TNanos period = TNanos(Delay) * NanosPerMilli;
    FTimers.emplace(FLastID, TTimer{period, MonotonicNow() + period, Periodic, Callback, User});
    Rearm();
    return FLastID;
  }

  uint32_t Kill(uint32_t ID) {
    if (FTimers.erase(ID) == 0) return MMSYSERR_INVALPARAM;
    Rearm();
    return TIMERR_NOERROR;
  }

  int32_t Dispatch(int32_t WaitMs) {
    if (FFd < 0) return 0;
    if (WaitMs > 0) {
      pollfd p{FFd, POLLIN, 0};
      poll(&p, 1, WaitMs);  // woken early (a signal) is as good as a timeout
    }
    // Read even from inside a callback: a loop that runs there (a box
    // opened by it) must not find the descriptor readable for ever.
    TakeExpirations();
    if (FDispatching) return 0;
    FDispatching = true;
    // Only what is due by now: a callback slower than its period cannot
    // keep the loop here for ever.
    const TNanos now = MonotonicNow();
    int32_t count = 0;
    for (;;) {
      auto due = Earliest();
      if (due == FTimers.end() || due->second.Next > now) break;
      const uint32_t id = due->first;
      const TTimer timer = due->second;
      if (!timer.Periodic)
        FTimers.erase(due);
      else if (now - timer.Next > StallLimit)
        due->second.Next = now + timer.Period;
      else
        due->second.Next += timer.Period;  // missed ticks come back to back
      // The callback may start or kill timers, itself included: nothing of
      // the map is held across it.
      timer.Callback(id, 0, timer.User, 0, 0);
      ++count;
    }
    FDispatching = false;
    Rearm();
    return count;
  }

  TNanos DeadlineFrom(TNanos From) const {
    TNanos first = 0;
    for (const auto& [id, t] : FTimers) {
      TNanos next = t.Next;
      if (next < From) {
        if (!t.Periodic) continue;
        next += (From - next + t.Period - 1) / t.Period * t.Period;
      }
      if (first == 0 || next < first) first = next;
    }
    return first;
  }

 private:
  std::map<uint32_t, TTimer>::iterator Earliest() {
    auto due = FTimers.begin();
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
      if (it->second.Next < due->second.Next) due = it;
    return due;
  }

  // Clears the descriptor's readiness and follows the kernel's own
  // rearming.
  void TakeExpirations() {
    uint64_t expirations = 0;
    if (read(FFd, &expirations, sizeof expirations) != sizeof expirations || expirations == 0)
      return;
    if (FArmedPeriod > 0)
      FArmedNext += TNanos(expirations) * FArmedPeriod;
    else
      FArmed = false;
  }

  // Arms the descriptor for the earliest deadline, unless the kernel will
  // fire then anyway.
  void Rearm() {
    auto due = Earliest();
    if (due == FTimers.end()) {
      if (FArmed) {
        const itimerspec off{};
        timerfd_settime(FFd, 0, &off, nullptr);
        FArmed = false;
      }
      return;
    }
    const TTimer& t = due->second;
    const TNanos period = t.Periodic ? t.Period : 0;
    if (FArmed && FArmedNext == t.Next && FArmedPeriod == period) return;
    const itimerspec at{ToTimespec(period), ToTimespec(t.Next)};
    timerfd_settime(FFd, TFD_TIMER_ABSTIME, &at, nullptr);
    FArmed = true;
    FArmedNext = t.Next;
    FArmedPeriod = period;
  }

  const int FFd;
  std::map<uint32_t, TTimer> FTimers;
  uint32_t FLastID = 0;
  bool FDispatching = false;  // callbacks are running: a nested dispatch runs none
  // What the descriptor is armed for: its next expiry, and the period the
  // kernel rearms it with (0: once).
  bool FArmed = false;
  TNanos FArmedNext = 0;
  TNanos FArmedPeriod = 0;
};

// Never destroyed, so that a timer killed by a static destructor still finds
// it; the descriptor goes with the process.
TTimerService& Service() {
  static auto* service = new TTimerService;
  return *service;
}

}  // namespace

uint32_t timeSetEvent(uint32_t Delay, uint32_t /*Resolution*/, LPTIMECALLBACK Callback,
                      uintptr_t User, uint32_t Event) {
  if (Delay == 0 || Delay > MaxDelay || !Callback) return 0;
  return Service().Add(Delay, Callback, User, (Event & TIME_PERIODIC) != 0);
}

uint32_t timeKillEvent(uint32_t TimerID) {
  return Service().Kill(TimerID);
}

int GetTimerDescriptor() {
  return Service().Descriptor();
}

int32_t DispatchTimers(int32_t WaitMs) {
  return Service().Dispatch(WaitMs);
}

int64_t NextTimerDeadline(int64_t FromNs) {
  return Service().DeadlineFrom(FromNs);
}

int64_t TimerClockNanos() {
  return MonotonicNow();
}
