/*
 * Converts between the program's 8-bit code-page text, file-name bytes and Qt's Unicode strings.
 */
#include "shell/QtText.h"

#include <QFile>

#include "platform/encoding/Nls.h"

QString AnsiToQString(const std::string& Text) {
  return QString::fromStdString(AnsiToUtf8(Text, GetACP()));
}

QString MessageToQString(const std::string& Text) {
  bool nonAscii = false;
  // Pure ASCII reads the same either way and takes the code-page path. "café" in valid UTF-8 is
  // read as UTF-8.
  if (IsValidUtf8(Text.data(), Text.size(), &nonAscii) && nonAscii)
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
  return AnsiToQString(Text);
}

std::string QStringToAnsi(const QString& Text) {
  return Utf8ToCodePage(Text.toStdString(), GetACP());
}

QString FileNameToQString(const std::string& FileName) {
  // QFile decodes with the file system's locale encoding, and encodeName reverses it.
  return QFile::decodeName(QByteArray::fromStdString(FileName));
}

std::string QStringToFileName(const QString& FileName) {
  return QFile::encodeName(FileName).toStdString();
}
