#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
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

// What one timer's callback saw; no test asserts speed. The callbacks run
// on the thread that runs DispatchTimers, the test's own.
struct TTickLog {
  std::mutex Lock;
  std::vector<int64_t> Times;
  std::vector<int> Calls;  // which DispatchTimers call ran each tick (see RunTimersUntil)
  std::set<std::thread::id> Threads;
  uint32_t LastID = 0;
  uint32_t KillAt = 0;  // kill the own timer from inside at this tick
  std::atomic<uint32_t> KillResult{~0u};
  std::chrono::milliseconds BlockFirst{0};  // the first tick takes this long
  std::atomic<int> Nested{-1};              // what DispatchTimers said from inside
  std::atomic<int>* Overlap = nullptr;      // shared by timers that must not overlap
  std::atomic<int> MaxOverlap{0};

  static void Callback(uint32_t ID, uint32_t Msg, uintptr_t User, uintptr_t Dw1, uintptr_t Dw2) {
    auto* log = reinterpret_cast<TTickLog*>(User);
    EXPECT_EQ(Msg, 0u);
    EXPECT_EQ(Dw1, 0u);
    EXPECT_EQ(Dw2, 0u);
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
  }

  size_t Count() {
    std::lock_guard lock(Lock);
    return Times.size();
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

TEST(MMSystem, NextDeadlineIsTheFirstTickAtOrAfterAMoment) {
  // A 10 s and a 15 s timer, started at t0 (within a second, so only a
  // stall of that length could move a case): their ticks fall due at 10 s,
  // 15 s, 20 s, 30 s, 30 s, 40 s, ... from t0. A one-shot timer counts only
  // until its one tick.
  constexpr int64_t S = 1'000'000'000;
  EXPECT_EQ(NextTimerDeadline(0), 0) << "no timer";
  TTickLog ten, fifteen, once;
  const int64_t t0 = NowNanos();
  const uint32_t a = Start(ten, 10000), b = Start(fifteen, 15000);
  const uint32_t c = Start(once, 12000, TIME_ONESHOT);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(c, 0u);
  const struct {
    int64_t From, Due;
  } cases[] = {
      {0, 10 * S},      {5 * S, 10 * S},  {11 * S, 12 * S}, {13 * S, 15 * S},
      {16 * S, 20 * S}, {21 * S, 30 * S}, {31 * S, 40 * S}, {41 * S, 45 * S},
  };
  for (const auto& k : cases) {
    const int64_t due = NextTimerDeadline(k.From == 0 ? 0 : t0 + k.From) - t0;
    EXPECT_GE(due, k.Due) << "from " << k.From / S << " s";
    EXPECT_LT(due, k.Due + S) << "from " << k.From / S << " s";
  }
  for (uint32_t id : {a, b, c}) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_EQ(NextTimerDeadline(0), 0) << "all killed";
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
