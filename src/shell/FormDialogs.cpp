#include "shell/FormDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <functional>
#include <vector>

#include "dialogs/AboutForm.h"
#include "dialogs/PrefForm.h"
#include "platform/Font.h"
#include "platform/Guarded.h"
#include "shell/QtText.h"
#include "shell/StdDialogs.h"

namespace {

// A dialog built from a form's control records. Each widget registers how
// it takes its record's state (Load) and how it gives the user's edits back
// (Store); captions are loaded again after a button's handler, which may
// have changed them (the font label after "Font...").
//
// The layout is given in pixels at 96 pixels per inch, as the forms are
// designed; on a denser screen it grows with the dialog font, whose size is
// in points.
class TControlDialog : public QDialog {
 public:
  TControlDialog(TForm& Form, QWidget* Parent)
      : QDialog(Parent), FDesignWidth(Form.ClientWidth()), FDesignHeight(Form.ClientHeight()) {
    setWindowTitle(AnsiToQString(Form.Caption));
    setFixedSize(Scaled(FDesignWidth), Scaled(FDesignHeight));
    // The small dialog font the fixed layout is made for.
    setFont(ToQFont(Form.Font));
  }

  // The client size as designed, in the unscaled pixels the layout uses.
  int DesignWidth() const { return FDesignWidth; }
  int DesignHeight() const { return FDesignHeight; }

  void Load() {
    for (auto& load : FLoads) load();
  }
  void Store() {
    for (auto& store : FStores) store();
  }

  QFrame* AddPanel(QWidget* Parent, QRect R, QFrame::Shape Shape, QFrame::Shadow Shadow) {
    auto* panel = new QFrame(Parent);
    panel->setGeometry(Scaled(R));
    panel->setFrameShape(Shape);
    panel->setFrameShadow(Shadow);
    return panel;
  }

  QLabel* AddLabel(QWidget* Parent, TLabel& Label, QRect R) {
    auto* w = new QLabel(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Label] { w->setText(AnsiToQString(Label.Caption)); });
    return w;
  }

  QGroupBox* AddGroupBox(QWidget* Parent, TGroupBox& Box, QRect R) {
    auto* w = new QGroupBox(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Box] {
      w->setTitle(AnsiToQString(Box.Caption));
      w->setVisible(Box.Visible);
    });
    return w;
  }

  void AddCheckBox(QWidget* Parent, TCheckBox& Box, QRect R) {
    auto* w = new QCheckBox(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Box] {
      w->setText(AnsiToQString(Box.Caption));
      w->setChecked(Box.Checked);
    });
    FStores.push_back([w, &Box] { Box.Checked = w->isChecked(); });
  }

  void AddSpinEdit(QWidget* Parent, TSpinEdit& Spin, QRect R) {
    auto* w = new QSpinBox(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Spin] {
      w->setRange(Spin.MinValue, Spin.MaxValue);
      w->setValue(Spin.Value);
    });
    FStores.push_back([w, &Spin] { Spin.SetValue(w->value()); });
  }

  void AddMemo(QWidget* Parent, TMemo& Memo, QRect R) {
    auto* w = new QPlainTextEdit(Parent);
    w->setGeometry(Scaled(R));
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo has the colour of the buttons, as a read-only text here does.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    w->setPalette(p);
    FLoads.push_back([w, &Memo] {
      QStringList lines;
      for (const std::string& line : Memo.Lines) lines << AnsiToQString(line);
      w->setPlainText(lines.join(u'\n'));
      w->setReadOnly(Memo.ReadOnly);
      w->setLineWrapMode(Memo.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
  }

  QPushButton* AddButton(QWidget* Parent, TButton& Button, QRect R) {
    auto* w = new QPushButton(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Button] { w->setText(AnsiToQString(Button.Caption)); });
    connect(w, &QPushButton::clicked, this, [this, &Button] {
      if (Button.OnClick) {
        Store();
        RunGuarded([&] { Button.OnClick(nullptr); });
        Load();
        // A dialog the handler opened has gone: the keys come here again,
        // also where no window manager passes the focus on.
        activateWindow();
      }
      if (Button.ModalResult != mrNone) done(Button.ModalResult);
    });
    return w;
  }

  TModalResult Run() {
    Load();
    // Dialog forms open in the middle of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect r = screen->availableGeometry();
      move(r.center() - QPoint(width() / 2, height() / 2));
    }
    int result = exec();
    Store();
    return result;
  }

 private:
  static int Scaled(int V) { return MulDiv(V, TFont::PixelsPerInch(), 96); }
  static QRect Scaled(QRect R) {
    // Edges, not sizes, are scaled, so that neighbours stay neighbours.
    const int left = Scaled(R.left()), top = Scaled(R.top());
    return QRect(left, top, Scaled(R.left() + R.width()) - left,
                 Scaled(R.top() + R.height()) - top);
  }

  const int FDesignWidth, FDesignHeight;
  std::vector<std::function<void()>> FLoads;
  std::vector<std::function<void()>> FStores;
};

