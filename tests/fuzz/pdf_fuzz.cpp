// PDF files, read through poppler: their pages' text, running heads and
// page numbers, outlines.
//
// Input: the file's bytes.

#include <cstdint>

#include "fuzz/BookChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  CheckBookFile(Data, Size, "book.pdf");
  return 0;
}
