#include "platform/os/Paths.h"

#include <unistd.h>

#include <cstring>
#include <vector>

std::string ExtractFilePath(const std::string& FileName) {
  const size_t slash = FileName.rfind(PathDelim);
  return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& FileName) {
  const size_t slash = FileName.rfind(PathDelim);
  if (slash == std::string::npos) return {};
  // The root keeps its separator ("/" rather than ""), and so does a run of
  // separators, so that the result still names a folder.
  if (slash == 0 || FileName[slash - 1] == PathDelim) return FileName.substr(0, slash + 1);
  return FileName.substr(0, slash);
}

std::string ExtractFileName(const std::string& FileName) {
  const size_t slash = FileName.rfind(PathDelim);
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& FileName) {
  // The last dot of the name part only: a dot in a folder name is no extension.
  const size_t mark = FileName.find_last_of(std::string(".") + PathDelim);
  if (mark == std::string::npos || FileName[mark] != '.') return {};
  return FileName.substr(mark);
}

std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return {};
  std::string full = FileName;
  if (full[0] != PathDelim) {
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return FileName;
    cwd.resize(std::strlen(cwd.c_str()));
    full = cwd + PathDelim + full;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find(PathDelim, start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += PathDelim + part;
  return result.empty() ? std::string(1, PathDelim) : result;
}
