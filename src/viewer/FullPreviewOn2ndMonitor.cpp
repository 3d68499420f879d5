/*
 * Places a frameless window over the screen whose index the main window supplies, and handles two
 * closing keys. The application-wide event filter passes key presses inside this window to
 * FormKeyDown, which acts on the main window rather than on this one.
 */
#include "FullPreviewOn2ndMonitor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"

TFullPreviewOn2ndMonitor::TFullPreviewOn2ndMonitor(TMainWin *Owner)
    : QWidget(Owner, Qt::Window | Qt::FramelessWindowHint), FOwner(Owner) {
  setObjectName(QStringLiteral("FullPreviewOn2ndMonitor"));
  setWindowTitle(QStringLiteral("Preview"));
  resize(696, 480);
  // Key preview: the keys of every control on the window pass here first.
  qApp->installEventFilter(this);
  FormCreate();
}

void TFullPreviewOn2ndMonitor::FormCreate() {
  try {
    const int Other = FOwner ? FOwner->GetOtherMonitorIndex() : -1;
    const QList<QScreen *> Screens = QGuiApplication::screens();
    // Also catches the -1 of a missing owner; the window then keeps its 696 x 480 size.
    if (Other < 0 || Other >= Screens.size())
      return;
    QScreen *Screen = Screens[Other];
    // windowHandle() is null until the native window exists, so it is created before the screen is
    // set.
    if (!windowHandle())
      create();
    windowHandle()->setScreen(Screen);
    setGeometry(Screen->geometry());
  } catch (...) {
  }
}

bool TFullPreviewOn2ndMonitor::FormKeyDown(int Key, TShiftState Shift) {
  try {
    if (Key == 'X' && Shift == TShiftState(ssAlt)) {
      FOwner->close();
      return true;
    }
    if (Key != VK_ESCAPE)
      return false;
    TAppServices *Fr = AppServicesOf(FOwner);
    if (!Fr || Fr->Browser().NameBeingEdited())
      return false;
    FlushKeyboardMessages();
    // Answering no still returns true, so the Escape is used up.
    if (!FOwner->ProgramSettings()->ConfirmOnESCExit || Fr->ConfirmEscExit())
      FOwner->close();
    return true;
  } catch (...) {
    return false;
  }
}

bool TFullPreviewOn2ndMonitor::eventFilter(QObject *Watched, QEvent *Event) {
  // The filter sees the whole application's events; those of other windows pass through untouched.
  if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType() ||
      static_cast<QWidget *>(Watched)->window() != this)
    return false;
  TShiftState Shift;
  const int Key = KeyEventToVirtualKey(*static_cast<QKeyEvent *>(Event), Shift);
  // A handled key is consumed, so a key that goes on to the parents is never handled twice.
  return Key != 0 && FormKeyDown(Key, Shift);
}
