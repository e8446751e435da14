#include "platform/encoding/CodePageDetect.h"

#include <uchardet.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

struct TDetectorCloser {
  void operator()(uchardet_t d) const { uchardet_delete(d); }
};

bool IsLetterByte(uint8_t B) {
  return (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') || B >= 0xC0;
}

// The detector knows KOI8-R but not its Ukrainian extension, whose four
// letters (і ї є ґ and their capitals) stand where KOI8-R has box-drawing
// characters that no prose uses.
bool HasUkrainianKoi8Letters(const uint8_t* P, size_t N) {
  for (size_t i = 0; i < N; ++i) switch (P[i]) {
      case 0xA4:
      case 0xA6:
      case 0xA7:
      case 0xAD:
      case 0xB4:
      case 0xB6:
      case 0xB7:
      case 0xBD:
        return true;
      default:
        break;
    }
  return false;
}

// ISO-8859-15 differs from ISO-8859-1 in eight places, six of them letters
// (Š š Ž ž Œ œ Ÿ where Latin-1 has signs): such a byte between letters is
// the letter. The euro sign (0xA4) is left out: alone it says nothing.
bool HasLatin9Letters(const uint8_t* P, size_t N) {
  for (size_t i = 1; i + 1 < N; ++i) switch (P[i]) {
      case 0xA6:
      case 0xA8:
      case 0xB4:
      case 0xB8:
      case 0xBC:
      case 0xBD:
      case 0xBE:
        if (IsLetterByte(P[i - 1]) || IsLetterByte(P[i + 1])) return true;
        break;
      default:
        break;
    }
  return false;
}

}  // namespace

const TByteEncoding* DetectByteEncoding(const char* Data, size_t Size) {
  const size_t n = std::min(Size, DetectionSample);
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  if (std::all_of(p, p + n, [](uint8_t B) { return B < 0x80; })) return nullptr;
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, TDetectorCloser> detector(uchardet_new());
  if (!detector || uchardet_handle_data(detector.get(), Data, n) != 0) return nullptr;
  uchardet_data_end(detector.get());
  std::string name = uchardet_get_charset(detector.get());
  if (name == "KOI8-R" && HasUkrainianKoi8Letters(p, n)) name = "KOI8-U";
  // Latin-1 is read as the Windows code page that extends it: its quotes
  // and dashes sit where Latin-1 has controls no text uses.
  if (name == "ISO-8859-1") name = HasLatin9Letters(p, n) ? "ISO-8859-15" : "windows-1252";
  return FindByteEncoding(name);
}
