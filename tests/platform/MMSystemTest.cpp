#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/MMSystem.h"

namespace {

using namespace std::chrono_literals;

int64_t NowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What one timer's callback saw. Waiting has a generous limit so that a
// broken timer fails the test instead of hanging it; no test asserts speed.
// The callbacks run on whichever thread runs DispatchTimers: the test's own,
// or a thread standing in for the user-interface thread.
struct TTickLog {
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<int64_t> Times;
  std::vector<int> Calls;  // which DispatchTimers call ran each tick (see RunTimersUntil)
  std::set<std::thread::id> Threads;
  uint32_t LastID = 0;
  uint32_t KillAt = 0;  // kill the own timer from inside at this tick
  std::atomic<uint32_t> KillResult{~0u};
  std::chrono::milliseconds BlockFirst{0};  // the first tick takes this long
  std::atomic<int> Nested{-1};              // what DispatchTimers said from inside
  std::atomic<int> Running{0};
  std::atomic<int>* Overlap = nullptr;  // shared by timers that must not overlap
  std::atomic<int> MaxOverlap{0};

  static void Callback(uint32_t ID, uint32_t Msg, uintptr_t User, uintptr_t Dw1, uintptr_t Dw2) {
    auto* log = reinterpret_cast<TTickLog*>(User);
    EXPECT_EQ(Msg, 0u);
    EXPECT_EQ(Dw1, 0u);
    EXPECT_EQ(Dw2, 0u);
    {
      std::lock_guard lock(log->Lock);
      log->Running = 1;
    }
    log->Changed.notify_all();
    if (log->Overlap) {
      const int n = ++*log->Overlap;
      if (n > log->MaxOverlap) log->MaxOverlap = n;
    }
    const int64_t t = NowNanos();
    size_t count;
    {
      std::lock_guard lock(log->Lock);
      log->Times.push_back(t);
      log->Calls.push_back(DispatchCall);
      log->Threads.insert(std::this_thread::get_id());
      log->LastID = ID;
      count = log->Times.size();
    }
    if (count == 1 && log->BlockFirst.count()) std::this_thread::sleep_for(log->BlockFirst);
    if (count == 1) log->Nested = DispatchTimers(0);
    if (count == log->KillAt) log->KillResult = timeKillEvent(ID);
    if (log->Overlap) --*log->Overlap;
    log->Running = 0;
    log->Changed.notify_all();
  }

  size_t Count() {
    std::lock_guard lock(Lock);
    return Times.size();
  }
  bool WaitFor(size_t Ticks) {
    std::unique_lock lock(Lock);
    return Changed.wait_for(lock, 20s, [&] { return Times.size() >= Ticks; });
  }
  bool WaitRunning() {
    std::unique_lock lock(Lock);
    return Changed.wait_for(lock, 20s, [&] { return Running != 0 || !Times.empty(); });
  }

  // Counts the DispatchTimers calls of RunTimersUntil.
  static inline std::atomic<int> DispatchCall{0};
};

uint32_t Start(TTickLog& Log, uint32_t Delay, uint32_t Event = TIME_PERIODIC) {
  return timeSetEvent(Delay, 0, TTickLog::Callback, reinterpret_cast<uintptr_t>(&Log), Event);
}

// The event loop of a user-interface thread, on the calling thread: runs
// the timers until Done holds; false after twenty seconds.
template <typename F>
bool RunTimersUntil(F Done) {
  const int64_t limit = NowNanos() + 20'000'000'000;
  while (!Done()) {
    if (NowNanos() > limit) return false;
    DispatchTimers(50);
    ++TTickLog::DispatchCall;
  }
  return true;
}

// Lets the clock run on by Ms milliseconds of ticks: a one-shot timer
// started now fires after every tick due before it, so once it has fired,
// a tick that was still to come would have come.
bool RunTimersFor(uint32_t Ms) {
  TTickLog later;
  if (Start(later, Ms, TIME_ONESHOT) == 0) return false;
  return RunTimersUntil([&] { return later.Count() > 0; });
}

TEST(MMSystem, TicksRunOnTheDispatchingThreadAndNeverEarly) {
  TTickLog log;
  const int fd = GetTimerDescriptor();
  ASSERT_GE(fd, 0);
  const int64_t t0 = NowNanos();
  const uint32_t id = Start(log, 5);
  ASSERT_NE(id, 0u);
  // The event loop learns of a due tick from the descriptor.
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 20; }));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  std::lock_guard lock(log.Lock);
  EXPECT_EQ(log.LastID, id);
  EXPECT_EQ(log.Threads, std::set<std::thread::id>{std::this_thread::get_id()});
  // Tick k is due at t0 + k * period at the earliest (t0 was taken before
  // the timer started).
  for (size_t k = 0; k < log.Times.size(); ++k)
    EXPECT_GE(log.Times[k] - t0, int64_t(k + 1) * 5'000'000) << "tick " << k + 1;
}

