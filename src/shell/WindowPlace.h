#pragma once

#include <QPoint>
#include <optional>

class QWidget;

// Where the window system has put a top-level window's client area, in
// desktop coordinates, as the window system itself says: on X11 asked of the
// X server, and only once the window is viewable (mapped, and its frame
// placed by a window manager). Elsewhere Qt's geometry of a visible window.
// None while the window has no real place: not yet mapped, or on Wayland,
// whose compositors never tell a client where its window is.
std::optional<QPoint> WindowSystemPlace(QWidget& Window);
