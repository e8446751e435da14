// e2e-cover: covers a part of the screen with a window of one colour and
// uncovers it again, so that the windows below get a real Expose, as when
// another program's window goes away or is lowered.
//
//   e2e-cover unmap X Y W H RRGGBB   a window over everything, then unmapped
//   e2e-cover lower X Y W H RRGGBB   a window over everything, then lowered
//                                    below every other window
//   e2e-cover background RRGGBB      the root window's colour, so that what
//                                    no window paints shows in that colour
//   e2e-cover owned SELECTION        succeeds when the selection has an owner
//                                    (WM_S0: a window manager runs;
//                                    _NET_WM_CM_S0: a compositing manager)
//
// The covering window is override-redirect: a window manager neither places
// nor frames it, so it lands exactly on the rectangle with or without one.
// The program returns once the screen has shown the colour in the whole
// rectangle (under a compositing manager that is later than the map) and
// the window has been unmapped or lowered; what the windows below show then
// is theirs to repaint. The display is $DISPLAY.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "ToolArgs.h"

void Die(const std::string& Why) {
  std::fprintf(stderr, "e2e-cover: %s\n", Why.c_str());
  std::exit(2);
}

namespace {

using TDisplay = std::unique_ptr<Display, int (*)(Display*)>;

unsigned long PixelOf(Display* D, uint32_t Rgb) {
  XColor c{};
  c.red = uint16_t((Rgb >> 16 & 0xFF) * 257);
  c.green = uint16_t((Rgb >> 8 & 0xFF) * 257);
  c.blue = uint16_t((Rgb & 0xFF) * 257);
  if (XAllocColor(D, DefaultColormap(D, DefaultScreen(D)), &c) == 0) Die("cannot get the colour");
  return c.pixel;
}

// Whether every pixel of the rectangle, clipped to the screen, shows Pixel.
bool ScreenShows(Display* D, int32_t X, int32_t Y, int32_t W, int32_t H, unsigned long Pixel) {
  const Window root = DefaultRootWindow(D);
  XWindowAttributes a;
  XGetWindowAttributes(D, root, &a);
  const int32_t x0 = X < 0 ? 0 : X, y0 = Y < 0 ? 0 : Y;
  const int32_t x1 = X + W > a.width ? a.width : X + W, y1 = Y + H > a.height ? a.height : Y + H;
  if (x1 <= x0 || y1 <= y0) return true;
  XImage* img =
      XGetImage(D, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  if (img == nullptr) Die("cannot read the screen");
  bool all = true;
  for (int32_t y = 0; all && y < y1 - y0; ++y)
    for (int32_t x = 0; all && x < x1 - x0; ++x) all = XGetPixel(img, x, y) == Pixel;
  XDestroyImage(img);
  return all;
}

void Pause(long Ms) {
  timespec t{Ms / 1000, (Ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

int Cover(bool Lower, int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Rgb) {
  TDisplay d(XOpenDisplay(nullptr), &XCloseDisplay);
  if (!d) Die("cannot open the display");
  if (W <= 0 || H <= 0) Die("an empty rectangle");
  const unsigned long pixel = PixelOf(d.get(), Rgb);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = pixel;
  attrs.event_mask = StructureNotifyMask;
  const Window w = XCreateWindow(d.get(), DefaultRootWindow(d.get()), X, Y, unsigned(W),
                                 unsigned(H), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
  XMapRaised(d.get(), w);
  XEvent e;
  do XWindowEvent(d.get(), w, StructureNotifyMask, &e);
  while (e.type != MapNotify);
  // The screen shows the window once the server (or the compositing
  // manager) has drawn it; until then nothing below is covered.
  int32_t tries = 0;
  while (!ScreenShows(d.get(), X, Y, W, H, pixel)) {
    if (++tries > 1500) Die("the covering window did not show within 30 s");
    Pause(20);
  }
  if (Lower)
    XLowerWindow(d.get(), w);
  else
    XUnmapWindow(d.get(), w);
  XSync(d.get(), False);
  return 0;
}

int SetBackground(uint32_t Rgb) {
  TDisplay d(XOpenDisplay(nullptr), &XCloseDisplay);
  if (!d) Die("cannot open the display");
  const Window root = DefaultRootWindow(d.get());
  XSetWindowBackground(d.get(), root, PixelOf(d.get(), Rgb));
  XClearWindow(d.get(), root);
  XSync(d.get(), False);
  return 0;
}

int Owned(const char* Selection) {
  TDisplay d(XOpenDisplay(nullptr), &XCloseDisplay);
  if (!d) Die("cannot open the display");
  return XGetSelectionOwner(d.get(), XInternAtom(d.get(), Selection, False)) != None ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc > 1 ? argv[1] : "";
  if ((op == "unmap" || op == "lower") && argc == 7)
    return Cover(op == "lower", Number(argv[2]), Number(argv[3]), Number(argv[4]), Number(argv[5]),
                 Colour(argv[6]));
  if (op == "background" && argc == 3) return SetBackground(Colour(argv[2]));
  if (op == "owned" && argc == 3) return Owned(argv[2]);
  Die("usage: e2e-cover unmap|lower X Y W H RRGGBB | background RRGGBB | owned SELECTION");
}
