// Folder history and favourites: visits with Back and Forward, the history combo and its file,
// navigation from the combo, Clear, and the favourites.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "HistoryTestUtils.h"
#include "TestUtils.h"
#include "app/InputBox.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "browser/FolderNav.h"

using namespace twtest;

namespace {

// A, B, C, D, each holding 1.jpg and 2.jpg.
void MakeFolders(const TempDir &D) {
  for (const char *F : {"A", "B", "C", "D"})
    for (const char *N : {"1.jpg", "2.jpg"})
      WriteFile(D.file(QStringLiteral("%1/%2").arg(F, N)), "x");
}

QStringList Items(const TMyFolderListComboBox *C) {
  QStringList L;
  for (int I = 0; I < C->count(); ++I)
    L << C->itemText(I);
  return L;
}

// The start-up folder's visit forgotten.
void ResetVisits(TMainFrame &Fr) {
  Fr.Rooms().Nav().ClearVisitedFolders();
}

} // namespace

TEST(History, BackAndForwardWalkTheVisitsAndRestoreTheFocus) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  const QString A = D.file("A/"), B = D.file("B/"), C = D.file("C/");
  ResetVisits(*Fr);
  Fr->Rooms().Nav().GoToFolder(A);
  Fr->ListView->SetCurrentRow(1, true); // 2.jpg focused in A
  Fr->Rooms().Nav().GoToFolder(B);
  Fr->Rooms().Nav().GoToFolder(C);
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders(), QStringList({A, B, C}));
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), 2);
  EXPECT_TRUE(Fr->BntFolderPrev->isEnabled());
  EXPECT_FALSE(Fr->BntFolderNext->isEnabled());
  EXPECT_EQ(Fr->BntFolderPrev->toolTip(), "Back to B");
  EXPECT_EQ(Fr->BntFolderNext->toolTip(), "Forward");

  Fr->BntFolderPrev->click();
  Fr->BntFolderPrev->click();
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), A);
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), 0);
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders().size(), 3); // moving records no visit
  EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), A + "2.jpg");
  EXPECT_FALSE(Fr->BntFolderPrev->isEnabled());
  EXPECT_EQ(Fr->BntFolderPrev->toolTip(), "Back");
  EXPECT_EQ(Fr->BntFolderNext->toolTip(), "Forward to B");
  // Back at the start does nothing.
  Fr->BntFolderPrev->click();
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), 0);

  // A new folder from the middle drops the forward part.
  Fr->BntFolderNext->click();
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), B);
  Fr->Rooms().Nav().GoToFolder(D.file("D"));
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders(), QStringList({A, B, D.file("D/")}));
  EXPECT_FALSE(Fr->BntFolderNext->isEnabled());

  // Back over a deleted folder moves the position only.
  ASSERT_TRUE(QDir(B).removeRecursively());
  Fr->BntFolderPrev->click();
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), 1);
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("D/"));
  Fr->BntFolderPrev->click();
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), A);
}

TEST(History, VisitsAreExactAndStartAgainAfterAThousand) {
  TempDir D;
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  ResetVisits(*Fr);
  Fr->Rooms().Nav().RecordFolderVisit("/x/Pics/");
  Fr->Rooms().Nav().RecordFolderVisit("/x/Pics/"); // the same folder again: no entry
  Fr->Rooms().Nav().RecordFolderVisit("/x/pics/"); // another folder on a case-sensitive system
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders(), QStringList({"/x/Pics/", "/x/pics/"}));
  for (int I = 2; I < 1000; ++I)
    Fr->Rooms().Nav().RecordFolderVisit(QStringLiteral("/f%1/").arg(I));
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders().size(), 1000);
  Fr->Rooms().Nav().RecordFolderVisit("/last/");
  EXPECT_EQ(Fr->Rooms().Nav().VisitedFolders(), QStringList({"/last/"}));
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), 0);
  EXPECT_FALSE(Fr->BntFolderPrev->isEnabled());
}

TEST(History, ComboKeepsOneEntryPerFolderNewestFirst) {
  TempDir D;
  MakeFolders(D);
  QDir().mkpath(D.file("a"));
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->HistroyList->clear();
  for (const char *F : {"A", "B", "a", "A"})
    Fr->Rooms().Nav().GoToFolder(D.file(F));
  // "a" and "A" are two folders; A moved to the top.
  EXPECT_EQ(Items(Fr->HistroyList), QStringList({D.file("A/"), D.file("a/"), D.file("B/")}));
  EXPECT_EQ(Fr->HistroyList->currentIndex(), 0);
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), D.file("A/"));
  EXPECT_FALSE(Fr->HistroyList->itemIcon(0).isNull());
}

