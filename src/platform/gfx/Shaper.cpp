#include "platform/gfx/Shaper.h"

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/gfx/ShapeFace.h"

namespace {

// Whole pixels of a position in 1/64 pixel, the half rounded up.
int32_t RoundPixels(int64_t Value) {
  return int32_t((Value + 32) >> 6);
}

}  // namespace

TShapedRun::TShapedRun(int32_t Face, TTextDirection Direction, uint32_t End,
                       std::vector<TShapedGlyph> Glyphs)
    : FFace(Face), FDirection(Direction), FGlyphs(std::move(Glyphs)) {
  // Glyphs of one cluster stand together; a cluster starts where the
  // cluster numbers move on in the run's direction. (The shaper keeps them
  // monotonic; a value going back is taken into the cluster before it, so
  // that no cluster is ever split.)
  struct TSpan {
    uint32_t Cluster;
    int64_t Right;  // the pen after the span's last glyph
  };
  std::vector<TSpan> spans;
  const bool rtl = FDirection == tdRightToLeft;
  int64_t pen = 0;
  for (const TShapedGlyph& g : FGlyphs) {
    const bool next = spans.empty() ||
                      (rtl ? g.Cluster < spans.back().Cluster : g.Cluster > spans.back().Cluster);
    if (next) spans.push_back({g.Cluster, pen});
    pen += g.XAdvance;
    spans.back().Right = pen;
  }
  // Edges in visual order: each is the rounded pen there, never left of the
  // edge before it, so the clusters tile the strip whatever the advances.
  std::vector<TShapedCluster> visual;
  int32_t edge = 0;
  for (const TSpan& s : spans) {
    TShapedCluster c;
    c.Start = s.Cluster;
    c.Left = edge;
    edge = std::max(edge, RoundPixels(s.Right));
    c.Right = edge;
    visual.push_back(c);
  }
  FWidth = edge;
  if (rtl) std::reverse(visual.begin(), visual.end());
  for (size_t i = 0; i < visual.size(); ++i)
    visual[i].End = i + 1 < visual.size() ? visual[i + 1].Start : std::max(End, visual[i].Start);
  FClusters = std::move(visual);
}

int32_t TShapedRun::Missing() const {
  return int32_t(std::count_if(FGlyphs.begin(), FGlyphs.end(),
                               [](const TShapedGlyph& g) { return g.Id == 0; }));
}

namespace {

// HarfBuzz's view of the engine's faces, one per face and pixel em, made on
// first use and kept: shaping a word must not parse a face's tables again.
// Made after the engine that owns the faces, so released before it.
class TShapingFonts {
 public:
  TShapingFonts() : FBuffer(hb_buffer_create()) {}
  ~TShapingFonts() {
    for (auto& [key, font] : FFonts) hb_font_destroy(font);
    for (auto& [key, face] : FFaces) hb_face_destroy(face);
    hb_buffer_destroy(FBuffer);
  }
  TShapingFonts(const TShapingFonts&) = delete;
  TShapingFonts& operator=(const TShapingFonts&) = delete;

  hb_buffer_t* Buffer() { return FBuffer; }

  hb_font_t* Font(const TFaceHandle& Handle) {
    const auto key = std::make_pair(Handle.Face, Handle.PixelEm);
    auto it = FFonts.find(key);
    if (it != FFonts.end()) return it->second;
    hb_face_t*& face = FFaces[Handle.Face];
    // The face is read through FreeType, which already holds it; HarfBuzz's
    // own font functions then give unhinted advances at the scale set here,
    // in 1/64 pixel.
    if (face == nullptr) face = hb_ft_face_create_referenced(Handle.Face);
    hb_font_t* font = hb_font_create(face);
    hb_ot_font_set_funcs(font);
    const int scale = int(Handle.PixelEm * 64);
    hb_font_set_scale(font, scale, scale);
    return FFonts.emplace(key, font).first->second;
  }

 private:
  hb_buffer_t* FBuffer;
  std::map<FT_FaceRec_*, hb_face_t*> FFaces;
  std::map<std::pair<FT_FaceRec_*, int64_t>, hb_font_t*> FFonts;
};

TShapingFonts& ShapingFonts() {
  static TShapingFonts Fonts;
  return Fonts;
}

// HarfBuzz looks at no more than a few characters on either side of a run;
// a window this many bytes wide on each side holds them in any script.
constexpr uint32_t ContextBytes = 32;
// Longer runs are not shaped (a layout word is at most a few thousand bytes).
constexpr uint32_t MaxRunBytes = 1u << 20;

bool IsContinuation(char Byte) {
  return (uint8_t(Byte) & 0xC0) == 0x80;
}

}  // namespace

TShapedRun ShapeInFace(TFontInstance& Font, int32_t Face, std::string_view Text, uint32_t Start,
                       uint32_t End, TTextDirection Direction, std::string_view Language) {
  End = uint32_t(std::min<size_t>(End, Text.size()));
  Start = std::min(Start, End);
  if (End - Start > MaxRunBytes) return TShapedRun(Face, Direction, End, {});
  const TFaceHandle handle = FaceHandleOf(Font, Face);
  if (handle.Face == nullptr || Start == End) return TShapedRun(Face, Direction, End, {});

  uint32_t from = Start > ContextBytes ? Start - ContextBytes : 0;
  while (from > 0 && IsContinuation(Text[from])) --from;
  size_t to = std::min<size_t>(Text.size(), size_t(End) + ContextBytes);
  while (to < Text.size() && IsContinuation(Text[to])) ++to;

  TShapingFonts& fonts = ShapingFonts();
  hb_font_t* font = fonts.Font(handle);
  hb_buffer_t* buffer = fonts.Buffer();
  hb_buffer_reset(buffer);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  unsigned flags = HB_BUFFER_FLAG_DEFAULT;
  if (Start == 0) flags |= HB_BUFFER_FLAG_BOT;
  if (End == Text.size()) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(flags));
  hb_buffer_add_utf8(buffer, Text.data() + from, int(to - from), unsigned(Start - from),
                     int(End - Start));
  hb_buffer_set_direction(buffer, Direction == tdRightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // Without a language the shaper would take the process locale's, and a
  // book would shape differently on another desktop.
  const std::string_view language = Language.empty() ? std::string_view("und") : Language;
  hb_buffer_set_language(buffer, hb_language_from_string(language.data(), int(language.size())));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<TShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    TShapedGlyph& g = glyphs[i];
    g.Id = infos[i].codepoint;
    g.Cluster = infos[i].cluster + from;
    g.XAdvance = positions[i].x_advance;
    if (g.XAdvance != 0) g.XAdvance += handle.ExtraAdvance;
    g.XOffset = positions[i].x_offset;
    g.YOffset = positions[i].y_offset;
  }
  return TShapedRun(Face, Direction, End, std::move(glyphs));
}
