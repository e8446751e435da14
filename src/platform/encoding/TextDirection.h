#pragma once

#include <cstdint>

// The direction a run of text, or a whole book, is read in.
enum TTextDirection : uint8_t { tdLeftToRight, tdRightToLeft };
