#pragma once

// What every fuzz target shares: the failure report, the way one input is cut
// into the pieces a target needs, and a scratch folder for file parsers.
//
// A target must give the same verdict for the same bytes every time, so
// nothing here draws on a clock or a random source.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A broken promise of the code under test. The report names the check; the
// driver (or libFuzzer) saves the input that led here.
[[noreturn]] inline void FuzzFail(const char* File, int Line, const char* What) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", File, Line, What);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(Cond) ((Cond) ? void(0) : FuzzFail(__FILE__, __LINE__, #Cond))

// Hand-written seeds separate their pieces by a line that holds only "~~~~";
// a mutated input may have any number of them. Missing pieces read empty.
inline std::vector<std::string> SplitFuzzInput(const uint8_t* Data, size_t Size, size_t Pieces) {
  static constexpr std::string_view Marker = "\n~~~~\n";
  std::string_view all(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string> out;
  while (out.size() + 1 < Pieces) {
    const size_t at = all.find(Marker);
    if (at == std::string_view::npos) break;
    out.emplace_back(all.substr(0, at));
    all.remove_prefix(at + Marker.size());
  }
  out.emplace_back(all);
  out.resize(Pieces);
  return out;
}

// Takes numbers from the end of an input and leaves the front as text, so a
// seed written as plain text still reads as text and its last bytes tune the
// run. An exhausted reader gives zeros.
class TFuzzTail {
 public:
  TFuzzTail(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  uint8_t Byte() { return FSize > 0 ? FData[--FSize] : 0; }
  uint32_t Bits32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  // A value in Low..High, both included (High - Low below 2^32).
  int64_t InRange(int64_t Low, int64_t High) {
    const uint64_t span = uint64_t(High - Low) + 1;
    return Low + int64_t(span == 0 ? Bits32() : Bits32() % span);
  }
  // What the numbers have not used.
  std::string Rest() const { return std::string(reinterpret_cast<const char*>(FData), FSize); }

 private:
  const uint8_t* FData;
  size_t FSize;
};

// A fresh folder for the files one process writes, removed when the process
// ends. A memory file system is preferred: the settings writer syncs every
// file it replaces, which on a disk costs milliseconds a run.
class TFuzzScratchDir {
 public:
  TFuzzScratchDir() {
    std::string base = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec) || NotWritable(base)) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string name = base + "/pelvance-fuzz-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    FPath = buf.data();
  }
  ~TFuzzScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TFuzzScratchDir(const TFuzzScratchDir&) = delete;
  TFuzzScratchDir& operator=(const TFuzzScratchDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  // Whether we cannot create folders in Dir.
  static bool NotWritable(const std::string& Dir) {
    std::string probe = Dir + "/pelvance-fuzz-probe-XXXXXX";
    std::vector<char> buf(probe.begin(), probe.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return true;
    std::error_code ec;
    std::filesystem::remove(buf.data(), ec);
    return false;
  }

  std::string FPath;
};

// The one scratch folder of the process.
inline TFuzzScratchDir& FuzzScratch() {
  static TFuzzScratchDir dir;
  return dir;
}

using TFuzzFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

inline TFuzzFile OpenFuzzFile(const std::string& Path, const char* Mode) {
  return TFuzzFile(std::fopen(Path.c_str(), Mode), &std::fclose);
}

// Writes Bytes to Path, replacing what was there; aborts when it cannot, as
// a run on a half-written file would test nothing.
inline void WriteFuzzFile(const std::string& Path, std::string_view Bytes) {
  TFuzzFile f = OpenFuzzFile(Path, "wb");
  const bool ok = f && std::fwrite(Bytes.data(), 1, Bytes.size(), f.get()) == Bytes.size() &&
                  std::fclose(f.release()) == 0;
  if (!ok) {
    std::perror(Path.c_str());
    std::abort();
  }
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFuzzFile(const std::string& Path) {
  std::string out;
  TFuzzFile f = OpenFuzzFile(Path, "rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  return out;
}
