#pragma once

#include <cstdint>
#include <string>

#include "platform/os/Object.h"

class TCanvas;
class TAbstractHyphenator;
class THyphenResBuffer;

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
bool LooksHardWrapped(const std::string& Text);

// Normalises Text in place (the result is never longer), as NormalizeText
// does with KeepLineBreaks, except that line breaks are joined when JoinLines
// is set and the text LooksHardWrapped: a single line break between two
// non-blank lines is read as a separator, a run of breaks with blank lines
// becomes one LF (the paragraph end), and breaks before the first and after
// the last non-blank line vanish.
void NormalizeTextInPlace(std::string& Text, bool JoinLines);

// The book as one line: the normalised text and what the layout asks about a
// single position. Positions count from 1; every question about a position
// outside 1..length is safe and reads a space.
class TOneLineText : public TObject {
 public:
  // The longest word the layout measures, places or hyphenates in one piece.
  // A longer run without a space or hyphen (a binary file, an encoded block)
  // is taken in pieces of this many characters, so that one huge "word"
  // neither turns into millions of cells at once nor makes re-measuring its
  // rest quadratic. Real words are far shorter.
  static constexpr int32_t MaxWordLength = 1024;

  // Installs Raw as the line, normalised in place in Raw's own block (see
  // NormalizeTextInPlace for JoinLines).
  void SetText(std::string Raw, bool JoinLines = false);
  const std::string& Line() const { return FLine; }
  int32_t Length() const { return int32_t(FLine.size()); }

  bool InRange(int32_t Pos) const { return Pos >= 1 && int64_t(Pos) <= int64_t(FLine.size()); }
  // The character shown at Pos: CR, LF and positions outside the text read as
  // a space. Kind is meaningful only for positions inside the text.
  char GetChar(int32_t Pos, TCharKind& Kind) const;
  char CharAt(int32_t Pos) const;
  // Width in the canvas's font: a line break is four spaces wide.
  int32_t CharWidth(TCanvas& Canvas, int32_t Pos) const;

  // Walks the word at Pos: up to and including the first space or hyphen
  // (CR and LF count as spaces), or to the end of the text. Length is the
  // number of positions walked; Fits tells whether StartX plus the width of
  // all of them (the terminating space included) stays within MaxWidth.
  void MeasureWord(TCanvas& Canvas, int32_t Pos, int32_t StartX, int32_t MaxWidth, bool& Fits,
                   int32_t& Length) const;
  // Splits the word at Pos (without its terminating space or hyphen) at the
  // rightmost point of Hyphens where its first part plus HyphenChar fits
  // between StartX and MaxWidth. On success Pieces holds the first part's
  // characters and a final HyphenChar piece (the layout passes '-') whose
  // NextPos is where the rest begins; otherwise the result is false and
  // Pieces holds the whole word.
  bool HyphenateToFit(TCanvas& Canvas, TAbstractHyphenator& Hyphens, char HyphenChar, int32_t Pos,
                      int32_t StartX, int32_t MaxWidth, THyphenResBuffer& Pieces) const;

 private:
  std::string FLine;
};
