#pragma once

// The arguments of the small X tools the end-to-end tests run. Each tool
// defines Die: it says on standard error what was wrong, under its own
// name, and ends with status 2.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

[[noreturn]] void Die(const std::string& Why);

// A decimal number, all of the argument.
inline int32_t Number(const char* Text) {
  char* end = nullptr;
  const long v = std::strtol(Text, &end, 10);
  if (end == Text || *end != '\0') Die(std::string("not a number: ") + Text);
  return int32_t(v);
}

// A colour as RRGGBB, with or without a leading "#".
inline uint32_t Colour(const char* Text) {
  const char* t = Text[0] == '#' ? Text + 1 : Text;
  char* end = nullptr;
  const unsigned long v = std::strtoul(t, &end, 16);
  if (std::strlen(t) != 6 || *end != '\0') Die(std::string("not a colour RRGGBB: ") + Text);
  return uint32_t(v);
}
