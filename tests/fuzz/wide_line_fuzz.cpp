// The UTF-8 form of the one-line text, from any bytes: it holds well-formed
// UTF-8, its positions are its code points less the default-ignorables, and
// reading them in order, backwards or by byte offset always agrees.
//
// Input: the text's bytes. Seeds hold ignorables, lone marks and astral
// characters.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"
#include "text/WideLine.h"

namespace {

// The code points of well-formed UTF-8, one at a time.
char32_t Next(const std::string& S, size_t& At) {
  const auto b = uint8_t(S[At]);
  const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t ch = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) ch = ch << 6 | (uint8_t(S[At + size_t(k)]) & 0x3F);
  At += size_t(len);
  return ch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TWideLine line;
  line.SetText(std::string(reinterpret_cast<const char*>(Data), Size));
  const std::string& text = line.Text();
  FUZZ_CHECK(IsValidUtf8(text.data(), text.size()));
  FUZZ_CHECK(text.size() <= Size);

  std::u32string chars;
  for (size_t at = 0; at < text.size();) {
    const char32_t ch = Next(text, at);
    if (!IsDefaultIgnorable(ch)) chars += ch;
  }
  FUZZ_CHECK(line.Length() == int32_t(chars.size()));
  std::string joined;
  for (int32_t p = 1; p <= line.Length(); ++p) {
    FUZZ_CHECK(line.CharAt(p) == chars[size_t(p - 1)]);
    joined += line.Utf8Range(p, 1);
  }
  for (int32_t p = line.Length(); p >= 1; --p) {
    FUZZ_CHECK(line.CharAt(p) == chars[size_t(p - 1)]);
    FUZZ_CHECK(line.PositionAt(line.ByteOffset(p)) == p);
  }
  // Every byte belongs to one position, unless the text holds nothing but
  // ignorables.
  if (line.Length() > 0) FUZZ_CHECK(joined == text);
  FUZZ_CHECK(line.CharAt(0) == U' ' && line.CharAt(line.Length() + 1) == U' ');
  return 0;
}
