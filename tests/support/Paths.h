#pragma once

#include <string>

// Where the tests find the source tree (fixtures) and the build tree (the
// program, the tools and the generated pattern files).
namespace TestPaths {
std::string SourceDir();
std::string BinaryDir();
// build/bin/hyphenation: the pattern files converted from the system dictionaries.
std::string PatternDir();
// tests/data: small hand-written fixtures.
std::string DataDir();
// A fresh empty folder under the system temporary folder, removed at exit.
std::string MakeTempDir();
// The whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& Path);
}  // namespace TestPaths
