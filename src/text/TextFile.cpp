#include "text/TextFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "books/BookFile.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Nls.h"

namespace {

// As LoadFileToString: the layout steps to the position after the last
// character, which must still be a 32-bit position.
constexpr int64_t MaxLoadSize = int64_t(std::numeric_limits<int32_t>::max()) - 1;

// Blocks from this size on are backed by huge pages where the system allows
// it: a 100 MB book then costs fifty page faults instead of twenty-five
// thousand. Only the 2 MiB-aligned inside of the block is advised, before
// anything touches it.
constexpr size_t HugePageSize = size_t(2) << 20;
constexpr size_t HugePageThreshold = size_t(8) << 20;

void AdviseHugePages(char* Block, size_t Size) {
#if defined(MADV_HUGEPAGE)
  if (Size < HugePageThreshold) return;
  const auto begin = (reinterpret_cast<uintptr_t>(Block) + HugePageSize - 1) & ~(HugePageSize - 1);
  const auto end = (reinterpret_cast<uintptr_t>(Block) + Size) & ~(HugePageSize - 1);
  // Advice only: a system without transparent huge pages just says no.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Size;
#endif
}

// Sets S to Size bytes that Fill writes (returning how many it kept) without
// filling the block with zeros first. Fill must not throw.
template <typename TFill>
void FillUninitialised(std::string& S, size_t Size, TFill Fill) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  // Reserved first: libstdc++ 12 hands the operation a larger size than asked
  // for when resize_and_overwrite itself has to grow a short string.
  S.reserve(Size);
  S.resize_and_overwrite(Size, [&Fill, Size](char* Block, size_t) { return Fill(Block, Size); });
#else
  S.resize(Size);
  S.resize(Fill(S.data(), Size));
#endif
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
  // The file is read straight into the block the text keeps, decoded there
  // and cut to its length: one block, no copy and no zero fill. Errors are
  // carried out of the fill, which must not throw.
  std::exception_ptr failure;
  std::string book;  // what a book or a compressed file reads as, in place of its bytes
  FillUninitialised(text, size_t(size), [&](char* Block, size_t n) -> size_t {
    try {
      AdviseHugePages(Block, n);
      stream.ReadBuffer(Block, int64_t(n));
      if (ReadBookFile(Block, n, FileName, book) != bcText) return 0;
      return DecodeFileBlock(stream, Block, n, CodePage);
    } catch (...) {
      failure = std::current_exception();
      return 0;
    }
  });
  if (failure) std::rethrow_exception(failure);
  if (!book.empty()) {
    text = std::move(book);
    text.resize(DecodeTextInPlace(text.data(), text.size(), CodePage));
  }
  return text;
}
