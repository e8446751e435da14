// Laying out an arbitrary text into the trail's cells on a small canvas,
// with no hyphenation and with a pattern set loaded from an arbitrary
// pattern file.
//
// Input: the text, then (after a "~~~~" line) a pattern file. The last bytes
// choose whether the text is held as 8-bit or as UTF-8 (with ignorables,
// marks and characters beyond the Basic Multilingual Plane), the line's
// width, the start column, the font, where the layout starts and how often
// the first cell is dropped as the line scrolls.
//
// Every position of the text from the start on must appear in the cells
// once and in order, as its own character, width and extent; an inserted hyphen
// must stand between two pieces of a word and fit in the line; columns run
// on from cell to cell except where a new layout line starts; every glyph
// has its cell's size.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "hyphen/TexHyphens.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "text/CharTrail.h"
#include "text/OneLineText.h"
#include "text/WordLayout.h"

namespace {

// Enough cells for several layout lines; glyph drawing is the slow part.
constexpr int32_t MaxCells = 160;

// The font state is built once per process: a canvas for each of the two
// fonts, so that no input pays for opening a face again.
TCanvas& LineCanvas(bool Mono) {
  struct TLine {
    TBitmap Bitmap;
    explicit TLine(const TFont& Font) {
      Bitmap.SetSize(64, 20);
      Bitmap.Canvas().Font = Font;
    }
  };
  static TLine mono(TFont("Liberation Mono", -13));
  static TLine sans(TFont("Liberation Sans", -11));
  return (Mono ? mono : sans).Bitmap.Canvas();
}

// One pattern set for the process (its hash table is large); every load
// replaces what it held, and a text without a pattern block empties it here
// so that an input never sees the patterns of the one before.
TTexHyphens& Hyphens() {
  static TTexHyphens set(GetACP());
  return set;
}

// One trail for the process, started afresh for every layout: its slots
// keep their glyph bitmaps, so an input does not pay for making them.
class TReusedTrail : public TCharTrailBuffer {
 public:
  explicit TReusedTrail(TOneLineText& Source) : TCharTrailBuffer(0, Source) {}
  // The state of a trail made new for StartX, with layout starting at
  // Position.
  void Reset(int32_t StartX, int32_t Position) {
    FStartX = StartX;
    FPrevLineEnd = 0;
    Restart(Position);
  }
};

TOneLineText& SharedText() {
  static TOneLineText text;
  return text;
}

TReusedTrail& SharedTrail() {
  static TReusedTrail trail(SharedText());
  return trail;
}

struct TLayoutRun {
  TOneLineText& Text;
  TWordLayout& Layout;
  TCharTrailBuffer& Trail;
  TCanvas& Canvas;
  int32_t MaxWidth;
  int32_t StartX;
  int32_t Expected;     // the next text position a cell must stand for
  int32_t GlyphHeight;  // the font's text height
  int32_t HyphenWidth;
};

// Checks cell Index against the text and the cell before it.
void CheckCell(TLayoutRun& Run, int32_t Index) {
  const TTrailCell& c = Run.Trail.Item(Index);
  FUZZ_CHECK(c.Glyph != nullptr);
  if (c.Width > 0) {
    FUZZ_CHECK(c.Glyph->Width() == c.Width);
    FUZZ_CHECK(c.Glyph->Height() == Run.GlyphHeight);
  }
  FUZZ_CHECK(c.TextPos == Run.Expected);
  FUZZ_CHECK(Run.Text.InRange(c.TextPos));

  const bool hyphen = c.Length == 0;
  if (hyphen) {
    // Between the first part of a word and its rest, inside the line.
    FUZZ_CHECK(c.Ch == '-');
    FUZZ_CHECK(Index > 0);
    FUZZ_CHECK(c.X + c.Width <= Run.MaxWidth);
    FUZZ_CHECK(c.Width == Run.HyphenWidth);
  } else {
    FUZZ_CHECK(c.Ch == Run.Text.CharAt(c.TextPos));
    if (c.Strip.WordLength > 0) {
      // A cluster of a shaped run: its columns lie inside the run's strip.
      const TShapedRun* run = Run.Layout.StripRun(Run.Canvas, c.Strip.WordPos, c.Strip.WordLength);
      FUZZ_CHECK(run != nullptr);
      FUZZ_CHECK(c.Strip.WordPos <= c.TextPos);
      FUZZ_CHECK(c.TextPos + c.Length <= c.Strip.WordPos + c.Strip.WordLength);
      FUZZ_CHECK(c.Strip.Left >= 0 && c.Strip.Left + c.Width <= run->Width());
      FUZZ_CHECK(c.Length > 0);
    } else {
      const TCellExtent cell = Run.Layout.Cell(Run.Canvas, c.TextPos);
      FUZZ_CHECK(c.Width == cell.Width);
      FUZZ_CHECK(c.Length == cell.Length);
    }
    TCharKind kind;
    Run.Text.GetChar(c.TextPos, kind);
    FUZZ_CHECK(c.Kind == kind || c.Kind == ckNormal);
    Run.Expected += c.Length;
  }

  if (c.LineStart) {
    FUZZ_CHECK(c.X == Run.StartX);
    FUZZ_CHECK(!hyphen);
  } else if (Index > 0) {
    const TTrailCell& prev = Run.Trail.Item(Index - 1);
    FUZZ_CHECK(c.X == prev.X + prev.Width);
  }
}

void RunLayout(TOneLineText& Text, TCanvas& Canvas, TAbstractHyphenator* Hyphens, TFuzzTail& Tail) {
  const int32_t startX = int32_t(Tail.InRange(0, 30));
  const int32_t maxWidth = int32_t(Tail.InRange(0, 220));
  TReusedTrail& trail = SharedTrail();
  int32_t start = 1;
  if (Tail.Byte() % 4 == 0) start = int32_t(Tail.InRange(-2, int64_t(Text.Length()) + 2));
  trail.Reset(startX, start);
  const uint8_t scroll = Tail.Byte() % 8;

  TWordLayout layout(Text);
  TLayoutRun run{Text,
                 layout,
                 trail,
                 Canvas,
                 maxWidth,
                 startX,
                 start,
                 Canvas.TextHeight(" "),
                 Canvas.TextWidth("-")};
  TTrailIter it;
  bool more = trail.First(Canvas, maxWidth, Hyphens, it);
  if (!Text.InRange(start)) {
    FUZZ_CHECK(!more && trail.Count() == 0);
    return;
  }
  FUZZ_CHECK(more);
  int32_t checked = 0;  // cells of the trail already checked
  int32_t total = 0;
  for (int32_t steps = 0; more && steps < MaxCells; ++steps) {
    FUZZ_CHECK(it.Index >= 0 && it.Index < trail.Count());
    while (checked < trail.Count()) CheckCell(run, checked++);
    total += trail.Item(it.Index).Width;
    FUZZ_CHECK(it.Total == total);
    more = trail.Next(it);
    // The line scrolls: the first cell leaves, and the reading position
    // moves to the next cell's text position.
    if (scroll != 0 && steps % scroll == scroll - 1 && trail.Count() > 1 && it.Index > 0) {
      const int32_t nextPos = trail.Item(1).TextPos;
      trail.DeleteFirst();
      --it.Index;
      --checked;
      FUZZ_CHECK(trail.CurrentPos() == nextPos);
    }
  }
  if (!more) {
    // The walk ended: every position up to the end of the text has a cell.
    while (checked < trail.Count()) CheckCell(run, checked++);
    FUZZ_CHECK(run.Expected == Text.Length() + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto pieces = SplitFuzzInput(Data, Size, 2);
  TFuzzTail tail(Data, Size);

  TOneLineText& text = SharedText();
  if (tail.Byte() % 2 == 0)
    text.SetText(pieces[0].substr(0, 600));
  else
    text.SetWideText(pieces[0].substr(0, 1200), 1252);
  TCanvas& canvas = LineCanvas(tail.Byte() % 2);

  RunLayout(text, canvas, nullptr, tail);

  TTexHyphens& hyphens = Hyphens();
  std::string block;
  if (ExtractPatterns(StripTexComments(pieces[1]), block))
    hyphens.LoadFromText(pieces[1]);
  else if (hyphens.Count() > 0)
    hyphens.LoadPatterns({});
  RunLayout(text, canvas, &hyphens, tail);
  return 0;
}
