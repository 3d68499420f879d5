// twbench-barewindow STAMP: the start-up of a bare Qt window, the quick launch's baseline. Shows
// an empty window and, at the end of its first paint, writes the CLOCK_MONOTONIC time in
// nanoseconds to STAMP and exits.

#include <ctime>

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPaintEvent>
#include <QWidget>

namespace {

class TBareWindow : public QWidget {
public:
  explicit TBareWindow(QString Stamp) : FStamp(std::move(Stamp)) {}

protected:
  void paintEvent(QPaintEvent *E) override {
    QWidget::paintEvent(E);
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    QFile F(FStamp);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
      F.write(QByteArray::number(qint64(T.tv_sec) * 1000000000 + T.tv_nsec) + '\n');
    F.close();
    _exit(0);
  }

private:
  QString FStamp;
};

} // namespace

int main(int argc, char **argv) {
  QApplication App(argc, argv);
  if (argc != 2)
    return 2;
  TBareWindow W(QString::fromLocal8Bit(argv[1]));
  W.resize(640, 480);
  W.show();
  return App.exec();
}
