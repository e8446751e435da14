// East Asian multi-byte texts as they come from a file: whatever the bytes,
// decoding gives well-formed UTF-8, the detection answers, and the line-break
// opportunities of that UTF-8 lie on character boundaries, in order.
//
// Input: the first byte chooses the encoding, the rest is the text.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/encoding/LineBreaks.h"
#include "platform/encoding/MultiByte.h"
#include "platform/encoding/Nls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const auto& all = MultiByteEncodings();
  const TMultiByteEncoding encoding = all[Data[0] % all.size()];
  const char* text = reinterpret_cast<const char*>(Data + 1);
  const std::string utf8 = DecodeMultiByte(encoding, text, Size - 1);
  FUZZ_CHECK(IsValidUtf8(utf8.data(), utf8.size()));
  // No byte read gives more than three bytes of UTF-8: a half-width kana
  // is one byte of Shift-JIS and three of UTF-8.
  FUZZ_CHECK(utf8.size() <= 3 * (Size - 1));
  (void)DetectMultiByteEncoding(text, Size - 1);

  static TLineBreaker breaker;
  uint32_t last = 0;
  for (uint32_t at : breaker.Breaks(utf8)) {
    FUZZ_CHECK(at > last && at < utf8.size());
    FUZZ_CHECK((uint8_t(utf8[at]) & 0xC0) != 0x80);
    last = at;
  }
  return 0;
}
