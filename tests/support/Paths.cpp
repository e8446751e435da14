/*
 * Resolves the test tree's folders from the build-time source and build directory macros, and
 * creates fresh temporary folders that a function-local static list records and deletes at program
 * exit.
 */
#include "support/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {
struct TTempDirs {
  std::vector<std::string> Dirs;
  // Removal uses the error_code overload, so a folder that cannot be removed is skipped instead of
  // throwing from a destructor at exit.
  ~TTempDirs() {
    for (const auto& d : Dirs) {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};
TTempDirs& TempDirs() {
  static TTempDirs dirs;
  return dirs;
}
}  // namespace

namespace TestPaths {
std::string SourceDir() {
  return PELVANCE_SOURCE_DIR;
}
std::string BinaryDir() {
  return PELVANCE_BINARY_DIR;
}
std::string PatternDir() {
  return BinaryDir() + "/bin/hyphenation";
}
std::string DataDir() {
  return SourceDir() + "/tests/data";
}

std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelvance-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so the template is copied into a writable
  // NUL-terminated buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  std::string dir(buf.data());
  TempDirs().Dirs.push_back(dir);
  return dir;
}
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace TestPaths
