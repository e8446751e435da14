// Start-up and exit of a long-time reader whose settings file holds N stored
// reading positions. Both should grow linearly with N.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "platform/ui/Forms.h"
#include "platform/os/VersionApi.h"

namespace {

struct TSettingsDir {
  std::string Dir;
  std::string Book;

  explicit TSettingsDir(int64_t Positions) {
    Dir = std::filesystem::temp_directory_path() /
          ("pelvance-bench-settings-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    Book = Dir + "/book.txt";
    std::string text;
    while (text.size() < 20000) text += "the reading window shows one line of text ";
    std::ofstream(Book, std::ios::binary) << text;
    // The positions come first, as a reader's file has them after the first
    // text was replaced; "MAIN" follows with the last text among them.
    std::string ini = "[Positions]\r\n";
    char line[64];
    for (int64_t i = 0; i < Positions; ++i) {
      std::snprintf(line, sizeof line, "PTH%010lld=%lld\r\n", static_cast<long long>(i),
                    static_cast<long long>(i % 90000 + 1));
      // Keys are "PTH" and letters: the digits are raised as the key scheme does.
      for (char* c = line + 3; c < line + 13; ++c) *c = char(*c + 17);
      ini += line;
    }
    ini +=
        "[MAIN]\r\nSpeed=300\r\nLeft=49\r\nTop=122\r\nWidth=409\r\nFontName=Liberation Serif\r\n"
        "FontSize=11\r\nFontStyle=Regular\r\nFontCodePage=0\r\nLastDir=" +
        Dir + "/\r\nHyphenFile=\r\nHyphenAutoDetection=0\r\nOnTop=0\r\nUnderline=1\r\n" +
        "LastText=" + Book + "\r\n";
    std::ofstream(Dir + "/pelvance.ini", std::ios::binary) << ini;
    OverrideModuleFileName(Dir + "/pelvance");
  }
  ~TSettingsDir() {
    OverrideModuleFileName("");
    std::filesystem::remove_all(Dir);
  }
};

// Start-up: the forms are created, which reads the settings and reopens the
// last text at its stored position.
void BM_StartUp(benchmark::State& State) {
  TSettingsDir files(State.range(0));
  for (auto _ : State) {
    CreatePelvanceForms();
    State.PauseTiming();
    Application().DestroyForms();
    State.ResumeTiming();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_StartUp)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Exit: the forms are destroyed, which stores the position reached and
// writes the settings.
void BM_Exit(benchmark::State& State) {
  TSettingsDir files(State.range(0));
  int32_t pos = 1;
  for (auto _ : State) {
    State.PauseTiming();
    CreatePelvanceForms();
    // The reader has read on since the start, as at every real exit.
    pos = pos % 1000 + 1;
    CorvennaForm->GoToPosition(pos);
    State.ResumeTiming();
    Application().DestroyForms();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_Exit)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
