#include "hyphen/PatternAlphabet.h"

#include <algorithm>

#include "platform/encoding/Letters.h"

namespace {

// The bytes the pattern reader and the engine read themselves.
constexpr bool IsEngineByte(char32_t Ch) {
  if (Ch <= 32) return true;
  switch (Ch) {
    case '"':
    case '\'':
    case '%':
    case ')':
    case ',':
    case '-':
    case '.':
    case ';':
    case '\\':
    case '{':
    case '}':
      return true;
    default:
      return Ch >= '0' && Ch <= '9';
  }
}

// The bytes that number letters, in the order they are handed out: the
// upper half first, so the letters of a set in a script with no ASCII
// letters look like what they are in a dump.
constexpr std::array<uint8_t, 256> MakeCodeOrder(int32_t& Count) {
  std::array<uint8_t, 256> order{};
  int32_t n = 0;
  for (int32_t b = 128; b < 256; ++b) order[size_t(n++)] = uint8_t(b);
  for (int32_t b = 33; b < 128; ++b)
    if (!IsEngineByte(char32_t(b))) order[size_t(n++)] = uint8_t(b);
  Count = n;
  return order;
}
constexpr int32_t CodeCount = [] {
  int32_t n = 0;
  MakeCodeOrder(n);
  return n;
}();
constexpr std::array<uint8_t, 256> CodeOrder = [] {
  int32_t n = 0;
  return MakeCodeOrder(n);
}();

// The first two codes stand for characters outside the alphabet.
constexpr uint8_t UnknownLetter = CodeOrder[0];
constexpr uint8_t UnknownOther = CodeOrder[1];
static_assert(CodeCount - 2 == TPatternAlphabet::MaxLetters);

}  // namespace

std::optional<TPatternAlphabet> TPatternAlphabet::FromPatterns(std::u32string_view Block) {
  std::vector<char32_t> chars;
  for (char32_t ch : Block)
    if (!IsEngineByte(ch)) chars.push_back(FoldCase(ch));
  std::sort(chars.begin(), chars.end());
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  if (chars.size() > size_t(MaxLetters)) return std::nullopt;

  TPatternAlphabet a;
  a.FCodes.reserve(chars.size());
  for (size_t k = 0; k < chars.size(); ++k) {
    const uint8_t code = CodeOrder[k + 2];
    a.FCodes.emplace_back(chars[k], code);
    a.FIsLetter[code] = IsLetterOrMark(chars[k]);
  }
  a.FIsLetter[UnknownLetter] = true;
  a.FScript = DominantScript(std::u32string_view(chars.data(), chars.size()), MaxLetters);
  return a;
}

uint8_t TPatternAlphabet::Code(char32_t Ch) const {
  if (IsEngineByte(Ch)) return uint8_t(Ch);
  const char32_t folded = FoldCase(Ch);
  auto it = std::lower_bound(
      FCodes.begin(), FCodes.end(), folded,
      [](const std::pair<char32_t, uint8_t>& P, char32_t C) { return P.first < C; });
  if (it != FCodes.end() && it->first == folded) return it->second;
  return IsLetterOrMark(Ch) ? UnknownLetter : UnknownOther;
}

std::string TPatternAlphabet::Map(std::u32string_view Text) const {
  std::string out(Text.size(), '\0');
  for (size_t k = 0; k < Text.size(); ++k) out[k] = char(Code(Text[k]));
  return out;
}
