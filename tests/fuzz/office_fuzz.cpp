// Word (DOCX) and OpenDocument (ODT) texts: zip archives of XML.
//
// Input: the file's bytes.

#include <cstdint>

#include "fuzz/BookChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  CheckBookFile(Data, Size, "book.docx");
  return 0;
}
