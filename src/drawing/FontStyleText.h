#pragma once

#include <string>

#include "platform/gfx/Graphics.h"

// The text form of a font style kept in the settings file: "Regular" for no
// style, otherwise "Bold ", "Italic ", "Underline ", "Strikeout " in this
// order, each with its trailing space ("Bold Italic ").
std::string FontStyleToText(TFontStyles Style);

// Reads a style back: each style whose word ("BOLD", "ITALIC", "UNDERLINE",
// "STRIKEOUT") occurs anywhere in the text, ignoring ASCII case, is included;
// order, separators and other words do not matter.
TFontStyles TextToFontStyle(const std::string& Text);
