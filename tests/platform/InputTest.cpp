/*
 * Tests key translation, the filter that discards stale input and tracks held keys, and the calls
 * that bring a window to the front. Events are built by hand with chosen time stamps and sent
 * straight to a TCounter, whose counts show what the filter let through. The filter keeps its idea
 * of time between events, so the order of the sends within the flush test matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Counts the key and mouse events that reach it.
class TCounter : public QWidget {
public:
  int Keys = 0, Mice = 0, Presses = 0;
  QPoint LastPress;

protected:
  // The counted events stop here and return true without going to QWidget, so each one that gets
  // past the filter adds to a count exactly once per call.
  bool event(QEvent *E) override {
    switch (E->type()) {
    case QEvent::KeyPress: ++Keys; return true;
    case QEvent::MouseButtonPress:
      // A press raises Presses and then, by falling through, Mice as well.
      ++Presses;
      LastPress = static_cast<QMouseEvent *>(E)->position().toPoint();
      [[fallthrough]];
    case QEvent::MouseMove: ++Mice; return true;
    default: return QWidget::event(E);
    }
  }
};

// The stamp is set by hand because the filter judges an event by its time, not by when it is sent.
// The result tells whether the event ended up accepted, even if the widget did not see it.
bool SendKey(QWidget &W, QEvent::Type Type, int Key, quint64 Stamp, bool AutoRepeat = false) {
  QKeyEvent E(Type, Key, Qt::NoModifier, QString(), AutoRepeat);
  E.setTimestamp(Stamp);
  QCoreApplication::sendEvent(&W, &E);
  return E.isAccepted();
}

void SendMove(QWidget &W, quint64 Stamp) {
  QMouseEvent E(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  E.setTimestamp(Stamp);
  QCoreApplication::sendEvent(&W, &E);
}

} // namespace

TEST(KeyMapping, QtKeysToVirtualKeys) {
  struct Case {
    int Key;
    Qt::KeyboardModifiers Mods;
    int VK;
    TShiftState Shift;
  };
  // The keypad flag picks the virtual key but is no shift state: 5 with it gives VK_NUMPAD5 and an
  // empty Shift. An asterisk typed with Shift is traced back to the key that carries it, 8. Meta
  // adds nothing to Shift, and a key without a counterpart gives 0.
  const Case Cases[] = {
      {Qt::Key_A, Qt::NoModifier, 'A', {}},
      {Qt::Key_Z, Qt::ShiftModifier, 'Z', ssShift},
      {Qt::Key_5, Qt::ControlModifier | Qt::AltModifier, '5', ssCtrl | ssAlt},
      {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5, {}},
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, {}},
      {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS, ssShift},
      {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS, {}},
      {Qt::Key_Asterisk, Qt::ShiftModifier, '8', ssShift},
      {Qt::Key_Home, Qt::KeypadModifier, VK_HOME, {}}, // keypad without Num Lock
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, {}},
      {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, ssShift},
      {Qt::Key_F12, Qt::NoModifier, VK_F12, {}},
      {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, {}},
      {Qt::Key_Delete, Qt::MetaModifier, VK_DELETE, {}},
      {Qt::Key_Alt, Qt::NoModifier, VK_MENU, ssAlt}, // Qt reports the state after the press
      {Qt::Key_Adiaeresis, Qt::NoModifier, 0, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Key);
    const QKeyEvent E(QEvent::KeyPress, C.Key, C.Mods);
    // Starts with a value that no case expects, so a function that added to Shift instead of
    // overwriting it would fail.
    TShiftState Shift = ssDouble;
    EXPECT_EQ(KeyEventToVirtualKey(E, Shift), C.VK);
    EXPECT_EQ(Shift, C.Shift);
  }
  EXPECT_TRUE(IsNavigationKey(VK_END) && IsNavigationKey(VK_DOWN));
  EXPECT_FALSE(IsNavigationKey(VK_PRIOR) || IsNavigationKey(VK_INSERT));
}

TEST(InputFilter, FlushDropsOnlyEventsQueuedBeforeIt) {
  InstallInputFilter();
  TCounter W;
  W.setMouseTracking(true);
  const quint64 T0 = 5'000'000;
  SendKey(W, QEvent::KeyPress, Qt::Key_A, T0); // delivered: teaches the filter the event clock
  ASSERT_EQ(W.Keys, 1);

  // The cutoff is the latest time seen, T0, and includes it: keys stamped T0 - 10 and T0 are
  // dropped.
  FlushKeyboardMessages();
  SendKey(W, QEvent::KeyPress, Qt::Key_B, T0 - 10); // queued before the flush
  SendKey(W, QEvent::KeyPress, Qt::Key_B, T0);
  EXPECT_TRUE(SendKey(W, QEvent::ShortcutOverride, Qt::Key_B, T0)); // accepted: no shortcut fires
  SendMove(W, T0);                                                  // mouse events are not flushed
  EXPECT_EQ(W.Keys, 1);
  EXPECT_EQ(W.Mice, 1);
  SendKey(W, QEvent::KeyPress, Qt::Key_C, 0); // synthetic events carry no time and pass
  EXPECT_EQ(W.Keys, 2);
  SendKey(W, QEvent::KeyPress, Qt::Key_C, T0 + 60'000); // typed after the flush
  // The key stamped T0 + 60,000 ended the flush, so even an old stamp passes now. Both keys arrive
  // and the count goes from 2 to 4.
  SendKey(W, QEvent::KeyPress, Qt::Key_C, T0);          // the flush is over
  EXPECT_EQ(W.Keys, 4);

  // Keys and mouse share one clock, and the latest stamp counts, not the last one sent. The cutoff
  // is therefore T0 + 60,000, taken from a key event: a move with that stamp is dropped while a
  // key with it passes.
  FlushMouseMessages();
  SendMove(W, T0 + 60'000);
  SendKey(W, QEvent::KeyPress, Qt::Key_D, T0 + 60'000);
  EXPECT_EQ(W.Mice, 1);
  EXPECT_EQ(W.Keys, 5);
  SendMove(W, T0 + 120'000);
  EXPECT_EQ(W.Mice, 2);
}

TEST(InputFilter, KeysHeldAsSeenByTheProgram) {
  // When both filter tests run in one process this is a second call, so installing has to bear
  // repeating.
  InstallInputFilter();
  TCounter W;
  EXPECT_FALSE(IsKeyDown('Q'));
  SendKey(W, QEvent::KeyPress, Qt::Key_Q, 0);
  EXPECT_TRUE(IsKeyDown('Q'));
  SendKey(W, QEvent::KeyRelease, Qt::Key_Q, 0, true); // auto-repeat release: still held
  EXPECT_TRUE(IsKeyDown('Q'));
  SendKey(W, QEvent::KeyRelease, Qt::Key_Q, 0);
  EXPECT_FALSE(IsKeyDown('Q'));
  EXPECT_FALSE(IsKeyDown(VK_LBUTTON));
  EXPECT_EQ(CurrentShiftState(), TShiftState());
  EXPECT_FALSE(IsModifierDown());
}

TEST(WindowActivation, ForceForegroundRestoresAndActivates) {
  QWidget A, B;
  A.setGeometry(10, 10, 100, 100);
  B.setGeometry(200, 10, 100, 100);
  A.show();
  B.show();
  EXPECT_TRUE(ForceForegroundWindow(&A));
  EXPECT_TRUE(A.isActiveWindow());
  EXPECT_TRUE(ForceForegroundWindow(&A)); // already in front
  EXPECT_TRUE(ForceForegroundWindow(&B));
  EXPECT_FALSE(A.isActiveWindow());
  // A minimized window has to be restored as well as activated.
  A.showMinimized();
  EXPECT_TRUE(ForceForegroundWindow(&A));
  EXPECT_FALSE(A.isMinimized());
  // A window that was not shown is refused rather than made visible.
  QWidget Hidden;
  EXPECT_FALSE(ForceForegroundWindow(&Hidden));
  EXPECT_FALSE(ForceForegroundWindow(nullptr));
}

TEST(WindowActivation, ClickToActivateFormClicksItsCorner) {
  TCounter Other;
  // Other covers the screen origin and Form lies well away from it, so the two kinds of click
  // below land on different windows.
  Other.setGeometry(0, 0, 50, 50);
  Other.show();
  ForceForegroundWindow(&Other);
  QWidget Form;
  Form.setGeometry(300, 200, 120, 80);
  auto *Inside = new TCounter;
  // Form owns Inside from here on and deletes it. Inside fills the whole form, so a click anywhere
  // on the form reaches the counter at the same coordinates.
  Inside->setParent(&Form);
  Inside->setGeometry(0, 0, 120, 80);
  Form.show();
  // A known position, so that the check below can tell whether the pointer was put back after the
  // click.
  QCursor::setPos(5, 5);
  ClickToActivateForm(&Form, false);
  EXPECT_EQ(Inside->Presses, 1);
  // The last pixel inside a form of 120 by 80, counted from 0.
  EXPECT_EQ(Inside->LastPress, QPoint(119, 79));
  EXPECT_TRUE(Form.isActiveWindow());
  EXPECT_EQ(QCursor::pos(), QPoint(5, 5));
  // Any cursor set for the duration of the click must have been taken off again.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  ClickToActivateForm(&Form, true); // the screen origin lies on the other window: no click
  EXPECT_EQ(Inside->Presses, 1);
  EXPECT_EQ(Other.Presses, 0);
}
