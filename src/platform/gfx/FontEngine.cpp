#include "platform/gfx/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/encoding/CharInfo.h"
#include "platform/encoding/Nls.h"
#include "platform/gfx/ShapeFace.h"

namespace {

std::atomic<TFontProblemReporter> GFontProblemReporter{nullptr};

void ReportFontProblem(const std::string& Message) {
  if (TFontProblemReporter report = GFontProblemReporter.load())
    report(Message);
  else
    std::fprintf(stderr, "%s\n", Message.c_str());
}

// Sizes outside this range are clamped: a settings file may hold any number,
// and a glyph cell thousands of pixels high would only exhaust memory.
constexpr int64_t MinPixelEm = 1;
constexpr int64_t MaxPixelEm = 1024;
// Height 0 asks for "some default size".
constexpr int64_t DefaultPixelEm = 12;

struct TLibraryDeleter {
  void operator()(FT_Library L) const { FT_Done_FreeType(L); }
};
struct TFaceDeleter {
  void operator()(FT_Face F) const { FT_Done_Face(F); }
};
struct TSizeDeleter {
  void operator()(FT_Size S) const { FT_Done_Size(S); }
};
struct TPatternDeleter {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
using TLibraryPtr = std::unique_ptr<FT_LibraryRec_, TLibraryDeleter>;
using TFacePtr = std::unique_ptr<FT_FaceRec_, TFaceDeleter>;
using TSizePtr = std::unique_ptr<FT_SizeRec_, TSizeDeleter>;
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

// Value * Mul / Div for non-negative Div, rounded up or to nearest; 64-bit so
// that font units times pixels never overflow.
int32_t CeilDiv(int64_t Value, int64_t Mul, int64_t Div) {
  const int64_t P = Value * Mul;
  int64_t Q = P / Div;
  if (P % Div > 0) ++Q;
  return int32_t(Q);
}
int32_t RoundDiv(int64_t Value, int64_t Mul, int64_t Div) {
  const int64_t P = Value * Mul;
  const int64_t Q = (P >= 0 ? P + Div / 2 : P - Div / 2) / Div;
  return int32_t(Q);
}

}  // namespace

// A face at one pixel size with its synthetic style. The face belongs to the
// engine's face cache; the size object is this rasterizer's own, so several
// sizes of one face can be used alternately without re-scaling the face.
class TFontRasterizer {
 public:
  TFontRasterizer(FT_Library Library, FT_Face Face, int64_t PixelEm, bool Embolden, bool Oblique)
      : FLibrary(Library), FFace(Face), FPixelEm(PixelEm), FEmbolden(Embolden), FOblique(Oblique) {
    if (FFace == nullptr) return;
    FT_Size Size = nullptr;
    if (FT_New_Size(FFace, &Size) != 0) {
      FFace = nullptr;
      return;
    }
    FSize.reset(Size);
    FT_Activate_Size(Size);
    if (FT_Set_Pixel_Sizes(FFace, 0, FT_UInt(FPixelEm)) != 0 && FFace->num_fixed_sizes > 0) {
      // A bitmap-only face: take the strike closest to the wanted size.
      int Best = 0;
      for (int I = 1; I < FFace->num_fixed_sizes; ++I)
        if (std::abs(FFace->available_sizes[I].height - FPixelEm) <
            std::abs(FFace->available_sizes[Best].height - FPixelEm))
          Best = I;
      FT_Select_Size(FFace, Best);
    }
    for (int I = 0; I < FFace->num_charmaps; ++I) {
      if (FFace->charmaps[I]->encoding == FT_ENCODING_UNICODE) FUnicodeMap = FFace->charmaps[I];
      if (FFace->charmaps[I]->encoding == FT_ENCODING_MS_SYMBOL) FSymbolMap = FFace->charmaps[I];
    }
  }

