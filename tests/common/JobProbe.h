#pragma once
// Watches a window's job from inside the wait: calls posted to the window's thread run while it
// serves events. Meanwhile a small widget is asked to repaint and its paints are counted; once the
// job's progress window shows, the probe clicks its Cancel (mouse press and release) unless told
// otherwise. The progress window shows after 200 ms for the probe's life.

#include <functional>
#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include "platform/WorkerJob.h"

namespace twtest {

class TJobProbe {
public:
  explicit TJobProbe(bool ClickCancel = true)
      : FClickCancel(ClickCancel), FOldDelay(TWorkerJob::ProgressDelayMs) {
    TWorkerJob::ProgressDelayMs = 200;
    FCounter.resize(40, 30);
    FCounter.show();
    Post();
  }
  ~TJobProbe() {
    *FAlive = false;
    TWorkerJob::ProgressDelayMs = FOldDelay;
  }
  TJobProbe(const TJobProbe &) = delete;
  TJobProbe &operator=(const TJobProbe &) = delete;

  // Paints of the widget up to the moment the progress window showed (0 when it never did).
  int Paints() const { return FPaintsAtWindow; }
  bool WindowSeen() const { return FWindowSeen; }
  // Runs once when the progress window shows (after the Cancel click, when there is one).
  std::function<void()> OnWindow;

  static QWidget *ProgressWindow() {
    for (QWidget *W : QApplication::topLevelWidgets())
      if (W->objectName() == QLatin1String("JobProgress") && W->isVisible())
        return W;
    return nullptr;
  }
  static void Click(QWidget *W) {
    const QPointF At(W->width() / 2.0, W->height() / 2.0);
    QMouseEvent Press(QEvent::MouseButtonPress, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, W->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
  }

private:
  struct TCounter : QWidget {
    int Paints = 0;
    void paintEvent(QPaintEvent *) override { ++Paints; }
  };
  void Post() {
    QMetaObject::invokeMethod(
        qApp,
        [this, Alive = FAlive] {
          if (!*Alive)
            return;
          if (QWidget *W = ProgressWindow()) {
            FWindowSeen = true;
            FPaintsAtWindow = FCounter.Paints;
            if (FClickCancel)
              if (auto *B = W->findChild<QPushButton *>(QStringLiteral("BntCancel")))
                Click(B);
            if (OnWindow)
              OnWindow();
            return;
          }
          FCounter.update();
          QThread::msleep(5);
          Post();
        },
        Qt::QueuedConnection);
  }
  TCounter FCounter;
  bool FClickCancel;
  int FOldDelay;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  bool FWindowSeen = false;
  int FPaintsAtWindow = 0;
};

} // namespace twtest
