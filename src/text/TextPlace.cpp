#include "text/TextPlace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The bytes normalising rewrites; all others pass through in order.
inline bool IsSeparator(uint8_t C) {
  return uint8_t(C - 1) < 32;
}

int64_t CountNonSeparators(const uint8_t* P, size_t N) {
  int64_t n = 0;
  for (size_t i = 0; i < N; ++i) n += !IsSeparator(P[i]);
  return n;
}

// The source pieces are converted this many bytes at a time: small enough to
// stay in the cache, large enough that a 100 MB book takes few calls.
constexpr size_t Piece = size_t(64) << 10;

// A source read one way: where its characters start and how many
// non-separators any run of whole characters gives.
class TSourceReader {
 public:
  TSourceReader(const std::string& Source, const TReading& Reading)
      : FData(reinterpret_cast<const uint8_t*>(Source.data())),
        FSize(Source.size()),
        FCodePage(Reading.CodePage),
        FKind(Reading.Form),
        FStart(ReadingMarkLength(Reading, Source.data(), Source.size())),
        FRecode(ReadingRecodes(Reading)) {
    if (FRecode) FTable = RecodeTable(Reading.Source, FCodePage);
  }

  size_t Start() const { return FStart; }
  size_t Size() const { return FSize; }

  // The start of the character that holds byte At.
  size_t CharStart(size_t At) const {
    if (At >= FSize) return FSize;
    if (At <= FStart) return FStart;
    switch (FKind) {
      case bfBytes:
        return At;
      case bfUtf8:
        return Utf8CharStart(At);
      default:
        return Utf16CharStart(At);
    }
  }
  // The start of the character after the one at At.
  size_t NextChar(size_t At) const {
    size_t x = At + 1;
    while (x < FSize && CharStart(x) != x) ++x;
    return std::min(x, FSize);
  }

  // Non-separators of the whole characters in [From, To).
  int64_t Count(size_t From, size_t To) {
    const size_t n = To - From;
    if (FKind == bfBytes && !FRecode) return CountNonSeparators(FData + From, n);
    FOut.resize(n);
    size_t length = n;
    const char* src = reinterpret_cast<const char*>(FData + From);
    switch (FKind) {
      case bfBytes:
        for (size_t i = 0; i < n; ++i) FOut[i] = char(FTable[FData[From + i]]);
        break;
      case bfUtf8:
        length = ConvertUtf8ToCodePage(src, n, FCodePage, FOut.data());
        break;
      default:
        length = ConvertUtf16ToCodePage(src, n, FKind == bfUtf16BE, FCodePage, FOut.data());
        break;
    }
    return CountNonSeparators(reinterpret_cast<const uint8_t*>(FOut.data()), length);
  }

 private:
  static bool IsContinuation(uint8_t B) { return (B & 0xC0) == 0x80; }
  static size_t SequenceLength(uint8_t Lead) {
    if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
    if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
    if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
    return 1;
  }

  // A byte that is no continuation always starts a character (the converter
  // ends an unfinished sequence there); a continuation belongs to the lead
  // up to three bytes before it when that lead reaches it, otherwise it is
  // a stray byte read on its own.
  size_t Utf8CharStart(size_t At) const {
    if (!IsContinuation(FData[At])) return At;
    for (size_t j = 1; j <= 3 && At - j >= FStart; ++j) {
      const uint8_t b = FData[At - j];
      if (!IsContinuation(b)) return SequenceLength(b) > j ? At - j : At;
      if (At - j == FStart) break;
    }
    return At;
  }

  uint16_t Unit(size_t At) const {
    return FKind == bfUtf16BE ? uint16_t(FData[At] << 8 | FData[At + 1])
                              : uint16_t(FData[At + 1] << 8 | FData[At]);
  }
  size_t Utf16CharStart(size_t At) const {
    At -= (At - FStart) % 2;
    if (At + 1 >= FSize || At < FStart + 2) return At;
    const uint16_t u = Unit(At), before = Unit(At - 2);
    const bool low = u >= 0xDC00 && u <= 0xDFFF, highBefore = before >= 0xD800 && before <= 0xDBFF;
    return low && highBefore ? At - 2 : At;
  }