TModalResult ShowPrefForm(TPrefForm& Form, QWidget* Parent) {
  TControlDialog d(Form, Parent);
  const int w = d.DesignWidth();
  const int h = d.DesignHeight();
  const int bottom = 41;  // the strip of the two buttons
  QFrame* panel =
      d.AddPanel(&d, QRect(4, 4, w - 8, h - bottom - 4), QFrame::StyledPanel, QFrame::Sunken);
  const int inner = w - 8 - 16;

  QGroupBox* length = d.AddGroupBox(panel, Form.GroupBox1, QRect(8, 8, inner, 52));
  d.AddLabel(length, Form.Label1, QRect(72, 24, inner - 80, 20));
  d.AddSpinEdit(length, Form.TrailSpin, QRect(8, 22, 56, 24));

  QGroupBox* font = d.AddGroupBox(panel, Form.GroupBox2, QRect(8, 4, inner, 58));
  d.AddButton(font, Form.Button3, QRect(6, 22, 60, 25));
  d.AddLabel(font, Form.FontLabel, QRect(72, 24, inner - 76, 20));

  d.AddCheckBox(panel, Form.UnderLineCheck, QRect(8, 68, inner, 20));
  d.AddCheckBox(panel, Form.StayOnTop, QRect(8, 92, inner, 20));
  d.AddCheckBox(panel, Form.JoinLinesCheck, QRect(8, 116, inner, 20));
  d.AddCheckBox(panel, Form.WordsCheck, QRect(8, 140, inner, 20));

  QGroupBox* colors = d.AddGroupBox(panel, Form.ColorBox, QRect(8, 164, inner, 82));
  d.AddButton(colors, Form.TextColorButton, QRect(6, 20, 76, 25));
  d.AddButton(colors, Form.BackColorButton, QRect(86, 20, 76, 25));
  d.AddButton(colors, Form.UnderlineColorButton, QRect(166, 20, 76, 25));
  d.AddButton(colors, Form.LightButton, QRect(6, 50, 56, 25));
  d.AddButton(colors, Form.DarkButton, QRect(66, 50, 56, 25));
  d.AddLabel(colors, Form.ColorLabel, QRect(128, 52, inner - 134, 20));

  QPushButton* ok = d.AddButton(&d, Form.Button1, QRect(w - 164, h - 33, 75, 25));
  d.AddButton(&d, Form.Button2, QRect(w - 84, h - 33, 75, 25));
  ok->setDefault(true);
  return d.Run();
}

TModalResult ShowAboutForm(TAboutForm& Form, QWidget* Parent) {
  TControlDialog d(Form, Parent);
  const int w = d.DesignWidth();
  const int h = d.DesignHeight();
  const int bottom = 36;  // the strip of the button
  const int border = 4;

  QLabel* caption =
      d.AddLabel(&d, Form.SoftCaptionPanel, QRect(border, border, w - 2 * border, 32));
  caption->setAlignment(Qt::AlignCenter);
  QFont f = caption->font();
  f.setPointSize(12);
  caption->setFont(f);
  QPalette p = caption->palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  caption->setPalette(p);

  d.AddMemo(&d, Form.Memo,
            QRect(border, border + 32, w - 2 * border, h - bottom - 2 * border - 32));
  QPushButton* ok = d.AddButton(&d, Form.Button1, QRect(w - 83, h - bottom + 5, 75, 25));
  ok->setDefault(true);
  return d.Run();
}

}  // namespace

TModalResult ShowFormDialog(TForm& Form, QWidget* Parent) {
  if (auto* pref = dynamic_cast<TPrefForm*>(&Form)) return ShowPrefForm(*pref, Parent);
  if (auto* about = dynamic_cast<TAboutForm*>(&Form)) return ShowAboutForm(*about, Parent);
  return mrCancel;
}
