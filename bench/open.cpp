// Opening a 100 MB book until its line is drawn, with language detection
// over the installed pattern files (build/bin/hyphenation, copied beside a
// stand-in program file).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "platform/Forms.h"
#include "platform/VersionApi.h"
#include "text/CharTrail.h"

namespace fs = std::filesystem;

namespace {
struct TBench {
  std::string Dir = (fs::temp_directory_path() / "pelvance-bench-open").string();
  std::string Book = Dir + "/book.txt";
  size_t Patterns = 0;

  TBench() {
    fs::create_directories(Dir);
    fs::path patterns = fs::path(PELVANCE_BINARY_DIR) / "bin" / "hyphenation";
    if (fs::is_directory(patterns)) {
      for (const auto& e : fs::directory_iterator(patterns)) {
        if (e.path().extension() != ".tex") continue;
        fs::copy_file(e.path(), Dir + "/" + e.path().filename().string(),
                      fs::copy_options::overwrite_existing);
        ++Patterns;
      }
    }
    if (!fs::exists(Book) || fs::file_size(Book) < 100u << 20) {
      // English-looking prose with line breaks, 100 MiB.
      static const char* const words[] = {
          "reading", "hyphenation", "window", "characters", "pattern", "understanding",
          "between", "interesting", "a",      "of",         "the",     "beautiful"};
      std::string chunk;
      for (int i = 0; chunk.size() < (1u << 20); ++i) {
        chunk += words[(i * 5 + i / 12) % 12];
        chunk += (i % 17 == 16) ? "\r\n" : " ";
      }
      std::ofstream out(Book, std::ios::binary);
      for (int i = 0; i < 100; ++i) out << chunk.substr(0, 1u << 20);
    }
    OverrideModuleFileName(Dir + "/pelvance");
  }
  ~TBench() { OverrideModuleFileName(""); }
};

TBench& Bench() {
  static TBench bench;
  return bench;
}

// A fresh window each time: the pattern files are read by the first detection.
void BM_OpenFirst(benchmark::State& State) {
  TBench& b = Bench();
  for (auto _ : State) {
    State.PauseTiming();
    fs::remove(b.Dir + "/pelvance.ini");
    CreatePelvanceForms();
    TCorvennaForm& f = *CorvennaForm;
    State.ResumeTiming();
    f.OpenTextFile(b.Book, 1);
    benchmark::DoNotOptimize(f.Paint());
    State.PauseTiming();
    Application().DestroyForms();
    State.ResumeTiming();
  }
  State.counters["PatternFiles"] = double(b.Patterns);
}
BENCHMARK(BM_OpenFirst)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same window again: the patterns are loaded already.
void BM_OpenAgain(benchmark::State& State) {
  TBench& b = Bench();
  fs::remove(b.Dir + "/pelvance.ini");
  CreatePelvanceForms();
  TCorvennaForm& f = *CorvennaForm;
  f.OpenTextFile(b.Book, 1);
  for (auto _ : State) {
    f.OpenTextFile(b.Book, 1);
    benchmark::DoNotOptimize(f.Paint());
  }
  State.counters["Bytes"] = double(f.Trail()->TextLength());
  Application().DestroyForms();
}
BENCHMARK(BM_OpenAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
