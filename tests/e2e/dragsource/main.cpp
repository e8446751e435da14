// A stand-in for a file manager in the end-to-end tests: a small window
// titled "drag source" that starts dragging the files named on its command
// line (as text/uri-list) when the left button is pressed in it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class TDragSource : public QWidget {
 public:
  explicit TDragSource(QList<QUrl> Urls) : FUrls(std::move(Urls)) {
    setWindowTitle("drag source");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(600, 400, 120, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent* Event) override {
    if (Event->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(FUrls);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
  }

 private:
  QList<QUrl> FUrls;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  TDragSource source(urls);
  source.show();
  return app.exec();
}
