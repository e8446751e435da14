// Book files to the installed line: a 2 MB EPUB novel and a 10 MB
// FictionBook, read, turned into text, decoded and normalised with their
// wrapped lines joined, beside the same texts as plain UTF-8 files.
// The books are made once by tests/data/books/make_books.py --big in a
// temporary folder and kept there for the next run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "text/OneLineText.h"
#include "text/TextFile.h"

namespace fs = std::filesystem;

namespace {

const std::string& BookDir() {
  static const std::string dir = [] {
    const std::string d = (fs::temp_directory_path() / "pelvance-bench-books").string();
    if (!fs::exists(d + "/novel.fb2") || !fs::exists(d + "/novel-epub.txt")) {
      const std::string cmd = "python3 '" + std::string(PELVANCE_SOURCE_DIR) +
                              "/tests/data/books/make_books.py' --big '" + d + "'";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return d;
  }();
  return dir;
}

void Install(benchmark::State& State, const std::string& Name) {
  const std::string file = BookDir() + "/" + Name;
  TOneLineText text;
  for (auto _ : State) {
    text.SetText(LoadTextFile(file, 1252), true);
    benchmark::DoNotOptimize(text.Line().data());
  }
  State.counters["chars"] = double(text.Length());
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(fs::file_size(file)));
}

void BM_EpubNovel(benchmark::State& State) {
  Install(State, "novel.epub");
}
void BM_EpubNovelPlain(benchmark::State& State) {
  Install(State, "novel-epub.txt");
}
void BM_FictionBook(benchmark::State& State) {
  Install(State, "novel.fb2");
}
void BM_FictionBookPlain(benchmark::State& State) {
  Install(State, "novel-fb2.txt");
}

}  // namespace

BENCHMARK(BM_EpubNovel)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EpubNovelPlain)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FictionBook)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FictionBookPlain)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
