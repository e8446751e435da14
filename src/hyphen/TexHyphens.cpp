#include "hyphen/TexHyphens.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Letters.h"

namespace {
constexpr int32_t MaxSkip = 255;        // TTexStep::Skip is 8-bit
constexpr int32_t KeyLenLimit = 32767;  // TTexPattern::KeyLen is 16-bit signed
// A set starts with the smallest table: its real size comes from the patterns
// it is loaded with.
constexpr int32_t HashBits = 1;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsTrimmed(char c) {
  return c == ' ' || c == ')' || c == ',' || c == '-' || c == '.' || c == ';';
}
}  // namespace

std::string StripTexComments(const std::string& Text) {
  // One pass: deleting each comment from the string in turn would cost a
  // move of the rest of the text per comment.
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  const size_t n = Text.size();
  while (i < n) {
    size_t pct = Text.find('%', i);
    if (pct == std::string::npos) {
      out.append(Text, i, n - i);
      break;
    }
    out.append(Text, i, pct - i);
    size_t lf = Text.find('\n', pct);
    if (lf == std::string::npos) {
      // No line feed anywhere after: every remaining "%" goes on its own.
      for (size_t k = pct + 1; k < n; ++k)
        if (Text[k] != '%') out.push_back(Text[k]);
      break;
    }
    i = lf + 1;
    while (i < n && (Text[i] == '\n' || Text[i] == '\r')) ++i;
  }
  return out;
}

bool ExtractPatterns(const std::string& Text, std::string& Block) {
  static const std::string Open = "\\patterns{";
  size_t start = Text.find(Open);
  if (start == std::string::npos) return false;
  size_t close = Text.find('}', start);
  if (close == std::string::npos) return false;
  start += Open.size();
  Block.assign(Text, start, close - start);
  return true;
}

std::vector<std::string_view> SplitPatterns(std::string_view Block) {
  std::vector<std::string_view> tokens;
  size_t n = Block.find('\0');
  if (n == std::string_view::npos) n = Block.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && uint8_t(Block[i]) >= 1 && uint8_t(Block[i]) <= 32) ++i;
    if (i >= n) break;
    size_t start = i;
    char quote = 0;
    while (i < n) {
      char c = Block[i];
      if (quote) {
        if (c == quote)
          quote = 0;
        else if (c == '\'' || c == '"')
          quote = c;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (uint8_t(c) <= 32) {
        break;
      }
      ++i;
    }
    tokens.emplace_back(Block.substr(start, i - start));
  }
  return tokens;
}

void BuildLetterFlags(TCodePage CodePage, bool (&Table)[256]) {
  const std::array<uint16_t, 256> types = CharTypeTable(CodePage);
  for (int c = 0; c < 256; ++c) Table[c] = (types[size_t(c)] & C1_ALPHA) != 0;
}

TCodePage DecodePatternFile(std::string& Text, TCodePage LocaleCodePage) {
  if (PatternFileIsUtf8(Text)) return CodePageUtf8;
  const TByteEncoding* e = PatternFileEncoding(Text);
  if (e == nullptr) return LocaleCodePage;
  if (e->Code != e->WindowsCodePage) {
    const std::array<uint8_t, 256> table = RecodeTable(e->Code, e->WindowsCodePage);
    for (char& c : Text) c = char(table[uint8_t(c)]);
  }
  return e->WindowsCodePage;
}

namespace {
// The name on a pattern file's first line ("% encoding: NAME"); empty when
// the line is no such comment.
std::string_view PatternFileEncodingName(const std::string& Text) {
  static constexpr std::string_view Prefix = "% encoding:";
  if (Text.compare(0, Prefix.size(), Prefix) != 0) return {};
  size_t start = Prefix.size();
  while (start < Text.size() && (Text[start] == ' ' || Text[start] == '\t')) ++start;
  size_t end = start;
  while (end < Text.size() && uint8_t(Text[end]) > ' ') ++end;
  return std::string_view(Text).substr(start, end - start);
}
}  // namespace

const TByteEncoding* PatternFileEncoding(const std::string& Text) {
  const std::string_view name = PatternFileEncodingName(Text);
  if (name.empty()) return nullptr;
  return FindByteEncoding(std::string(name));
}

bool PatternFileIsUtf8(const std::string& Text) {
  std::string name(PatternFileEncodingName(Text));
  for (char& c : name) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "utf-8" || name == "utf8";
}

void MeasureLetters(const char* Word, int32_t Len, const bool (&IsLetter)[256], int32_t& Lead,
                    int32_t& Span) {
  Lead = 0;
  while (Lead < Len && !IsLetter[uint8_t(Word[Lead])]) ++Lead;
  Span = Len - Lead;
  while (Span > 0 && !IsLetter[uint8_t(Word[Lead + Span - 1])]) --Span;
}

