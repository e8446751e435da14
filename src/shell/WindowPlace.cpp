/*
 * Finds where a window's client area sits on the screen, or reports that this cannot be known.
 * Wayland, a hidden window or one with no native window yet gives no answer. Under X11 built with
 * xcb, the server is asked whether the window is viewable and where its origin lies in root
 * coordinates. Everywhere else the answer falls back to Qt's own geometry.
 */
#include "shell/WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#if PELVANCE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

bool IsWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#if PELVANCE_HAVE_XCB
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// What the X server says, when it can be asked.
struct TServerAnswer {
  bool Asked = false;
  bool Placed = false;  // the window is viewable, at At
  QPoint At;
};

// Asked stays false where X cannot be asked (another platform, no connection, no screen), so the
// caller uses Qt's geometry. A missing reply or an unviewable window gives Asked with no place.
TServerAnswer X11Place(QWidget& Window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return {};
  xcb_connection_t* c = x11->connection();
  const auto window = xcb_window_t(Window.winId());
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return {};
  // Both questions go out before either answer is awaited.
  const auto attrsCookie = xcb_get_window_attributes(c, window);
  // The window's origin in the root window's coordinates, whatever frame surrounds it.
  const auto placeCookie = xcb_translate_coordinates(c, window, screen->root, 0, 0);
  TReply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, attrsCookie, nullptr), &std::free);
  TReply<xcb_translate_coordinates_reply_t> place(
      xcb_translate_coordinates_reply(c, placeCookie, nullptr), &std::free);
  if (attrs == nullptr || place == nullptr || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
    return {true, false, {}};
  return {true, true, QPoint(place->dst_x, place->dst_y)};
}
#else
struct TServerAnswer {
  bool Asked = false;
  bool Placed = false;
  QPoint At;
};

// Without xcb, the server is never asked.
TServerAnswer X11Place(QWidget&) {
  return {};
}
#endif

}  // namespace

std::optional<QPoint> WindowSystemPlace(QWidget& Window) {
  if (IsWayland() || !Window.isVisible() || !Window.testAttribute(Qt::WA_WState_Created))
    return std::nullopt;
  const TServerAnswer x11 = X11Place(Window);
  // Only X11's answer is trusted over Qt's geometry.
  if (!x11.Asked) return Window.geometry().topLeft();
  if (!x11.Placed) return std::nullopt;
  return x11.At;
}
