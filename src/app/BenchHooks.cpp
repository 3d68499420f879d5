/*
 * Records start-up times: a trace line for each point passed, and one stamp that ends the process.
 * Both read the same clock, so their numbers can be compared. The first-paint point uses an event
 * filter that lets the view paint before it stamps.
 */
#include "BenchHooks.h"

#ifdef TW_BENCH_HOOKS

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"

namespace {

// Seconds are widened to 64 bits before the multiplication: 5 s and 20 ns give 5000000020.
int64_t Monotonic() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec;
}

bool Asked(const char *Point) {
  return qgetenv("TW_BENCH_EXIT_AT") == Point && qEnvironmentVariableIsSet("TW_BENCH_STAMP");
}

// The time is taken before the file is opened, so the file work is not counted.
[[noreturn]] void StampAndExit(const QByteArray &Detail = {}) {
  const int64_t Now = Monotonic();
  QFile F(qEnvironmentVariable("TW_BENCH_STAMP"));
  if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
    F.write(QByteArray::number(qint64(Now)) + (Detail.isEmpty() ? "" : " ") + Detail + '\n');
  // Closed by hand, as _exit runs no destructors.
  F.close();
  _exit(0);
}

// The first paint of the view's image, passed on to the view; the stamp follows at its end.
class TFirstPaint : public QObject {
public:
  TFirstPaint(TImgView *View) : QObject(View), FView(View) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *E) override {
    if (E->type() != QEvent::Paint || FView->IsEmpty() || FInside)
      return false;
    BenchTrace("paint");
    FInside = true;
    // The event sent here meets this filter again; FInside lets it through to the view.
    QCoreApplication::sendEvent(Watched, E);
    // The decoded size goes along, so the benchmark can check the scale.
    StampAndExit(QByteArray::number(FView->PxBitmap()->GetWidth()) + 'x' +
                 QByteArray::number(FView->PxBitmap()->GetHeight()));
  }

private:
  TImgView *FView;
  bool FInside = false;
};

} // namespace

void BenchTrace(const char *Point) {
  // Read once, at the first call.
  static const QString Trace = qEnvironmentVariable("TW_BENCH_TRACE");
  if (Trace.isEmpty())
    return;
  QFile F(Trace);
  if (F.open(QIODevice::WriteOnly | QIODevice::Append))
    F.write(QByteArray(Point) + ' ' + QByteArray::number(qint64(Monotonic())) + '\n');
}

void BenchStampAt(const char *Point) {
  BenchTrace(Point);
  if (Asked(Point))
    StampAndExit();
}

void BenchStampOnFirstImagePaint(TImgView *View) {
  if (View && Asked("quickframe"))
    View->viewport()->installEventFilter(new TFirstPaint(View));
}

#endif
