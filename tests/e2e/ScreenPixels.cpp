// e2e-pixels: what the end-to-end tests read from the screen, in one small
// process instead of an image converter per question (those cost a large
// part of a test's time when they run in polling loops).
//
//   e2e-pixels grab FILE                   the whole screen as a binary PPM
//   e2e-pixels pixel SRC X Y               RRGGBB of one pixel
//   e2e-pixels count SRC X Y W H RRGGBB    pixels of the rectangle with that colour
//   e2e-pixels other SRC X Y W H RRGGBB    pixels of the rectangle with another colour
//   e2e-pixels ink SRC X Y W H             pixels darker than mid-grey
//   e2e-pixels edge SRC X Y H RRGGBB       rows down from X,Y before the first of
//                                          another colour (H when there is none)
//   e2e-pixels digest SRC X Y W H          a checksum of the rectangle
//   e2e-pixels saver                       the X screen saver's state and the
//                                          input's idle time: "on 5230", "off 12"
//
// SRC is a file written by "grab", or "live" for the screen as it is now (only
// the rectangle is read). Parts of a rectangle outside the picture count as
// nothing. The display is $DISPLAY.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ToolArgs.h"

void Die(const std::string& Why) {
  std::fprintf(stderr, "e2e-pixels: %s\n", Why.c_str());
  std::exit(2);
}

namespace {

// Pixels as 0xRRGGBB, row by row.
struct TPicture {
  int32_t X = 0, Y = 0;  // screen place of the first pixel
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;

  bool Contains(int32_t Px, int32_t Py) const {
    return Px >= X && Py >= Y && Px - X < Width && Py - Y < Height;
  }
  uint32_t At(int32_t Px, int32_t Py) const {
    return Pixels[size_t(Py - Y) * size_t(Width) + size_t(Px - X)];
  }
};

int32_t ChannelShift(unsigned long Mask) {
  int32_t s = 0;
  while (Mask != 0 && (Mask & 1) == 0) Mask >>= 1, ++s;
  return s;
}

// Reads a rectangle of the root window, clipped to the screen.
TPicture Grab(int32_t X, int32_t Y, int32_t W, int32_t H, bool Whole) {
  std::unique_ptr<Display, int (*)(Display*)> d(XOpenDisplay(nullptr), &XCloseDisplay);
  if (!d) Die("cannot open the display");
  const Window root = DefaultRootWindow(d.get());
  XWindowAttributes a;
  XGetWindowAttributes(d.get(), root, &a);
  if (Whole) X = 0, Y = 0, W = a.width, H = a.height;
  TPicture p;
  p.X = std::max(X, 0);
  p.Y = std::max(Y, 0);
  p.Width = std::min(X + W, a.width) - p.X;
  p.Height = std::min(Y + H, a.height) - p.Y;
  if (p.Width <= 0 || p.Height <= 0) {
    p.Width = p.Height = 0;
    return p;
  }
  XImage* img =
      XGetImage(d.get(), root, p.X, p.Y, unsigned(p.Width), unsigned(p.Height), AllPlanes, ZPixmap);
  if (img == nullptr) Die("cannot read the screen");
  const int32_t rs = ChannelShift(img->red_mask), gs = ChannelShift(img->green_mask),
                bs = ChannelShift(img->blue_mask);
  p.Pixels.resize(size_t(p.Width) * size_t(p.Height));
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x) {
      const unsigned long v = XGetPixel(img, x, y);
      p.Pixels[size_t(y) * size_t(p.Width) + size_t(x)] =
          uint32_t(((v & img->red_mask) >> rs) << 16 | ((v & img->green_mask) >> gs) << 8 |
                   ((v & img->blue_mask) >> bs));
    }
  XDestroyImage(img);
  return p;
}

void Save(const TPicture& P, const char* File) {
  std::ofstream f(File, std::ios::binary);
  f << "P6\n" << P.Width << " " << P.Height << "\n255\n";
  std::string rgb;
  rgb.reserve(P.Pixels.size() * 3);
  for (uint32_t v : P.Pixels) rgb += {char(v >> 16), char(v >> 8), char(v)};
  f.write(rgb.data(), std::streamsize(rgb.size()));
  if (!f.flush()) Die(std::string("cannot write ") + File);
}

