#pragma once

#include <string>

// Folder, name and extension of "/" paths.
// ExtractFilePath("/a/b.txt") = "/a/" (with the separator), "" for a bare name.
std::string ExtractFilePath(const std::string& FileName);
// ExtractFileDir("/a/b.txt") = "/a" (without it; "/" for a file in the root).
std::string ExtractFileDir(const std::string& FileName);
// ExtractFileName("/a/b.txt") = "b.txt".
std::string ExtractFileName(const std::string& FileName);
// ExtractFileExt("/a/b.tar.gz") = ".gz"; "" when the name has no dot.
std::string ExtractFileExt(const std::string& FileName);

// The folder separator of this platform.
constexpr char PathDelim = '/';

// The full path of FileName: a relative name is taken from the current
// folder, and "." and ".." parts are resolved by name (links are not
// followed): ExpandFileName("../b.txt") in /a/c is "/a/b.txt".
std::string ExpandFileName(const std::string& FileName);
