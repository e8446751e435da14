#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/encoding/Nls.h"
#include "platform/os/Object.h"

class TWideLine;

// The byte of the hyphen-minus, which ends a word like a space and is the
// hyphen the layout inserts.
constexpr char HyphenMinus = 45;

// How a text position reads to the layout.
enum TCharKind : uint8_t {
  ckTextStart,  // position 1, whatever stands there
  ckLineBreak,  // a CR or LF not preceded by CR or LF
  ckMoreBreak,  // a CR or LF after a CR or LF (second byte of CR LF, empty lines)
  ckNormal,
};

// Collapses every run of separators (bytes 1-32 other than CR and LF, plus CR
// and LF when KeepLineBreaks is false) into one space and drops the run at
// the very start; every other byte, NUL included, is kept as it is.
// "  a\t\tb \r\n  c" gives "a b \r\n c" with KeepLineBreaks.
void NormalizeText(const std::string& Source, bool KeepLineBreaks, std::string& Dest);

// Whether a text looks hard-wrapped: prose broken into lines of a fixed
// width, with paragraphs set apart by blank lines. Lines end at CR LF, LF or
// CR alike; a line is blank when it holds only separators, and its length is
// counted from its first to its last non-separator byte. A "wrapped" line is
// a non-blank line followed directly by another non-blank one. The text
// looks hard-wrapped when all of these hold:
//  - some blank line stands between two non-blank lines (a paragraph break);
//  - at least one non-blank line in three is a wrapped line (paragraphs run
//    over one and a half lines or more on average);
//  - at least three wrapped lines in four are 40 to 100 characters long.
// So a text with one paragraph per line, verse (short lines) and a list are
// left alone. The rule depends on the text alone, so a text is joined the
// same way every time it is opened and stored positions stay valid.
// Utf8: the text is UTF-8 and lengths count characters, not bytes.
bool LooksHardWrapped(const std::string& Text, bool Utf8 = false);

// Normalises Text in place (the result is never longer), as NormalizeText
// does with KeepLineBreaks, except that line breaks are joined when JoinLines
// is set and the text LooksHardWrapped: a single line break between two
// non-blank lines is read as a separator, a run of breaks with blank lines
// becomes one LF (the paragraph end), and breaks before the first and after
// the last non-blank line vanish.
void NormalizeTextInPlace(std::string& Text, bool JoinLines, bool Utf8 = false);

// The book as one line: the normalised text and what the layout asks about a
// single position. Positions count from 1; every question about a position
// outside 1..length is safe and reads a space.
//
// A text is held in one of two forms. A narrow text is 8-bit, one byte per
// position in the code page it was decoded into; a text whose characters fit
// no single-byte code page is wide: UTF-8 (see TWideLine), where a position
// is a character and the default-ignorable characters take none of their
// own. Either way a position names the same character of the book, so
// stored positions hold whichever form a text gets.
class TOneLineText : public TObject {
 public:
  // The longest word the layout measures, places or hyphenates in one piece.
  // A longer run without a space or hyphen (a binary file, an encoded block)
  // is taken in pieces of this many characters, so that one huge "word"
  // neither turns into millions of cells at once nor makes re-measuring its
  // rest quadratic. Real words are far shorter.
  static constexpr int32_t MaxWordLength = 1024;

  TOneLineText();
  ~TOneLineText() override;

  // Installs Raw (8-bit) as a narrow line, normalised in place in Raw's own
  // block (see NormalizeTextInPlace for JoinLines).
  void SetText(std::string Raw, bool JoinLines = false);
  // Installs Utf8 as a wide line, normalised the same way; CodePage is the
  // single-byte code page that fits it best, the one CharAt answers in.
  void SetWideText(std::string Utf8, TCodePage CodePage, bool JoinLines = false);
  bool Wide() const { return FWide != nullptr; }
  // The wide line; only for a wide text.
  const TWideLine& WideLine() const { return *FWide; }
  // A narrow text's bytes; empty for a wide text.
  const std::string& Line() const { return FLine; }
  int32_t Length() const { return FLength; }
  // A wide text's code page (see SetWideText); 0 for a narrow text.
  TCodePage CodePage() const { return FCodePage; }

  bool InRange(int32_t Pos) const { return Pos >= 1 && Pos <= FLength; }
  // The character shown at Pos as an 8-bit line holds it: CR, LF and
  // positions outside the text read as a space; a wide text's character is
  // its byte in the code page given with it, "?" where that has none. Kind
  // is meaningful only for positions inside the text.
  char GetChar(int32_t Pos, TCharKind& Kind) const;
  char CharAt(int32_t Pos) const;
  // The character at Pos as a code point: a wide text's own, a narrow text's
  // byte as it is (below 0x100). CR, LF and positions outside read as a
  // space.
  char32_t CodePointAt(int32_t Pos) const;

 private:
  // Whether the character at Pos, inside the text, is a CR or LF.
  bool BreakAt(int32_t Pos) const;

  std::string FLine;
  std::unique_ptr<TWideLine> FWide;
  TCodePage FCodePage = 0;
  int32_t FLength = 0;
};
