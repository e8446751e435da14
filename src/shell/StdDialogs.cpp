#include "shell/StdDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <algorithm>
#include <array>

#include "platform/gfx/Font.h"
#include "platform/ui/Dialogs.h"
#include "shell/QtText.h"

QStringList QtNameFilters(const std::string& Filter) {
  QStringList parts = AnsiToQString(Filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == u"*.*") p = QStringLiteral("*");
    }
    // The program's names come in parentheses ("(Text files)"); the dialog
    // adds the patterns in parentheses of its own after the name.
    QString name = parts[i].trimmed();
    if (name.size() > 2 && name.startsWith(u'(') && name.endsWith(u')') &&
        name.indexOf(u')') == name.size() - 1)
      name = name.mid(1, name.size() - 2).trimmed();
    filters << name + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

bool ExecuteOpenDialog(TOpenDialog& Dialog, QWidget* Parent) {
  QFileDialog dialog(Parent);
  if (!Dialog.Title.empty()) dialog.setWindowTitle(AnsiToQString(Dialog.Title));
  // The same dialog everywhere, also on a bare X server with no desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The chosen name need not exist.
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters = QtNameFilters(Dialog.Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!Dialog.InitialDir.empty()) dialog.setDirectory(FileNameToQString(Dialog.InitialDir));
  if (dialog.exec() != QDialog::Accepted) return false;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  Dialog.FileName = QStringToFileName(files.first());
  return true;
}

namespace {

// The scripts a face can be chosen for, with the character set each gives
// the font. Qt knows writing systems, not Windows scripts: the Latin writing
// system stands for the Latin-based scripts.
struct TScript {
  const char* Name;
  TFontCharset Charset;
  QFontDatabase::WritingSystem System;
};

// The default pins no script: each text keeps its own, whatever the face.
// The Western character set has always meant the same, so it is shown as
// the default too.
constexpr const char* AnyScript = "Any script";

constexpr std::array<TScript, 9> Scripts{{
    {"Central European", EASTEUROPE_CHARSET, QFontDatabase::Latin},
    {"Cyrillic", RUSSIAN_CHARSET, QFontDatabase::Cyrillic},
    {"Greek", GREEK_CHARSET, QFontDatabase::Greek},
    {"Turkish", TURKISH_CHARSET, QFontDatabase::Latin},
    {"Hebrew", HEBREW_CHARSET, QFontDatabase::Hebrew},
    {"Arabic", ARABIC_CHARSET, QFontDatabase::Arabic},
    {"Baltic", BALTIC_CHARSET, QFontDatabase::Latin},
    {"Vietnamese", VIETNAMESE_CHARSET, QFontDatabase::Vietnamese},
    {"Thai", THAI_CHARSET, QFontDatabase::Thai},
}};

// Offers the default first, then the scripts of a face, and selects the
// one of Charset when the face has it, else the default: choosing a face
// never pins a script of its own accord.
void FillScripts(QComboBox& Combo, const QString& Family, int Charset) {
  QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(Family);
  Combo.clear();
  Combo.addItem(QString::fromLatin1(AnyScript), int(DEFAULT_CHARSET));
  for (const TScript& s : Scripts)
    if (systems.contains(s.System)) Combo.addItem(QString::fromLatin1(s.Name), int(s.Charset));
  int index = Combo.findData(Charset == ANSI_CHARSET ? int(DEFAULT_CHARSET) : Charset);
  Combo.setCurrentIndex(index < 0 ? 0 : index);
}

// The dialog offers face, style and size only: its effects (underline,
// strike-out) are hidden, and its writing-system filter gives way to a
// script choice that decides the character set.
QComboBox* AdaptFontDialog(QFontDialog& Dialog) {
  for (QGroupBox* box : Dialog.findChildren<QGroupBox*>()) {
    if (!box->findChildren<QCheckBox*>().isEmpty())
      box->hide();
    else
      box->setMinimumHeight(72);  // the sample keeps its room without the effects beside it
  }

  auto* script = new QComboBox(&Dialog);
  QList<QComboBox*> combos = Dialog.findChildren<QComboBox*>(Qt::FindDirectChildrenOnly);
  QComboBox* systems = nullptr;
  for (QComboBox* c : combos)
    if (c != script) systems = c;
  if (systems != nullptr && Dialog.layout() != nullptr &&
      Dialog.layout()->replaceWidget(systems, script) != nullptr) {
    systems->hide();
    for (QLabel* label : Dialog.findChildren<QLabel*>())
      if (label->buddy() == systems) {
        label->setText(QStringLiteral("Sc&ript:"));
        label->setBuddy(script);
      }
  } else {
    // An unknown dialog layout: the script choice goes below everything.
    if (Dialog.layout() != nullptr) Dialog.layout()->addWidget(script);
  }
  return script;
}

}  // namespace

