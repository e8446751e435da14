#include "text/TextFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "books/BookFile.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/MemoryAdvice.h"
#include "platform/Nls.h"

namespace {

// As LoadFileToString: the layout steps to the position after the last
// character, which must still be a 32-bit position.
constexpr int64_t MaxLoadSize = int64_t(std::numeric_limits<int32_t>::max()) - 1;

// The file comes through a buffer of this size, small enough to stay in the
// cache while it is copied on.
constexpr size_t ReadPiece = size_t(128) << 10;

// Reads Size bytes of Stream into S, which ends up exactly that long. The
// block is reserved whole and advised before anything touches it, and every
// byte of it is written once, by the append: no zero fill first.

void ReadIntoString(TFileStream& Stream, std::string& S, size_t Size) {
  S.reserve(Size);
  AdviseHugePages(S.data(), S.capacity());
  const std::unique_ptr<char[]> piece(new char[std::min(Size, ReadPiece)]);
  while (S.size() < Size) {
    const size_t n = std::min(Size - S.size(), ReadPiece);
    Stream.ReadBuffer(piece.get(), int64_t(n));
    S.append(piece.get(), n);
  }
}

// The encoding a byte-order mark at the start names, or teBytes.
TTextEncoding DetectMark(const char* Data, size_t Size) {
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  if (Size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return teUtf8Bom;
  if (Size >= 2 && p[0] == 0xFF && p[1] == 0xFE) return teUtf16LE;
  if (Size >= 2 && p[0] == 0xFE && p[1] == 0xFF) return teUtf16BE;
  return teBytes;
}

}  // namespace

TTextEncoding DetectTextEncoding(const char* Data, size_t Size) {
  const TTextEncoding mark = DetectMark(Data, Size);
  if (mark != teBytes) return mark;
  bool nonAscii = false;
  if (IsValidUtf8(Data, Size, &nonAscii) && nonAscii) return teUtf8;
  return teBytes;
}

size_t ByteOrderMarkLength(TTextEncoding Encoding) {
  switch (Encoding) {
    case teUtf8Bom:
      return 3;
    case teUtf16LE:
    case teUtf16BE:
      return 2;
    default:
      return 0;
  }
}

size_t DecodeTextInPlace(char* Data, size_t Size, uint32_t CodePage) {
  const TTextEncoding encoding = DetectTextEncoding(Data, Size);
  if (encoding == teBytes) return Size;
  // The conversion reads from behind the mark and writes from Data on.
  const size_t mark = ByteOrderMarkLength(encoding);
  if (encoding == teUtf16LE || encoding == teUtf16BE)
    return ConvertUtf16ToCodePage(Data + mark, Size - mark, encoding == teUtf16BE, CodePage, Data);
  return ConvertUtf8ToCodePage(Data + mark, Size - mark, CodePage, Data);
}

namespace {

// DecodeTextInPlace for a whole file's bytes, with the check for BOM-less
// UTF-8 and the conversion in one pass: the text is converted while it is
// well-formed, and when it turns out not to be UTF-8 after all, the part the
// attempt overwrote is read from the file again. 8-bit texts usually break
// the UTF-8 rules in their first lines, so little is read twice.
size_t DecodeFileBlock(TFileStream& Stream, char* Block, size_t Size, uint32_t CodePage) {
  if (ByteOrderMarkLength(DetectMark(Block, Size)) > 0)
    return DecodeTextInPlace(Block, Size, CodePage);
  size_t length = 0, stop = 0;
  if (ConvertValidUtf8ToCodePage(Block, Size, CodePage, length, stop)) return length;
  if (stop > 0) {
    Stream.SetPosition(0);
    Stream.ReadBuffer(Block, int64_t(stop));
  }
  return Size;
}

}  // namespace

std::string LoadTextFile(const std::string& FileName, uint32_t CodePage) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  const int64_t size = stream.Size();
  if (size > MaxLoadSize)
    throw EFileStreamError("File \"" + FileName +
                           "\" is too large: a text must be shorter than 2147483647 bytes.");
  std::string text;
  if (size == 0) return text;
  // The file is read into the block the text keeps, decoded there and cut
  // to its length: one block for the whole text. A book or a compressed text
  // reads as what it holds instead of its bytes.
  ReadIntoString(stream, text, size_t(size));
  std::string book;
  if (ReadBookFile(text.data(), text.size(), FileName, book) != bcText) {
    text = std::move(book);
    text.resize(DecodeTextInPlace(text.data(), text.size(), CodePage));
    return text;
  }
  text.resize(DecodeFileBlock(stream, text.data(), text.size(), CodePage));
  return text;
}
