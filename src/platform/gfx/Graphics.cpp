#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

TRect IntersectRect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  // Disjoint rectangles give the all-zero rectangle, as the window system
  // reports "no intersection".
  if (R.IsEmpty()) return TRect{};
  return R;
}

TRect UnionRect(const TRect& A, const TRect& B) {
  if (A.IsEmpty()) return B.IsEmpty() ? TRect{} : B;
  if (B.IsEmpty()) return A;
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
          std::max(A.Bottom, B.Bottom)};
}

namespace {

struct TPaletteData {
  uint16_t Version = 0;
  std::vector<TPaletteEntry> Entries;
};

// Palettes are created on the UI thread but may be freed from any thread that
// destroys a bitmap, so the table is locked. Handles come from a counter that
// never goes back, so a handle is never given out twice in a run and a stale
// handle can never reach a newer palette.
class TPaletteTable {
 public:
  HPALETTE Add(TPaletteData Data) {
    std::lock_guard<std::mutex> Lock(FMutex);
    HPALETTE H = ++FLast;
    FItems.emplace(H, std::move(Data));
    return H;
  }

  template <class F>
  auto With(HPALETTE H, F Fn, decltype(Fn(nullptr)) Missing) {
    std::lock_guard<std::mutex> Lock(FMutex);
    auto It = FItems.find(H);
    if (It == FItems.end()) return Missing;
    return Fn(&It->second);
  }

  bool Remove(HPALETTE H) {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FItems.erase(H) != 0;
  }

 private:
  std::mutex FMutex;
  HPALETTE FLast = 0;
  std::unordered_map<HPALETTE, TPaletteData> FItems;
};

TPaletteTable& Palettes() {
  static TPaletteTable Table;
  return Table;
}

}  // namespace

HPALETTE CreatePalette(uint16_t Version, const TPaletteEntry* Entries, uint16_t Count) {
  if (Count != 0 && Entries == nullptr) return 0;
  TPaletteData Data;
  Data.Version = Version;
  Data.Entries.assign(Entries, Entries + Count);
  return Palettes().Add(std::move(Data));
}

uint16_t GetPaletteEntries(HPALETTE Palette, uint16_t Start, uint16_t Count,
                           TPaletteEntry* Entries) {
  return Palettes().With(
      Palette,
      [&](TPaletteData* P) -> uint16_t {
        const size_t Size = P->Entries.size();
        // Without a buffer the caller asks how many entries there are.
        if (Entries == nullptr) return uint16_t(Size);
        if (Start >= Size) return 0;
        const size_t N = std::min<size_t>(Count, Size - Start);
        std::copy_n(P->Entries.begin() + Start, N, Entries);
        return uint16_t(N);
      },
      uint16_t(0));
}

uint16_t GetPaletteVersion(HPALETTE Palette) {
  return Palettes().With(
      Palette, [](TPaletteData* P) -> uint16_t { return P->Version; }, uint16_t(0));
}

bool DeletePalette(HPALETTE Palette) {
  return Palette != 0 && Palettes().Remove(Palette);
}