// ---------------------------------------------------------------------------

namespace {
// A set in UTF-8 folds case when it maps a word through its alphabet, so
// its table compares the mapped bytes as they are.
std::array<uint8_t, 256> CaseMapOf(TCodePage CodePage) {
  if (CodePage != CodePageUtf8) return UpperCaseMap(CodePage);
  std::array<uint8_t, 256> same{};
  for (size_t b = 0; b < same.size(); ++b) same[b] = uint8_t(b);
  return same;
}
}  // namespace

TTexHyphens::TTexHyphens(TCodePage CodePage)
    : FLetters(std::make_unique<TCharBuffer>()), FCodePage(CodePage) {
  FHash = std::make_unique<TStringHash>(
      HashBits, THashGetStrProc::Of<&TTexHyphens::GetPatternKey>(this), -1, CaseMapOf(CodePage));
  if (CodePage != CodePageUtf8) BuildLetterFlags(CodePage, FIsLetter);
}

TTexHyphens::~TTexHyphens() {
  FreeItems();
}

void TTexHyphens::GetPatternKey(int32_t Item, const char*& Key, int32_t& KeyLen) {
  if (Item < 0 || Item >= Count()) return;
  const TTexPattern& r = TTypedBuffer::Item(Item);
  Key = FLetters->Items().data() ? FLetters->Items().data() + r.KeyStart : "";
  KeyLen = r.KeyLen;
}

bool TTexHyphens::LoadFromText(const std::string& Text) {
  std::string block;
  if (!ExtractPatterns(StripTexComments(Text), block)) return true;
  if (FCodePage != CodePageUtf8) {
    LoadPatterns(SplitPatterns(block));
    return true;
  }
  // The block's characters become bytes of the alphabet, one each, and the
  // mapped block is read as any other.
  const std::u32string chars = DecodeUtf8(block);
  FAlphabet = TPatternAlphabet::FromPatterns(chars);
  std::fill(std::begin(FIsLetter), std::end(FIsLetter), false);
  if (!FAlphabet) {
    LoadPatterns({});
    return false;
  }
  const std::array<bool, 256>& letters = FAlphabet->LetterFlags();
  std::copy(letters.begin(), letters.end(), std::begin(FIsLetter));
  const std::string mapped = FAlphabet->Map(chars);
  LoadPatterns(SplitPatterns(mapped));
  return true;
}

void TTexHyphens::LoadPatterns(const std::vector<std::string_view>& Tokens) {
  Clear();
  FLetters->Clear();
  FHash->ClearFor(int32_t(std::min<size_t>(Tokens.size(), std::numeric_limits<int32_t>::max())));
  FMaxKeyLen = 0;
  for (std::string_view t : Tokens) {
    if (t.empty() || t[0] == '%') continue;

    // Measure first, so that no length is cut to fit a record field.
    int32_t letters = 0, segment = 0, steps = 0;
    bool fits = true;
    for (char c : t) {
      if (IsDigit(c)) {
        if (steps < MaxPatternSteps && segment > MaxSkip) fits = false;
        ++steps;
        segment = 0;
      } else {
        ++letters;
        ++segment;
      }
    }
    if (steps < MaxPatternSteps && segment > MaxSkip) fits = false;
    if (letters > KeyLenLimit ||
        int64_t(FLetters->Count()) + letters > std::numeric_limits<int32_t>::max())
      fits = false;
    if (!fits) continue;

    AppendItem();
    int32_t keyStart = FLetters->Count();
    TTexPattern& r0 = Item(High());
    r0.Count = 0;
    size_t segStart = 0;
    auto closeSegment = [&](size_t end, uint8_t value) {
      int32_t len = int32_t(end - segStart);
      if (len > 0) FLetters->AddBytes(t.data() + segStart, len);
      TTexPattern& r = Item(High());
      if (r.Count < MaxPatternSteps) r.Steps[r.Count++] = {uint8_t(len), value};
    };
    for (size_t k = 0; k < t.size(); ++k) {
      if (IsDigit(t[k])) {
        closeSegment(k, uint8_t(t[k] - '0'));
        segStart = k + 1;
      }
    }
    closeSegment(t.size(), 0);

    TTexPattern& r = Item(High());
    r.KeyStart = keyStart;
    r.KeyLen = int16_t(letters);
    FMaxKeyLen = std::max(FMaxKeyLen, int32_t(letters));
    FHash->Add(FLetters->Items().data() + keyStart, letters, High(), dsKeep);
  }
  FLetters->TrimCapacity();

  const uint8_t* map = FHash->CaseMap();
  FMappedLetters.resize(size_t(FLetters->Count()));
  for (int32_t k = 0; k < FLetters->Count(); ++k)
    FMappedLetters[size_t(k)] = map[uint8_t(FLetters->Item(k))];
  BuildPrefixFilter();
}

