#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/MMSystem.h"

namespace {

using namespace std::chrono_literals;

int64_t NowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What one timer's callback saw. Waiting has a generous limit so that a
// broken timer fails the test instead of hanging it; no test asserts speed.
struct TTickLog {
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<int64_t> Times;
  std::set<std::thread::id> Threads;
  uint32_t LastID = 0;
  uint32_t KillAt = 0;  // kill the own timer from inside at this tick
  std::atomic<uint32_t> KillResult{~0u};
  std::chrono::milliseconds BlockFirst{0};  // the first tick takes this long
  std::atomic<int> Running{0};
  std::atomic<int>* Overlap = nullptr;  // shared by timers that must not overlap
  std::atomic<int> MaxOverlap{0};

  static void Callback(uint32_t ID, uint32_t Msg, uintptr_t User, uintptr_t Dw1, uintptr_t Dw2) {
    auto* log = reinterpret_cast<TTickLog*>(User);
    EXPECT_EQ(Msg, 0u);
    EXPECT_EQ(Dw1, 0u);
    EXPECT_EQ(Dw2, 0u);
    log->Running = 1;
    if (log->Overlap) {
      const int n = ++*log->Overlap;
      if (n > log->MaxOverlap) log->MaxOverlap = n;
    }
    const int64_t t = NowNanos();
    size_t count;
    {
      std::lock_guard lock(log->Lock);
      log->Times.push_back(t);
      log->Threads.insert(std::this_thread::get_id());
      log->LastID = ID;
      count = log->Times.size();
    }
    if (count == 1 && log->BlockFirst.count()) std::this_thread::sleep_for(log->BlockFirst);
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
};

uint32_t Start(TTickLog& Log, uint32_t Delay, uint32_t Event = TIME_PERIODIC) {
  return timeSetEvent(Delay, 0, TTickLog::Callback, reinterpret_cast<uintptr_t>(&Log), Event);
}

TEST(MMSystem, PeriodicTicksNeverComeEarly) {
  TTickLog log;
  const int64_t t0 = NowNanos();
  const uint32_t id = Start(log, 5);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(log.WaitFor(20));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  std::lock_guard lock(log.Lock);
  EXPECT_EQ(log.LastID, id);
  // Tick k is due at t0 + k * period at the earliest (t0 was taken before
  // the timer started).
  for (size_t k = 0; k < log.Times.size(); ++k)
    EXPECT_GE(log.Times[k] - t0, int64_t(k + 1) * 5'000'000) << "tick " << k + 1;
}

TEST(MMSystem, CaughtUpTicksAreNeverEarly) {
  // The first tick blocks for 40 periods; the ticks missed meanwhile are
  // fired back to back afterwards, and none of them before its time. (How
  // late the last one ends is measured by bench_timer_accuracy.)
  TTickLog log;
  log.BlockFirst = 200ms;
  const int64_t t0 = NowNanos();
  const uint32_t id = Start(log, 5);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(log.WaitFor(60));
  timeKillEvent(id);
  std::lock_guard lock(log.Lock);
  for (size_t k = 0; k < 60; ++k)
    EXPECT_GE(log.Times[k] - t0, int64_t(k + 1) * 5'000'000) << "tick " << k + 1;
}

TEST(MMSystem, KillIsSynchronous) {
  // The callback takes long, so the kill most likely meets it running.
  for (int round = 0; round < 5; ++round) {
    TTickLog log;
    log.BlockFirst = 30ms;
    const uint32_t id = Start(log, 1);
    ASSERT_NE(id, 0u);
    while (log.Running == 0 && log.Count() == 0) std::this_thread::yield();
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_EQ(log.Running, 0);
    const size_t after = log.Count();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Count(), after);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // already gone
  }
}

TEST(MMSystem, KillFromTheOwnCallbackDoesNotWait) {
  TTickLog log;
  log.KillAt = 3;
  const uint32_t id = Start(log, 2);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(log.WaitFor(3));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.Count(), 3u);
  EXPECT_EQ(log.KillResult, TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MMSystem, OneShotFiresOnce) {
  TTickLog log;
  const uint32_t id = Start(log, 3, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(log.WaitFor(1));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // it ended by itself
}

TEST(MMSystem, OneThreadServesAllTimersOneCallbackAtATime) {
  std::atomic<int> overlap{0};
  TTickLog logs[3];
  std::vector<uint32_t> ids;
  for (auto& log : logs) log.Overlap = &overlap;
  for (uint32_t i = 0; i < 3; ++i) ids.push_back(Start(logs[i], 2 + i));
  for (auto& log : logs) ASSERT_TRUE(log.WaitFor(10));
  for (uint32_t id : ids) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);

  std::set<std::thread::id> threads;
  for (auto& log : logs) {
    threads.insert(log.Threads.begin(), log.Threads.end());
    EXPECT_EQ(log.MaxOverlap, 1);
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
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
