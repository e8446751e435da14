#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/gfx/Graphics.h"
#include "platform/os/Object.h"

// The file-open dialog. Filter is "description|pattern|description|pattern".
class TOpenDialog : public TObject {
 public:
  std::string Filter;
  std::string InitialDir;
  std::string FileName;  // the chosen file after Execute (need not exist)
  std::string Title;
  bool Execute();
};

// The font dialog: face, style and size; no effects. The character set is
// the one of the writing system chosen in the dialog when another face is
// taken.
class TFontDialog : public TObject {
 public:
  TFont Font;
  bool Execute();
};

// The colour dialog: Color goes in as the current colour and comes back as
// the chosen one.
class TColorDialog : public TObject {
 public:
  TColor Color = clBlack;
  std::string Title;
  bool Execute();
};

// A one-line input box; true with the edited value on OK. Value is 8-bit
// text in CodePage both ways (0: the user's ANSI code page); what the user
// types that the code page lacks becomes its best fit or "?".
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                uint32_t CodePage = 0);

// The same with Value in UTF-8 both ways: every character the user types
// is kept.
bool InputQueryUtf8(const std::string& Caption, const std::string& Prompt, std::string& Value);

// The system's simple beep (Type 0xFFFFFFFF).
void MessageBeep(uint32_t Type);

constexpr uint32_t CF_TEXT = 1;

// The clipboard; text is 8-bit in the user's ANSI code page (characters
// without a byte there become "?").
class TClipboard {
 public:
  bool HasFormat(uint32_t Format);
  // The clipboard's text in the user's ANSI code page, or in CodePage.
  std::string AsText();
  std::string AsText(uint32_t CodePage);
  // The clipboard's text as UTF-8, unconverted.
  std::string AsUtf8();
};
TClipboard& Clipboard();
