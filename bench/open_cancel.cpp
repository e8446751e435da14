// How long a file being read in the background goes on once Escape has
// cancelled it: from TTextOpener::Cancel to the reading thread's end, the
// time for which a new open would wait for the old one. Measured on a
// 10 000-page PDF (tests/e2e/make_pdf.py) and a plain text of 256 MiB, each
// cancelled while it is read and (the text) once it has been read whole,
// while it is decoded. The files are made once in a temporary folder and
// kept there for the next run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "app/TextOpener.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

const std::string& Dir() {
  static const std::string dir = [] {
    const fs::path d = fs::temp_directory_path() / "pelvance-bench-cancel";
    fs::create_directories(d);
    if (!fs::exists(d / "long.pdf")) {
      const std::string cmd = "python3 '" + std::string(PELVANCE_SOURCE_DIR) +
                              "/tests/e2e/make_pdf.py' '" + (d / "long.pdf").string() +
                              "' 10000 50 20";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    if (!fs::exists(d / "long.txt") || fs::file_size(d / "long.txt") != (size_t(256) << 20)) {
      // Russian in UTF-8: decoded to a code page, every character rewritten.
      std::string line;
      while (line.size() < 4000) line += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 mir ";
      line += '\n';
      std::ofstream out(d / "long.txt", std::ios::binary);
      size_t left = size_t(256) << 20;
      while (left > 0) {
        const size_t n = std::min(left, line.size());
        out.write(line.data(), std::streamsize(n));
        left -= n;
      }
    }
    return d.string();
  }();
  return dir;
}

// Opens File, cancels Later after Ready(percent) holds, and times the rest.
template <typename TReady>
void Cancel(benchmark::State& State, const std::string& File, TReady&& Ready,
            std::chrono::milliseconds Later = std::chrono::milliseconds(0)) {
  const std::string file = Dir() + "/" + File;
  double worst = 0;
  for (auto _ : State) {
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    TClock::time_point ended;
    TTextOpener opener([&](uint32_t) {
      const std::lock_guard<std::mutex> hold(lock);
      ended = TClock::now();
      done = true;
      cv.notify_one();
    });
    opener.Start(file, TDecodeRequest{1251, 1251, {}});
    for (;;) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        if (done) break;
      }
      if (Ready(opener.Percent())) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(Later);
    const TClock::time_point cancelled = TClock::now();
    opener.Cancel();
    std::unique_lock<std::mutex> hold(lock);
    cv.wait(hold, [&] { return done; });
    // A read that ended before the cancel reached it took no time to stop.
    const double seconds = std::max(0.0, std::chrono::duration<double>(ended - cancelled).count());
    State.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  State.counters["worst_ms"] = worst * 1000;
}

void BM_CancelPdfWhileRead(benchmark::State& State) {
  Cancel(State, "long.pdf", [](int32_t Percent) { return Percent >= 20; });
}
void BM_CancelTextWhileRead(benchmark::State& State) {
  Cancel(State, "long.txt", [](int32_t Percent) { return Percent >= 30; });
}
void BM_CancelTextWhileDecoded(benchmark::State& State) {
  // The last piece read, then a little longer: the text is being decoded.
  Cancel(
      State, "long.txt", [](int32_t Percent) { return Percent >= 99; },
      std::chrono::milliseconds(State.range(0)));
}

}  // namespace

BENCHMARK(BM_CancelPdfWhileRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelTextWhileRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CancelTextWhileDecoded)
    ->Arg(10)
    ->Arg(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
