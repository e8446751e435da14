#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Canvas.h"
#include "platform/os/Exceptions.h"

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas refers to this bitmap; let it go before the pixels.
  FCanvas.reset();
  if (FPalette != 0) DeletePalette(FPalette);
}

TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
  return *FCanvas;
}

void TBitmap::SetWidth(int32_t Value) {
  SetSize(Value, FHeight);
}

void TBitmap::SetHeight(int32_t Value) {
  SetSize(FWidth, Value);
}

namespace {
// Pictures up to this many pixels (64 KiB) keep their memory when emptied.
constexpr size_t KeptPixels = size_t(1) << 14;
}  // namespace

void TBitmap::SetSize(int32_t W, int32_t H) {
  W = std::max<int32_t>(W, 0);
  H = std::max<int32_t>(H, 0);
  if (W == FWidth && H == FHeight) return;

  // A zero side leaves no picture at all; the other side is still
  // remembered, so growing back starts from a blank picture.
  if (W == 0 || H == 0) {
    // A small picture's memory is kept for the next one: a glyph cell is
    // emptied and redrawn at a new size for every character it shows.
    if (FPixels.capacity() <= KeptPixels)
      FPixels.clear();
    else
      std::vector<uint32_t>().swap(FPixels);
    FWidth = W;
    FHeight = H;
    return;
  }

  // A system bitmap has a bounded size; asking for more is an error the
  // caller can report, not an allocation that exhausts the machine.
  if (int64_t(W) * H > MaxPixels) throw EOutOfResources("Out of system resources");
  const uint32_t Fill = ColorToPixel(FCanvas ? FCanvas->Brush.Color : clWhite);
  if (FPixels.empty()) {
    // Nothing to keep: the picture is filled where it is.
    FPixels.assign(size_t(W) * size_t(H), Fill);
    FWidth = W;
    FHeight = H;
    return;
  }
  std::vector<uint32_t> Pixels(size_t(W) * size_t(H), Fill);
  const int32_t CopyW = std::min(W, FWidth);
  const int32_t CopyH = std::min(H, FHeight);
  for (int32_t Y = 0; Y < CopyH; ++Y)
    std::memcpy(Pixels.data() + size_t(Y) * size_t(W), ScanLine(Y), size_t(CopyW) * 4);
  FPixels.swap(Pixels);
  FWidth = W;
  FHeight = H;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  if (FPalette != 0) DeletePalette(FPalette);
  FPalette = Value;
}