  void Metrics(int32_t& Ascent, int32_t& Descent, TFontLine& Underline, TFontLine& StrikeOut) {
    if (FFace == nullptr) {
      Ascent = CeilDiv(FPixelEm, 4, 5);
      Descent = CeilDiv(FPixelEm, 1, 5);
      Underline = {1, 1};
      StrikeOut = {-RoundDiv(FPixelEm, 1, 4), 1};
      return;
    }
    const int64_t Em = FFace->units_per_EM;
    if (!FT_IS_SCALABLE(FFace) || Em == 0) {
      const FT_Size_Metrics& M = FFace->size->metrics;
      Ascent = int32_t((M.ascender + 63) >> 6);
      Descent = int32_t((-M.descender + 63) >> 6);
      Underline = {1, 1};
      StrikeOut = {-std::max<int32_t>(1, Ascent / 3), 1};
    } else {
      // The Windows metrics are the face's clipping box: rounding them up
      // keeps every glyph, accents and descenders included, inside the cell.
      int64_t A = 0, D = 0;
      auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
      if (Os2 != nullptr && Os2->version != 0xFFFF &&
          int64_t(Os2->usWinAscent) + Os2->usWinDescent > 0) {
        A = Os2->usWinAscent;
        D = Os2->usWinDescent;
      } else {
        A = FFace->ascender;
        D = -int64_t(FFace->descender);
      }
      Ascent = CeilDiv(std::max<int64_t>(A, 0), FPixelEm, Em);
      Descent = CeilDiv(std::max<int64_t>(D, 0), FPixelEm, Em);

      // The post table holds the underline's top edge; FreeType's face field
      // is its centre line.
      int64_t UPos, UThick;
      auto* Post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_POST));
      if (Post != nullptr) {
        UPos = Post->underlinePosition;
        UThick = Post->underlineThickness;
      } else {
        UThick = FFace->underline_thickness;
        UPos = FFace->underline_position + UThick / 2;
      }
      Underline.Offset = RoundDiv(-UPos, FPixelEm, Em);
      Underline.Thickness = std::max(1, RoundDiv(UThick, FPixelEm, Em));

