// A small stand-in for libFuzzer, so that every build (the sanitizer build of
// CI included, and with g++) runs the fuzz targets as ordinary tests:
//
//   fuzz_NAME [-runs=N] [-seed=N] [-max_len=N] CORPUS_FOLDER_OR_FILE...
//
// It replays every file it is given (folders are read in name order), then
// runs N inputs made by seeded mutations of them: bit flips, byte changes,
// insertions and deletions, copies inside an input, splices of two inputs,
// tokens the parsers care about, and edits of 16- and 32-bit numbers. The
// same seed always gives the same inputs, so a failure repeats. When a run
// fails, its input is saved as crash-fuzz_NAME in the working folder; passing
// that file alone replays it.
//
// For open-ended fuzzing with Clang and libFuzzer (the option PELVANCE_FUZZ
// builds NAME_libfuzzer):
//
//   scripts/fuzz NAME SECONDS
//
// It keeps new inputs in build-fuzz/corpus/NAME and writes a failing one to
// build-fuzz/findings/NAME; copy a minimal reproducer into
// tests/fuzz/corpus/NAME so that the CI run keeps replaying it.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PELVANCE_FUZZ_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELVANCE_FUZZ_SANITIZED 1
#endif
#if defined(PELVANCE_FUZZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

using TInput = std::vector<uint8_t>;

// The input being run, for the crash handlers. Set before every run; the
// handlers only read it.
const uint8_t* CurrentData = nullptr;
size_t CurrentSize = 0;
char CrashFile[512] = "crash";

