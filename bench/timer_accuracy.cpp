// How closely the periodic timer keeps its rhythm: a 10 ms timer runs for
// 500 ticks, and tick k's time is compared with t0 + k * 10 ms. t0 is the
// timer's phase as the ticks show it: the earliest of tick k's time less
// k * 10 ms, since ticks are never early. (The moment the caller takes
// before starting the timer can be off by however long the caller was
// preempted, which says nothing about the timer; the first tick's distance
// from it is reported apart, first_us.) In microseconds: the
// median, the 99th percentile and the maximum of the distance, and the
// distance of the last tick (which would grow with drift). A second
// benchmark measures how a timer catches up on ticks a slow callback missed.
// The ticks run on the benchmark's own thread, in a loop that waits for the
// timers' descriptor as the user-interface thread's event loop does.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/os/MMSystem.h"

namespace {

constexpr uint32_t PeriodMs = 10;
constexpr size_t Ticks = 500;

int64_t NowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct TRecord {
  std::vector<int64_t> Times = std::vector<int64_t>(Ticks);
  std::atomic<size_t> Count{0};
};

void RecordTick(uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
  const int64_t now = NowNanos();
  auto* r = reinterpret_cast<TRecord*>(User);
  if (!r) return;
  const size_t k = r->Count.load(std::memory_order_relaxed);
  if (k >= Ticks) return;
  r->Times[k] = now;
  r->Count.store(k + 1, std::memory_order_release);
}

double Percentile(std::vector<int64_t> v, double p) {
  std::sort(v.begin(), v.end());
  return double(v[std::min(v.size() - 1, size_t(p * double(v.size())))]);
}

void BM_PeriodicTimer10ms(benchmark::State& state) {
  for (auto _ : state) {
    TRecord r;
    const int64_t start = NowNanos();
    const uint32_t id =
        timeSetEvent(PeriodMs, 0, RecordTick, reinterpret_cast<uintptr_t>(&r), TIME_PERIODIC);
    if (id == 0) {
      state.SkipWithError("timeSetEvent failed");
      return;
    }
    while (r.Count.load(std::memory_order_acquire) < Ticks) DispatchTimers(100);
    timeKillEvent(id);

    constexpr int64_t period = PeriodMs * 1'000'000;
    int64_t t0 = r.Times[0] - period;
    for (size_t k = 0; k < Ticks; ++k) t0 = std::min(t0, r.Times[k] - int64_t(k + 1) * period);
    std::vector<int64_t> distance(Ticks);
    for (size_t k = 0; k < Ticks; ++k) distance[k] = r.Times[k] - (t0 + int64_t(k + 1) * period);
    std::vector<int64_t> magnitude(distance);
    for (auto& d : magnitude) d = d < 0 ? -d : d;
    state.counters["median_us"] = Percentile(magnitude, 0.5) / 1000;
    state.counters["p99_us"] = Percentile(magnitude, 0.99) / 1000;
    state.counters["max_us"] = Percentile(magnitude, 1.0) / 1000;
    state.counters["last_us"] = double(distance.back()) / 1000;
    state.counters["first_us"] = double(r.Times[0] - (start + period)) / 1000;
  }
}
BENCHMARK(BM_PeriodicTimer10ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 5 ms timer whose first tick blocks for 200 ms (40 periods): a timer that
// keeps its deadlines fires the missed ticks back to back and ends on time;
// one that slept a period after each tick would end 200 ms late. late_ms is
// how far the 60th tick came after its time (t0 taken before the start).
struct TBlockedRecord {
  std::vector<int64_t> Times = std::vector<int64_t>(60);
  std::atomic<size_t> Count{0};
};

void RecordBlockedTick(uint32_t, uint32_t, uintptr_t User, uintptr_t, uintptr_t) {
  const int64_t now = NowNanos();
  auto* r = reinterpret_cast<TBlockedRecord*>(User);
  const size_t k = r->Count.load(std::memory_order_relaxed);
  if (k >= r->Times.size()) return;
  r->Times[k] = now;
  r->Count.store(k + 1, std::memory_order_release);
  if (k == 0) {
    timespec block{0, 200'000'000};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &block, nullptr);
  }
}

void BM_MissedTicksCaughtUp(benchmark::State& state) {
  for (auto _ : state) {
    TBlockedRecord r;
    const int64_t t0 = NowNanos();
    const uint32_t id =
        timeSetEvent(5, 0, RecordBlockedTick, reinterpret_cast<uintptr_t>(&r), TIME_PERIODIC);
    if (id == 0) {
      state.SkipWithError("timeSetEvent failed");
      return;
    }
    while (r.Count.load(std::memory_order_acquire) < r.Times.size()) DispatchTimers(100);
    timeKillEvent(id);
    state.counters["late_ms"] = double(r.Times.back() - (t0 + 60 * 5'000'000)) / 1e6;
  }
}
BENCHMARK(BM_MissedTicksCaughtUp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