TEST(History, FileKeepsTheFiftyNewestAndReadsBothLineEnds) {
  TempDir D;
  TMyFolderListComboBox C;
  for (int I = 59; I >= 0; --I)
    C.AddFolderAtTop(QStringLiteral("/f%1/").arg(I));
  ASSERT_TRUE(C.SaveItemsToFile(D.file("HisFolderList.db"), 50));
  const QByteArray Bytes = ReadFile(D.file("HisFolderList.db"));
  EXPECT_TRUE(Bytes.startsWith("/f0/\r\n/f1/\r\n"));
  EXPECT_TRUE(Bytes.endsWith("/f49/\r\n"));
  EXPECT_EQ(Bytes.count("\r\n"), 50);

  // Read back: CR LF and LF, UTF-8; empty lines, lines holding a NUL and lines that are not
  // UTF-8 are left out.
  static const char Lines[] = "/one/\r\n/zw\xc3\xb6lf/\n\n/bad\0x/\r\n/\xff\xfe/\r\n/last/";
  WriteFile(D.file("h.db"), QByteArray(Lines, sizeof(Lines) - 1));
  C.LoadItemsFromFile(D.file("h.db"));
  EXPECT_EQ(Items(&C), QStringList({"/one/", QString::fromUtf8("/zw\xc3\xb6lf/"), "/last/"}));
  // A missing file changes nothing; an empty history writes an empty file.
  C.LoadItemsFromFile(D.file("missing.db"));
  EXPECT_EQ(C.count(), 3);
  C.clear();
  ASSERT_TRUE(C.SaveItemsToFile(D.file("h.db"), 50));
  EXPECT_EQ(ReadFile(D.file("h.db")), QByteArray());
  // A failed write leaves nothing half-written and says so.
  EXPECT_FALSE(C.SaveItemsToFile(D.file("no/such/folder/h.db"), 50));
}

TEST(History, ShutdownWritesTheHistoryFile) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->HistroyList->clear();
  Fr->Rooms().Nav().GoToFolder(D.file("A"));
  Fr->Rooms().Nav().GoToFolder(D.file("B"));
  Fr->SaveFrameSettings();
  EXPECT_EQ(ReadFile(Win->ConfigFolder() + "HisFolderList.db"),
            (D.file("B/") + "\r\n" + D.file("A/") + "\r\n").toUtf8());
}

TEST(History, NavigatingFromTheCombo) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("A"));
  TMessageLog Messages;
  // A folder that does not exist: S28, and the combo shows its first item again.
  Fr->Rooms().Nav().HistroyListNavigateUrl(Fr->HistroyList, D.file("gone/"));
  EXPECT_EQ(Messages.Shown, QStringList({QStringLiteral("Folder \"%1\" does not exist.").arg(D.file("gone/"))}));
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), D.file("A/"));
  // An existing one opens after the deferral.
  Fr->Rooms().Nav().HistroyListNavigateUrl(Fr->HistroyList, " " + D.file("B/") + " ");
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("B/"); }));
  // Enter on a typed folder opens it; on a missing one it says so.
  Fr->HistroyList->AssignUrl(D.file("C"));
  QTest::keyClick(Fr->HistroyList->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("C/"); }));
  Fr->HistroyList->AssignUrl(D.file("nope"));
  QTest::keyClick(Fr->HistroyList->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Messages.Shown.size(), 2);
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), D.file("C/"));
  // Picking an item raises the navigation with its text.
  Fr->HistroyList->setCurrentIndex(1);
  emit Fr->HistroyList->activated(1);
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("B/"); }));

  // With the tree rooted at A, a folder outside it is refused without a message.
  Fr->DirTree->RootAt(D.file("A"));
  Fr->Rooms().Nav().GoToFolder(D.file("A"));
  Messages.Shown.clear();
  Fr->Rooms().Nav().HistroyListNavigateUrl(Fr->HistroyList, D.file("D/"));
  SettleUntil({}, 100);
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("A/"));
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), D.file("A/"));
  EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST(History, ReturnInTheBoxIsTheBoxsEvenWhereFullScreenOwnsIt) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  // Shown as the program shows itself at start; the window system activates it.
  Win->ShowAtStart();
  ASSERT_TRUE(Win->isVisible());
  QApplication::setActiveWindow(Win.get());
  Fr->Rooms().Nav().GoToFolder(D.file("A"));
  QAction *Full = Win->findChild<QAction *>(QStringLiteral("FullScreen1"));
  ASSERT_TRUE(Full && Full->shortcuts().contains(QKeySequence(Qt::Key_Return)));
  QSignalSpy FullScreen(Full, &QAction::triggered);
  QLineEdit *Edit = Fr->HistroyList->lineEdit();
  Edit->setFocus();
  if (!Edit->hasFocus())
    GTEST_SKIP() << "no keyboard focus on this platform";
  Edit->selectAll();
  QTest::keyClicks(Edit, D.file("C"));
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("C/"); }));
  EXPECT_EQ(FullScreen.count(), 0);
  EXPECT_FALSE(Fr->IsFullScreen());
  // A missing folder is named, and the box shows the open folder again.
  TMessageLog Messages;
  Edit->setFocus();
  Edit->selectAll();
  QTest::keyClicks(Edit, D.file("nope"));
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Messages.Shown,
            QStringList({QStringLiteral("Folder \"%1\" does not exist.").arg(D.file("nope"))}));
  EXPECT_EQ(Fr->HistroyList->currentText(), D.file("C/"));
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("C/"));
  EXPECT_EQ(FullScreen.count(), 0);
}

