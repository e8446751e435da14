// Opening a 100 MB book until its line is drawn, with language detection
// over the installed pattern files (build/bin/hyphenation, copied beside a
// stand-in program file); and the text's installation alone (read, decode,
// normalise, free) for 8-bit, UTF-8 and ASCII books of 100 MiB (western,
// Cyrillic and Chinese), beside reading the file as `cat` does and a memcpy of as many
// bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CorvennaForm.h"
#include "app/Program.h"
#include "platform/os/VersionApi.h"
#include "platform/ui/Forms.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"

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
// The same hard-wrapped prose, 100 MiB in code page 1252 and its UTF-8 copy
// (curly quotes, dashes and accented letters make it some 2 % longer).
struct TBooks {
  std::string Cp1252 = Bench().Dir + "/book-1252.txt";
  std::string Utf8 = Bench().Dir + "/book-utf8.txt";
  TBooks() {
    if (fs::exists(Cp1252) && fs::file_size(Cp1252) == 100u << 20 && fs::exists(Utf8)) return;
    struct TToken {
      const char* Cp;
      const char* U8;
    } const tokens[] = {{"reading", "reading"},
                        {"caf\xE9", "caf\xC3\xA9"},
                        {"\x93window\x94", "\xE2\x80\x9Cwindow\xE2\x80\x9D"},
                        {"characters", "characters"},
                        {"\x97", "\xE2\x80\x94"},
                        {"pattern", "pattern"},
                        {"understanding", "understanding"},
                        {"it\x92s", "it\xE2\x80\x99s"},
                        {"between", "between"},
                        {"a", "a"},
                        {"of", "of"},
                        {"the", "the"}};
    std::string cp, u8;
    size_t col = 0;
    for (int i = 0; cp.size() < (1u << 20); ++i) {
      const TToken& t = tokens[(i * 5 + i / 12) % 12];
      cp += t.Cp;
      u8 += t.U8;
      col += std::strlen(t.Cp) + 1;
      // Lines of about 70 characters, a blank line after every eighth.
      const char* end = col < 65 ? " " : (i % 97 < 12 ? "\r\n\r\n" : "\r\n");
      if (col >= 65) col = 0;
      cp += end;
      u8 += end;
    }
    cp.resize(1u << 20);
    std::ofstream c(Cp1252, std::ios::binary), u(Utf8, std::ios::binary);
    for (int i = 0; i < 100; ++i) c << cp;
    // The UTF-8 copy repeats whole chunks, so that no character is cut.
    for (int i = 0; i < 100; ++i) u << u8;
  }
};

