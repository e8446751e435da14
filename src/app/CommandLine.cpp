#include "app/CommandLine.h"

namespace {
bool IsToolkitOption(const std::string& A) {
  return A.size() > 1 && A[0] == '-' && A[1] != '-';
}
}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args, bool LeaveSingleDash) {
  // Without any toolkit option on the line there is nothing to leave: the
  // line can be judged in full at once.
  if (LeaveSingleDash) {
    bool any = false;
    for (const std::string& a : Args) {
      if (a == "--") break;
      any = any || (IsToolkitOption(a) && a != "-h" && a != "-v");
    }
    LeaveSingleDash = any;
  }
  bool help = false, version = false, options = true;
  std::string fileName, error;
  for (const std::string& a : Args) {
    const bool option = options && a.size() > 1 && a[0] == '-';
    if (options && a == "--") {
      options = false;
    } else if (option && (a == "--help" || a == "-h")) {
      help = true;
    } else if (option && (a == "--version" || a == "-v")) {
      version = true;
    } else if (LeaveSingleDash && (!option || IsToolkitOption(a))) {
      // The toolkit's options and their values are not ours to judge yet.
    } else if (option) {
      if (error.empty()) error = "unknown option " + a;
    } else if (a.empty()) {
      if (error.empty()) error = "empty file name";
    } else if (!fileName.empty()) {
      if (error.empty()) error = "more than one file: " + a;
    } else {
      fileName = a;
    }
  }
  // Asking for help wins over everything else on the line.
  if (help) return {caHelp, {}, {}};
  if (!error.empty()) return {caBadUsage, {}, error};
  if (version) return {caVersion, {}, {}};
  return {caRead, fileName, {}};
}

std::string CommandLineUsage() {
  return "usage: pelvance [FILE]\n"
         "       pelvance --help | --version\n"
         "\n"
         "Shows a book (EPUB, FictionBook, HTML or plain text, also compressed) as one\n"
         "endless line. FILE opens at the position where its reading stopped; without it\n"
         "the text of the last run opens again.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the version and exit\n";
}
