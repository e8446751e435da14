#include "text/WideLine.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/encoding/CharInfo.h"

namespace {

// The code point at Text[At] and the length of its sequence. Only called on
// text SetText has made well-formed.
char32_t Decode(const std::string& Text, size_t At, size_t& Len) {
  const auto b = uint8_t(Text[At]);
  if (b < 0x80) {
    Len = 1;
    return b;
  }
  if (b < 0xE0) {
    Len = 2;
    return char32_t(b & 0x1F) << 6 | (uint8_t(Text[At + 1]) & 0x3F);
  }
  if (b < 0xF0) {
    Len = 3;
    return char32_t(b & 0x0F) << 12 | char32_t(uint8_t(Text[At + 1]) & 0x3F) << 6 |
           (uint8_t(Text[At + 2]) & 0x3F);
  }
  Len = 4;
  return char32_t(b & 0x07) << 18 | char32_t(uint8_t(Text[At + 1]) & 0x3F) << 12 |
         char32_t(uint8_t(Text[At + 2]) & 0x3F) << 6 | (uint8_t(Text[At + 3]) & 0x3F);
}

// The length of the sequence at Text[At]: Ill tells whether it is
// ill-formed, and then the length is that of its maximal part (a lead byte
// and the continuation bytes that could still have completed it), which
// becomes one "?", as the program's other conversions read it.
size_t SequenceLength(const std::string& Text, size_t At, bool& Ill) {
  const size_t left = Text.size() - At;
  const auto b = uint8_t(Text[At]);
  Ill = false;
  if (b < 0x80) return 1;
  const size_t len = (b >= 0xC2 && b < 0xE0)   ? 2
                     : (b >= 0xE0 && b < 0xF0) ? 3
                     : (b >= 0xF0 && b < 0xF5) ? 4
                                               : 0;
  Ill = true;
  if (len == 0) return 1;
  size_t n = 1;
  while (n < len && n < left) {
    const auto c = uint8_t(Text[At + n]);
    // The second byte's range narrows for the leads that would otherwise
    // give overlong forms, surrogates or code points past U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (n == 1) {
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    if (c < lo || c > hi) return n;
    ++n;
  }
  Ill = n < len;
  return n;
}

// The length of the well-formed sequence whose first byte is Lead.
size_t LeadLength(uint8_t Lead) {
  return Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
}

// Whether the well-formed sequence at Text[At] is a default-ignorable code
// point. Most sequences are ruled out by their first two bytes alone.
bool IgnorableAt(const std::string& Text, size_t At) {
  const auto lead = uint8_t(Text[At]);
  if (lead < 0x80 || !DefaultIgnorableUtf8Pairs().Has(lead, uint8_t(Text[At + 1]))) return false;
  size_t len;
  return IsDefaultIgnorable(Decode(Text, At, len));
}

}  // namespace

void TWideLine::SetText(std::string Utf8) {
  FText = std::move(Utf8);
  if (!Index()) {
    std::string clean;
    clean.reserve(FText.size());
    for (size_t i = 0; i < FText.size();) {
      bool ill;
      const size_t len = SequenceLength(FText, i, ill);
      if (ill)
        clean += '?';
      else
        clean.append(FText, i, len);
      i += len;
    }
    FText.swap(clean);
    Index();
  }
  FCursorPos = 1;
  FCursorOffset = 0;
}