      if (Os2 != nullptr && Os2->version != 0xFFFF && Os2->yStrikeoutSize > 0) {
        StrikeOut.Offset = -RoundDiv(Os2->yStrikeoutPosition, FPixelEm, Em);
        StrikeOut.Thickness = std::max(1, RoundDiv(Os2->yStrikeoutSize, FPixelEm, Em));
      } else {
        StrikeOut.Offset = -std::max(1, RoundDiv(FPixelEm, 1, 4));
        StrikeOut.Thickness = Underline.Thickness;
      }
    }
    Ascent = std::max(Ascent, 1);
    Descent = std::max(Descent, 0);
    // Decorations are drawn inside the cell, which is all a glyph bitmap has.
    for (TFontLine* L : {&Underline, &StrikeOut}) {
      L->Thickness = std::min(L->Thickness, Ascent + Descent);
      L->Offset = std::clamp(L->Offset, -Ascent, Descent - L->Thickness);
    }
  }

  bool HasChar(char32_t Ch) const {
    return FFace != nullptr && FT_Get_Char_Index(FFace, FT_ULong(Ch)) != 0;
  }
  bool HasSymbolMap() const { return FFace != nullptr && FSymbolMap != nullptr; }
  int64_t PixelEm() const { return FPixelEm; }
  FT_Face Face() const { return FFace; }
  bool Embolden() const { return FEmbolden; }

  // The face's glyph number Index, as a shaper names it.
  void RenderId(uint32_t Index, TGlyphImage& G) {
    G = TGlyphImage{};
    if (FFace == nullptr) return;
    FT_Activate_Size(FSize.get());
    RenderIndex(FT_UInt(Index), G);
  }

  // The face's glyph of Ch; its missing glyph (.notdef) when it has none.
  void RenderChar(char32_t Ch, TGlyphImage& G) {
    G = TGlyphImage{};
    if (FFace == nullptr) {
      G.Advance = int32_t(FPixelEm / 2);
      return;
    }
    FT_Activate_Size(FSize.get());
    RenderIndex(FT_Get_Char_Index(FFace, FT_ULong(Ch)), G);
  }

  // What Byte of 8-bit text shows, Ch being its character in the text's
  // code page: Ch's glyph, else in a symbol face the glyph of the byte.
  void RenderByte(char32_t Ch, uint8_t Byte, TGlyphImage& G) {
    G = TGlyphImage{};
    if (FFace == nullptr) {
      G.Advance = int32_t(FPixelEm / 2);
      return;
    }
    FT_Activate_Size(FSize.get());
    FT_UInt Index = FT_Get_Char_Index(FFace, FT_ULong(Ch));
    if (Index == 0 && FSymbolMap != nullptr) {
      // Symbol fonts index their glyphs by byte, in the private-use area.
      FT_Set_Charmap(FFace, FSymbolMap);
      Index = FT_Get_Char_Index(FFace, 0xF000u + Byte);
      if (Index == 0) Index = FT_Get_Char_Index(FFace, Byte);
      if (FUnicodeMap != nullptr) FT_Set_Charmap(FFace, FUnicodeMap);
    }
    RenderIndex(Index, G);
  }

 private:
  void RenderIndex(FT_UInt Index, TGlyphImage& G) {
    // Index 0 is the face's "missing glyph" (.notdef), drawn with its advance.
    if (FT_Load_Glyph(FFace, Index, FT_LOAD_DEFAULT) != 0) {
      if (Index == 0 || FT_Load_Glyph(FFace, 0, FT_LOAD_DEFAULT) != 0) return;
    }
    FT_GlyphSlot Slot = FFace->glyph;
    if (FOblique) FT_GlyphSlot_Oblique(Slot);
    if (FEmbolden) FT_GlyphSlot_Embolden(Slot);
    G.Advance = int32_t((Slot->advance.x + 32) >> 6);
    if (Slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(Slot, FT_RENDER_MODE_NORMAL) != 0)
      return;
    CopyCoverage(Slot->bitmap, G);
    if (G.Width > 0 && G.Rows > 0) {
      G.Left = Slot->bitmap_left;
      G.Top = Slot->bitmap_top;
    }
  }

  void CopyCoverage(const FT_Bitmap& Src, TGlyphImage& G) {
    if (Src.width == 0 || Src.rows == 0 || Src.buffer == nullptr) return;
    if (Src.pixel_mode == FT_PIXEL_MODE_GRAY && Src.num_grays == 256) {
      Store(Src, 255, G);
      return;
    }
    FT_Bitmap Gray;
    FT_Bitmap_Init(&Gray);
    if (FT_Bitmap_Convert(FLibrary, &Src, &Gray, 1) == 0 && Gray.num_grays > 1)
      Store(Gray, Gray.num_grays - 1, G);
    FT_Bitmap_Done(FLibrary, &Gray);
  }

  static void Store(const FT_Bitmap& B, int Max, TGlyphImage& G) {
    G.Width = int32_t(B.width);
    G.Rows = int32_t(B.rows);
    G.Coverage.resize(size_t(G.Width) * size_t(G.Rows));
    for (int32_t Y = 0; Y < G.Rows; ++Y) {
      // A negative pitch means the rows are stored bottom-up.
      const uint8_t* Row = B.pitch >= 0 ? B.buffer + ptrdiff_t(Y) * B.pitch
                                        : B.buffer + ptrdiff_t(G.Rows - 1 - Y) * -B.pitch;
      uint8_t* Out = G.Coverage.data() + size_t(Y) * size_t(G.Width);
      if (Max == 255) {
        std::memcpy(Out, Row, size_t(G.Width));
      } else {
        for (int32_t X = 0; X < G.Width; ++X)
          Out[X] = uint8_t(std::min(Row[X], uint8_t(Max)) * 255 / Max);
      }
    }
  }

  FT_Library FLibrary;
  FT_Face FFace;
  TSizePtr FSize;
  int64_t FPixelEm;
  bool FEmbolden;
  bool FOblique;
  FT_CharMap FUnicodeMap = nullptr;
  FT_CharMap FSymbolMap = nullptr;
};

