/*
 * Offers mapped keys to OnKeyDown first, then swallows Tab and Backtab and passes the remaining
 * events to QLineEdit.
 */
#include "controls/PxEdit.h"

#include <QKeyEvent>

#include "platform/KeyMapping.h"
#include "platform/base/VirtualKeys.h"

TPxEdit::TPxEdit(QWidget *Parent) : QLineEdit(Parent) {
  setFrame(false);
}

bool TPxEdit::focusNextPrevChild(bool) {
  return false;
}

void TPxEdit::keyPressEvent(QKeyEvent *E) {
  TShiftState Shift;
  int Key = KeyEventToVirtualKey(*E, Shift);
  if (OnKeyDown && Key) {
    OnKeyDown(this, Key, Shift);
    if (Key == 0) {
      E->accept();
      return;
    }
  }
  // The handler may have changed Key, but QLineEdit still gets the original event.
  if (Key == VK_TAB || E->key() == Qt::Key_Backtab) {
    E->accept();
    return;
  }
  QLineEdit::keyPressEvent(E);
}
