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
#include <variant>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guarded.h"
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

  QCheckBox* AddCheckBox(QWidget* Parent, TCheckBox& Box, QRect R) {
    auto* w = new QCheckBox(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Box] {
      w->setText(AnsiToQString(Box.Caption));
      w->setChecked(Box.Checked);
    });
    FStores.push_back([w, &Box] { Box.Checked = w->isChecked(); });
    return w;
  }

  QSpinBox* AddSpinEdit(QWidget* Parent, TSpinEdit& Spin, QRect R) {
    auto* w = new QSpinBox(Parent);
    w->setGeometry(Scaled(R));
    FLoads.push_back([w, &Spin] {
      w->setRange(Spin.MinValue, Spin.MaxValue);
      w->setValue(Spin.Value);
    });
    FStores.push_back([w, &Spin] { Spin.SetValue(w->value()); });
    return w;
  }

  QPlainTextEdit* AddMemo(QWidget* Parent, TMemo& Memo, QRect R) {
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
    return w;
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

QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}

// The widget of one layout item, inside Parent.
QWidget* AddItem(TControlDialog& D, QWidget* Parent, const TLayoutItem& Item) {
  const QRect r = ToQRect(Item.Bounds);
  struct TMake {
    TControlDialog& D;
    QWidget* Parent;
    QRect R;
    TLayoutStyle Style;
    QWidget* operator()(TSunkenPanel) {
      return D.AddPanel(Parent, R, QFrame::StyledPanel, QFrame::Sunken);
    }
    QWidget* operator()(TLabel* Label) {
      QLabel* w = D.AddLabel(Parent, *Label, R);
      if (Style == lsTitle) {
        w->setAlignment(Qt::AlignCenter);
        QFont f = w->font();
        f.setPointSize(12);
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        w->setPalette(p);
      }
      return w;
    }
    QWidget* operator()(TGroupBox* Box) { return D.AddGroupBox(Parent, *Box, R); }
    QWidget* operator()(TCheckBox* Box) { return D.AddCheckBox(Parent, *Box, R); }
    QWidget* operator()(TSpinEdit* Spin) { return D.AddSpinEdit(Parent, *Spin, R); }
    QWidget* operator()(TMemo* Memo) { return D.AddMemo(Parent, *Memo, R); }
    QWidget* operator()(TButton* Button) {
      QPushButton* w = D.AddButton(Parent, *Button, R);
      if (Style == lsDefaultButton) w->setDefault(true);
      return w;
    }
  };
  return std::visit(TMake{D, Parent, r, Item.Style}, Item.Control);
}

}  // namespace

TModalResult ShowFormDialog(TForm& Form, QWidget* Parent) {
  const std::vector<TLayoutItem> layout = Form.DialogLayout();
  if (layout.empty()) return mrCancel;
  TControlDialog d(Form, Parent);
  std::vector<QWidget*> made;
  for (const TLayoutItem& item : layout) {
    const bool inside = item.Parent >= 0 && size_t(item.Parent) < made.size();
    made.push_back(AddItem(d, inside ? made[size_t(item.Parent)] : &d, item));
  }
  return d.Run();
}
