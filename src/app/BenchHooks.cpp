#include "BenchHooks.h"

#ifdef TW_BENCH_HOOKS

#include <cstdio>
#include <ctime>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"

namespace {

bool Asked(const char *Point) {
  return qgetenv("TW_BENCH_EXIT_AT") == Point && qEnvironmentVariableIsSet("TW_BENCH_STAMP");
}

[[noreturn]] void StampAndExit(const QByteArray &Detail = {}) {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  QFile F(qEnvironmentVariable("TW_BENCH_STAMP"));
  if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
    F.write(QByteArray::number(qint64(T.tv_sec) * 1000000000 + T.tv_nsec) + (Detail.isEmpty() ? "" : " ") + Detail +
            '\n');
  F.close();
  _exit(0);
}

// The first paint of the view's image; the stamp follows right after that paint.
class TFirstPaint : public QObject {
public:
  TFirstPaint(TImgView *View) : QObject(View), FView(View) {}

protected:
  bool eventFilter(QObject *, QEvent *E) override {
    if (E->type() == QEvent::Paint && !FView->IsEmpty()) {
      // The decoded size goes along, so the benchmark can check the scale.
      const QByteArray Size = QByteArray::number(FView->PxBitmap()->GetWidth()) + 'x' +
                              QByteArray::number(FView->PxBitmap()->GetHeight());
      QMetaObject::invokeMethod(qApp, [Size] { StampAndExit(Size); }, Qt::QueuedConnection);
    }
    return false;
  }

private:
  TImgView *FView;
};

} // namespace

void BenchStampAt(const char *Point) {
  if (Asked(Point))
    StampAndExit();
}

void BenchStampOnFirstImagePaint(TImgView *View) {
  if (View && Asked("quickframe"))
    View->viewport()->installEventFilter(new TFirstPaint(View));
}

#endif
