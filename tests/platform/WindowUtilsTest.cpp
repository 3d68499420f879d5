/*
 * Checks the window helpers on real Qt widgets and menus: painting locks, focus, cursor hits,
 * label colours, list swaps and menu copying. Every test builds its own widgets and reads the
 * outcome back through Qt. The focus and cursor tests also lean on state the whole desktop shares,
 * the active window and the pointer, so they set it before they look. Menu handlers report through
 * locals captured by reference.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"

TEST(WindowUtils, RedrawOnlyForCreatedWindows) {
  QWidget Never;
  SetWindowRedraw(&Never, true);
  // Never has no native window yet; the call must neither create one nor turn its updates off.
  EXPECT_FALSE(Never.testAttribute(Qt::WA_WState_Created));
  EXPECT_TRUE(Never.updatesEnabled());
  SetWindowRedraw(nullptr, true);

  QWidget Shown;
  auto *Child = new QLabel("x", &Shown);
  Shown.show();
  // True locks painting and false releases it, the reverse of Qt's updatesEnabled; Qt hands the
  // state down to the child.
  SetWindowRedraw(&Shown, true);
  EXPECT_FALSE(Shown.updatesEnabled());
  EXPECT_FALSE(Child->updatesEnabled());
  SetWindowRedraw(&Shown, false);
  EXPECT_TRUE(Child->updatesEnabled());
}

TEST(WindowUtils, SafeSetFocusSkipsUnfocusableControls) {
  QWidget Form;
  auto *L = new QVBoxLayout(&Form);
  auto *A = new QLineEdit, *B = new QLineEdit;
  L->addWidget(A);
  L->addWidget(B);
  Form.show();
  // A widget has focus only while its window is active, so nothing below means anything if this
  // fails.
  ASSERT_TRUE(ForceForegroundWindow(&Form));
  SafeSetFocus(B);
  EXPECT_TRUE(B->hasFocus());
  B->setEnabled(false);
  SafeSetFocus(B);
  SafeSetFocus(A);
  EXPECT_TRUE(A->hasFocus());
  // Declared after Form, so it is destroyed first and leaves Form's children; otherwise Form would
  // delete a stack object.
  QLineEdit Hidden(&Form);
  Hidden.hide();
  SafeSetFocus(&Hidden);
  EXPECT_TRUE(A->hasFocus());
}

TEST(WindowUtils, CursorAgainstControlsAndPanels) {
  QWidget Panel;
  Panel.setGeometry(100, 100, 200, 50);
  Panel.show();
  struct Case {
    QPoint Pos;
    int Height;
    bool Over, Outside;
  };
  // The panel spans x 100 to 300 and y 100 to 150, ends included. A Height of 80 stretches the
  // range down to 180, so y 151 is no longer outside, though still not over the control.
  const Case Cases[] = {
      {{150, 120}, 0, true, false}, {{300, 150}, 0, true, false}, // right and bottom edges belong to it
      {{301, 120}, 0, false, true}, {{99, 120}, 0, false, true},
      {{150, 151}, 0, false, true}, {{150, 151}, 80, false, false}, // Height 0 means the panel's own
      {{150, 99}, 80, false, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Pos.x() << "," << C.Pos.y() << " h" << C.Height);
    QCursor::setPos(C.Pos);
    EXPECT_EQ(IsCursorOverControl(&Panel), C.Over);
    EXPECT_EQ(IsCursorOutsidePanel(&Panel, C.Height), C.Outside);
    EXPECT_EQ(SafeGetCursorPos(), TPoint(C.Pos.x(), C.Pos.y()));
  }
}

TEST(WindowUtils, LabelColoursByTag) {
  QWidget Form;
  auto *Plain = new QLabel("a", &Form);
  auto *Box = new QWidget(&Form);
  auto *Tagged = new QLabel("b", Box);
  // This Tag selects the second colour. The label sits inside Box, so the search has to go deeper
  // than Form's direct children.
  Tagged->setProperty("Tag", 18298);
  SetLabelColors(&Form, clRed, clBlue);
  EXPECT_EQ(Plain->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Tagged->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST(WindowUtils, SwapListItemsKeepsAllTheirData) {
  QListWidget List;
  for (const char *T : {"one", "two", "three"}) {
    auto *I = new QListWidgetItem(T, &List);
    I->setData(Qt::UserRole, QString(T).toUpper());
  }
  SwapListViewItems(&List, 0, 2);
  EXPECT_EQ(List.item(0)->text(), "three");
  EXPECT_EQ(List.item(0)->data(Qt::UserRole).toString(), "THREE");
  EXPECT_EQ(List.item(2)->text(), "one");
  // Three items make 2 the last valid index.
  SwapListViewItems(&List, 0, 3); // outside: nothing
  EXPECT_EQ(List.item(0)->text(), "three");
  EXPECT_TRUE(List.updatesEnabled());

  QTreeWidget Report;
  Report.setColumnCount(3);
  new QTreeWidgetItem(&Report, QStringList{"Editor", "/usr/bin/ed", "(filename)"});
  new QTreeWidgetItem(&Report, QStringList{"Viewer", "/usr/bin/eog", "-f (filename)"});
  // The tree is swapped with the higher index first, and every column has to move along with its
  // row.
  SwapListViewItems(&Report, 1, 0);
  EXPECT_EQ(Report.topLevelItem(0)->text(2), "-f (filename)");
  EXPECT_EQ(Report.topLevelItem(1)->text(0), "Editor");
}

TEST(WindowUtils, AddAndCopyMenuItems) {
  QMenu Source, Target;
  QObject *Clicked = nullptr;
  QAction *First = AddMenuItem(&Source, "First", true, [&](QObject *S) { Clicked = S; });
  First->setProperty("Tag", 11);
  First->setShortcut(QKeySequence("Ctrl+E"));
  AddMenuItem(&Source, "-", false, nullptr);
  QAction *Plain = Source.addAction("Plain");
  Plain->setProperty("Tag", 12);
  Plain->setProperty("ImageIndex", 0);
  int PlainRuns = 0;
  // Connected directly to the action, without AddMenuItem: the copy has to pass its trigger on to
  // the source for this to count.
  QObject::connect(Plain, &QAction::triggered, [&] { ++PlainRuns; });

  CopyMenuItems(5, &Source, &Target);
  EXPECT_TRUE(Target.actions().isEmpty());
  CopyMenuItems(0, &Source, &Target);
  const QList<QAction *> Copies = Target.actions();
  ASSERT_EQ(Copies.size(), 3);
  EXPECT_EQ(Copies[0]->text(), "First");
  EXPECT_EQ(Copies[0]->property("Tag").toInt(), 11);
  EXPECT_EQ(Copies[0]->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_TRUE(Copies[1]->isSeparator());
  EXPECT_FALSE(Copies[2]->property("ImageIndex").isValid()); // index 0 is not copied
  Copies[0]->trigger();
  EXPECT_EQ(Clicked, Copies[0]); // the handler sees the copy
  Copies[2]->trigger();
  EXPECT_EQ(PlainRuns, 1);

  // A menu item as parent gets a sub-menu.
  QAction *Sub = AddMenuItem(First, "Sub", true, [&](QObject *S) { Clicked = S; });
  ASSERT_NE(First->menu(), nullptr);
  EXPECT_EQ(First->menu()->actions().value(0), Sub);
  Sub->trigger();
  EXPECT_EQ(Clicked, Sub);

  // The handler's owner ends the connection when it goes.
  Clicked = nullptr;
  auto *Owner = new QObject;
  QAction *Owned = AddMenuItem(
      &Source, "Owned", true, [&](QObject *S) { Clicked = S; }, Owner);
  delete Owner;
  Owned->trigger();
  EXPECT_EQ(Clicked, nullptr);
}