// Reads a picture written by Save (no comments, maximum 255).
TPicture Load(const char* File) {
  std::ifstream f(File, std::ios::binary);
  std::string magic;
  int32_t maxValue = 0;
  TPicture p;
  if (!(f >> magic >> p.Width >> p.Height >> maxValue) || magic != "P6" || maxValue != 255)
    Die(std::string("not a picture of ours: ") + File);
  f.get();
  std::vector<unsigned char> rgb(size_t(p.Width) * size_t(p.Height) * 3);
  if (!f.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
    Die(std::string("short picture: ") + File);
  p.Pixels.resize(rgb.size() / 3);
  for (size_t i = 0; i < p.Pixels.size(); ++i)
    p.Pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return p;
}

// Rec. 601 luma, as the image tools compute grey; mid-grey 808080 is not ink.
bool IsInk(uint32_t V) {
  const uint32_t luma = (299 * (V >> 16 & 0xFF) + 587 * (V >> 8 & 0xFF) + 114 * (V & 0xFF));
  return luma * 2 <= 255 * 1000;
}

// The screen saver extension's view: whether the saver is on now, and the
// milliseconds since the last input.
std::string SaverState() {
  std::unique_ptr<Display, int (*)(Display*)> d(XOpenDisplay(nullptr), &XCloseDisplay);
  if (d == nullptr) Die("no X display");
  int event = 0, error = 0;
  if (!XScreenSaverQueryExtension(d.get(), &event, &error)) Die("no screen saver extension");
  std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), &XFree);
  if (info == nullptr || !XScreenSaverQueryInfo(d.get(), DefaultRootWindow(d.get()), info.get()))
    Die("the screen saver extension does not answer");
  const char* state = info->state == ScreenSaverOn    ? "on"
                      : info->state == ScreenSaverOff ? "off"
                                                      : "disabled";
  return std::string(state) + " " + std::to_string(info->idle);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc > 1 ? argv[1] : "";
  auto need = [&](int n) {
    if (argc != n) Die("wrong arguments for \"" + op + "\" (see the head of ScreenPixels.cpp)");
  };
  if (op == "saver") {
    need(2);
    std::printf("%s\n", SaverState().c_str());
    return 0;
  }
  if (op == "grab") {
    need(3);
    Save(Grab(0, 0, 0, 0, true), argv[2]);
    return 0;
  }
  if (argc < 5) Die("usage: e2e-pixels saver|grab|pixel|count|other|ink|edge|digest ...");
  const int32_t x = Number(argv[3]), y = Number(argv[4]);
  int32_t w = 1, h = 1;
  if (op == "count" || op == "other" || op == "ink" || op == "digest") {
    need(op == "ink" || op == "digest" ? 7 : 8);
    w = Number(argv[5]);
    h = Number(argv[6]);
  } else if (op == "edge") {
    need(7);
    h = Number(argv[5]);
  } else if (op == "pixel") {
    need(5);
  } else {
    Die("unknown operation \"" + op + "\"");
  }
  const bool live = std::strcmp(argv[2], "live") == 0;
  const TPicture p = live ? Grab(x, y, w, h, false) : Load(argv[2]);

  if (op == "pixel") {
    if (!p.Contains(x, y)) Die("the pixel is outside the picture");
    std::printf("%06X\n", p.At(x, y));
    return 0;
  }
  if (op == "edge") {
    const uint32_t c = Colour(argv[6]);
    int32_t row = 0;
    while (row < h && p.Contains(x, y + row) && p.At(x, y + row) == c) ++row;
    std::printf("%d\n", row);
    return 0;
  }
  uint32_t c = 0;
  if (op == "count" || op == "other") c = Colour(argv[7]);
  int64_t n = 0;
  uint64_t digest = 1469598103934665603ull;  // FNV-1a
  for (int32_t py = y; py < y + h; ++py)
    for (int32_t px = x; px < x + w; ++px) {
      if (!p.Contains(px, py)) continue;
      const uint32_t v = p.At(px, py);
      if (op == "count")
        n += v == c;
      else if (op == "other")
        n += v != c;
      else if (op == "ink")
        n += IsInk(v);
      else
        digest = (digest ^ v) * 1099511628211ull;
    }
  if (op == "digest")
    std::printf("%016llx\n", static_cast<unsigned long long>(digest));
  else
    std::printf("%lld\n", static_cast<long long>(n));
  return 0;
}
