#include "WaitingMessageWindow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/MainWin.h"
#include "browser/MainFrame.h"
#include "platform/WindowPlacement.h"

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

void TWaitingMessageWindow::showEvent(QShowEvent *Event) {
  resize(387, 55);
  if (Tag == 1 && MainWin && MainWin->MainFrame() && MainWin->MainFrame()->ListView) {
    const QWidget *List = MainWin->MainFrame()->ListView;
    const QRect Area(List->mapToGlobal(QPoint(0, 0)), List->size());
    const QRect Frame = frameGeometry();
    move(Area.center() - QPoint(Frame.width() / 2, Frame.height() / 2));
  } else {
    // CenterOnMainMonitor comes with the shared window routines; this is its placement.
    CenterWindowOnMainMonitor(this);
  }
  QWidget::showEvent(Event);
}
