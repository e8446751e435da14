#include "shell/QtText.h"

#include <QFile>

#include "platform/Nls.h"

QString AnsiToQString(const std::string& Text) {
  return QString::fromStdString(AnsiToUtf8(Text, GetACP()));
}

std::string QStringToAnsi(const QString& Text) {
  return Utf8ToAnsi(Text.toStdString(), GetACP());
}

QString FileNameToQString(const std::string& FileName) {
  return QFile::decodeName(QByteArray::fromStdString(FileName));
}

std::string QStringToFileName(const QString& FileName) {
  return QFile::encodeName(FileName).toStdString();
}
