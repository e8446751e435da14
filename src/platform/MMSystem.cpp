#include "platform/MMSystem.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using TNanos = int64_t;  // CLOCK_MONOTONIC, nanoseconds

constexpr TNanos NanosPerMilli = 1'000'000;
constexpr uint32_t MaxDelay = 65535;

TNanos MonotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return TNanos(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct TTimer {
  TNanos Period;
  TNanos Next;  // the deadline of the next tick
  bool Periodic;
  LPTIMECALLBACK Callback;
  uintptr_t User;
};

// One thread serves every timer of the process, running the callbacks one
// after another in deadline order, as the multimedia timer does; a slow
// callback delays the others but never makes them drift, since each
// deadline is the previous one plus the period.
class TTimerService {
 public:
  uint32_t Add(uint32_t Delay, LPTIMECALLBACK Callback, uintptr_t User, bool Periodic) {
    std::unique_lock lock(FLock);
    if (FShutDown) return 0;
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    do {
      ++FLastID;
    } while (FLastID == 0 || FTimers.contains(FLastID));
    const TNanos period = TNanos(Delay) * NanosPerMilli;
    FTimers.emplace(FLastID, TTimer{period, MonotonicNow() + period, Periodic, Callback, User});
    NotifyChanged();
    return FLastID;
  }

  uint32_t Kill(uint32_t ID) {
    std::unique_lock lock(FLock);
    if (FTimers.erase(ID) == 0) return MMSYSERR_INVALPARAM;
    NotifyChanged();
    // The callback may be running right now; once it returns the timer is
    // gone for good. From the callback itself, waiting would never end.
    if (std::this_thread::get_id() != FThread.get_id())
      FIdle.wait(lock, [&] { return FRunningID != ID; });
    return TIMERR_NOERROR;
  }

  // Stops the thread at process exit. Timers still alive simply stop; later
  // calls find no thread and fail or return at once.
  void ShutDown() {
    {
      std::lock_guard lock(FLock);
      FShutDown = true;
      NotifyChanged();
    }
    if (!FThread.joinable()) return;
    if (std::this_thread::get_id() == FThread.get_id())
      FThread.detach();  // exit called from a callback
    else
      FThread.join();
  }

 private:
  // Wakes the thread to look at the timers again. Called with FLock held.
  void NotifyChanged() {
    FChanges.fetch_add(1, std::memory_order_relaxed);
    syscall(SYS_futex, &FChanges, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }

  // Sleeps until the timers change or, with a Deadline, until that moment
  // of CLOCK_MONOTONIC. Called with FLock held, which is let go meanwhile.
  // A bare futex rather than a condition variable: after a timed-out wait
  // the condition variable takes the lock back as contended, which costs
  // every tick one more system call to let it go.
  void WaitForChange(std::unique_lock<std::mutex>& Lock, const TNanos* Deadline) {
    const uint32_t seen = FChanges.load(std::memory_order_relaxed);
    Lock.unlock();
    timespec at{};
    if (Deadline != nullptr) {
      at.tv_sec = time_t(*Deadline / 1'000'000'000);
      at.tv_nsec = long(*Deadline % 1'000'000'000);
    }
    // Absolute, on CLOCK_MONOTONIC; a change made since "seen" returns at once.
    syscall(SYS_futex, &FChanges, FUTEX_WAIT_BITSET_PRIVATE, seen,
            Deadline != nullptr ? &at : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
    Lock.lock();
  }

  void Run() {
    // The default timer slack lets the kernel wake a sleeper up to 50 us late
    // to batch wakeups; a clock wants its deadlines kept.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // The system's own timer thread runs at the highest priority; where the
    // process may (a real-time limit, or privileges) ours takes the lowest
    // real-time priority, so that a busy machine does not delay the ticks.
    // Callbacks only post messages, so this cannot starve anything. Refused
    // is fine: the thread then keeps the normal policy.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    std::unique_lock lock(FLock);
    while (!FShutDown) {
      if (FTimers.empty()) {
        WaitForChange(lock, nullptr);
        continue;
      }
      auto due = FTimers.begin();
      for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
        if (it->second.Next < due->second.Next) due = it;
      const TNanos deadline = due->second.Next;

      // The thread waits for the deadline itself on the change counter, so
      // that a new or killed timer wakes it, and a tick costs a single
      // wakeup. The wait is on CLOCK_MONOTONIC at an absolute moment and,
      // with the timer slack at its least, ends as close to the deadline as
      // a sleep would; time lost before it shortens it instead of adding.
      if (MonotonicNow() < deadline) {
        WaitForChange(lock, &deadline);
        continue;
      }
      const uint32_t id = due->first;
      const TTimer timer = due->second;
      if (timer.Periodic)
        due->second.Next += timer.Period;  // missed ticks come back to back
      else
        FTimers.erase(due);

      FRunningID = id;
      lock.unlock();
      timer.Callback(id, 0, timer.User, 0, 0);
      lock.lock();
      FRunningID = 0;
      FIdle.notify_all();
    }
  }

  std::mutex FLock;
  // Counts changes (timers added or killed, shutting down); the thread
  // sleeps on it as a futex word.
  std::atomic<uint32_t> FChanges{0};
  static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free,
                "a futex word is a plain 32-bit integer");
  std::condition_variable FIdle;  // a callback has returned
  std::map<uint32_t, TTimer> FTimers;
  uint32_t FLastID = 0;
  uint32_t FRunningID = 0;  // the timer whose callback runs now, 0 for none
  bool FShutDown = false;
  std::thread FThread;
};

// The service itself is never destroyed, so that a timer killed by a static
// destructor after this one still finds it; only its thread is stopped.
TTimerService& Service() {
  static auto* service = new TTimerService;
  return *service;
}

struct TServiceStopper {
  ~TServiceStopper() { Service().ShutDown(); }
} ServiceStopper;

}  // namespace

uint32_t timeSetEvent(uint32_t Delay, uint32_t /*Resolution*/, LPTIMECALLBACK Callback,
                      uintptr_t User, uint32_t Event) {
  if (Delay == 0 || Delay > MaxDelay || !Callback) return 0;
  return Service().Add(Delay, Callback, User, (Event & TIME_PERIODIC) != 0);
}

uint32_t timeKillEvent(uint32_t TimerID) {
  return Service().Kill(TimerID);
}
