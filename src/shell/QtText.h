#pragma once

#include <QString>
#include <string>

// The program's text is 8-bit in the user's ANSI code page; Qt's is Unicode.
QString AnsiToQString(const std::string& Text);
// A message for a box: messages name files by their raw bytes, which are
// UTF-8 on Linux, so a message that is well-formed UTF-8 with a non-ASCII
// byte is read as UTF-8, any other as 8-bit text in the user's code page.
QString MessageToQString(const std::string& Text);
// Characters without a byte in the code page become "?".
std::string QStringToAnsi(const QString& Text);

// File names stay the file system's bytes whatever the code page, so that a
// chosen file can always be opened again by the name handed to the program.
QString FileNameToQString(const std::string& FileName);
std::string QStringToFileName(const QString& FileName);
