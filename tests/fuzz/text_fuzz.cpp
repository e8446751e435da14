// Texts as they come from a file or the clipboard: decoding them, normalising
// them into the one line (joining hard-wrapped lines or not), what the line
// answers about single positions, and the search.
//
// Input: the raw text, then (after a "~~~~" line) a search pattern; the last
// bytes choose the search's start and end and where a pattern is cut from the
// text when none is given.

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/encoding/Nls.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"

namespace {

bool IsSeparator(uint8_t C, bool KeepLineBreaks) {
  if (C == 10 || C == 13) return !KeepLineBreaks;
  return C >= 1 && C <= 32;
}

// The normalisation as the line model defines it, one byte at a time.
std::string NormalizeSlowly(const std::string& Source, bool KeepLineBreaks) {
  std::string out;
  bool afterSeparator = true;
  for (char c : Source) {
    if (IsSeparator(uint8_t(c), KeepLineBreaks)) {
      if (!afterSeparator) out += ' ';
      afterSeparator = true;
    } else {
      out += c;
      afterSeparator = false;
    }
  }
  return out;
}

void CheckNormalized(const std::string& Source, bool KeepLineBreaks) {
  std::string fast;
  NormalizeText(Source, KeepLineBreaks, fast);
  FUZZ_CHECK(fast == NormalizeSlowly(Source, KeepLineBreaks));

  // What the callers rely on, stated on its own: no leading separator, no
  // run of them, separators shown as a single space.
  FUZZ_CHECK(fast.size() <= Source.size());
  FUZZ_CHECK(fast.empty() || fast[0] != ' ');
  for (size_t i = 0; i < fast.size(); ++i) {
    const uint8_t c = uint8_t(fast[i]);
    FUZZ_CHECK(c == ' ' || !IsSeparator(c, KeepLineBreaks));
    FUZZ_CHECK(!(c == ' ' && i + 1 < fast.size() && fast[i + 1] == ' '));
  }

  // The destination may be the source itself or a string that held
  // something else before.
  std::string same = Source;
  NormalizeText(same, KeepLineBreaks, same);
  FUZZ_CHECK(same == fast);
  std::string reused(Source.size() / 2 + 7, '\x01');
  NormalizeText(Source, KeepLineBreaks, reused);
  FUZZ_CHECK(reused == fast);
}

bool IsBlankLine(const std::string& Line) {
  for (char c : Line)
    if (!IsSeparator(uint8_t(c), false)) return false;
  return true;
}

// Joining as defined, on a list of lines: blank lines only separate
// paragraphs, a paragraph's lines are joined by a separator, paragraphs by
// one LF; then the usual normalisation.
std::string JoinSlowly(const std::string& Raw) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < Raw.size(); ++i) {
    const char c = Raw[i];
    if (c != 10 && c != 13) {
      lines.back() += c;
      continue;
    }
    if (c == 13 && i + 1 < Raw.size() && Raw[i + 1] == 10) ++i;
    lines.emplace_back();
  }
  std::string joined;
  bool hadText = false, gap = false;
  for (const std::string& line : lines) {
    if (IsBlankLine(line)) {
      gap = hadText;
      continue;
    }
    if (hadText) joined += gap ? "\n" : " ";
    joined += line;
    hadText = true;
    gap = false;
  }
  return NormalizeSlowly(joined, true);
}

void CheckJoined(const std::string& Raw) {
  std::string s = Raw;
  NormalizeTextInPlace(s, true);
  FUZZ_CHECK(s == (LooksHardWrapped(Raw) ? JoinSlowly(Raw) : NormalizeSlowly(Raw, true)));
  std::string plain = Raw;
  NormalizeTextInPlace(plain, false);
  FUZZ_CHECK(plain == NormalizeSlowly(Raw, true));
}

// UTF-8 read one byte at a time by the well-formed sequences of the Unicode
// standard; each maximal part of an ill-formed sequence is one U+FFFD.
std::vector<char32_t> DecodeUtf8Slowly(const std::string& S) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < S.size()) {
    const uint8_t b = uint8_t(S[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int need = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    if (b >= 0xE0 && b <= 0xEF) need = 2;
    if (b >= 0xF0 && b <= 0xF4) need = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    char32_t cp = b & (0x7F >> (need + 1));
    size_t j = i + 1;
    int got = 0;
    while (need > 0 && got < need && j < S.size()) {
      const uint8_t c = uint8_t(S[j]);
      if (c < lo || c > hi) break;
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80, hi = 0xBF;
      ++got, ++j;
    }
    out.push_back(need > 0 && got == need ? cp : 0xFFFD);
    i = j;
  }
  return out;
}

// The characters a single-byte code page holds, and their bytes, as glibc's
// iconv reads the code page: a table made apart from the conversion under
// test.
const std::map<char32_t, uint8_t>& CodePageTable(uint32_t CodePage) {
  static std::map<uint32_t, std::map<char32_t, uint8_t>> tables;
  auto [it, added] = tables.try_emplace(CodePage);
  if (!added) return it->second;
  const std::string name = "CP" + std::to_string(CodePage);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == iconv_t(-1)) {
    std::fprintf(stderr, "iconv knows no %s\n", name.c_str());
    std::abort();
  }
  for (int b = 0x80; b < 0x100; ++b) {
    char in = char(b), out[8];
    char *src = &in, *dst = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == size_t(-1) || outLeft != 4) continue;
    const auto* u = reinterpret_cast<const uint8_t*>(out);
    it->second[char32_t(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24)] = uint8_t(b);
  }
  iconv_close(cd);
  return it->second;
}