QFont ToQFont(const TFont& Font) {
  QFont f(AnsiToQString(Font.Name()));
  if (Font.Size() > 0) f.setPointSize(Font.Size());
  f.setBold(Font.Style().Contains(fsBold));
  f.setItalic(Font.Style().Contains(fsItalic));
  // A name the system lacks ("Times New Roman") means the face the system
  // puts in its place, which is what the dialog can show.
  f.setFamily(QFontInfo(f).family());
  return f;
}

bool ExecuteColorDialog(TColorDialog& Dialog, QWidget* Parent) {
  const TColor c = Dialog.Color;
  QColorDialog dialog(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), Parent);
  // Qt's own dialog, as the font dialog: the same under every desktop, and
  // testable under a bare X server.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (!Dialog.Title.empty()) dialog.setWindowTitle(AnsiToQString(Dialog.Title));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  Dialog.Color = RGB(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
  return true;
}

bool ExecuteFontDialog(TFontDialog& Dialog, QWidget* Parent) {
  QFontDialog dialog(Parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  QComboBox* script = AdaptFontDialog(dialog);
  dialog.setCurrentFont(ToQFont(Dialog.Font));
  // The face the dialog settled on for the font's name (a name the system
  // lacks shows as its substitute): choosing it again is no change of face.
  const QFont shown = dialog.currentFont();
  const QString shownFamily = shown.family();
  TFontCharset charset = Dialog.Font.Charset();
  const int shownScript = charset == ANSI_CHARSET ? DEFAULT_CHARSET : charset;
  FillScripts(*script, shownFamily, shownScript);
  // Another face keeps the chosen script when it has it.
  QObject::connect(&dialog, &QFontDialog::currentFontChanged, script, [script](const QFont& f) {
    FillScripts(*script, f.family(), script->currentData().toInt());
  });
  if (dialog.exec() != QDialog::Accepted) return false;

  QFont chosen = dialog.selectedFont();
  TFont& font = Dialog.Font;
  if (chosen.family().compare(shownFamily, Qt::CaseInsensitive) != 0)
    font.SetName(QStringToAnsi(chosen.family()));
  // The script applies whether or not the face changed; the script shown
  // for the font as it came is no change.
  if (script->currentData().toInt() != shownScript)
    font.SetCharset(TFontCharset(script->currentData().toInt()));
  if (chosen.pointSize() > 0 && chosen.pointSize() != shown.pointSize())
    font.SetSize(chosen.pointSize());
  // A style left as the dialog showed it is no change either: a face whose
  // styles the dialog names its own way may come back as another one.
  if (chosen.styleName() == shown.styleName() && chosen.italic() == shown.italic() &&
      chosen.weight() == shown.weight())
    return true;
  // Bold as the window system counts it; underline and strike-out are not
  // offered and pass through as they came.
  TFontStyles style = font.Style();
  if (chosen.weight() >= QFont::Bold)
    style.Include(fsBold);
  else
    style.Exclude(fsBold);
  if (chosen.italic())
    style.Include(fsItalic);
  else
    style.Exclude(fsItalic);
  font.SetStyle(style);
  return true;
}

bool ExecuteInputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value,
                       QWidget* Parent) {
  QInputDialog dialog(Parent);
  const QString title = AnsiToQString(Caption);
  dialog.setWindowTitle(title);
  dialog.setLabelText(AnsiToQString(Prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QString::fromStdString(Value));
  // A window manager cuts a title longer than the box ("Enter ... string"):
  // the box is made wide enough for its title beside the frame's buttons.
  // The dialog's layout fixes its size from its controls, so the width is
  // asked of the text field.
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  const int frameButtons = 8 * metrics.height();
  const int wanted = metrics.horizontalAdvance(title) * 3 / 2 + frameButtons;
  if (auto* edit = dialog.findChild<QLineEdit*>()) {
    const QMargins m = dialog.layout() != nullptr ? dialog.layout()->contentsMargins() : QMargins();
    edit->setMinimumWidth(std::max(edit->minimumSizeHint().width(), wanted - m.left() - m.right()));
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = dialog.textValue().toStdString();
  return true;
}
