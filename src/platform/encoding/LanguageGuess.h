#pragma once

#include <cstddef>

#include "platform/encoding/Nls.h"

// The Windows code page of the language a text's ASCII words most likely
// belong to, for a text whose bytes do not single out a code page (mostly
// ASCII, with a few letters above it): the common words of the Western,
// Central European, Baltic and Turkish languages are counted in its first
// DetectionSample bytes. 0 when no group of languages clearly leads.
TCodePage GuessCodePageFromWords(const char* Data, size_t Size);
