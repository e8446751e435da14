#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "platform/encoding/Nls.h"
#include "text/Chapters.h"
#include "text/Reading.h"

// How the bytes of a text file are to be read.
enum TTextEncoding : uint8_t {
  teBytes,    // 8-bit text in a code page (or pure ASCII): taken as it is
  teUtf8,     // valid UTF-8 without a byte-order mark, at least one byte >= 0x80
  teUtf8Bom,  // starts with the UTF-8 byte-order mark EF BB BF
  teUtf16LE,  // starts with FF FE
  teUtf16BE,  // starts with FE FF
};

// Recognises the encoding of a whole file's bytes. A byte-order mark decides
// alone; without one, the text is UTF-8 only when all of it is well-formed
// UTF-8 and some byte is 0x80 or above (so ASCII, and 8-bit text that happens
// to break the UTF-8 rules anywhere, stays bytes).
TTextEncoding DetectTextEncoding(const char* Data, size_t Size);
// The length of the byte-order mark that starts a text of that encoding.
size_t ByteOrderMarkLength(TTextEncoding Encoding);

// Converts a whole file's bytes, in place, into 8-bit text in CodePage, as
// DetectTextEncoding reads them: Unicode is converted (best fit, else "?";
// broken sequences give "?" and never stop it), bytes stay as they are.
// Returns the length of the result, which is never longer than Size.
size_t DecodeTextInPlace(char* Data, size_t Size, TCodePage CodePage);

// Which code page a text is to get, and how its bytes are to be read.
struct TDecodeRequest {
  // The code page of the font's script when the user chose one: the text is
  // converted into it. 0: the text gets the code page that fits it.
  TCodePage Script = 0;
  // The user's ANSI code page: it wins ties, and a text whose code page
  // nothing tells (plain ASCII, 8-bit text no letter statistics recognise)
  // gets it.
  TCodePage Locale = 1252;
  // What the bytes are read as; Auto: recognised from the bytes.
  TEncodingChoice Encoding;
};

// A text decoded into one code page.
struct TDecodedText {
  std::string Text;  // 8-bit, in Reading.CodePage
  TReading Reading;  // how the bytes were read
  // A book's chapters, in the order of its contents; none for other texts.
  std::vector<TChapter> Chapters;
  // What the user is to be told about the text: only part of it could be
  // read (a damaged compressed file). Empty when all is well.
  std::string Notice;
};

// Decodes a whole text's bytes as Request asks (see LoadTextFile).
TDecodedText DecodeText(std::string Bytes, const TDecodeRequest& Request);

// Reads a text file once and decodes it into one code page:
//  - a byte-order mark, or text that is all well-formed UTF-8 with some
//    non-ASCII character, is Unicode: it is converted into the script's code
//    page, or into the single-byte code page that fits it (FitCodePage);
//  - other text is 8-bit: its encoding is recognised from its letters
//    (DetectByteEncoding) and it is converted into the Windows code page of
//    the same script; when nothing stands out, it is taken byte for byte in
//    the user's code page. A chosen script takes it byte for byte;
//  - pure ASCII stays as it is.
// The choice depends only on the file's bytes and the request, so stored
// positions stay valid. Open and read failures raise the file-stream
// exceptions naming the file, as LoadFileToString does, and a file of
// 2^31 - 2 bytes or more is refused before anything is read. Progress, when
// given, follows the reading of a book and cancels it (EBookCancelled).
TDecodedText LoadTextFile(const std::string& FileName, const TDecodeRequest& Request,
                          TReadProgress* Progress = nullptr);
// A file's text as LoadTextFile has it before decoding: a book's text
// (UTF-8) or the bytes a compressed file unpacks to, else the file's own
// bytes. The failures are LoadTextFile's.
std::string LoadTextSource(const std::string& FileName);
// A file's text as LoadTextFile reads it, before decoding, and what it was.
struct TTextSource {
  std::string Bytes;
  TBookContent Content = bcText;
  std::vector<TBookChapter> Chapters;  // a book's, with offsets into Bytes
  std::string Notice;
};
// Reads a file once, as LoadTextFile does; the failures are LoadTextFile's.
TTextSource ReadTextSource(const std::string& FileName);
// Decodes a text read by ReadTextSource as LoadTextFile decodes the file:
// the same request gives the same text, code page and encoding.
TDecodedText DecodeTextSource(const TTextSource& Source, const TDecodeRequest& Request);
// The text of a file in a fixed code page (a chosen script).
std::string LoadTextFile(const std::string& FileName, TCodePage CodePage);
