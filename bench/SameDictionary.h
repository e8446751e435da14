#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "hyphen/TexHyphens.h"
#include "text/TextUtils.h"

// libhyphen reads a dictionary of one pattern per line after a character
// set line. Its own dictionaries hold a second level of patterns (compound
// rules) that ours never read, so it is given the very patterns of our file,
// one level, as a temporary dictionary of their own in code page 1252: both
// sides then work from the same input. Returns the dictionary's path (the
// caller removes it), or "" when none could be written.
inline std::string WriteSameDictionary(const std::string& PatternFile) {
  std::string patterns;
  ExtractPatterns(StripTexComments(LoadFileToString(PatternFile)), patterns);
  char path[] = "/tmp/pelvance-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return "";
  close(fd);
  std::ofstream out(path, std::ios::binary);
  out << "cp1252\n";
  for (auto t : SplitPatterns(patterns)) out << t << "\n";
  return path;
}
