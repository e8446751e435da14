#pragma once

#include <string>
#include <string_view>

// What Unicode says about one character, for the layout and the font engine.

// The character's script as its ISO 15924 code ("Latn", "Hani", "Hira",
// "Geor"...); "Zyyy" for characters shared by scripts (digits, punctuation,
// symbols, emoji) and "Zinh" for marks that take their base's script.
std::string_view ScriptCode(char32_t Ch);

// Default-ignorable code points (ZWJ, ZWNJ, ZWSP, variation selectors,
// U+FEFF, the invisible operators...): they draw nothing and take no place of
// their own in a line, but stay in the text for what follows them.
bool IsDefaultIgnorable(char32_t Ch);

// Combining marks (general category Mn, Mc or Me): they stand on the
// character before them and make one cell with it.
bool IsCombiningMark(char32_t Ch);

// The character upper-cased on its own (simple case mapping: "ß" stays).
char32_t SimpleUpperCase(char32_t Ch);

// UTF-8 as code points; each ill-formed byte is "?".
std::u32string DecodeUtf8(std::string_view Text);
// Code points as UTF-8; a surrogate or a value past U+10FFFF is "?".
std::string EncodeUtf8(std::u32string_view Text);
// One code point appended as UTF-8, by the same rule.
void AppendUtf8(std::string& Out, char32_t Ch);
