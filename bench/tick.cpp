// One scrolling tick of the reading window: ScrollStep(3) and the painting
// of what it invalidated, with the designed font and width; on English
// prose, on Chinese held as Unicode, and on Hindi, whose words are shaped.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "platform/os/VersionApi.h"
#include "platform/ui/Forms.h"
#include "text/CharTrail.h"

namespace {
std::string Book() {
  static const char* const words[] = {"the",    "reading", "window", "shows",    "one",
                                      "line",   "of",      "text",   "which",    "scrolls",
                                      "slowly", "towards", "a",      "reader's", "eye"};
  std::string s;
  for (int i = 0; s.size() < 200000; ++i) {
    s += words[(i * 7) % 15];
    s += ' ';
  }
  return s;
}

// The same length of Chinese prose (ideographs and their punctuation): a
// text no single-byte code page holds, laid out and drawn as Unicode.
std::string ChineseBook() {
  static const char* const words[] = {"人人", "生而", "自由", "，",   "在",   "尊严",
                                      "和",   "权利", "上",   "一律", "平等", "。",
                                      "他们", "赋有", "理性", "和",   "良心"};
  std::string s;
  for (int i = 0; s.size() < 600000; ++i) s += words[(i * 7) % 17];
  return s;
}

// Hindi prose (a real text repeated): every word shaped.
std::string HindiBook() {
  std::ifstream in(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/scripts/hi.txt",
                   std::ios::binary);
  const std::string piece((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string s;
  while (!piece.empty() && s.size() < 600000) s += piece + ' ';
  return s;
}

enum TBook { bkEnglish, bkChinese, bkHindi };

void Tick(benchmark::State& State, TBook Kind) {
  std::string dir = std::filesystem::temp_directory_path() / "pelvance-bench-tick";
  std::filesystem::create_directories(dir);
  OverrideModuleFileName(dir + "/pelvance");
  CreatePelvanceForms();
  TCorvennaForm& f = *CorvennaForm;
  if (Kind == bkChinese)
    f.SetReadingText(ChineseBook(), 1, 1252, true);
  else if (Kind == bkHindi)
    f.SetReadingText(HindiBook(), 1, 1252, true);
  else
    f.SetReadingText(Book(), 1);
  f.Paint();
  for (auto _ : State) {
    f.ScrollStep(3);
    TRect painted = f.Paint();
    benchmark::DoNotOptimize(painted);
    if (f.Paused()) {  // the end of the book: start again
      State.PauseTiming();
      f.SetPosition(1);
      f.Paint();
      State.ResumeTiming();
    }
  }
  State.counters["LineWidth"] = f.LineWidth();
  Application().DestroyForms();
  OverrideModuleFileName("");
  std::filesystem::remove_all(dir);
}
void BM_Tick(benchmark::State& State) {
  Tick(State, bkEnglish);
}
void BM_TickWide(benchmark::State& State) {
  Tick(State, bkChinese);
}
void BM_TickShaped(benchmark::State& State) {
  Tick(State, bkHindi);
}
BENCHMARK(BM_TickWide)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TickShaped)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();
