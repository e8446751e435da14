#include "platform/gfx/Font.h"

#include <atomic>
#include <cstdlib>
#include <limits>

#include "platform/encoding/Nls.h"

int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
  if (Denominator == 0) return -1;
  // The product of two 32-bit values always fits 64 bits, so only the final
  // quotient can be out of range.
  const int64_t Product = int64_t(Number) * int64_t(Numerator);
  const uint64_t AbsP = Product < 0 ? uint64_t(0) - uint64_t(Product) : uint64_t(Product);
  const uint64_t AbsD =
      Denominator < 0 ? uint64_t(0) - uint64_t(int64_t(Denominator)) : uint64_t(Denominator);
  const uint64_t Q = (AbsP + AbsD / 2) / AbsD;
  const bool Negative = (Product < 0) != (Denominator < 0);
  if (Negative) {
    if (Q > uint64_t(std::numeric_limits<int32_t>::max()) + 1) return -1;
    return int32_t(int64_t(0) - int64_t(Q));
  }
  if (Q > uint64_t(std::numeric_limits<int32_t>::max())) return -1;
  return int32_t(Q);
}

namespace {
std::atomic<int32_t> ScreenPixelsPerInch{96};

// Negation that wraps instead of overflowing for the one value without a
// positive counterpart.
int32_t Negate(int32_t V) {
  return int32_t(uint32_t(0) - uint32_t(V));
}
}  // namespace

int32_t TFont::PixelsPerInch() {
  return ScreenPixelsPerInch.load(std::memory_order_relaxed);
}

void TFont::SetPixelsPerInch(int32_t Value) {
  if (Value > 0) ScreenPixelsPerInch.store(Value, std::memory_order_relaxed);
}

int32_t TFont::Size() const {
  return Negate(MulDiv(FHeight, 72, PixelsPerInch()));
}

void TFont::SetSize(int32_t Value) {
  FHeight = Negate(MulDiv(Value, PixelsPerInch(), 72));
}

uint32_t FontCodePage(TFontCharset Charset) {
  return CharsetToCodePage(Charset);
}

uint32_t FontCodePage(const TFont& Font) {
  return Font.CodePage() != 0 ? Font.CodePage() : CharsetToCodePage(Font.Charset());
}