TEST(MMSystem, MissedTicksComeBackToBackInOrderAndNeverEarly) {
  // The first tick holds the loop for 40 periods; the ticks missed
  // meanwhile all run in the next round of the loop, one after another, and
  // none before its time. (How late they end is measured by
  // bench_timer_accuracy.) A callback that runs the loop itself runs nothing.
  TTickLog log;
  log.BlockFirst = 200ms;
  const int64_t t0 = NowNanos();
  const uint32_t id = Start(log, 5);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 60; }));
  timeKillEvent(id);
  std::lock_guard lock(log.Lock);
  EXPECT_EQ(log.Nested, 0);
  for (size_t k = 0; k < 60; ++k)
    EXPECT_GE(log.Times[k] - t0, int64_t(k + 1) * 5'000'000) << "tick " << k + 1;
  for (size_t k = 1; k < 40; ++k) EXPECT_EQ(log.Calls[k], log.Calls[1]) << "tick " << k + 1;
  EXPECT_NE(log.Calls[1], log.Calls[0]);
}

TEST(MMSystem, AStallOfMoreThanASecondResumesFromNow) {
  // Held up for 1.1 s, a 10 ms timer runs the due tick once instead of
  // a hundred missed ones, and the next comes a period after it.
  TTickLog log;
  log.BlockFirst = 1100ms;
  const uint32_t id = Start(log, 10);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 4; }));
  timeKillEvent(id);
  std::lock_guard lock(log.Lock);
  EXPECT_NE(log.Calls[1], log.Calls[2]);
  EXPECT_GE(log.Times[2] - log.Times[1], 5'000'000);
}

TEST(MMSystem, KillFromAnotherThreadWaitsForTheRunningCallback) {
  // The loop runs on a thread of its own; the callback takes long, so the
  // kill meets it running.
  std::atomic<bool> stop{false};
  std::thread loop([&] {
    while (!stop) DispatchTimers(20);
  });
  for (int round = 0; round < 3; ++round) {
    TTickLog log;
    log.BlockFirst = 30ms;
    const uint32_t id = Start(log, 1);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(log.WaitRunning());
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_EQ(log.Running, 0);
    const size_t after = log.Count();
    // Ten periods on, as a later timer on the same loop shows: no more ticks.
    TTickLog later;
    ASSERT_NE(Start(later, 10, TIME_ONESHOT), 0u);
    ASSERT_TRUE(later.WaitFor(1));
    EXPECT_EQ(log.Count(), after);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // already gone
  }
  stop = true;
  loop.join();
}

TEST(MMSystem, KillFromTheOwnCallbackDoesNotWait) {
  TTickLog log;
  log.KillAt = 3;
  const uint32_t id = Start(log, 2);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 3; }));
  ASSERT_TRUE(RunTimersFor(30));
  EXPECT_EQ(log.Count(), 3u);
  EXPECT_EQ(log.KillResult, TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MMSystem, OneShotFiresOnce) {
  TTickLog log;
  const uint32_t id = Start(log, 3, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 1; }));
  ASSERT_TRUE(RunTimersFor(30));
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // it ended by itself
}

