#include "platform/Paths.h"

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
