#pragma once

#include <array>
#include <cstdint>
#include <string>

class TStream;
class TFileStream;

// Reads the whole file as raw bytes (no decoding). Open and read failures
// raise the file-stream exceptions, naming the file. A file of 2^31 - 1
// bytes or more is refused with an EFileStreamError before anything is read:
// text positions are 32-bit, and the position after the last character must
// be one too.
std::string LoadFileToString(const std::string& FileName);

// Sets S to the stream's size in bytes, read from the stream's current
// position (a stream just opened is at 0). A short read raises; S is changed
// only when the whole read succeeded.
void LoadStreamToString(TFileStream& Stream, std::string& S);
void LoadStreamToString(TStream& Stream, std::string& S);

// S unchanged when it already ends in C, else S with C appended; an empty S
// gives C alone. Used to make a folder path end in a separator.
std::string WithTrailingChar(const std::string& S, char C);

// The 1-based position in Text where Pattern starts, or 0. Start is itself a
// candidate; a forward search steps right, a backward one steps left (from
// the last position where the pattern still fits, when Start lies beyond
// it). Without CaseSensitive, bytes are compared folded: a-z as A-Z, and the
// Cyrillic lower case of code page 1251 (224-255, 184) as its capitals.
// An empty pattern, Start < 1 or a pattern longer than the text give 0.
int32_t SearchText(const std::string& Pattern, const std::string& Text, int32_t Start,
                   bool Backward, bool CaseSensitive);
// As SearchText, with the match required to end at or before position Last
// (1-based, inclusive). Last beyond the text is taken as the text's end.
int32_t SearchTextIn(const std::string& Pattern, const std::string& Text, int32_t Start,
                     int32_t Last, bool Backward, bool CaseSensitive);

// A forward search from Start as SearchText makes, with bytes compared
// through Fold (the upper-case map of the text's code page, say).
int32_t SearchTextFolded(const std::string& Pattern, const std::string& Text, int32_t Start,
                         const std::array<uint8_t, 256>& Fold);

// The 256-byte translation tables the search compares through: the folding
// table (CaseSensitive false) or the identity. Built once, on first use.
const uint8_t* SearchTable(bool CaseSensitive);

class TOneLineText;

// A forward search of a wide text from position Start for Pattern (UTF-8),
// each character compared upper-cased on its own, the text's ignorable
// characters passed over; a match starts at a cell, never on a combining
// mark. Returns the position where it starts, or 0.
int32_t SearchWideText(const std::string& Pattern, const TOneLineText& Text, int32_t Start);