// A real Cyrillic text (a novel's opening in code page 1251 and in UTF-8,
// from the test fixtures) repeated to 100 MiB: every letter is a two-byte
// sequence in UTF-8.
struct TCyrillicBooks {
  std::string Cp1251 = Bench().Dir + "/anna-1251.txt";
  std::string Utf8 = Bench().Dir + "/anna-utf8.txt";
  TCyrillicBooks() {
    const std::string data = std::string(PELVANCE_SOURCE_DIR) + "/tests/data/text/";
    for (auto [from, to] :
         {std::pair{data + "anna.cp1251.txt", Cp1251}, {data + "anna.utf8.txt", Utf8}}) {
      if (fs::exists(to) && fs::file_size(to) >= 100u << 20) continue;
      std::ifstream in(from, std::ios::binary);
      const std::string piece((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (piece.empty()) continue;
      std::ofstream out(to, std::ios::binary);
      for (size_t n = 0; n < (100u << 20); n += piece.size()) out << piece;
    }
  }
};

TCyrillicBooks& CyrillicBooks() {
  static TCyrillicBooks books;
  return books;
}

// A Chinese text (from the test fixtures) repeated to 100 MiB in UTF-8:
// every character is a three-byte sequence and no single-byte code page
// holds it, so it is kept as Unicode.
const std::string& ChineseBook() {
  static const std::string book = [] {
    const std::string to = Bench().Dir + "/zh-utf8.txt";
    if (fs::exists(to) && fs::file_size(to) >= 100u << 20) return to;
    std::ifstream in(std::string(PELVANCE_SOURCE_DIR) + "/tests/data/unicode/zh-hans.txt",
                     std::ios::binary);
    const std::string piece((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (piece.empty()) return to;
    std::ofstream out(to, std::ios::binary);
    for (size_t n = 0; n < (100u << 20); n += piece.size()) out << piece;
    return to;
  }();
  return book;
}

TBooks& Books() {
  static TBooks books;
  return books;
}

// What `cat FILE > /dev/null` does: the file read in 128 KiB pieces into one
// buffer that stays in the cache.
void BM_ReadLikeCat(benchmark::State& State) {
  const std::string& file = Books().Cp1252;
  std::unique_ptr<char[]> buf(new char[128 << 10]);
  int64_t bytes = 0;
  for (auto _ : State) {
    int fd = ::open(file.c_str(), O_RDONLY);
    ssize_t n;
    while ((n = ::read(fd, buf.get(), 128 << 10)) > 0) bytes += n;
    ::close(fd);
  }
  State.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadLikeCat)->Unit(benchmark::kMillisecond)->Iterations(5);

// A copy of 100 MiB between two blocks that are already mapped.
void BM_Memcpy(benchmark::State& State) {
  const size_t n = 100u << 20;
  std::string a(n, 'a'), b(n, 'b');
  for (auto _ : State) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Iterations(5);

// The installation now: read once into the line's block, the encoding
// recognised, decoded and normalised in place; the line freed at the end.
// The bytes of the pages of S's block that are resident.
double ResidentBytes(const std::string& S) {
  const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(S.data()) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(S.data()) + S.capacity() + page) & ~(page - 1);
  std::vector<unsigned char> resident((end - begin) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return -1;
  size_t n = 0;
  for (unsigned char r : resident) n += r & 1;
  return double(n * page);
}

// Counters: the line's length and the resident part of its block once
// installed (the line at rest), in MiB.
void Install(benchmark::State& State, const std::string& File, bool Join) {
  double line = 0, resident = 0;
  for (auto _ : State) {
    TOneLineText text;
    text.SetText(LoadTextFile(File, 1252), Join);
    benchmark::DoNotOptimize(text.Line().data());
    State.PauseTiming();
    line = double(text.Line().size());
    resident = ResidentBytes(text.Line());
    State.ResumeTiming();
  }
  State.counters["LineMiB"] = line / (1 << 20);
  State.counters["RestingMiB"] = resident / (1 << 20);
}
void BM_Install8Bit(benchmark::State& State) {
  Install(State, Books().Cp1252, false);
}
void BM_InstallUtf8(benchmark::State& State) {
  Install(State, Books().Utf8, false);
}
void BM_InstallAscii(benchmark::State& State) {
  Install(State, Bench().Book, false);
}
void BM_Install8BitJoined(benchmark::State& State) {
  Install(State, Books().Cp1252, true);
}
void BM_InstallUtf8Joined(benchmark::State& State) {
  Install(State, Books().Utf8, true);
}
void BM_InstallCyrillic8Bit(benchmark::State& State) {
  TOneLineText text;
  for (auto _ : State) text.SetText(LoadTextFile(CyrillicBooks().Cp1251, 1251));
}
void BM_InstallCyrillicUtf8(benchmark::State& State) {
  TOneLineText text;
  for (auto _ : State) text.SetText(LoadTextFile(CyrillicBooks().Utf8, 1251));
}
// The same books with the default script: each gets the code page that fits
// it (the characters of Unicode text counted, 8-bit text recognised).
void InstallAuto(benchmark::State& State, const std::string& File) {
  TOneLineText text;
  for (auto _ : State)
    InstallDecodedText(text, LoadTextFile(File, TDecodeRequest{0, 1252, {}}), false);
}
void BM_InstallAuto8Bit(benchmark::State& State) {
  InstallAuto(State, Books().Cp1252);
}
void BM_InstallAutoUtf8(benchmark::State& State) {
  InstallAuto(State, Books().Utf8);
}
void BM_InstallAutoCyrillic8Bit(benchmark::State& State) {
  InstallAuto(State, CyrillicBooks().Cp1251);
}
void BM_InstallAutoCyrillicUtf8(benchmark::State& State) {
  InstallAuto(State, CyrillicBooks().Utf8);
}
void BM_InstallAutoChineseUtf8(benchmark::State& State) {
  InstallAuto(State, ChineseBook());
}
BENCHMARK(BM_Install8Bit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAuto8Bit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAutoUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAutoCyrillic8Bit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAutoCyrillicUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAutoChineseUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallCyrillic8Bit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallCyrillicUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallUtf8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallAscii)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Install8BitJoined)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InstallUtf8Joined)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
