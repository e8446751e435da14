// pelvance-layout [--font NAME] [--size POINTS] [--dpi N] [--width PIXELS] [--pos N]
//                 [--cells N] [--hyphen FILE.tex] [--join] [--utf8] [--pixels FILE.ppm]
//                 [-v] TEXTFILE
//
// Lays a text out as the reading window does (the file read and decoded into
// the font's code page, the text normalised into one line, with the lines of
// a hard-wrapped text joined when --join is given, layout lines WIDTH pixels
// wide from column 0, words hyphenated with the pattern file when one is
// given) and prints one line per cell: index,
// text position, X, width, kind, line start (0/1) and the character as a
// decimal byte (as the code page holds it), separated by tabs; --utf8 adds
// an eighth column, the cell's characters in UTF-8 ("-" for an inserted
// hyphen; a cluster of a shaped word whole, in reading order, with the
// joiners and selectors in it). POINTS become pixels at 96 pixels per inch, or at the --dpi given
// (as the reader does on a denser screen).
// The text gets its code page as the reader gives it with the default script
// (the one that fits it; ties and unknown 8-bit text take the locale's), or
// stays Unicode when no code page has all of its characters; -v first writes
// "code page N (from ENCODING)" or "unicode (from ENCODING)" to standard
// error, then "direction rtl" or "direction ltr", the direction the text is
// read in, and after the cells a last line "missing glyphs N": how many of
// the cells laid out show a character no installed face can draw.
// --pixels also writes the cells' glyphs as a picture (see WritePixels), for
// comparing what two builds draw byte for byte.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hyphen/TexHyphens.h"
#include "platform/encoding/Bidi.h"
#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/TextFile.h"
#include "text/TextUtils.h"
#include "text/WideLine.h"