TEST(History, ClearAsksThenEmptiesComboAndVisits) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("A"));
  Fr->Rooms().Nav().GoToFolder(D.file("B"));
  // The clear button sits right of the box, 26 pixels from the panel's right edge.
  Win->ShowAtStart(); // as the program starts
  ASSERT_TRUE(SettleUntil([&] { return Fr->HistroyListPanel->width() > 200; })); // the window laid out
  const int PanelWidth = Fr->HistroyListPanel->width();
  EXPECT_EQ(Fr->HistroyList->geometry().left(), 0);
  EXPECT_EQ(Fr->HistroyList->width(), PanelWidth - 29);
  EXPECT_EQ(Fr->BntClearHistory->geometry().left(), PanelWidth - 26);
  {
    TMessageLog No(mrNo);
    Fr->BntClearHistory->click();
    EXPECT_EQ(No.Shown, QStringList({"Do you want to clear the History List?"}));
    EXPECT_GT(Fr->HistroyList->count(), 0);
  }
  TMessageLog Yes(mrYes);
  Fr->BntClearHistory->click();
  EXPECT_EQ(Fr->HistroyList->count(), 0);
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), "");
  EXPECT_EQ(Fr->Rooms().Nav().VisitedIndex(), -1);
  EXPECT_TRUE(Fr->Rooms().Nav().VisitedFolders().isEmpty());
  EXPECT_FALSE(Fr->BntFolderPrev->isEnabled());
}

TEST(History, FavouritesOpenThroughTheCombo) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Win->Favorites().push_back({"A", D.file("A"), -1, {}});
  Win->Favorites().push_back({"Gone", D.file("gone"), -1, {}});
  TMessageLog Messages;
  Fr->Rooms().Nav().GoToFavorite(5); // no such favourite
  Fr->Rooms().Nav().GoToFavorite(-1);
  EXPECT_TRUE(Messages.Shown.isEmpty());
  Fr->Rooms().Nav().GoToFavorite(0);
  EXPECT_EQ(Fr->HistroyList->ReadUrl(), D.file("A/"));
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("A/"); }));
  Fr->Rooms().Nav().GoToFavorite(1);
  EXPECT_EQ(Messages.Shown.size(), 1);
  // The tree's Add to Favorites takes the folder under the menu.
  Fr->Rooms().Nav().SetTreeContext(D.file("B/"));
  const size_t Before = Win->Favorites().size();
  SetInputBoxHook([](const QString &, const QString &, QString &) { return true; });
  Fr->AddtoFavorites2->trigger();
  SetInputBoxHook(nullptr);
  ASSERT_EQ(Win->Favorites().size(), Before + 1);
  EXPECT_EQ(Win->Favorites().back().Location, D.file("B"));
}

// Ctrl+Alt+1 in the list opens favourite 1 although the main menu and the Favorites button's
// menu both show that key.
TEST(History, FavouriteKeyFromTheListOpensTheFavourite) {
  TempDir D;
  MakeFolders(D);
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Win->show();
  QApplication::setActiveWindow(Win.get());
  Fr->Rooms().Nav().SetTreeContext(D.file("A/"));
  SetInputBoxHook([](const QString &, const QString &, QString &) { return true; });
  Fr->AddtoFavorites2->trigger(); // both favourites menus are built again
  SetInputBoxHook(nullptr);
  ASSERT_EQ(Win->Favorites().size(), size_t(1));
  Fr->Rooms().Nav().GoToFolder(D.file("B"));
  QAbstractItemView *View = Fr->ListView->ActiveView();
  View->setFocus();
  QTest::keyClick(View, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("A/"); })) << Fr->Rooms().Nav().CurrentFolder().toStdString();
}