  const uint8_t* FData;
  size_t FSize;
  TCodePage FCodePage;
  TByteForm FKind;
  size_t FStart;
  bool FRecode;
  std::array<uint8_t, 256> FTable{};
  std::vector<char> FOut;
};

}  // namespace

TTextPlace PlaceInLine(const std::string& Line, int32_t Pos) {
  const auto* p = reinterpret_cast<const uint8_t*>(Line.data());
  const size_t at = size_t(std::clamp<int64_t>(int64_t(Pos) - 1, 0, int64_t(Line.size())));
  return TTextPlace{CountNonSeparators(p, at), at < Line.size() && IsSeparator(p[at])};
}

int32_t PositionInLine(const std::string& Line, const TTextPlace& Place) {
  const auto* p = reinterpret_cast<const uint8_t*>(Line.data());
  int64_t left = Place.NonSeparators;
  for (size_t i = 0; i < Line.size(); ++i) {
    if (IsSeparator(p[i]) || left-- > 0) continue;
    // A place on a separator is the start of the run before the character.
    size_t at = i;
    while (Place.AtSeparator && at > 0 && IsSeparator(p[at - 1])) --at;
    return int32_t(at + 1);
  }
  return std::max<int32_t>(1, int32_t(Line.size()));
}

int64_t SourceOffsetOfPlace(const std::string& Source, const TReading& Reading,
                            const TTextPlace& Place) {
  TSourceReader reader(Source, Reading);
  int64_t left = Place.NonSeparators;
  for (size_t from = reader.Start(); from < reader.Size();) {
    size_t to = reader.CharStart(std::min(reader.Size(), from + Piece));
    if (to <= from) to = reader.NextChar(from);
    const int64_t n = reader.Count(from, to);
    if (n <= left) {
      left -= n;
      from = to;
      continue;
    }
    // The character is in this piece: halve it down to that character,
    // keeping Count(from, lo) <= left < Count(from, hi).
    size_t lo = from, hi = to;
    while (reader.NextChar(lo) < hi) {
      size_t mid = reader.CharStart(lo + (hi - lo) / 2);
      if (mid <= lo) mid = reader.NextChar(lo);
      if (reader.Count(from, mid) > left)
        hi = mid;
      else
        lo = mid;
    }
    return int64_t(lo);
  }
  return int64_t(Source.size());
}

std::vector<TTextPlace> PlacesAtSourceOffsets(const std::string& Source, const TReading& Reading,
                                              const std::vector<int64_t>& Offsets) {
  TSourceReader reader(Source, Reading);
  std::vector<TTextPlace> places;
  places.reserve(Offsets.size());
  // One walk for all the offsets: each count goes on from the last one.
  TTextPlace place;
  size_t from = reader.Start();
  for (const int64_t offset : Offsets) {
    const size_t end =
        reader.CharStart(size_t(std::clamp<int64_t>(offset, 0, int64_t(Source.size()))));
    // An offset behind the last one is counted from the start again.
    if (end < from) {
      place = TTextPlace{};
      from = reader.Start();
    }
    while (from < end) {
      size_t to = reader.CharStart(std::min(end, from + Piece));
      if (to <= from) to = std::min(end, reader.NextChar(from));
      place.NonSeparators += reader.Count(from, to);
      from = to;
    }
    places.push_back(place);
  }
  return places;
}

TTextPlace PlaceAtSourceOffset(const std::string& Source, const TReading& Reading, int64_t Offset,
                               bool AtSeparator) {
  TTextPlace place = PlacesAtSourceOffsets(Source, Reading, {Offset}).front();
  place.AtSeparator = AtSeparator;
  return place;
}
