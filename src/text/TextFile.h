#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
size_t DecodeTextInPlace(char* Data, size_t Size, uint32_t CodePage);

// Reads a text file once, recognises its encoding and returns its text in
// CodePage (the code page the line is drawn in). Open and read failures raise
// the file-stream exceptions naming the file, as LoadFileToString does, and a
// file of 2^31 - 2 bytes or more is refused before anything is read.
std::string LoadTextFile(const std::string& FileName, uint32_t CodePage);
