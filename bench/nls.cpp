// The national-language and settings-file calls on the program's hot paths:
// one code-page lookup per rendered glyph, and one settings-file lookup per
// opened text (section "Positions" grows by one key per file ever read).
#include "platform/encoding/Nls.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/settings/IniFile.h"

namespace {

void BM_ByteToUnicode(benchmark::State& state) {
  uint32_t sum = 0;
  for (auto _ : state) {
    for (int b = 0; b < 256; ++b) sum += uint32_t(ByteToUnicode(1251, uint8_t(b)));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ByteToUnicode);

// A settings file with N reading positions, looked up at its last key.
void BM_IniReadPosition(benchmark::State& state) {
  char dir[] = "/tmp/pelvance-bench-XXXXXX";
  if (!mkdtemp(dir)) return;
  const std::string path = std::string(dir) + "/Pelvance.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[MAIN]\r\nSpeed=300\r\n[Positions]\r\n";
    for (int64_t i = 0; i < state.range(0); ++i)
      out << "/home/reader/books/some-long-title-" << i << ".txt=" << i * 37 << "\r\n";
  }
  const std::string key =
      "/home/reader/books/some-long-title-" + std::to_string(state.range(0) - 1) + ".txt";
  TIniFile ini(path);
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadInteger("Positions", key, 1));
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_IniReadPosition)->Arg(100)->Arg(10000);

// Storing one position: a rewrite of the whole file, synced to disk.
void BM_IniWritePosition(benchmark::State& state) {
  char dir[] = "/tmp/pelvance-bench-XXXXXX";
  if (!mkdtemp(dir)) return;
  const std::string path = std::string(dir) + "/Pelvance.ini";
  TIniFile ini(path);
  for (int64_t i = 0; i < state.range(0); ++i)
    ini.WriteInteger("Positions", "/books/" + std::to_string(i) + ".txt", int32_t(i));
  int32_t pos = 0;
  for (auto _ : state) ini.WriteInteger("Positions", "/books/0.txt", ++pos);
  unlink(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_IniWritePosition)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
