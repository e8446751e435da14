#include "text/TextFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "books/BookFile.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/CodePageDetect.h"
#include "platform/encoding/LanguageGuess.h"
#include "platform/encoding/MultiByte.h"
#include "platform/encoding/Nls.h"
#include "platform/os/Exceptions.h"
#include "platform/os/FileStream.h"
#include "platform/os/MemoryAdvice.h"
#include "text/OneLineText.h"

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

// Progress, when given, learns how far the reading has got, and stops it
// (EBookCancelled) once cancelled: a text of a gigabyte takes a while.
void ReadIntoString(TFileStream& Stream, std::string& S, size_t Size,
                    TReadProgress* Progress = nullptr) {
  S.reserve(Size);
  AdviseHugePages(S.data(), S.capacity());
  const std::unique_ptr<char[]> piece(new char[std::min(Size, ReadPiece)]);
  while (S.size() < Size) {
    if (Progress != nullptr) {
      if (Progress->Cancelled()) throw EBookCancelled("Reading the text was cancelled");
      Progress->Report(S.size(), Size);
    }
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

size_t DecodeTextInPlace(char* Data, size_t Size, TCodePage CodePage) {
  const TTextEncoding encoding = DetectTextEncoding(Data, Size);
  if (encoding == teBytes) return Size;
  // The conversion reads from behind the mark and writes from Data on.
  const size_t mark = ByteOrderMarkLength(encoding);
  if (encoding == teUtf16LE || encoding == teUtf16BE)
    return ConvertUtf16ToCodePage(Data + mark, Size - mark, encoding == teUtf16BE, CodePage, Data);
  return ConvertUtf8ToCodePage(Data + mark, Size - mark, CodePage, Data);
}

namespace {

// The code page for Unicode text with these characters.
TCodePage UnicodeTarget(const TDecodeRequest& Request, const TCharCounts& Counts) {
  return Request.Script != 0 ? Request.Script : FitCodePage(Counts, Request.Locale);
}

// What decoding did beyond the bytes it left in place: whether the text was
// kept wide, and the UTF-8 of a wide text that could not be made in place.
struct TDecodeOut {
  bool Wide = false;
  std::string Utf8;
};

// Whether every counted character has a byte of its own in CodePage (the
// default-ignorable ones need none: an 8-bit line drops them, a wide one
// gives them no position; those beyond the Basic Multilingual Plane have
// none).
bool FitsCodePage(const TCharCounts& Counts, TCodePage CodePage) {
  for (size_t ch = 0x80; ch < Counts.size(); ++ch) {
    uint8_t byte;
    if (Counts[ch] != 0 && !UnicodeToByte(CodePage, char32_t(ch), byte) &&
        !IsDefaultIgnorable(char32_t(ch)))
      return false;
  }
  return true;
}

// UTF-16 as UTF-8; a lone surrogate or an odd last byte is "?".
std::string Utf16ToUtf8(const char* Data, size_t Size, bool BigEndian) {
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  const size_t hi = BigEndian ? 0 : 1;
  auto unit = [&](size_t i) { return char32_t(p[i + hi] << 8 | p[i + 1 - hi]); };
  std::string out;
  out.reserve(Size / 2 * 3);
  for (size_t i = 0; i < Size; i += 2) {
    char32_t c = i + 2 <= Size ? unit(i) : U'?';
    if (c >= 0xD800 && c <= 0xDBFF && i + 4 <= Size && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = U'?';
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Unicode in Reading's form, from behind its mark, into the code page the
// request gives it, or kept wide (see TDecodedText).
size_t DecodeUnicode(char* Data, size_t Size, const TDecodeRequest& Request, TReading& Reading,
                     TDecodeOut& Out) {
  const size_t mark = ReadingMarkLength(Reading, Data, Size);
  const char* from = Data + mark;
  const size_t n = Size - mark;
  TCharCounts counts;
  if (Reading.Form == bfUtf8) {
    if (Request.Script == 0) CountUtf8Characters(from, n, false, counts);
    Reading.CodePage = UnicodeTarget(Request, counts);
    if (Request.Script == 0 && !FitsCodePage(counts, Reading.CodePage)) {
      Out.Wide = true;
      std::memmove(Data, from, n);
      return n;
    }
    return ConvertUtf8ToCodePage(from, n, Reading.CodePage, Data);
  }
  const bool bigEndian = Reading.Form == bfUtf16BE;
  if (Request.Script == 0) CountUtf16Characters(from, n, bigEndian, counts);
  Reading.CodePage = UnicodeTarget(Request, counts);
  if (Request.Script == 0 && !FitsCodePage(counts, Reading.CodePage)) {
    Out.Wide = true;
    Out.Utf8 = Utf16ToUtf8(from, n, bigEndian);
    return 0;
  }
  return ConvertUtf16ToCodePage(from, n, bigEndian, Reading.CodePage, Data);
}

// Multi-byte text, read into UTF-8 and from there decoded as any Unicode
// text is: its characters fit no single-byte code page, so it is usually
// wide.
size_t DecodeMultiByteText(char* Data, size_t Size, TMultiByteEncoding Encoding,
                           const TDecodeRequest& Request, TReading& Reading, TDecodeOut& Out) {
  std::string utf8 = DecodeMultiByte(Encoding, Data, Size);
  Reading = TReading{bfMultiByte, MultiByteCodePage(Encoding), 0};
  TCharCounts counts;
  if (Request.Script == 0) CountUtf8Characters(utf8.data(), utf8.size(), false, counts);
  Reading.CodePage = UnicodeTarget(Request, counts);
  if (Request.Script == 0 && !FitsCodePage(counts, Reading.CodePage)) {
    Out.Wide = true;
    Out.Utf8 = std::move(utf8);
    return 0;
  }
  // Every character took at least one byte of the file, and takes one now.
  return ConvertUtf8ToCodePage(utf8.data(), utf8.size(), Reading.CodePage, Data);
}

// 8-bit text in Encoding, converted byte by byte into the script's code page
// or the Windows code page of the same script.
size_t DecodeBytes(char* Data, size_t Size, const TByteEncoding& Encoding,
                   const TDecodeRequest& Request, TReading& Reading) {
  Reading = TReading{bfBytes, Encoding.Code,
                     Request.Script != 0 ? Request.Script : Encoding.WindowsCodePage};
  if (!ReadingRecodes(Reading)) return Size;
  const std::array<uint8_t, 256> table = RecodeTable(Reading.Source, Reading.CodePage);
  auto* p = reinterpret_cast<uint8_t*>(Data);
  for (size_t i = 0; i < Size; ++i) p[i] = table[p[i]];
  return Size;
}

// Text that is not Unicode: its encoding recognised, or taken as it is. A
// chosen script keeps 8-bit text as it is, as it always has (the Encoding
// menu reads it otherwise).
size_t DecodeUnknownBytes(char* Data, size_t Size, const TDecodeRequest& Request, TReading& Reading,
                          TDecodeOut& Out) {
  const TByteEncoding* e = Request.Script == 0 ? DetectByteEncoding(Data, Size) : nullptr;
  if (e != nullptr) return DecodeBytes(Data, Size, *e, Request, Reading);
  if (Request.Script == 0)
    if (const auto m = DetectMultiByteEncoding(Data, Size))
      return DecodeMultiByteText(Data, Size, *m, Request, Reading, Out);
  const bool ascii = std::all_of(Data, Data + Size, [](char c) { return uint8_t(c) < 0x80; });
  TCodePage codePage = Request.Script != 0 ? Request.Script : Request.Locale;
  // Mostly ASCII with a few letters above it: the language of its common
  // words tells the code page better than the desktop's.
  if (Request.Script == 0 && !ascii)
    if (const TCodePage guessed = GuessCodePageFromWords(Data, Size)) codePage = guessed;
  Reading = TReading{bfBytes, ascii ? 0 : codePage, codePage};
  return Size;
}

const TByteEncoding* ByteEncodingOf(TCodePage Code) {
  for (const TByteEncoding& e : ByteEncodings())
    if (e.Code == Code) return &e;
  return nullptr;
}

size_t DecodeInPlace(char* Data, size_t Size, const TDecodeRequest& Request, TReading& Reading,
                     TDecodeOut& Out);

// The encoding the user chose for the text.
size_t DecodeAs(char* Data, size_t Size, const TDecodeRequest& Request, TReading& Reading,
                TDecodeOut& Out) {
  const TTextEncoding mark = DetectTextEncoding(Data, Size);
  switch (Request.Encoding.Kind) {
    case TEncodingChoice::ecUtf8:
      Reading.Form = bfUtf8;
      return DecodeUnicode(Data, Size, Request, Reading, Out);
    case TEncodingChoice::ecUtf16:
      Reading.Form = mark == teUtf16BE ? bfUtf16BE : bfUtf16LE;
      return DecodeUnicode(Data, Size, Request, Reading, Out);
    case TEncodingChoice::ecBytes:
      if (const TByteEncoding* e = ByteEncodingOf(Request.Encoding.Code))
        return DecodeBytes(Data, Size, *e, Request, Reading);
      break;
    case TEncodingChoice::ecMultiByte:
      if (const auto m = MultiByteEncodingOf(Request.Encoding.Code))
        return DecodeMultiByteText(Data, Size, *m, Request, Reading, Out);
      break;
    default:
      break;
  }
  return DecodeInPlace(Data, Size, TDecodeRequest{Request.Script, Request.Locale, {}}, Reading,
                       Out);
}

size_t DecodeInPlace(char* Data, size_t Size, const TDecodeRequest& Request, TReading& Reading,
                     TDecodeOut& Out) {
  if (Request.Encoding.Kind != TEncodingChoice::ecAuto)
    return DecodeAs(Data, Size, Request, Reading, Out);
  switch (DetectTextEncoding(Data, Size)) {
    case teUtf8Bom:
    case teUtf8:
      Reading.Form = bfUtf8;
      return DecodeUnicode(Data, Size, Request, Reading, Out);
    case teUtf16LE:
      Reading.Form = bfUtf16LE;
      return DecodeUnicode(Data, Size, Request, Reading, Out);
    case teUtf16BE:
      Reading.Form = bfUtf16BE;
      return DecodeUnicode(Data, Size, Request, Reading, Out);
    default:
      return DecodeUnknownBytes(Data, Size, Request, Reading, Out);
  }
}

// Cuts Result's text to the Length decoding left in place, or takes the
// UTF-8 decoding made elsewhere.
void FinishDecoding(TDecodedText& Result, size_t Length, TDecodeOut& Out) {
  Result.Wide = Out.Wide;
  if (Out.Wide && !Out.Utf8.empty())
    Result.Text = std::move(Out.Utf8);
  else
    Result.Text.resize(Length);
}

}  // namespace

void InstallDecodedText(TOneLineText& Line, TDecodedText Text, bool JoinLines) {
  if (Text.Wide)
    Line.SetWideText(std::move(Text.Text), Text.Reading.CodePage, JoinLines);
  else
    Line.SetText(std::move(Text.Text), JoinLines);
}

TDecodedText DecodeText(std::string Bytes, const TDecodeRequest& Request) {
  TDecodedText result;
  result.Text = std::move(Bytes);
  TDecodeOut out;
  const size_t length =
      DecodeInPlace(result.Text.data(), result.Text.size(), Request, result.Reading, out);
  FinishDecoding(result, length, out);
  return result;
}

namespace {

// How much of a BOM-less text decides its code page when the script is the
// default: the characters of a book's first megabytes stand for the rest,
// and counting all of a 100 MB book would double the time it takes to open.
constexpr size_t FitSample = size_t(4) << 20;

// The code page for BOM-less text that may be UTF-8: the script's, else the
// one that fits the characters of its first FitSample bytes. False when
// those bytes are no UTF-8.
bool ChooseUtf8CodePage(const char* Block, size_t Size, const TDecodeRequest& Request,
                        TCodePage& CodePage, bool& Wide) {
  Wide = false;
  if (Request.Script != 0) {
    CodePage = Request.Script;
    return true;
  }
  // The sample ends where a character starts.
  size_t end = std::min(Size, FitSample);
  while (end > 0 && end < Size && (uint8_t(Block[end]) & 0xC0) == 0x80) --end;
  TCharCounts counts;
  if (!CountUtf8Characters(Block, end, true, counts)) return false;
  CodePage = FitCodePage(counts, Request.Locale);
  Wide = !FitsCodePage(counts, CodePage);
  return true;
}

// DecodeText for a whole file's bytes. For BOM-less text the check for
// UTF-8 and the conversion are one pass: the text is converted while it is
// well-formed, and when it turns out not to be UTF-8 after all, the part the
// attempt overwrote is read from the file again. 8-bit texts usually break
// the UTF-8 rules in their first lines, so little is read twice.
using TRestoreBytes = std::function<void(char* Block, size_t Size)>;

// ConvertValidUtf8ToCodePage over a whole text, in slices between which a
// cancelled read stops (EBookCancelled): a text of a gigabyte takes a second.
// Each slice ends before a character's first byte, so that a sequence is
// never cut in two, and its result moves down to follow the one before.
bool ConvertValidUtf8InSlices(char* Block, size_t Size, uint32_t CodePage, size_t& Length,
                              size_t& Stop, const TReadProgress* Progress) {
  constexpr size_t slice = size_t(8) << 20;
  size_t in = 0, out = 0;
  while (in < Size) {
    if (Progress != nullptr && Progress->Cancelled())
      throw EBookCancelled("Reading the text was cancelled");
    size_t n = std::min(slice, Size - in);
    if (in + n < Size) {
      size_t k = n;
      while (k > 0 && (uint8_t(Block[in + k]) & 0xC0) == 0x80) --k;
      if (k > 0) n = k;
    }
    size_t length = 0, stop = 0;
    if (!ConvertValidUtf8ToCodePage(Block + in, n, CodePage, length, stop)) {
      Stop = in + stop;
      return false;
    }
    if (out != in) std::memmove(Block + out, Block + in, length);
    out += length;
    in += n;
  }
  Length = out;
  return true;
}

size_t DecodeFileBlock(const TRestoreBytes& Restore, char* Block, size_t Size,
                       const TDecodeRequest& Request, TReading& Reading, TDecodeOut& Out,
                       const TReadProgress* Progress) {
  if (Request.Encoding.Kind != TEncodingChoice::ecAuto ||
      ByteOrderMarkLength(DetectMark(Block, Size)) > 0)
    return DecodeInPlace(Block, Size, Request, Reading, Out);
  TCodePage codePage = 0;
  bool wide = false;
  if (!ChooseUtf8CodePage(Block, Size, Request, codePage, wide))
    return DecodeUnknownBytes(Block, Size, Request, Reading, Out);
  if (wide) {
    // Kept as it is: nothing was overwritten, so text that turns out not to
    // be UTF-8 after all is read as 8-bit text straight away.
    if (!IsValidUtf8(Block, Size)) return DecodeUnknownBytes(Block, Size, Request, Reading, Out);
    Reading = TReading{bfUtf8, 0, codePage};
    Out.Wide = true;
    return Size;
  }
  size_t length = 0, stop = 0;
  if (ConvertValidUtf8InSlices(Block, Size, codePage, length, stop, Progress)) {
    // Every non-ASCII sequence gives fewer bytes than it has.
    if (length < Size)
      Reading = TReading{bfUtf8, 0, codePage};
    else
      Reading = TReading{bfBytes, 0, Request.Script == 0 ? Request.Locale : codePage};
    return length;
  }
  if (stop > 0) Restore(Block, stop);
  return DecodeUnknownBytes(Block, Size, Request, Reading, Out);
}

}  // namespace

namespace {

// Reads all of a text file into Text, refusing one too large
// for a line; an empty file gives an empty Text.
void ReadWholeFile(TFileStream& Stream, const std::string& FileName, std::string& Text,
                   TReadProgress* Progress) {
  const int64_t size = Stream.Size();
  if (size > MaxLoadSize)
    throw EFileStreamError("File \"" + FileName +
                           "\" is too large: a text must be shorter than 2147483647 bytes.");
  if (size > 0) ReadIntoString(Stream, Text, size_t(size), Progress);
}

}  // namespace

namespace {

// The one rule by which a file's text is decoded, on Source as read: the
// file's bytes (Content bcText), or what a book or a compressed file gives
// in their place. Restore puts the file's first bytes back into the block.
TDecodedText DecodeRead(TTextSource Source, const TDecodeRequest& Request,
                        const TRestoreBytes& Restore, const TReadProgress* Progress) {
  TDecodedText result;
  result.Notice = std::move(Source.Notice);
  result.Text = std::move(Source.Bytes);
  std::string& text = result.Text;
  if (text.empty()) {
    result.Reading = TReading{bfBytes, 0, Request.Script != 0 ? Request.Script : Request.Locale};
    return result;
  }
  if (Source.Content != bcText) {
    // A book's text is UTF-8 whatever encoding was asked for; an unpacked
    // text file is read as any text file is.
    TDecodeRequest request = Request;
    if (Source.Content == bcBook) request.Encoding = TEncodingChoice{TEncodingChoice::ecUtf8, 0};
    // The chapters' offsets count in the UTF-8 text, which decoding
    // overwrites: they are carried through a copy of it.
    std::string book;
    if (!Source.Chapters.empty()) book = text;
    TDecodeOut out;
    const size_t length = DecodeInPlace(text.data(), text.size(), request, result.Reading, out);
    FinishDecoding(result, length, out);
    if (!Source.Chapters.empty())
      result.Chapters = ChapterPlaces(book, result.Reading, Source.Chapters);
    return result;
  }
  TDecodeOut out;
  const size_t length =
      DecodeFileBlock(Restore, text.data(), text.size(), Request, result.Reading, out, Progress);
  FinishDecoding(result, length, out);
  return result;
}

// Reads a whole file and, for a book or a compressed text, what it holds in
// place of its bytes.
TTextSource ReadSource(TFileStream& Stream, const std::string& FileName, TReadProgress* Progress) {
  TTextSource source;
  ReadWholeFile(Stream, FileName, source.Bytes, Progress);
  if (source.Bytes.empty()) return source;
  TBookText book = ReadBookFile(source.Bytes.data(), source.Bytes.size(), FileName, Progress);
  source.Notice = std::move(book.Notice);
  if (book.Content != bcText) {
    source.Bytes = std::move(book.Text);
    source.Content = book.Content;
    source.Chapters = std::move(book.Chapters);
  }
  return source;
}

}  // namespace

TDecodedText LoadTextFile(const std::string& FileName, const TDecodeRequest& Request,
                          TReadProgress* Progress) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  // The file is read into the block the text keeps, decoded there and cut
  // to its length: one block for the whole text. A book or a compressed text
  // reads as what it holds instead of its bytes.
  TTextSource source = ReadSource(stream, FileName, Progress);
  if (Progress != nullptr && Progress->Cancelled())
    throw EBookCancelled("Reading the text was cancelled");
  return DecodeRead(
      std::move(source), Request,
      [&stream](char* Block, size_t Size) {
        stream.SetPosition(0);
        stream.ReadBuffer(Block, int64_t(Size));
      },
      Progress);
}

TTextSource ReadTextSource(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  return ReadSource(stream, FileName, nullptr);
}

TDecodedText DecodeTextSource(const TTextSource& Source, const TDecodeRequest& Request) {
  return DecodeRead(
      Source, Request,
      [&Source](char* Block, size_t Size) { std::memcpy(Block, Source.Bytes.data(), Size); },
      nullptr);
}

std::string LoadTextSource(const std::string& FileName) {
  return ReadTextSource(FileName).Bytes;
}

std::string LoadTextFile(const std::string& FileName, TCodePage CodePage) {
  return LoadTextFile(FileName, TDecodeRequest{CodePage, CodePage, {}}).Text;
}