bool TWideLine::Index() {
  FIndex.clear();
  FLength = 0;
  // One pass over the bytes, which checks them as it goes; a sequence is
  // decoded only when its first two bytes may make an ignorable. Locals
  // only: the text's bytes may alias anything a member would be.
  const auto* p = reinterpret_cast<const uint8_t*>(FText.data());
  const size_t n = FText.size();
  const TUtf8Pairs& ignorables = DefaultIgnorableUtf8Pairs();
  std::vector<uint32_t> index;
  index.reserve(n / IndexStep + 1);
  int32_t length = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = p[i];
    size_t len = 1;
    if (lead >= 0x80) {
      // Most of an East Asian text: characters of three bytes each, a run of
      // them counted at once.
      const size_t run = PlainUtf8Triples(p + i, n - i);
      const int64_t count = int64_t(run / 3);
      if (run > 0 && i + run <= std::numeric_limits<uint32_t>::max() &&
          length + count <= std::numeric_limits<int32_t>::max() - IndexStep) {
        for (int64_t k = (IndexStep - length % IndexStep) % IndexStep; k < count; k += IndexStep)
          index.push_back(length + k == 0 ? 0 : uint32_t(i + 3 * size_t(k)));
        length += int32_t(count);
        i += run;
        continue;
      }
      len = WellFormedUtf8Length(p + i, n - i);
      if (len == 0) return false;
      // An ignorable belongs to the position before it; those at the very
      // start belong to position 1, which starts at offset 0 for them.
      if (ignorables.HasLead(lead) && ignorables.Has(lead, p[i + 1])) {
        size_t l;
        if (IsDefaultIgnorable(Decode(FText, i, l))) {
          i += len;
          continue;
        }
      }
    }
    if (length % IndexStep == 0) {
      // The index holds 32-bit offsets and a position is 32-bit: a text
      // beyond either is cut at the last indexed position that fits both.
      if (i > std::numeric_limits<uint32_t>::max() ||
          length > std::numeric_limits<int32_t>::max() - IndexStep) {
        FText.resize(i);
        break;
      }
      index.push_back(length == 0 ? 0 : uint32_t(i));
    }
    ++length;
    i += len;
  }
  index.shrink_to_fit();
  FIndex = std::move(index);
  FLength = length;
  return true;
}

size_t TWideLine::SkipIgnorables(size_t At) const {
  while (At < FText.size() && IgnorableAt(FText, At)) At += LeadLength(uint8_t(FText[At]));
  return At;
}

size_t TWideLine::Seek(int32_t Pos) const {
  assert(InRange(Pos) && "Seek within the text");
  // The layout looks a character or two back (at a line break, at a script
  // break): that is a step back, not a walk from the index.
  if (Pos < FCursorPos && Pos > 1 && FCursorPos - Pos <= BackSteps) {
    while (FCursorPos > Pos) {
      // Back over the ignorables that belong to the position before, to its
      // own character.
      size_t at = FCursorOffset;
      do {
        --at;
        while ((uint8_t(FText[at]) & 0xC0) == 0x80) --at;
      } while (IgnorableAt(FText, at));
      FCursorOffset = at;
      --FCursorPos;
    }
    return FCursorOffset;
  }
  if (Pos < FCursorPos || Pos - FCursorPos >= IndexStep) {
    const size_t k = size_t(Pos - 1) / IndexStep;
    FCursorPos = int32_t(k) * IndexStep + 1;
    FCursorOffset = FIndex[k];
  }
  while (FCursorPos < Pos) {
    // Past this position's code point and the ignorables that belong to it
    // (position 1 may start with ignorables of its own).
    const size_t at = FCursorPos == 1 ? SkipIgnorables(FCursorOffset) : FCursorOffset;
    FCursorOffset = SkipIgnorables(at + LeadLength(uint8_t(FText[at])));
    ++FCursorPos;
  }
  return FCursorOffset;
}

char32_t TWideLine::CharAt(int32_t Pos) const {
  if (!InRange(Pos)) return U' ';
  size_t at = Seek(Pos);
  // Position 1 may start with ignorables of its own: its character is the
  // first that is not.
  if (Pos == 1) at = SkipIgnorables(at);
  size_t len;
  return Decode(FText, at, len);
}

size_t TWideLine::ByteOffset(int32_t Pos) const {
  if (Pos < 1) return 0;
  if (Pos > FLength) return FText.size();
  return Seek(Pos);
}

std::string_view TWideLine::Utf8Range(int32_t Pos, int32_t Count) const {
  if (Count <= 0 || FLength == 0) return {};
  const int32_t first = std::clamp(Pos, 1, FLength + 1);
  const int64_t last = std::min<int64_t>(int64_t(Pos) + Count, int64_t(FLength) + 1);
  if (last <= first) return {};
  const size_t from = ByteOffset(first);
  const size_t to = ByteOffset(int32_t(last));
  return std::string_view(FText).substr(from, to - from);
}

int32_t TWideLine::PositionAt(size_t Offset) const {
  if (Offset >= FText.size()) return FLength + 1;
  // The last indexed position at or before Offset, then on from there.
  auto it = std::upper_bound(FIndex.begin(), FIndex.end(), uint32_t(Offset));
  const size_t k = size_t(it - FIndex.begin()) - 1;
  int32_t pos = int32_t(k) * IndexStep + 1;
  while (pos < FLength && ByteOffset(pos + 1) <= Offset) ++pos;
  return pos;
}
