/*
 * Builds a small label window, places it as it is shown and can hold the caller until its text is
 * on screen. Placement happens inside showEvent, so Tag has to be set before the window is shown.
 */
#include "WaitingMessageWindow.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QWindow>

#include "app/AppServices.h"
#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "browser/BrowserFolder.h"
#include "controls/FileListView.h"
#include "platform/ShellUtils.h"

TWaitingMessageWindow::TWaitingMessageWindow(QWidget *Owner)
    : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("WaitingMessageWindow"));
  setWindowTitle(QStringLiteral("Message"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  if (MainWin)
    MainWin->ApplyLanguage(this);
  auto *Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(12, 8, 12, 8);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setAlignment(Qt::AlignCenter);
  QFont F = MessageLabel->font();
  F.setBold(true);
  MessageLabel->setFont(F);
  Layout->addWidget(MessageLabel);
  setAutoFillBackground(true);
}

void TWaitingMessageWindow::ShowPainted() {
  show();
  QElapsedTimer Waited;
  Waited.start();
  for (;;) {
    KeepMessageQueueAlive();
    // The window handle exists only once the window has been created natively, so it is tested
    // before the exposed state. The 5 ms sleep keeps the wait from using a whole processor core.
    if ((windowHandle() && windowHandle()->isExposed()) || Waited.elapsed() >= 1000)
      break;
    QThread::msleep(5);
  }
  // repaint() draws at once; update() would wait for an event loop that the caller is about to
  // block.
  repaint();
  KeepMessageQueueAlive();
}

void TWaitingMessageWindow::showEvent(QShowEvent *Event) {
  TAppServices *App = AppServicesOf(MainWin);
  if (const QWidget *List = Tag == 1 && App ? App->Browser().GetListView() : nullptr) {
    resize(387, 55);
    const QRect Area(List->mapToGlobal(QPoint(0, 0)), List->size());
    // Read after resize(), so the centring uses the new size.
    const QRect Frame = frameGeometry();
    move(Area.center() - QPoint(Frame.width() / 2, Frame.height() / 2));
  } else {
    PlaceSharedForm(this, 387, 55);
  }
  QWidget::showEvent(Event);
}