namespace {

// What fontconfig chose for a font description.
struct TFaceChoice {
  std::string File;
  int Index = 0;
  bool Embolden = false;
  bool Oblique = false;
};

TPatternPtr MakePattern(const std::string& Name, uint8_t Style) {
  TPatternPtr Pattern(FcPatternCreate());
  if (!Pattern) return Pattern;
  if (!Name.empty())
    FcPatternAddString(Pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
  const bool Bold = (Style & fsBold) != 0;
  const bool Italic = (Style & fsItalic) != 0;
  FcPatternAddInteger(Pattern.get(), FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern.get(), FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(Pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, Pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(Pattern.get());
  return Pattern;
}

// What a matched pattern (the font's own values, with the configuration's
// edits applied) says about the face to open and how to draw it.
TFaceChoice ChoiceOf(FcPattern* Found, uint8_t Style) {
  TFaceChoice Choice;
  const bool Bold = (Style & fsBold) != 0;
  const bool Italic = (Style & fsItalic) != 0;
  FcChar8* File = nullptr;
  if (FcPatternGetString(Found, FC_FILE, 0, &File) != FcResultMatch || File == nullptr)
    return Choice;
  Choice.File = reinterpret_cast<const char*>(File);
  FcPatternGetInteger(Found, FC_INDEX, 0, &Choice.Index);
  // The configuration says when a bold face must be made up from a lighter
  // one; a slant is made up whenever the matched face stands upright.
  FcBool Embolden = FcFalse;
  if (FcPatternGetBool(Found, FC_EMBOLDEN, 0, &Embolden) == FcResultMatch)
    Choice.Embolden = Bold && Embolden;
  int Slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(Found, FC_SLANT, 0, &Slant);
  Choice.Oblique = Italic && Slant == FC_SLANT_ROMAN;
  return Choice;
}

// The faces preferred for a script's characters when the chosen face lacks
// them, ahead of fontconfig's order for the chosen face, which may rank a
// face that draws a script poorly (a sans face with a few Arabic letters)
// before one made for it. Families that are not installed are passed over.
struct TScriptFaces {
  std::string_view Script;  // ISO 15924
  std::array<const char*, 3> Families;
};
constexpr TScriptFaces ScriptFaces[] = {
    {"Hani", {"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans CJK JP"}},
    {"Hira", {"Noto Sans CJK JP", "Noto Serif CJK JP", nullptr}},
    {"Kana", {"Noto Sans CJK JP", "Noto Serif CJK JP", nullptr}},
    {"Hang", {"Noto Sans CJK KR", "Noto Serif CJK KR", nullptr}},
    {"Bopo", {"Noto Sans CJK TC", "Noto Serif CJK TC", nullptr}},
    {"Geor", {"Noto Sans Georgian", "Noto Serif Georgian", nullptr}},
    {"Armn", {"Noto Sans Armenian", "Noto Serif Armenian", nullptr}},
    {"Ethi", {"Noto Sans Ethiopic", "Noto Serif Ethiopic", nullptr}},
    {"Arab", {"Noto Naskh Arabic", "Noto Sans Arabic", nullptr}},
    {"Hebr", {"Noto Sans Hebrew", "Noto Serif Hebrew", nullptr}},
    {"Deva", {"Noto Sans Devanagari", "Noto Serif Devanagari", nullptr}},
    {"Beng", {"Noto Sans Bengali", "Noto Serif Bengali", nullptr}},
    {"Guru", {"Noto Sans Gurmukhi", nullptr, nullptr}},
    {"Gujr", {"Noto Sans Gujarati", nullptr, nullptr}},
    {"Orya", {"Noto Sans Oriya", nullptr, nullptr}},
    {"Taml", {"Noto Sans Tamil", nullptr, nullptr}},
    {"Telu", {"Noto Sans Telugu", nullptr, nullptr}},
    {"Knda", {"Noto Sans Kannada", nullptr, nullptr}},
    {"Mlym", {"Noto Sans Malayalam", nullptr, nullptr}},
    {"Sinh", {"Noto Sans Sinhala", nullptr, nullptr}},
    {"Thai", {"Noto Sans Thai", "Noto Serif Thai", nullptr}},
    {"Laoo", {"Noto Sans Lao", nullptr, nullptr}},
    {"Khmr", {"Noto Sans Khmer", nullptr, nullptr}},
    {"Mymr", {"Noto Sans Myanmar", nullptr, nullptr}},
    {"Tibt", {"Noto Serif Tibetan", nullptr, nullptr}},
};

}  // namespace

// The installed faces that may stand in for a chosen one: fontconfig's
// sorted list for the chosen family and style, asked for once, on the first
// character the chosen face lacks; each missing character then walks it,
// checking coverage. Colour-only faces are left out: glyphs are drawn in the
// text's colour.
class TFallbackFaces {
 public:
  using TOpen = std::function<FT_Face(const TFaceChoice&)>;

  TFallbackFaces(std::string Family, uint8_t Style, FT_Library Library, TOpen Open)
      : FFamily(std::move(Family)), FStyle(Style), FLibrary(Library), FOpen(std::move(Open)) {}
  ~TFallbackFaces() {
    if (FSet != nullptr) FcFontSetDestroy(FSet);
  }
  TFallbackFaces(const TFallbackFaces&) = delete;
  TFallbackFaces& operator=(const TFallbackFaces&) = delete;

  // The faces to try for Ch, best first: those preferred for its script,
  // then fontconfig's order. Numbers index the sorted list.
  const std::vector<uint32_t>& OrderFor(char32_t Ch) {
    Sort();
    std::string_view script = ScriptCode(Ch);
    const TScriptFaces* row = nullptr;
    for (const TScriptFaces& r : ScriptFaces)
      if (r.Script == script) row = &r;
    const std::string key = row != nullptr ? std::string(script) : std::string();
    auto it = FOrders.find(key);
    if (it != FOrders.end()) return it->second;
    std::vector<uint32_t> order;
    std::vector<bool> taken(FUsable.size());
    if (row != nullptr) {
      for (const char* family : row->Families) {
        if (family == nullptr) continue;
        for (uint32_t i = 0; i < FUsable.size(); ++i)
          if (!taken[i] && HasFamily(FUsable[i], family)) {
            order.push_back(i);
            taken[i] = true;
          }
      }
    }
    for (uint32_t i = 0; i < FUsable.size(); ++i)
      if (!taken[i]) order.push_back(i);
    return FOrders.emplace(key, std::move(order)).first->second;
  }

  bool Covers(uint32_t Index, char32_t Ch) const {
    FcCharSet* set = nullptr;
    return Index < FUsable.size() &&
           FcPatternGetCharSet(FUsable[Index], FC_CHARSET, 0, &set) == FcResultMatch &&
           set != nullptr && FcCharSetHasChar(set, FcChar32(Ch));
  }

  // Face Index at the chosen face's pixel em; null when it cannot be opened.
  std::unique_ptr<TFontRasterizer> Open(uint32_t Index, int64_t PixelEm) {
    if (Index >= FUsable.size() || !FPattern) return nullptr;
    TPatternPtr prepared(FcFontRenderPrepare(nullptr, FPattern.get(), FUsable[Index]));
    if (!prepared) return nullptr;
    const TFaceChoice choice = ChoiceOf(prepared.get(), FStyle);
    FT_Face face = FOpen(choice);
    if (face == nullptr) return nullptr;
    return std::make_unique<TFontRasterizer>(FLibrary, face, PixelEm, choice.Embolden,
                                             choice.Oblique);
  }

 private:
  void Sort() {
    if (FSorted) return;
    FSorted = true;
    FPattern = MakePattern(FFamily, FStyle);
    if (!FPattern) return;
    FcResult result = FcResultNoMatch;
    // Untrimmed: a face that adds nothing to fontconfig's idea of coverage
    // may still be the one preferred for a script.
    FSet = FcFontSort(nullptr, FPattern.get(), FcFalse, nullptr, &result);
    if (FSet == nullptr) return;
    for (int i = 0; i < FSet->nfont; ++i) {
      FcBool color = FcFalse;
      if (FcPatternGetBool(FSet->fonts[i], FC_COLOR, 0, &color) == FcResultMatch && color) continue;
      FUsable.push_back(FSet->fonts[i]);
    }
  }

  static bool HasFamily(FcPattern* Font, const char* Family) {
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(Font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(Family)) == 0) return true;
    return false;
  }

  std::string FFamily;
  uint8_t FStyle;
  FT_Library FLibrary;
  TOpen FOpen;
  bool FSorted = false;
  TPatternPtr FPattern;
  FcFontSet* FSet = nullptr;
  std::vector<FcPattern*> FUsable;  // owned by FSet
  std::map<std::string, std::vector<uint32_t>> FOrders;
};

TFontInstance::TFontInstance(std::unique_ptr<TFontRasterizer> Rasterizer, uint32_t CodePage,
                             TFallbackFaces* Fallback, TLineMetrics Reach)
    : FRasterizer(std::move(Rasterizer)), FCodePage(CodePage), FFallback(Fallback) {
  FRasterizer->Metrics(FAscent, FDescent, FUnderline, FStrikeOut);
  FAscent = std::max(FAscent, Reach.Ascent);
  FDescent = std::max(FDescent, Reach.Descent);
}

TFontInstance::~TFontInstance() = default;

void TFontInstance::LoadByte(uint8_t Byte) {
  const char32_t ch = ByteToUnicode(FCodePage, Byte);
  if (FRasterizer->HasSymbolMap() && !FRasterizer->HasChar(ch)) {
    FRasterizer->RenderByte(ch, Byte, FSymbolGlyphs[Byte]);
    FByteGlyphs[Byte] = &FSymbolGlyphs[Byte];
  } else {
    FByteGlyphs[Byte] = &LoadGlyph(0, ch);
  }
}

TFontRasterizer* TFontInstance::Face(int32_t Index) {
  if (Index <= 0) return FRasterizer.get();
  const size_t slot = size_t(Index - 1);
  if (slot >= FFallbackTried.size()) {
    FFallbackTried.resize(slot + 1);
    FFallbackFaces.resize(slot + 1);
  }
  if (!FFallbackTried[slot]) {
    FFallbackTried[slot] = true;
    if (FFallback != nullptr)
      FFallbackFaces[slot] = FFallback->Open(uint32_t(slot), FRasterizer->PixelEm());
  }
  return FFallbackFaces[slot].get();
}

const TGlyphImage& TFontInstance::LoadGlyph(int32_t FaceIndex, char32_t Ch) {
  TFontRasterizer* face = Face(FaceIndex);
  if (face == nullptr) {
    face = FRasterizer.get();
    FaceIndex = 0;
  }
  if (FaceIndex == 0 && Ch < 256) {
    if (!FLatinLoaded[Ch]) {
      face->RenderChar(Ch, FLatin[Ch]);
      FLatinLoaded[Ch] = true;
    }
    return FLatin[Ch];
  }
  const uint64_t key = (uint64_t(uint32_t(FaceIndex)) << 32) | Ch;
  auto it = FGlyphs.find(key);
  if (it != FGlyphs.end()) return it->second;
  TGlyphImage& g = FGlyphs[key];
  face->RenderChar(Ch, g);
  return g;
}

int32_t TFontInstance::FaceOf(char32_t Ch) {
  auto it = FFaceOf.find(Ch);
  if (it != FFaceOf.end()) return it->second;
  int32_t found = -1;
  if (IsDefaultIgnorable(Ch) || FRasterizer->HasChar(Ch)) {
    found = 0;
  } else if (FFallback != nullptr) {
    for (uint32_t i : FFallback->OrderFor(Ch)) {
      if (!FFallback->Covers(i, Ch)) continue;
      TFontRasterizer* face = Face(int32_t(i) + 1);
      if (face != nullptr && face->HasChar(Ch)) {
        found = int32_t(i) + 1;
        break;
      }
    }
  }
  FFaceOf.emplace(Ch, found);
  return found;
}

int32_t TFontInstance::FaceOfRun(std::u32string_view Text) {
  char32_t lacking = 0;
  for (char32_t ch : Text)
    if (FaceOf(ch) != 0) {
      lacking = ch;
      break;
    }
  if (lacking == 0) return 0;
  if (FaceOf(lacking) < 0 || FFallback == nullptr) return -1;
  for (uint32_t i : FFallback->OrderFor(lacking)) {
    bool all = true;
    for (char32_t ch : Text)
      if (!IsDefaultIgnorable(ch) && !FFallback->Covers(i, ch)) {
        all = false;
        break;
      }
    if (!all) continue;
    TFontRasterizer* face = Face(int32_t(i) + 1);
    if (face != nullptr && face->HasChar(lacking)) return int32_t(i) + 1;
  }
  return -1;
}

const TGlyphImage& TFontInstance::GlyphIn(int32_t FaceIndex, char32_t Ch) {
  static const TGlyphImage Nothing;
  if (IsDefaultIgnorable(Ch)) return Nothing;
  return LoadGlyph(std::max(FaceIndex, 0), Ch);
}

const TGlyphImage& TFontInstance::GlyphById(int32_t FaceIndex, uint32_t Id) {
  TFontRasterizer* face = Face(FaceIndex);
  if (face == nullptr) {
    face = FRasterizer.get();
    FaceIndex = 0;
  }
  const uint64_t key = (uint64_t(uint32_t(std::max(FaceIndex, 0))) << 32) | Id;
  auto it = FGlyphsById.find(key);
  if (it != FGlyphsById.end()) return it->second;
  TGlyphImage& g = FGlyphsById[key];
  face->RenderId(Id, g);
  return g;
}

TFaceHandle FaceHandleOf(TFontInstance& Font, int32_t FaceIndex) {
  TFontRasterizer* face = Font.Face(FaceIndex);
  if (face == nullptr) face = Font.FRasterizer.get();
  TFaceHandle handle;
  handle.Face = face->Face();
  handle.PixelEm = face->PixelEm();
  // FreeType's synthetic bold widens each glyph by a 24th of the em.
  if (face->Embolden() && handle.Face != nullptr)
    handle.ExtraAdvance = int32_t(handle.PixelEm * 64 / 24);
  return handle;
}

TLineMetrics TFontInstance::MetricsFor(std::u32string_view Text) {
  TLineMetrics m{FAscent, FDescent};
  std::set<int32_t> faces;
  for (char32_t ch : Text) {
    const int32_t f = FaceOf(ch);
    if (f > 0) faces.insert(f);
  }
  for (int32_t f : faces) {
    TFontRasterizer* face = Face(f);
    if (face == nullptr) continue;
    int32_t a = 0, d = 0;
    TFontLine u, so;
    face->Metrics(a, d, u, so);
    m.Ascent = std::max(m.Ascent, a);
    m.Descent = std::max(m.Descent, d);
  }
  return m;
}

namespace {

class TFontEngine {
 public:
  TFontEngine() {
    FcInit();
    FT_Library L = nullptr;
    if (FT_Init_FreeType(&L) == 0) FLibrary.reset(L);
  }

  TFontInstance& Resolve(const TFont& Font) {
    const uint32_t CodePage = FontCodePage(Font);
    const uint8_t Style = Font.Style().Bits & (fsBold | fsItalic);
    // Painting asks for the same two or three fonts over and over; a short
    // list of the latest answers avoids building keys on that path.
    const TLineMetrics Reach{Font.LineAscent(), Font.LineDescent()};
    for (const TRecent& R : FRecent)
      if (R.Instance != nullptr && R.CodePage == CodePage && R.Height == Font.Height() &&
          R.Style == Style && R.Reach.Ascent == Reach.Ascent &&
          R.Reach.Descent == Reach.Descent && R.Name == Font.Name())
        return *R.Instance;

    const TFontKey Key{Font.Name(), Font.Height(), Style, CodePage, Reach.Ascent, Reach.Descent};
    TFontInstance* Instance;
    auto It = FResolved.find(Key);
    if (It != FResolved.end()) {
      Instance = It->second;
    } else {
      Instance = &Create(Font, Style, CodePage, Reach);
      FResolved.emplace(Key, Instance);
    }
    TRecent& Slot = FRecent[FRecentNext];
    FRecentNext = (FRecentNext + 1) % FRecent.size();
    Slot.Name = Font.Name();
    Slot.Height = Font.Height();
    Slot.Style = Style;
    Slot.CodePage = CodePage;
    Slot.Reach = Reach;
    Slot.Instance = Instance;
    return *Instance;
  }

 private:
  using TFontKey = std::tuple<std::string, int32_t, uint8_t, uint32_t, int32_t, int32_t>;
  using TInstanceKey =
      std::tuple<std::string, int, int64_t, bool, bool, uint32_t, int32_t, int32_t>;
  struct TRecent {
    std::string Name;
    int32_t Height = 0;
    uint8_t Style = 0;
    uint32_t CodePage = 0;
    TLineMetrics Reach;
    TFontInstance* Instance = nullptr;
  };

  TFontInstance& Create(const TFont& Font, uint8_t Style, uint32_t CodePage, TLineMetrics Reach) {
    TFaceChoice Choice = Match(Font.Name(), Style);
    FT_Face Face = OpenFace(Choice);
    if (Face == nullptr) Face = OpenStandIn(Font.Name(), Style, Choice);
    const int64_t PixelEm = PixelEmFor(Face, Font.Height());
    TInstanceKey Key{Face ? Choice.File : std::string(),
                     Choice.Index,
                     PixelEm,
                     Face && Choice.Embolden,
                     Face && Choice.Oblique,
                     CodePage,
                     Reach.Ascent,
                     Reach.Descent};
    auto It = FInstances.find(Key);
    if (It != FInstances.end()) return *It->second;
    auto Instance = std::make_unique<TFontInstance>(
        std::make_unique<TFontRasterizer>(FLibrary.get(), Face, PixelEm, std::get<3>(Key),
                                          std::get<4>(Key)),
        CodePage, &FallbackFor(Font.Name(), Style), Reach);
    return *FInstances.emplace(std::move(Key), std::move(Instance)).first->second;
  }

  // One list for every size and code page of a family and style.
  TFallbackFaces& FallbackFor(const std::string& Name, uint8_t Style) {
    auto Key = std::make_pair(Name, Style);
    auto It = FFallbacks.find(Key);
    if (It != FFallbacks.end()) return *It->second;
    auto List = std::make_unique<TFallbackFaces>(
        Name, Style, FLibrary.get(),
        [this](const TFaceChoice& Choice) { return OpenFace(Choice); });
    return *FFallbacks.emplace(std::move(Key), std::move(List)).first->second;
  }

  // The face fontconfig chose cannot be opened (a font file damaged or gone
  // since fontconfig's cache was made): the next of fontconfig's matches for
  // the same description that opens stands in, as the system substitutes a
  // face for a name it lacks. When none does, the user is told once for the
  // name, and the instance measures but draws nothing.
  FT_Face OpenStandIn(const std::string& Name, uint8_t Style, TFaceChoice& Choice) {
    TPatternPtr Pattern = MakePattern(Name, Style);
    if (Pattern) {
      FcResult Result = FcResultNoMatch;
      FcFontSet* Set = FcFontSort(nullptr, Pattern.get(), FcTrue, nullptr, &Result);
      FT_Face Face = nullptr;
      for (int I = 0; Set != nullptr && I < Set->nfont && Face == nullptr; ++I) {
        TPatternPtr Found(FcFontRenderPrepare(nullptr, Pattern.get(), Set->fonts[I]));
        if (!Found) continue;
        TFaceChoice Candidate = ChoiceOf(Found.get(), Style);
        Face = OpenFace(Candidate);
        if (Face != nullptr) Choice = Candidate;
      }
      if (Set != nullptr) FcFontSetDestroy(Set);
      if (Face != nullptr) return Face;
    }
    if (FReported.insert(Name).second)
      ReportFontProblem("No font can be opened for \"" + Name +
                        "\", nor any font to stand in for it: text is not drawn");
    return nullptr;
  }

  static TFaceChoice Match(const std::string& Name, uint8_t Style) {
    TPatternPtr Pattern = MakePattern(Name, Style);
    if (!Pattern) return TFaceChoice{};
    FcResult Result = FcResultNoMatch;
    TPatternPtr Found(FcFontMatch(nullptr, Pattern.get(), &Result));
    if (!Found) return TFaceChoice{};
    return ChoiceOf(Found.get(), Style);
  }

  FT_Face OpenFace(const TFaceChoice& Choice) {
    if (!FLibrary || Choice.File.empty()) return nullptr;
    auto Key = std::make_pair(Choice.File, Choice.Index);
    auto It = FFaces.find(Key);
    if (It != FFaces.end()) return It->second.get();
    FT_Face Face = nullptr;
    if (FT_New_Face(FLibrary.get(), Choice.File.c_str(), Choice.Index, &Face) != 0) Face = nullptr;
    if (Face != nullptr) FT_Select_Charmap(Face, FT_ENCODING_UNICODE);
    // A face that failed to open is remembered too, so it is not retried on every use.
    return FFaces.emplace(std::move(Key), TFacePtr(Face)).first->second.get();
  }

  // A negative height is the em in pixels; a positive one the cell height,
  // which the em is derived from through the face's Windows metrics.
  static int64_t PixelEmFor(FT_Face Face, int32_t Height) {
    int64_t Em;
    if (Height < 0) {
      Em = -int64_t(Height);
    } else if (Height == 0) {
      Em = DefaultPixelEm;
    } else {
      Em = Height;
      if (Face != nullptr && FT_IS_SCALABLE(Face) && Face->units_per_EM != 0) {
        int64_t Cell = 0;
        auto* Os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
        if (Os2 != nullptr && Os2->version != 0xFFFF)
          Cell = int64_t(Os2->usWinAscent) + Os2->usWinDescent;
        if (Cell <= 0) Cell = int64_t(Face->ascender) - Face->descender;
        if (Cell > 0) Em = RoundDiv(Height, Face->units_per_EM, Cell);
      }
    }
    return std::clamp(Em, MinPixelEm, MaxPixelEm);
  }

  // Declared in the order that lets the destructor free sizes before faces
  // and faces before the library.
  TLibraryPtr FLibrary;
  std::map<std::pair<std::string, int>, TFacePtr> FFaces;
  std::map<std::pair<std::string, uint8_t>, std::unique_ptr<TFallbackFaces>> FFallbacks;
  std::map<TInstanceKey, std::unique_ptr<TFontInstance>> FInstances;
  std::map<TFontKey, TFontInstance*> FResolved;
  std::array<TRecent, 4> FRecent;
  size_t FRecentNext = 0;
  std::set<std::string> FReported;  // names no face could be found for
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define PELVANCE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELVANCE_LEAK_CHECKED 1
#endif
#endif
#ifdef PELVANCE_LEAK_CHECKED
// Fontconfig keeps parts of its parsed configuration where the leak checker
// cannot see them, and releasing them with FcFini at exit would abort if any
// other part of the process still held a font set. So the checker is told
// to ignore what fontconfig allocates.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

TFontInstance& ResolveFont(const TFont& Font) {
  static TFontEngine Engine;
  return Engine.Resolve(Font);
}

void SetFontProblemReporter(TFontProblemReporter Reporter) {
  GFontProblemReporter.store(Reporter);
}