namespace {

struct TOptions {
  std::string Font = "Times New Roman";
  int32_t Size = 11;
  int32_t Dpi = 96;
  int32_t Width = 400;
  int32_t Pos = 1;
  int32_t Cells = 200;
  std::string Hyphen;
  std::string File;
  bool Join = false;
  bool Verbose = false;
  bool Utf8 = false;
  std::string Pixels;
};

int Usage(const char* Why) {
  std::fprintf(
      stderr,
      "pelvance-layout: %s\n"
      "usage: pelvance-layout [--font NAME] [--size POINTS] [--dpi N] [--width PIXELS]\n"
      "                       [--pos N] [--cells N] [--hyphen FILE.tex] [--join] [--utf8]\n"
      "                       [--pixels FILE.ppm] [-v] TEXTFILE\n",
      Why);
  return 2;
}

bool ParseInt(const char* S, int32_t Min, int32_t& Value) {
  const char* end = S + std::strlen(S);
  auto [p, ec] = std::from_chars(S, end, Value);
  return ec == std::errc() && p == end && Value >= Min;
}

// The characters a cell shows: a narrow cell's byte in the code page, a
// wide cell's characters, "-" for an inserted hyphen.
std::u32string CellChars(const TOneLineText& Text, TCodePage CodePage, const TTrailCell& Cell) {
  if (Cell.Length == 0) return U"-";
  if (!Text.Wide()) return std::u32string(1, ByteToUnicode(CodePage, uint8_t(Cell.Ch)));
  // A line break reads as a space; any other cell shows its whole cluster
  // in reading order, the joiners and selectors in it included.
  if (Cell.Kind == ckLineBreak || Cell.Kind == ckMoreBreak) return U" ";
  return DecodeUtf8(Text.WideLine().Utf8Range(Cell.TextPos, Cell.Length));
}

// Writes the glyphs of the first Cells cells to File as a binary PPM: each
// layout line in a band of its own, Width pixels wide and as high as the
// tallest glyph, each glyph at its cell's column on white. False when the
// file cannot be written.
bool WritePixels(const std::string& File, TCharTrailBuffer& Trail, int32_t Cells, int32_t Width) {
  int32_t height = 1;
  int32_t bands = 0;
  for (int32_t i = 0; i < Cells; ++i) {
    const TTrailCell& c = Trail.Item(i);
    if (i == 0 || c.LineStart) ++bands;
    if (c.Glyph != nullptr) height = std::max(height, c.Glyph->Height());
  }
  const size_t w = size_t(std::max(Width, 1));
  std::vector<uint8_t> rgb(w * size_t(height) * size_t(std::max(bands, 1)) * 3, 0xFF);
  int32_t band = -1;
  for (int32_t i = 0; i < Cells; ++i) {
    const TTrailCell& c = Trail.Item(i);
    if (i == 0 || c.LineStart) ++band;
    if (c.Glyph == nullptr) continue;
    for (int32_t y = 0; y < c.Glyph->Height(); ++y)
      for (int32_t x = 0; x < c.Glyph->Width(); ++x) {
        const int64_t to = int64_t(c.X) + x;
        if (to < 0 || uint64_t(to) >= w) continue;
        const uint32_t p = c.Glyph->ScanLine(y)[x];
        uint8_t* out = &rgb[((size_t(band) * size_t(height) + size_t(y)) * w + size_t(to)) * 3];
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
      }
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(File.c_str(), "wb"), std::fclose);
  if (!f) return false;
  std::fprintf(f.get(), "P6\n%zu %zu\n255\n", w, size_t(height) * size_t(std::max(bands, 1)));
  return std::fwrite(rgb.data(), 1, rgb.size(), f.get()) == rgb.size();
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--join") {
      o.Join = true;
    } else if (a == "--utf8") {
      o.Utf8 = true;
    } else if (a == "-v") {
      o.Verbose = true;
    } else if (a == "--font" || a == "--hyphen" || a == "--pixels") {
      const char* v = value();
      if (!v) return Usage("missing value");
      (a == "--font" ? o.Font : a == "--hyphen" ? o.Hyphen : o.Pixels) = v;
    } else if (a == "--size" || a == "--width" || a == "--pos" || a == "--cells" || a == "--dpi") {
      const char* v = value();
      int32_t* target = a == "--size"    ? &o.Size
                        : a == "--width" ? &o.Width
                        : a == "--pos"   ? &o.Pos
                        : a == "--dpi"   ? &o.Dpi
                                         : &o.Cells;
      if (!v || !ParseInt(v, a == "--cells" || a == "--width" ? 0 : 1, *target))
        return Usage(("bad value for " + a).c_str());
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return Usage(("unknown option " + a).c_str());
    } else if (o.File.empty()) {
      o.File = a;
    } else {
      return Usage("more than one text file");
    }
  }
  if (o.File.empty()) return Usage("no text file");

  try {
    TBitmap picture;
    picture.SetSize(o.Width > 0 ? o.Width : 1, 1);
    TCanvas& canvas = picture.Canvas();
    TFont::SetPixelsPerInch(o.Dpi);
    canvas.Font.SetName(o.Font);
    canvas.Font.SetSize(o.Size);

    const TCodePage locale = GetACP();
    TDecodedText decoded = LoadTextFile(o.File, TDecodeRequest{0, locale, {}});
    if (o.Verbose && decoded.Wide)
      std::fprintf(stderr, "unicode (from %s)\n", ReadingName(decoded.Reading).c_str());
    else if (o.Verbose)
      std::fprintf(stderr, "code page %u (from %s)\n", unsigned(decoded.Reading.CodePage),
                   ReadingName(decoded.Reading).c_str());
    if (o.Verbose)
      std::fprintf(stderr, "direction %s\n",
                   DetectDirection(decoded.Text, decoded.Wide ? 65001 : decoded.Reading.CodePage) ==
                           tdRightToLeft
                       ? "rtl"
                       : "ltr");
    canvas.Font.SetCodePage(decoded.Reading.CodePage);
    TOneLineText text;
    const TCodePage codePage = decoded.Reading.CodePage;
    InstallDecodedText(text, std::move(decoded), o.Join);
    std::unique_ptr<TTexHyphens> hyphens;
    if (!o.Hyphen.empty()) {
      std::string patterns = LoadFileToString(o.Hyphen);
      hyphens = std::make_unique<TTexHyphens>(DecodePatternFile(patterns, locale));
      hyphens->LoadFromText(patterns);
    }

    TCharTrailBuffer trail(0, text);
    trail.Restart(o.Pos);
    TTrailIter it;
    std::string line;
    int32_t missing = 0;
    int32_t cells = 0;
    for (bool ok = o.Cells > 0 && trail.First(canvas, o.Width, hyphens.get(), it);
         ok && it.Index < o.Cells; ok = it.Index + 1 < o.Cells && trail.Next(it)) {
      const TTrailCell& c = trail.Item(it.Index);
      cells = it.Index + 1;
      line = std::to_string(it.Index) + '\t' + std::to_string(c.TextPos) + '\t' +
             std::to_string(c.X) + '\t' + std::to_string(c.Width) + '\t' +
             std::to_string(int(c.Kind)) + '\t' + (c.LineStart ? "1" : "0") + '\t' +
             std::to_string(int(uint8_t(c.Ch)));
      const std::u32string chars = CellChars(text, codePage, c);
      if (o.Utf8) line += '\t' + EncodeUtf8(chars);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      if (o.Verbose && c.Kind != ckLineBreak && c.Kind != ckMoreBreak)
        missing += canvas.MissingGlyphs(chars);
    }
    if (o.Verbose) std::fprintf(stderr, "missing glyphs %d\n", int(missing));
    if (!o.Pixels.empty() && !WritePixels(o.Pixels, trail, cells, o.Width)) {
      std::fprintf(stderr, "pelvance-layout: cannot write %s\n", o.Pixels.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvance-layout: %s\n", e.what());
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
