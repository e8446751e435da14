/*
 * Copies dirty rectangles of a 32-bit back buffer into an X11 window with PutImage requests, as a
 * cheaper path than a Qt flush. Create accepts the window only when the platform is xcb, the
 * window is unscaled, the server's byte order matches the host's, depth 24 uses 32-bit pixels and
 * the window's visual is 0x00RRGGBB true colour. It then keeps the connection, the window and a
 * graphics context of its own in TState. Present clips each rectangle, splits it into requests
 * that fit the server's limit, and flushes once at the end. Without XCB support, Create gives no
 * presenter and the other methods report failure.
 */
#include "shell/X11Present.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/gfx/Bitmap.h"

#if PELVANCE_HAVE_XCB
#include <xcb/xcb.h>

// Rows keeps its capacity between Present calls, so narrow rectangles reuse one allocation.
struct TX11Presenter::TState {
  xcb_connection_t* Connection = nullptr;
  xcb_window_t Window = 0;
  xcb_gcontext_t Gc = 0;
  size_t MaxRequestBytes = 0;
  std::vector<uint32_t> Rows;  // a rectangle narrower than the buffer, row after row
};

namespace {

template <typename T>
struct TFreeDeleter {
  void operator()(T* P) const { std::free(P); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeDeleter<T>>;

// Whether the visual keeps red, green and blue in the bytes of 0x00RRGGBB.
bool IsBufferVisual(const xcb_setup_t* Setup, xcb_visualid_t Visual) {
  // Walks every screen, depth and visual until the id matches; an id found nowhere gives false.
  for (auto screen = xcb_setup_roots_iterator(Setup); screen.rem; xcb_screen_next(&screen))
    for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
         xcb_depth_next(&depth))
      for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == Visual)
          return depth.data->depth == 24 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                 v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                 v.data->blue_mask == 0xFF;
  return false;
}

}  // namespace

std::unique_ptr<TX11Presenter> TX11Presenter::Create(QWidget& Window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  // Scaled windows would need resampling, which PutImage does not do.
  if (Window.devicePixelRatioF() != 1.0) return nullptr;
  xcb_connection_t* c = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t hostOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                       : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != hostOrder) return nullptr;
  bool wordPixels = false;
  // Each depth-24 format overwrites the flag, so the last one listed decides; if none is listed,
  // there is no presenter.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) wordPixels = f.data->bits_per_pixel == 32;
  if (!wordPixels) return nullptr;

  const auto window = xcb_window_t(Window.winId());
  TReply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (attrs == nullptr || !IsBufferVisual(setup, attrs->visual)) return nullptr;

  auto state = std::make_unique<TState>();
  state->Connection = c;
  state->Window = window;
  state->Gc = xcb_generate_id(c);
  // No GraphicsExpose events: nothing here copies between drawables.
  const uint32_t noExposures = 0;
  xcb_create_gc(c, state->Gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // In bytes, less the request's own header.
  state->MaxRequestBytes = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
  return std::unique_ptr<TX11Presenter>(new TX11Presenter(std::move(state)));
}

TX11Presenter::~TX11Presenter() {
  // The connection is Qt's and outlives the window; the context is ours.
  if (FState != nullptr && FState->Gc != 0) {
    xcb_free_gc(FState->Connection, FState->Gc);
    xcb_flush(FState->Connection);
  }
}

bool TX11Presenter::Serves(const QWidget& Window) const {
  // A window moved to a screen Qt scales no longer maps one pixel to one.
  return Window.internalWinId() == FState->Window && Window.devicePixelRatioF() == 1.0;
}

bool TX11Presenter::Present(const TBitmap& Buffer, const std::vector<TRect>& Rects) {
  TState& s = *FState;
  const TRect bounds = Rect(0, 0, Buffer.Width(), Buffer.Height());
  for (const TRect& dirty : Rects) {
    const TRect r = IntersectRect(dirty, bounds);
    if (r.IsEmpty()) continue;
    const size_t width = size_t(r.Right - r.Left);
    const size_t rowBytes = width * 4;
    // A single row that cannot fit one request fails the whole call; rectangles already sent stay
    // sent.
    if (rowBytes > s.MaxRequestBytes) return false;
    // With the 262076-byte limit, a 300-pixel row takes 1200 bytes, so 218 rows fit per request; a
    // 500-row rectangle goes as 218, 218 and 64 rows.
    const int32_t rowsPerRequest =
        int32_t(std::min<size_t>(s.MaxRequestBytes / rowBytes, size_t(r.Bottom - r.Top)));
    for (int32_t y = r.Top; y < r.Bottom; y += rowsPerRequest) {
      const int32_t rows = std::min(rowsPerRequest, r.Bottom - y);
      const uint32_t* pixels;
      if (width == size_t(Buffer.Width())) {
        pixels = Buffer.ScanLine(y);  // whole rows lie one after another
      } else {
        // PutImage reads rows back to back with no stride, so a narrower rectangle is packed row
        // by row first.
        s.Rows.resize(width * size_t(rows));
        for (int32_t k = 0; k < rows; ++k)
          std::copy_n(Buffer.ScanLine(y + k) + r.Left, width, s.Rows.data() + width * size_t(k));
        pixels = s.Rows.data();
      }
      // The protocol carries the size as 16-bit values and the place as signed 16-bit values;
      // depth 24 is sent as 32 bits per pixel, as Create checked.
      xcb_put_image(s.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, s.Window, s.Gc, uint16_t(width),
                    uint16_t(rows), int16_t(r.Left), int16_t(y), 0, 24,
                    uint32_t(rowBytes * size_t(rows)), reinterpret_cast<const uint8_t*>(pixels));
    }
  }
  // Sends the queued requests without waiting for any reply.
  xcb_flush(s.Connection);
  return true;
}

#else

struct TX11Presenter::TState {};

std::unique_ptr<TX11Presenter> TX11Presenter::Create(QWidget&) {
  return nullptr;
}

TX11Presenter::~TX11Presenter() = default;

bool TX11Presenter::Serves(const QWidget&) const {
  return false;
}

bool TX11Presenter::Present(const TBitmap&, const std::vector<TRect>&) {
  return false;
}

#endif

// Private: only Create builds a presenter, after every check has passed.
TX11Presenter::TX11Presenter(std::unique_ptr<TState> State) : FState(std::move(State)) {}
