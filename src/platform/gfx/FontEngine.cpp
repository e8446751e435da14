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
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/encoding/Nls.h"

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

  void Render(char32_t Ch, uint8_t Byte, TGlyphImage& G) {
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

 private:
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

TFontInstance::TFontInstance(std::unique_ptr<TFontRasterizer> Rasterizer, uint32_t CodePage)
    : FRasterizer(std::move(Rasterizer)), FCodePage(CodePage) {
  FRasterizer->Metrics(FAscent, FDescent, FUnderline, FStrikeOut);
}

TFontInstance::~TFontInstance() = default;

void TFontInstance::Load(uint8_t Byte) {
  FRasterizer->Render(ByteToUnicode(FCodePage, Byte), Byte, FGlyphs[Byte]);
  FLoaded[Byte] = true;
}

namespace {

// What fontconfig chose for a font description.
struct TFaceChoice {
  std::string File;
  int Index = 0;
  bool Embolden = false;
  bool Oblique = false;
};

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
    for (const TRecent& R : FRecent)
      if (R.Instance != nullptr && R.CodePage == CodePage && R.Height == Font.Height() &&
          R.Style == Style && R.Name == Font.Name())
        return *R.Instance;

    const TFontKey Key{Font.Name(), Font.Height(), Style, CodePage};
    TFontInstance* Instance;
    auto It = FResolved.find(Key);
    if (It != FResolved.end()) {
      Instance = It->second;
    } else {
      Instance = &Create(Font, Style, CodePage);
      FResolved.emplace(Key, Instance);
    }
    TRecent& Slot = FRecent[FRecentNext];
    FRecentNext = (FRecentNext + 1) % FRecent.size();
    Slot.Name = Font.Name();
    Slot.Height = Font.Height();
    Slot.Style = Style;
    Slot.CodePage = CodePage;
    Slot.Instance = Instance;
    return *Instance;
  }

 private:
  using TFontKey = std::tuple<std::string, int32_t, uint8_t, uint32_t>;
  using TInstanceKey = std::tuple<std::string, int, int64_t, bool, bool, uint32_t>;
  struct TRecent {
    std::string Name;
    int32_t Height = 0;
    uint8_t Style = 0;
    uint32_t CodePage = 0;
    TFontInstance* Instance = nullptr;
  };

  TFontInstance& Create(const TFont& Font, uint8_t Style, uint32_t CodePage) {
    TFaceChoice Choice = Match(Font.Name(), Style);
    FT_Face Face = OpenFace(Choice);
    if (Face == nullptr) Face = OpenStandIn(Font.Name(), Style, Choice);
    const int64_t PixelEm = PixelEmFor(Face, Font.Height());
    TInstanceKey Key{Face ? Choice.File : std::string(),
                     Choice.Index,
                     PixelEm,
                     Face && Choice.Embolden,
                     Face && Choice.Oblique,
                     CodePage};
    auto It = FInstances.find(Key);
    if (It != FInstances.end()) return *It->second;
    auto Instance = std::make_unique<TFontInstance>(
        std::make_unique<TFontRasterizer>(FLibrary.get(), Face, PixelEm, std::get<3>(Key),
                                          std::get<4>(Key)),
        CodePage);
    return *FInstances.emplace(std::move(Key), std::move(Instance)).first->second;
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

  static TPatternPtr MakePattern(const std::string& Name, uint8_t Style) {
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

  static TFaceChoice Match(const std::string& Name, uint8_t Style) {
    TPatternPtr Pattern = MakePattern(Name, Style);
    if (!Pattern) return TFaceChoice{};
    FcResult Result = FcResultNoMatch;
    TPatternPtr Found(FcFontMatch(nullptr, Pattern.get(), &Result));
    if (!Found) return TFaceChoice{};
    return ChoiceOf(Found.get(), Style);
  }

  // What a matched pattern (the font's own values, with the configuration's
  // edits applied) says about the face to open and how to draw it.
  static TFaceChoice ChoiceOf(FcPattern* Found, uint8_t Style) {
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