// The characters Unicode marks as ignorable by default (format and
// invisible controls such as U+200B and U+FEFF), which a conversion leaves
// out rather than show as "?" when the code page has no byte for them.
bool IsDefaultIgnorable(char32_t C) {
  static constexpr char32_t ranges[][2] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
  };
  for (const auto& r : ranges)
    if (C >= r[0] && C <= r[1]) return true;
  return false;
}

// Whether Got is Utf8 in CodePage: one byte a character in the single-byte
// pages, the character's own byte where the page has one, "?" for an
// ill-formed part, nothing for an ignorable character the page lacks; any
// byte for the rest (the best fit is the converter's choice). In a multi-byte page only texts of
// ASCII and ill-formed parts are compared.
bool MatchesSlowDecoding(const std::string& Got, const std::string& Utf8, uint32_t CodePage) {
  const std::vector<char32_t> chars = DecodeUtf8Slowly(Utf8);
  const bool singleByte = CodePage == 1252 || CodePage == 1251;
  if (!singleByte) {
    std::string expected;
    for (char32_t c : chars) {
      // ICU's table for code page 932 moves the control codes 0x1A, 0x1C
      // and 0x7F among themselves; texts with them are not compared until
      // the conversion keeps them.
      if ((c >= 0x80 && c != 0xFFFD) || c == 0x1A || c == 0x1C || c == 0x7F) return true;
      expected += c == 0xFFFD ? '?' : char(c);
    }
    return Got == expected;
  }
  const auto& table = CodePageTable(CodePage);
  // The places in Got that the characters so far may have reached: an
  // ignorable character may give nothing or a "?".
  std::vector<size_t> reached{0};
  for (const char32_t c : chars) {
    const auto own = table.find(c);
    const bool ignorable = own == table.end() && IsDefaultIgnorable(c);
    std::vector<size_t> next;
    for (const size_t at : reached) {
      if (ignorable) next.push_back(at);
      if (at == Got.size()) continue;
      const uint8_t byte = uint8_t(Got[at]);
      bool fits = true;
      if (c < 0x80 && byte != c) fits = false;
      if ((c == 0xFFFD || ignorable) && byte != '?') fits = false;
      if (own != table.end() && byte != own->second) fits = false;
      if (fits) next.push_back(at + 1);
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    if (next.empty()) return false;
    reached = std::move(next);
  }
  return std::find(reached.begin(), reached.end(), Got.size()) != reached.end();
}

// Decoding never grows the text, leaves 8-bit text alone and converts
// Unicode as the string conversion does.
void CheckDecoded(const std::string& Raw) {
  const TTextEncoding encoding = DetectTextEncoding(Raw.data(), Raw.size());
  for (uint32_t codePage : {1252u, 1251u, 932u}) {
    std::string s = Raw;
    s.resize(DecodeTextInPlace(s.data(), s.size(), codePage));
    FUZZ_CHECK(s.size() <= Raw.size());
    if (encoding == teBytes) FUZZ_CHECK(s == Raw);
    if (encoding == teUtf8) FUZZ_CHECK(MatchesSlowDecoding(s, Raw, codePage));
    if (encoding == teUtf8Bom) FUZZ_CHECK(MatchesSlowDecoding(s, Raw.substr(3), codePage));

    // Checking and converting in one pass agrees with checking first, and
    // leaves the bytes from where it stopped untouched.
    std::string t = Raw;
    size_t length = 0, stop = 0;
    const bool valid = ConvertValidUtf8ToCodePage(t.data(), t.size(), codePage, length, stop);
    FUZZ_CHECK(valid == IsValidUtf8(Raw.data(), Raw.size()));
    if (valid) FUZZ_CHECK(MatchesSlowDecoding(t.substr(0, length), Raw, codePage));
    // Ill-formed text, which is not decoded on the way in, still converts
    // as the slow reading does.
    std::string u = Raw;
    u.resize(ConvertUtf8ToCodePage(u.data(), u.size(), codePage, u.data()));
    FUZZ_CHECK(MatchesSlowDecoding(u, Raw, codePage));
    if (!valid) FUZZ_CHECK(stop < Raw.size() && t.substr(stop) == Raw.substr(stop));
  }
}

void CheckPositions(const std::string& Raw) {
  TOneLineText text;
  text.SetText(Raw);
  std::string expected;
  NormalizeText(Raw, true, expected);
  FUZZ_CHECK(text.Line() == expected);
  const std::string& line = text.Line();
  const int32_t len = text.Length();
  FUZZ_CHECK(size_t(len) == line.size());

  auto isBreak = [](char c) { return c == 10 || c == 13; };
  for (int32_t p = -2; p <= len + 2; ++p) {
    TCharKind kind;
    const char c = text.GetChar(p, kind);
    FUZZ_CHECK(c == text.CharAt(p));
    const bool inside = p >= 1 && p <= len;
    FUZZ_CHECK(text.InRange(p) == inside);
    if (!inside) {
      FUZZ_CHECK(c == ' ');
      continue;
    }
    const char raw = line[size_t(p) - 1];
    FUZZ_CHECK(c == (isBreak(raw) ? ' ' : raw));
    TCharKind want = ckNormal;
    if (p == 1)
      want = ckTextStart;
    else if (isBreak(raw))
      want = isBreak(line[size_t(p) - 2]) ? ckMoreBreak : ckLineBreak;
    FUZZ_CHECK(kind == want);
  }
  // Far outside, on both sides: no index arithmetic may wrap.
  for (int32_t p : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    FUZZ_CHECK(!text.InRange(p));
    FUZZ_CHECK(text.CharAt(p) == ' ');
  }
}

uint8_t Fold(uint8_t C) {
  if (C >= 'a' && C <= 'z') return uint8_t(C - 32);
  if (C >= 224) return uint8_t(C - 32);
  if (C == 184) return 168;
  return C;
}

// The search as defined: every candidate start in order, compared through
// the folding table, in 64 bits so that no start or end can wrap.
int32_t SearchSlowly(const std::string& Pattern, const std::string& Text, int64_t Start,
                     int64_t Last, bool Backward, bool CaseSensitive) {
  const int64_t m = int64_t(Pattern.size());
  if (m == 0) return 0;
  if (Last > int64_t(Text.size())) Last = int64_t(Text.size());
  if (Backward && Start + m - 1 > Last) Start = Last - m + 1;
  for (int64_t s = Start; s >= 1 && s <= Last - m + 1; s += Backward ? -1 : 1) {
    bool match = true;
    for (int64_t k = 0; k < m && match; ++k) {
      uint8_t a = uint8_t(Pattern[size_t(k)]), b = uint8_t(Text[size_t(s - 1 + k)]);
      if (!CaseSensitive) a = Fold(a), b = Fold(b);
      match = a == b;
    }
    if (match) return int32_t(s);
  }
  return 0;
}

// A start or end: mostly near the text, sometimes at the extremes.
int32_t PickPosition(TFuzzTail& Tail, int32_t Len) {
  switch (Tail.Byte() % 8) {
    case 0:
      return std::numeric_limits<int32_t>::min();
    case 1:
      return std::numeric_limits<int32_t>::max();
    case 2:
      return std::numeric_limits<int32_t>::max() - int32_t(Tail.Byte());
    case 3:
      return -int32_t(Tail.Byte());
    default:
      return int32_t(Tail.InRange(0, int64_t(Len) + 2));
  }
}

void CheckSearch(const std::string& Text, std::string Pattern, TFuzzTail& Tail) {
  const int32_t len = int32_t(Text.size());
  if (Pattern.empty() && !Text.empty()) {
    // A piece of the text itself, so that there is something to find.
    const size_t from = size_t(Tail.InRange(0, len - 1));
    Pattern = Text.substr(from, size_t(Tail.InRange(1, 8)));
  }
  for (int round = 0; round < 4; ++round) {
    const int32_t start = PickPosition(Tail, len);
    const int32_t last = PickPosition(Tail, len);
    const uint8_t flags = Tail.Byte();
    const bool backward = flags & 1, caseSensitive = flags & 2;
    const int32_t got = SearchTextIn(Pattern, Text, start, last, backward, caseSensitive);
    FUZZ_CHECK(got == SearchSlowly(Pattern, Text, start, last, backward, caseSensitive));
    const int32_t whole = SearchText(Pattern, Text, start, backward, caseSensitive);
    FUZZ_CHECK(whole == SearchSlowly(Pattern, Text, start, len, backward, caseSensitive));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto pieces = SplitFuzzInput(Data, Size, 2);
  const std::string& raw = pieces[0];
  CheckNormalized(raw, true);
  CheckNormalized(raw, false);
  CheckPositions(raw);
  CheckJoined(raw);
  CheckDecoded(raw);

  TFuzzTail tail(Data, Size);
  CheckSearch(raw, pieces[1], tail);
  std::string line;
  NormalizeText(raw, true, line);
  CheckSearch(line, "", tail);
  return 0;
}
