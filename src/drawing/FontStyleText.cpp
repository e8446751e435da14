#include "drawing/FontStyleText.h"

namespace {
struct TStyleWord {
  TFontStyle Style;
  const char* Text;   // as written
  const char* Upper;  // as searched for
};
constexpr TStyleWord StyleWords[] = {{fsBold, "Bold ", "BOLD"},
                                     {fsItalic, "Italic ", "ITALIC"},
                                     {fsUnderline, "Underline ", "UNDERLINE"},
                                     {fsStrikeOut, "Strikeout ", "STRIKEOUT"}};
}  // namespace

std::string FontStyleToText(TFontStyles Style) {
  if (Style.Empty()) return "Regular";
  std::string Text;
  for (const TStyleWord& W : StyleWords)
    if (Style.Contains(W.Style)) Text += W.Text;
  return Text;
}

TFontStyles TextToFontStyle(const std::string& Text) {
  // Only ASCII letters are folded: the words are ASCII, and bytes of the
  // user's code page must not turn into them.
  std::string Upper = Text;
  for (char& C : Upper)
    if (C >= 'a' && C <= 'z') C = char(C - 'a' + 'A');
  TFontStyles Style;
  for (const TStyleWord& W : StyleWords)
    if (Upper.find(W.Upper) != std::string::npos) Style.Include(W.Style);
  return Style;
}
