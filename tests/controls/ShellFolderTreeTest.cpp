// The folder tree: expand arrows checked off the window's thread, folders made after a node was
// listed, and the colours of the selection and of a drop target while the tree has no focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "TestUtils.h"
#include "controls/ShellFolderTree.h"

using namespace twtest;

namespace {

bool ChecksDone(const TShellFolderTree &T) {
  QElapsedTimer Clock;
  Clock.start();
  while (T.ChecksPending() && Clock.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return !T.ChecksPending();
}

QTreeWidgetItem *Child(QTreeWidgetItem *Node, const QString &Name) {
  for (int I = 0; I < Node->childCount(); ++I)
    if (Node->child(I)->text(0) == Name)
      return Node->child(I);
  return nullptr;
}

bool Arrow(const QTreeWidgetItem *Node) {
  return Node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

} // namespace

TEST(ShellFolderTree, ArrowsOnlyWhereAFolderHasSubfolders) {
  TempDir D;
  for (const char *F : {"Full/inner", "Empty", "OnlyFiles", "OnlyHidden/.git"})
    ASSERT_TRUE(QDir().mkpath(D.file(F)));
  ASSERT_TRUE(WriteFile(D.file("OnlyFiles/a.jpg"), "x"));
  TShellFolderTree T;
  T.RootAt(D.path());
  ASSERT_TRUE(ChecksDone(T));
  QTreeWidgetItem *Root = T.topLevelItem(0);
  EXPECT_TRUE(Arrow(Root));
  EXPECT_TRUE(Arrow(Child(Root, "Full")));
  EXPECT_FALSE(Arrow(Child(Root, "Empty")));
  EXPECT_FALSE(Arrow(Child(Root, "OnlyFiles")));
  EXPECT_FALSE(Arrow(Child(Root, "OnlyHidden")));
  // Shown hidden folders count.
  T.SetShowHidden(true);
  T.RefreshNode(Root);
  ASSERT_TRUE(ChecksDone(T));
  EXPECT_TRUE(Arrow(Child(Root, "OnlyHidden")));

  // A folder made in a node not listed yet gives it an arrow at its refresh; the last one
  // removed takes it away.
  ASSERT_TRUE(QDir().mkpath(D.file("Empty/new")));
  T.RefreshNode(Child(Root, "Empty"));
  ASSERT_TRUE(ChecksDone(T));
  EXPECT_TRUE(Arrow(Child(Root, "Empty")));
  ASSERT_TRUE(QDir(D.file("Full/inner")).removeRecursively());
  T.RefreshNode(Child(Root, "Full"));
  ASSERT_TRUE(ChecksDone(T));
  EXPECT_FALSE(Arrow(Child(Root, "Full")));
}

TEST(ShellFolderTree, SelectsAFolderMadeAfterItsParentWasListed) {
  TempDir D;
  ASSERT_TRUE(QDir().mkpath(D.file("A")));
  TShellFolderTree T;
  T.RootAt(D.path());
  ASSERT_TRUE(T.SelectPath(D.file("A")));
  ASSERT_TRUE(QDir().mkpath(D.file("B/C")));
  EXPECT_TRUE(T.SelectPath(D.file("B/C")));
  EXPECT_EQ(T.SelectedFolder(), D.file("B/C/"));
  EXPECT_EQ(T.NodeOfFolder(D.file("B")), T.SelectedNode()->parent());
  // A folder that is not there leaves the deepest one that is selected.
  EXPECT_FALSE(T.SelectPath(D.file("B/C/gone")));
  EXPECT_EQ(T.SelectedFolder(), D.file("B/C/"));
}

TEST(ShellFolderTree, SelectionAndDropTargetKeepTheirColoursWithoutFocus) {
  TempDir D;
  for (const char *F : {"A", "B", "C"})
    ASSERT_TRUE(QDir().mkpath(D.file(F)));
  QWidget Window;
  auto *T = new TShellFolderTree(&Window);
  auto *Other = new QLineEdit(&Window);
  T->setGeometry(0, 0, 300, 200);
  Other->setGeometry(0, 210, 100, 20);
  Window.resize(300, 240);
  Window.show();
  Window.activateWindow();
  T->RootAt(D.path());
  ASSERT_TRUE(T->SelectPath(D.file("A")));
  Other->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(T->hasFocus());
  const QColor Drag(0xEC, 0x4C, 0x13);
  T->SetDropTarget(T->NodeOfFolder(D.file("C")), Drag);
  const QImage Shot = T->viewport()->grab().toImage();
  auto Inside = [&](const QString &Folder) {
    const QRect R = T->visualItemRect(T->NodeOfFolder(Folder));
    return Shot.pixelColor(R.right() - 2, R.center().y());
  };
  EXPECT_EQ(Inside(D.file("A")), T->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(Inside(D.file("C")), Drag);
  EXPECT_EQ(Inside(D.file("B")), T->palette().color(QPalette::Base));
  T->SetDropTarget(nullptr, Drag);
  EXPECT_EQ(T->DropTarget(), nullptr);
}
