#include "WaitingMessageWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

#include "app/MainWin.h"
#include "browser/MainFrame.h"

TWaitingMessageWindow::TWaitingMessageWindow(QWidget *Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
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
  setStyleSheet(QStringLiteral("TWaitingMessageWindow { border: 1px solid palette(dark); }"));
}

void TWaitingMessageWindow::showEvent(QShowEvent *Event) {
  resize(387, 55);
  QRect Area;
  if (Tag == 1 && MainWin && MainWin->MainFrame() && MainWin->MainFrame()->ListView) {
    const QWidget *List = MainWin->MainFrame()->ListView;
    Area = QRect(List->mapToGlobal(QPoint(0, 0)), List->size());
  } else {
    const QScreen *Screen = MainWin ? MainWin->screen() : QGuiApplication::primaryScreen();
    if (Screen)
      Area = Screen->availableGeometry();
  }
  if (Area.isValid())
    move(Area.center() - QPoint(width() / 2, height() / 2));
  QWidget::showEvent(Event);
}