void TTexHyphens::BuildPrefixFilter() {
  int64_t prefixes = 0;
  for (int32_t k = 0; k < Count(); ++k) prefixes += Item(k).KeyLen;
  // About 16 bits per prefix keeps false hits near 6 %.
  int log2 = 10;
  while (log2 < 26 && (int64_t(1) << log2) < prefixes * 16) ++log2;
  FPrefixShift = uint32_t(32 - log2);
  FPrefixBits.assign(size_t(1) << (log2 - 6), 0);
  for (int32_t k = 0; k < Count(); ++k) {
    const uint8_t* key = FMappedLetters.data() + Item(k).KeyStart;
    uint32_t r = CrcStart;
    for (int32_t n = 0; n < Item(k).KeyLen; ++n) {
      r = CrcStep(r, key[n]);
      const uint32_t bit = PrefixBit(r);
      FPrefixBits[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
  }
}

void TTexHyphens::ApplyPattern(int32_t Record, int32_t Base) {
  const TTexPattern& r = Item(Record);
  int32_t p = Base;
  for (int32_t s = 0; s < r.Count; ++s) {
    p += r.Steps[s].Skip;
    if (FValues[size_t(p)] < r.Steps[s].Value) FValues[size_t(p)] = r.Steps[s].Value;
    if (FMaxIndex < p) FMaxIndex = p;
  }
}

int32_t TTexHyphens::Hyphenate(const std::string& Word, TLongBuffer& Positions, int32_t MinLeft,
                               int32_t MinRight) {
  if (FCodePage == CodePageUtf8) return HyphenateUtf8(Word, Positions, MinLeft, MinRight);
  if (Word.size() > size_t(std::numeric_limits<int32_t>::max() - 8)) return Positions.Count();
  return HyphenateChars(Word.data(), int32_t(Word.size()), MinLeft, MinRight, true, Positions);
}

namespace {
// Words up to this length are mapped through the case map into a buffer
// kept between calls; longer ones are mapped byte by byte as they are read,
// and the inter-letter values of such a word are given back after it, so a
// huge "word" (a text without spaces) costs one buffer of its size for the
// length of the call, and nothing after it, in every pattern set.
constexpr size_t ScratchKeep = 64 * 1024;

// The dotted word, ".word.", as the hash's case map gives it: from a buffer
// mapped beforehand, or mapped as it is read.
struct TMappedBytes {
  const uint8_t* Mapped;
  uint8_t operator[](int32_t k) const { return Mapped[k]; }
};
struct TMappingBytes {
  const char* Word;
  int32_t Len;
  const uint8_t* Map;
  uint8_t operator[](int32_t k) const {
    return Map[uint8_t(k == 0 || k == Len + 1 ? '.' : Word[k - 1])];
  }
};
}  // namespace

// Every key is the dotted word from index s: the n letters from word
// character i, behind the leading dot when i = 0 and before the trailing
// dot when they reach the end. Keys from one start share their prefix, so
// the CRC register grows by one byte per length instead of being rerun,
// and a start is abandoned as soon as its bytes are longer than the longest
// pattern or begin no pattern at all (the result is a maximum, so which
// lookups are made in what order does not matter as long as every matching
// one is).
template <class TBytes>
void TTexHyphens::ApplyMatchingPatterns(const TBytes& m, int32_t Len) {
  const uint32_t mask = FHash->Mask();
  const uint8_t* pool = FMappedLetters.data();
  const TTexPattern* recs = Items().data();
  for (int32_t i = 0; i < Len; ++i) {
    const int32_t atStart = i == 0 ? 1 : 0;
    const int32_t s = i + 1 - atStart;
    const int32_t base = i + 2 - atStart;
    uint32_t r = CrcStart;
    if (atStart) r = CrcStep(r, m[0]);
    const int32_t most = Len - i;
    for (int32_t n = 1; n <= most; ++n) {
      r = CrcStep(r, m[i + n]);
      int32_t keyLen = n + atStart;
      if (keyLen > FMaxKeyLen || !MayBePrefix(r)) break;
      uint32_t reg = r;
      if (n == most) {
        reg = CrcStep(r, m[Len + 1]);
        ++keyLen;
        if (keyLen > FMaxKeyLen) break;
      }
      int32_t rec;
      if (FHash->FindInBucket(
              reg & mask,
              [&](int32_t it) {
                const TTexPattern& p = recs[it];
                if (p.KeyLen != keyLen) return false;
                const uint8_t* key = pool + p.KeyStart;
                for (int32_t k = 0; k < keyLen; ++k)
                  if (key[k] != m[s + k]) return false;
                return true;
              },
              rec))
        ApplyPattern(rec, base);
    }
  }
}

void TTexHyphens::FindInterLetterValues(const char* Word, int32_t Len) {
  // ApplyPattern reaches at most index Len + 3.
  const size_t values = size_t(Len) + 4;
  if (FValues.size() < values) FValues.resize(values);
  std::fill_n(FValues.begin(), values, uint8_t(0));
  FMaxIndex = -1;
  if (Count() == 0) return;
  const uint8_t* map = FHash->CaseMap();
  const size_t dotted = size_t(Len) + 2;
  if (dotted > ScratchKeep) {
    ApplyMatchingPatterns(TMappingBytes{Word, Len, map}, Len);
    return;
  }
  if (FMappedWord.size() < dotted) FMappedWord.resize(dotted);
  uint8_t* m = FMappedWord.data();
  m[0] = m[dotted - 1] = map[uint8_t('.')];
  for (int32_t k = 0; k < Len; ++k) m[k + 1] = map[uint8_t(Word[k])];
  ApplyMatchingPatterns(TMappedBytes{m}, Len);
}

void TTexHyphens::KeepInsideMargins(const char* Word, int32_t Len, int32_t MinLeft,
                                    int32_t MinRight, int32_t First, TLongBuffer& Positions) {
  int32_t lead, span;
  MeasureLetters(Word, Len, FIsLetter, lead, span);
  int64_t minLeft = MinLeft, minRight = MinRight;
  if (lead != 0 || span != Len) {
    minLeft += lead;
    minRight += Len - lead - span;
  }
  // Each end is tested once: with a margin widened by leading punctuation a
  // second position may still stand inside it.
  if (Positions.Count() > First && Positions.Item(First) < minLeft) Positions.DeleteItems(First, 1);
  if (Positions.Count() > First && Len - int64_t(Positions.Item(Positions.High())) < minRight)
    Positions.DeleteItems(Positions.High(), 1);
  // Patterns with digits outside their dots (".1a", "a1.1") can leave a
  // break before the first or after the last character even after the
  // margins; such a break is no place inside the word, so it is dropped.
  int32_t kept = First;
  for (int32_t k = First; k < Positions.Count(); ++k) {
    const int32_t before = Positions.Item(k);
    if (before >= 1 && before <= Len - 1) Positions.Item(kept++) = before;
  }
  if (kept < Positions.Count()) Positions.SetCount(kept);
}

int32_t TTexHyphens::HyphenateChars(const char* Word, int32_t Len, int32_t MinLeft,
                                    int32_t MinRight, bool OneBased, TLongBuffer& Positions) {
  // Positions appended by this call start here (callers pass an empty list).
  const int32_t first = Positions.Count();
  while (Len > 0 && IsTrimmed(Word[Len - 1])) --Len;
  if (Len <= 0) return Positions.Count();

  FindInterLetterValues(Word, Len);
  // An odd value allows a break before word character k - 2.
  for (int32_t k = 0; k <= FMaxIndex; ++k)
    if (FValues[size_t(k)] & 1) Positions.Add(k - 2);
  if (FValues.size() > ScratchKeep) std::vector<uint8_t>().swap(FValues);

  KeepInsideMargins(Word, Len, MinLeft, MinRight, first, Positions);
  if (OneBased)
    for (int32_t k = first; k < Positions.Count(); ++k) ++Positions.Item(k);
  return Positions.Count();
}

int32_t TTexHyphens::HyphenateUtf8(const std::string& Word, TLongBuffer& Positions, int32_t MinLeft,
                                   int32_t MinRight) {
  if (!FAlphabet || Word.size() > size_t(std::numeric_limits<int32_t>::max() - 8))
    return Positions.Count();
  const std::u32string chars = DecodeUtf8(Word);
  const std::string mapped = FAlphabet->Map(chars);
  const int32_t first = Positions.Count();
  HyphenateChars(mapped.data(), int32_t(mapped.size()), MinLeft, MinRight, true, Positions);
  // Position p stands before character p - 1 (from 0) and is never the first.
  int32_t kept = first;
  for (int32_t k = first; k < Positions.Count(); ++k) {
    const int32_t p = Positions.Item(k);
    if (!JoinsCluster(chars[size_t(p - 2)], chars[size_t(p - 1)])) Positions.Item(kept++) = p;
  }
  if (kept < Positions.Count()) Positions.SetCount(kept);
  return Positions.Count();
}

bool TTexHyphens::AsciiOnly() const {
  if (FCodePage == CodePageUtf8) return false;
  const char* p = FLetters->Items().data();
  return std::all_of(p, p + FLetters->Count(), [](char c) { return uint8_t(c) < 0x80; });
}
