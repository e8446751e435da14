/*
 * Maps five East Asian multi-byte encodings between enum values and names, decodes them into UTF-8
 * through ICU, and detects them with uchardet. Rows gives each encoding its display name and ICU
 * converter, and Aliases adds the other spellings FindMultiByteEncoding accepts. DecodeMultiByte
 * streams the bytes through a fixed UTF-16 window and turns bytes that stand for no character into
 * "?" through the QuestionMark callback. DetectMultiByteEncoding passes uchardet's charset name to
 * FindMultiByteEncoding, so a charset with no row or alias gives nothing.
 */
#include "platform/encoding/MultiByte.h"

#include <uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <type_traits>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/CodePageDetect.h"

namespace {

struct TEncodingRow {
  TMultiByteEncoding Encoding;
  std::string_view Name;
  // ICU's converter: the Windows variants, which are what files written on
  // the desktops of these languages hold.
  const char* Converter;
};

// Row order is the menu order MultiByteEncodings returns; each enum value has one row, which the
// linear look-ups below rely on.
constexpr std::array<TEncodingRow, 5> Rows{{
    {meShiftJis, "Shift-JIS", "windows-31j"},
    {meEucJp, "EUC-JP", "EUC-JP"},
    {meGb18030, "GB18030", "GB18030"},
    {meBig5, "Big5", "windows-950"},
    {meEucKr, "EUC-KR", "windows-949"},
}};

struct TAlias {
  std::string_view Name;
  TMultiByteEncoding Encoding;
};
constexpr std::array<TAlias, 14> Aliases{{
    {"SHIFT_JIS", meShiftJis},
    {"SJIS", meShiftJis},
    {"CP932", meShiftJis},
    {"WINDOWS-31J", meShiftJis},
    {"EUCJP", meEucJp},
    {"GBK", meGb18030},
    {"GB2312", meGb18030},
    {"CP936", meGb18030},
    {"BIG-5", meBig5},
    {"CP950", meBig5},
    {"BIG5-HKSCS", meBig5},
    {"CP949", meEucKr},
    {"UHC", meEucKr},
    {"EUCKR", meEucKr},
}};

// Compares by ASCII upper case, with the cast keeping toupper's argument non-negative: "sjis"
// matches "SJIS", "Big5" matches uchardet's "BIG5".
bool SameName(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::toupper(uint8_t(X)) == std::toupper(uint8_t(Y));
         });
}

struct TConverterCloser {
  void operator()(UConverter* C) const { ucnv_close(C); }
};
struct TDetectorCloser {
  void operator()(uchardet_t D) const { uchardet_delete(D); }
};

// Bytes that stand for no character become "?" (ICU would give U+FFFD, or
// U+001A, a control character, for a single byte).
void QuestionMark(const void*, UConverterToUnicodeArgs* Args, const char*, int32_t,
                  UConverterCallbackReason Reason, UErrorCode* Err) {
  // Reasons past UCNV_IRREGULAR (reset, close, clone) report no bad bytes, so the callback leaves
  // them alone.
  if (Reason > UCNV_IRREGULAR) return;
  *Err = U_ZERO_ERROR;
  const UChar q = u'?';
  ucnv_cbToUWriteUChars(Args, &q, 1, 0, Err);
}

}  // namespace

const std::vector<TMultiByteEncoding>& MultiByteEncodings() {
  static const std::vector<TMultiByteEncoding> All = [] {
    std::vector<TMultiByteEncoding> v;
    for (const TEncodingRow& r : Rows) v.push_back(r.Encoding);
    return v;
  }();
  return All;
}

std::string_view MultiByteEncodingName(TMultiByteEncoding Encoding) {
  for (const TEncodingRow& r : Rows)
    if (r.Encoding == Encoding) return r.Name;
  return {};
}

std::optional<TMultiByteEncoding> FindMultiByteEncoding(std::string_view Name) {
  for (const TEncodingRow& r : Rows)
    if (SameName(Name, r.Name)) return r.Encoding;
  for (const TAlias& a : Aliases)
    if (SameName(Name, a.Name)) return a.Encoding;
  return std::nullopt;
}

std::string DecodeMultiByte(TMultiByteEncoding Encoding, const char* Data, size_t Size) {
  const char* name = nullptr;
  for (const TEncodingRow& r : Rows)
    if (r.Encoding == Encoding) name = r.Converter;
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, TConverterCloser> conv(ucnv_open(name, &err));
  // Without a converter every input byte becomes "?", one for one.
  if (U_FAILURE(err) || !conv) return std::string(Size, '?');
  ucnv_setToUCallBack(conv.get(), QuestionMark, nullptr, nullptr, nullptr, &err);
  std::string out;
  // A CJK character takes 2 bytes here and 3 in UTF-8. The text passes
  // through a small UTF-16 window, so a 100 MB book needs no UTF-16 copy.
  out.reserve(Size + Size / 2);
  std::array<UChar, 8192> window;
  const char* src = Data;
  const char* const end = Data + Size;
  bool done = false;
  char32_t lead = 0;
  // flush is true because all input is given at once; U_BUFFER_OVERFLOW_ERROR only means the
  // window is full, and the next pass resumes at src.
  while (!done) {
    UChar* target = window.data();
    err = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &target, window.data() + window.size(), &src, end, nullptr, true,
                   &err);
    if (err != U_BUFFER_OVERFLOW_ERROR) done = true;
    if (U_FAILURE(err) && err != U_BUFFER_OVERFLOW_ERROR) {
      // Only a broken converter gets here; what it could not read is lost
      // to "?" rather than dropped without a trace.
      out.append(size_t(end - src), '?');
    }
    const size_t n = size_t(target - window.data());
    for (size_t i = 0; i < n; ++i) {
      const char32_t u = window[i];
      // A pair's halves may arrive in two windows.
      if (lead != 0) {
        const char32_t first = lead;
        lead = 0;
        // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xDC00 && u < 0xE000) {
          AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (u - 0xDC00));
          continue;
        }
        // A lead with no trail after it becomes "?", and u is then handled on its own below.
        out += '?';
      }
      if (u >= 0xD800 && u < 0xDC00)
        lead = u;
      else
        AppendUtf8(out, u >= 0xDC00 && u < 0xE000 ? U'?' : u);
    }
  }
  // A lead left at the end of the input has no trail to come.
  if (lead != 0) out += '?';
  return out;
}

std::optional<TMultiByteEncoding> DetectMultiByteEncoding(const char* Data, size_t Size) {
  const size_t n = std::min(Size, DetectionSample);
  const auto* p = reinterpret_cast<const uint8_t*>(Data);
  // An all-ASCII sample has no bytes that could tell a multi-byte encoding apart.
  if (std::all_of(p, p + n, [](uint8_t B) { return B < 0x80; })) return std::nullopt;
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, TDetectorCloser> detector(uchardet_new());
  // A nonzero result from uchardet_handle_data is an error, which gives no answer.
  if (!detector || uchardet_handle_data(detector.get(), Data, n) != 0) return std::nullopt;
  uchardet_data_end(detector.get());
  return FindMultiByteEncoding(uchardet_get_charset(detector.get()));
}