TEST(MMSystem, TimersShareTheLoopOneCallbackAtATime) {
  std::atomic<int> overlap{0};
  TTickLog logs[3];
  std::vector<uint32_t> ids;
  for (auto& log : logs) log.Overlap = &overlap;
  for (uint32_t i = 0; i < 3; ++i) ids.push_back(Start(logs[i], 2 + i));
  ASSERT_TRUE(RunTimersUntil([&] {
    for (auto& log : logs)
      if (log.Count() < 10) return false;
    return true;
  }));
  for (uint32_t id : ids) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  for (auto& log : logs) {
    EXPECT_EQ(log.Threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(log.MaxOverlap, 1);
  }
}

TEST(MMSystem, AWakeupIsHeldOnlyForTicksThatWaitForALaterOneSoonEnough) {
  // A 10 s timer: its ticks fall due at 10 s, 20 s, ... from now. The
  // margins are whole seconds, so only a stall of that length could move a
  // case to another answer.
  constexpr int64_t S = 1'000'000'000;
  const struct {
    int64_t After, Limit;
    bool Held;
    const char* Why;
  } cases[] = {
      {5 * S, 30 * S, false, "the first tick comes after the hold point: nothing waits for it"},
      {15 * S, 30 * S, true, "the tick at 10 s waits for the one at 20 s"},
      {15 * S, 19 * S, false, "the tick at 20 s comes too late: nothing is held"},
      {25 * S, 45 * S, true, "two ticks wait for the one at 30 s"},
  };
  TTickLog log;
  uint32_t id = Start(log, 10000);
  ASSERT_NE(id, 0u);
  for (const auto& c : cases) {
    HoldTimers(c.After, c.Limit);
    EXPECT_EQ(TimersHeld(), c.Held) << c.Why;
  }
  // A new timer, or one killed, ends the hold; so does the last one going.
  HoldTimers(15 * S, 30 * S);
  ASSERT_TRUE(TimersHeld());
  TTickLog other;
  const uint32_t otherID = Start(other, 10000);
  ASSERT_NE(otherID, 0u);
  EXPECT_FALSE(TimersHeld());
  HoldTimers(15 * S, 30 * S);
  ASSERT_TRUE(TimersHeld());
  EXPECT_EQ(timeKillEvent(otherID), TIMERR_NOERROR);
  EXPECT_FALSE(TimersHeld());
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  HoldTimers(15 * S, 30 * S);
  EXPECT_FALSE(TimersHeld()) << "no timer";
  EXPECT_EQ(log.Count(), 0u);
}

TEST(MMSystem, HeldTicksWakeTheLoopOnceAndRunBackToBackInOrder) {
  // After the first tick of a 10 ms timer the wakeup is held for 35 ms: the
  // descriptor stays quiet until the first tick due after that, and then
  // one round runs every tick due by then, in order and none early. The
  // timer goes on as before afterwards.
  TTickLog log;
  const int64_t t0 = NowNanos();
  const uint32_t id = Start(log, 10);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 1; }));
  const size_t before = log.Count();
  const int64_t from = NowNanos() + 35'000'000;
  HoldTimers(35'000'000, 1'000'000'000);
  EXPECT_TRUE(TimersHeld());
  pollfd p{GetTimerDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1);
  EXPECT_GE(NowNanos(), from);
  const int round = ++TTickLog::DispatchCall;
  EXPECT_GE(DispatchTimers(0), 3);
  EXPECT_FALSE(TimersHeld());
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= before + 6; }));
  timeKillEvent(id);
  std::lock_guard lock(log.Lock);
  for (size_t k = 0; k < log.Times.size(); ++k) {
    EXPECT_GE(log.Times[k] - t0, int64_t(k + 1) * 10'000'000) << "tick " << k + 1;
    if (k > 0) {
      EXPECT_GE(log.Times[k], log.Times[k - 1]);
    }
  }
  for (size_t k = before; k < before + 3; ++k) EXPECT_EQ(log.Calls[k], round) << "tick " << k + 1;
}

TEST(MMSystem, ADispatchRunsTheDueTicksOfAHeldWakeup) {
  // What must see every tick due so far (a key, a click) runs them itself:
  // the hold delays the wakeup, never a dispatch.
  TTickLog log;
  const uint32_t id = Start(log, 10);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(RunTimersUntil([&] { return log.Count() >= 1; }));
  const size_t before = log.Count();
  const int64_t from = NowNanos() + 500'000'000;
  HoldTimers(500'000'000, 2'000'000'000);
  ASSERT_TRUE(TimersHeld());
  // Until the clock has passed the next deadline (a condition, not a delay).
  const int64_t due = NowNanos() + 10'000'000;
  while (NowNanos() < due) std::this_thread::sleep_for(1ms);
  EXPECT_GE(DispatchTimers(0), 1);
  EXPECT_GT(log.Count(), before);
  // Ticks still wait for the held wakeup, unless the test itself was held
  // up until then.
  if (NowNanos() + 10'000'000 < from) {
    EXPECT_TRUE(TimersHeld());
  }
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_FALSE(TimersHeld());
}

TEST(MMSystem, RejectedRequests) {
  TTickLog log;
  EXPECT_EQ(Start(log, 0), 0u);
  EXPECT_EQ(Start(log, 65536), 0u);
  EXPECT_EQ(Start(log, 0xFFFFFFFF), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(0xDEADBEEF), MMSYSERR_INVALPARAM);

  // The longest delay is allowed.
  const uint32_t id = Start(log, 65535);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_EQ(log.Count(), 0u);
}

TEST(MMSystem, IdsAreUniqueAndNonZero) {
  TTickLog log;
  std::set<uint32_t> ids;
  for (int i = 0; i < 50; ++i) {
    const uint32_t id = Start(log, 60000);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(ids.insert(id).second);
    // Freed ids are not handed out again.
    if (i % 2) {
      EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
  }
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(ids.insert(Start(log, 60000)).second);
  for (uint32_t id : ids) timeKillEvent(id);
}

}  // namespace
