#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"

class TCanvas;

// An off-screen picture of 32-bit 0x00RRGGBB pixels, rows top to bottom.
// Resizing keeps the old picture at the top-left and fills new area with the
// canvas brush colour (white by default); a height or width of 0 discards the
// picture, so setting the height to 0 and back gives a blank picture.
// The bitmap owns the palette handle it carries.
class TBitmap {
 public:
  // The most pixels a picture may have (1 GiB of them); SetSize raises
  // EOutOfResources beyond it.
  static constexpr int64_t MaxPixels = int64_t(1) << 28;

  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);
  void SetSize(int32_t W, int32_t H);
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }

  TCanvas& Canvas();

  HPALETTE Palette() const { return FPalette; }
  void SetPalette(HPALETTE Value);  // takes ownership, frees the previous one

  // Row Y (0 <= Y < Height); no range check.
  uint32_t* ScanLine(int32_t Y) { return FPixels.data() + size_t(Y) * size_t(FWidth); }
  const uint32_t* ScanLine(int32_t Y) const { return FPixels.data() + size_t(Y) * size_t(FWidth); }
  uint32_t* Bits() { return FPixels.data(); }
  const uint32_t* Bits() const { return FPixels.data(); }

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint32_t> FPixels;
  HPALETTE FPalette = 0;
  std::unique_ptr<TCanvas> FCanvas;
};
