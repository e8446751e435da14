#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"

class QWidget;
class TBitmap;

// Copies parts of a back buffer straight into a window on an X11 display,
// as a cheaper flush of the window's backing store (which the caller has
// brought up to date with the same pixels: the store stays the one picture
// Qt shows on an expose). Only where the window's pixels have the buffer's
// own layout (24-bit true colour kept in 32-bit words of the host's byte
// order, 0x00RRGGBB) and Qt maps one window pixel to one device pixel;
// elsewhere (Wayland, another visual, a scale factor) there is no presenter
// and Qt flushes the store.
class TX11Presenter {
 public:
  static std::unique_ptr<TX11Presenter> Create(QWidget& Window);
  ~TX11Presenter();
  TX11Presenter(const TX11Presenter&) = delete;
  TX11Presenter& operator=(const TX11Presenter&) = delete;

  // Whether this presenter still serves Window: Qt may give it a new native
  // window, or (where the user asked Qt to scale) a screen of another scale.
  bool Serves(const QWidget& Window) const;

  // Sends Rects of Buffer (clipped to it) to the same places of the window.
  // False when they could not go this way; the caller paints through Qt.
  bool Present(const TBitmap& Buffer, const std::vector<TRect>& Rects);

 private:
  struct TState;
  explicit TX11Presenter(std::unique_ptr<TState> State);
  std::unique_ptr<TState> FState;
};
