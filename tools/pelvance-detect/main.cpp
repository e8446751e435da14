// pelvance-detect [--patterns DIR] [-v] TEXTFILE...
//
// Runs the reader's hyphenation auto-detection on each text and prints one
// line per text: its path as given, a tab, and the chosen pattern file's
// catalogue name (its path relative to DIR, as the menu shows it) or "None".
// DIR defaults to the folder of this program, as the reader looks beside
// itself. Texts are read and installed as the reader installs them with the
// default script: each in the code page that fits it (ties and unknown 8-bit
// text take the user's, from the locale). With -v, each line goes on with a
// tab and "code page N (from ENCODING)". Exit status 2, with a message, when
// DIR or a text file is missing; pattern files that cannot be read are
// reported on standard error and left out of the choice.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "detection/Detection.h"
#include "hyphen/HyphenCatalogue.h"
#include "platform/encoding/Nls.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"

namespace {

constexpr int32_t DetectionSteps = 200;

void Usage() {
  std::fprintf(stderr, "usage: pelvance-detect [--patterns DIR] [-v] TEXTFILE...\n");
}

bool IsFolder(const std::string& Path) {
  struct stat st;
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& Path) {
  struct stat st;
  return stat(Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// As the reader installs a file with its default settings: decoded into the
// code page that fits it, hard-wrapped lines joined.
TDecodedText InstallText(const std::string& FileName, TCodePage Locale, TOneLineText& Text) {
  TDecodedText decoded = LoadTextFile(FileName, TDecodeRequest{0, Locale, {}});
  Text.SetText(std::move(decoded.Text), true);
  return decoded;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::vector<std::string> texts;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else if (std::strcmp(argv[i], "--patterns") == 0) {
      if (++i >= argc) {
        Usage();
        return 2;
      }
      folder = argv[i];
    } else {
      texts.emplace_back(argv[i]);
    }
  }
  if (texts.empty()) {
    Usage();
    return 2;
  }
  if (folder.empty()) folder = ProgramFolder();
  if (!IsFolder(folder)) {
    std::fprintf(stderr, "pelvance-detect: pattern folder not found: %s\n", folder.c_str());
    return 2;
  }
  for (const std::string& t : texts) {
    if (!IsFile(t)) {
      std::fprintf(stderr, "pelvance-detect: text file not found: %s\n", t.c_str());
      return 2;
    }
  }

  const std::string root = WithTrailingChar(folder, '/');
  const TCodePage locale = GetACP();
  THyphenBuffer catalogue(root, locale);
  catalogue.OnLoadError = [](const std::exception& E) {
    std::fprintf(stderr, "pelvance-detect: %s\n", E.what());
  };
  for (const std::string& f : FindPatternFiles(root)) catalogue.AddFile(f);

  TOneLineText text;
  for (const std::string& t : texts) {
    TDecodedText decoded;
    try {
      decoded = InstallText(t, locale, text);
    } catch (const std::exception& E) {
      std::fprintf(stderr, "pelvance-detect: %s\n", E.what());
      return 2;
    }
    const int32_t best =
        DetectHyphenation(text, decoded.Reading.CodePage, catalogue, DetectionSteps);
    std::printf("%s\t%s", t.c_str(), best < 0 ? "None" : catalogue.FileName(best).c_str());
    if (verbose)
      std::printf("\tcode page %u (from %s)", unsigned(decoded.Reading.CodePage),
                  ReadingName(decoded.Reading).c_str());
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
