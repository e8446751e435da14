#pragma once

#include <cstddef>

#include "platform/encoding/Nls.h"

// The 8-bit encoding (one of ByteEncodings) the bytes of a text are most
// likely in, judged from its first DetectionSample bytes by their letter
// statistics; nullptr when nothing stands out, and for pure ASCII. The same
// bytes always give the same answer.
const TByteEncoding* DetectByteEncoding(const char* Data, size_t Size);

// How much of a text the detection reads: enough for a sure answer on any
// real text, and a 100 MB book costs no more than a short one.
constexpr size_t DetectionSample = size_t(64) << 10;
