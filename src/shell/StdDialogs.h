#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/gfx/Graphics.h"

class QWidget;
class TOpenDialog;
class TFontDialog;
class TColorDialog;
class TFont;

// "description|pattern|description|pattern" as Qt's name filters; a
// pattern list "*.a;*.b" becomes "*.a *.b" and "*.*" (any name) becomes "*".
QStringList QtNameFilters(const std::string& Filter);

// A font as Qt knows it: the face that stands for the name, the size in
// points, bold and italic.
QFont ToQFont(const TFont& Font);

bool ExecuteOpenDialog(TOpenDialog& Dialog, QWidget* Parent);
bool ExecuteFontDialog(TFontDialog& Dialog, QWidget* Parent);
bool ExecuteColorDialog(TColorDialog& Dialog, QWidget* Parent);
bool ExecuteInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                       QWidget* Parent);
