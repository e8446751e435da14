#pragma once

// Internal to the graphics library: shaping with HarfBuzz in the faces the
// font engine holds. The faces stay the engine's; they live until the
// process ends.

#include <cstdint>
#include <string_view>

#include "platform/gfx/Shaper.h"

struct FT_FaceRec_;
class TFontInstance;

struct TFaceHandle {
  FT_FaceRec_* Face = nullptr;  // null when no face could be opened
  int64_t PixelEm = 0;
  // What the face's synthetic bold adds to each glyph's advance, in 1/64
  // pixel (0 for a face drawn as it is).
  int32_t ExtraAdvance = 0;
};

// Face slot Face of Font (0 or -1 the chosen face, 1 and up its stand-ins);
// the chosen face when that slot cannot be opened.
TFaceHandle FaceHandleOf(TFontInstance& Font, int32_t Face);

// Text[Start, End) shaped in face Face of Font at its pixel em, the rest of
// Text serving as context (an Arabic letter joins a neighbour outside the
// run). Language is a BCP 47 tag; empty for none.
TShapedRun ShapeInFace(TFontInstance& Font, int32_t Face, std::string_view Text, uint32_t Start,
                       uint32_t End, TTextDirection Direction, std::string_view Language);