// Async-signal-safe: open, write and close only.
void SaveCurrentInput() {
  static volatile sig_atomic_t saved = 0;
  if (saved) return;
  saved = 1;
  const int fd = open(CrashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < CurrentSize) {
      const ssize_t n = write(fd, CurrentData + done, CurrentSize - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
  }
  static const char note[] = "fuzz driver: failing input saved as ";
  ssize_t ignored = write(2, note, sizeof note - 1);
  ignored = write(2, CrashFile, strlen(CrashFile));
  ignored = write(2, "\n", 1);
  (void)ignored;
}

void OnFatalSignal(int Signal) {
  SaveCurrentInput();
  signal(Signal, SIG_DFL);
  raise(Signal);
}

#if defined(PELVANCE_FUZZ_SANITIZED)
void OnSanitizerDeath() {
  SaveCurrentInput();
}
#endif

void InstallCrashHandlers(const std::string& TargetName) {
  const std::string name = "crash-" + TargetName;
  std::snprintf(CrashFile, sizeof CrashFile, "%s", name.c_str());
  for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(s, OnFatalSignal);
#if defined(PELVANCE_FUZZ_SANITIZED)
  __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
}

// SplitMix64: small, fast and the same on every platform.
class TRandom {
 public:
  explicit TRandom(uint64_t Seed) : FState(Seed) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. N-1; N must be positive.
  size_t Below(size_t N) { return size_t(Next() % N); }
  bool OneIn(size_t N) { return Below(N) == 0; }

 private:
  uint64_t FState;
};

// Bytes and words the parsers under test give a meaning to: pattern files,
// settings files, texts and program files.
// clang-format off
const std::string_view Tokens[] = {
    "\\patterns{", "}", "%", "\r\n", "\n", "\r", "\t", " ", "[", "]", "=", "\"", "'", ";", "0x", "$",
    "-", ".", "1", "5", "9", "\177ELF", "VS_VERSION_INFO", "StringFileInfo", "VarFileInfo",
    "Translation", "040904E4", "FileVersion", "\\", "\xEF\xBB\xBF", "MAIN", "Positions",
    "2147483647", "-2147483648", "4294967295"};
// clang-format on

const uint8_t Interesting[] = {0,   1,   9,   10,  13,  32,  0x7F, 0x80, 0xFF,
                               '%', '=', '[', ']', '{', '}', '"',  '\'', '.',
                               '-', '0', '1', '5', 'a', 'A', 0xE0, 0xC0};

void Mutate(TInput& In, const std::vector<TInput>& Corpus, TRandom& R, size_t MaxLen) {
  const size_t ops = 1 + R.Below(4);
  for (size_t k = 0; k < ops; ++k) {
    switch (R.Below(9)) {
      case 0:  // flip one bit
        if (!In.empty()) In[R.Below(In.size())] ^= uint8_t(1u << R.Below(8));
        break;
      case 1:  // set a byte to a value the parsers notice
        if (!In.empty()) In[R.Below(In.size())] = Interesting[R.Below(std::size(Interesting))];
        break;
      case 2: {  // insert random bytes
        const size_t at = R.Below(In.size() + 1), n = 1 + R.Below(8);
        TInput bytes(n);
        for (uint8_t& b : bytes) b = uint8_t(R.Next());
        In.insert(In.begin() + std::ptrdiff_t(at), bytes.begin(), bytes.end());
        break;
      }
      case 3: {  // delete a range
        if (In.empty()) break;
        const size_t at = R.Below(In.size());
        const size_t n = std::min(In.size() - at, 1 + R.Below(16));
        In.erase(In.begin() + std::ptrdiff_t(at), In.begin() + std::ptrdiff_t(at + n));
        break;
      }
      case 4: {  // copy a range of the input to another place in it
        if (In.empty()) break;
        const size_t from = R.Below(In.size());
        const size_t n = std::min(In.size() - from, 1 + R.Below(32));
        const TInput piece(In.begin() + std::ptrdiff_t(from),
                           In.begin() + std::ptrdiff_t(from + n));
        const size_t at = R.Below(In.size() + 1);
        In.insert(In.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
        break;
      }
      case 5: {  // splice: this input's front, another one's back
        if (Corpus.empty()) break;
        const TInput& other = Corpus[R.Below(Corpus.size())];
        const size_t cut = R.Below(In.size() + 1);
        const size_t from = R.Below(other.size() + 1);
        In.resize(cut);
        In.insert(In.end(), other.begin() + std::ptrdiff_t(from), other.end());
        break;
      }
      case 6: {  // insert a token
        const std::string_view t = Tokens[R.Below(std::size(Tokens))];
        const size_t at = R.Below(In.size() + 1);
        In.insert(In.begin() + std::ptrdiff_t(at), t.begin(), t.end());
        break;
      }
      case 7: {  // nudge or replace a little-endian 16- or 32-bit number
        const size_t width = R.OneIn(2) ? 2 : 4;
        if (In.size() < width) break;
        const size_t at = R.Below(In.size() - width + 1);
        uint32_t v = 0;
        for (size_t i = 0; i < width; ++i) v |= uint32_t(In[at + i]) << (8 * i);
        switch (R.Below(4)) {
          case 0:
            v += uint32_t(1 + R.Below(16));
            break;
          case 1:
            v -= uint32_t(1 + R.Below(16));
            break;
          case 2:
            v = R.OneIn(2) ? 0 : ~uint32_t(0);
            break;
          default:
            v = uint32_t(In.size() - R.Below(In.size() + 1));
            break;
        }
        for (size_t i = 0; i < width; ++i) In[at + i] = uint8_t(v >> (8 * i));
        break;
      }
      default: {  // overwrite a range with a copy of another input's bytes
        if (Corpus.empty() || In.empty()) break;
        const TInput& other = Corpus[R.Below(Corpus.size())];
        if (other.empty()) break;
        const size_t from = R.Below(other.size());
        const size_t at = R.Below(In.size());
        const size_t n = std::min({other.size() - from, In.size() - at, 1 + R.Below(64)});
        std::copy_n(other.begin() + std::ptrdiff_t(from), n, In.begin() + std::ptrdiff_t(at));
        break;
      }
    }
  }
  if (In.size() > MaxLen) In.resize(MaxLen);
}

void Run(const TInput& In) {
  // A copy of exactly the input's size, so that a read past its end is one
  // the address sanitizer sees.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[In.size() + (In.empty() ? 1 : 0)]);
  std::copy(In.begin(), In.end(), copy.get());
  CurrentData = copy.get();
  CurrentSize = In.size();
  LLVMFuzzerTestOneInput(copy.get(), In.size());
  CurrentData = nullptr;
  CurrentSize = 0;
}

bool ReadInput(const std::filesystem::path& Path, TInput& In) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) return false;
  In.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool ParseOption(std::string_view Arg, std::string_view Name, uint64_t& Value) {
  if (Arg.substr(0, Name.size()) != Name) return false;
  Value = std::strtoull(std::string(Arg.substr(Name.size())).c_str(), nullptr, 10);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t runs = 2000, seed = 1, maxLen = 4096;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (ParseOption(arg, "-runs=", runs) || ParseOption(arg, "-seed=", seed) ||
        ParseOption(arg, "-max_len=", maxLen))
      continue;
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::filesystem::path> inFolder;
      for (const auto& e : std::filesystem::directory_iterator(arg, ec))
        if (e.is_regular_file()) inFolder.push_back(e.path());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else if (std::filesystem::is_regular_file(arg, ec)) {
      files.emplace_back(arg);
    } else {
      std::fprintf(stderr,
                   "usage: %s [-runs=N] [-seed=N] [-max_len=N] CORPUS...\n"
                   "no such file or folder: %s\n",
                   argv[0], argv[i]);
      return 2;
    }
  }

  InstallCrashHandlers(std::filesystem::path(argv[0]).filename().string());

  std::vector<TInput> corpus;
  for (const auto& path : files) {
    TInput in;
    if (!ReadInput(path, in)) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 2;
    }
    Run(in);
    corpus.push_back(std::move(in));
  }
  if (corpus.empty()) corpus.emplace_back();

  TRandom random(seed);
  TInput last = corpus[0];
  for (uint64_t i = 0; i < runs; ++i) {
    // Mostly a fresh corpus input; now and then the last mutant again, so
    // that changes can pile up.
    TInput in = random.OneIn(4) ? last : corpus[random.Below(corpus.size())];
    Mutate(in, corpus, random, size_t(maxLen));
    Run(in);
    last = std::move(in);
  }
  std::printf("%zu corpus inputs and %llu mutations passed (seed %llu)\n", files.size(),
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(seed));
  return 0;
}
