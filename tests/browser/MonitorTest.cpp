// Folder monitor and removable drives: the watch on its own, the frame's rescan after outside
// changes, a vanished open folder, and volumes from an injected mount table.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "HistoryTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "platform/DirMonitor.h"
#include "platform/USBDetector.h"
#include "platform/base/Timer.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"

using namespace twtest;

namespace {

// Mounted volumes from the test while alive: "/" and the given roots.
class TFakeMounts {
public:
  QStringList Roots;
  TFakeMounts() {
    SetMountedVolumesSource([this] {
      std::vector<TMountedVolume> L{{"File System", "/"}};
      for (const QString &R : Roots)
        L.push_back({QDir(R).dirName(), R});
      return L;
    });
  }
  ~TFakeMounts() { SetMountedVolumesSource({}); }
};

// The browser on a folder of a.jpg and b.jpg, b.jpg selected, its rescans counted.
class WatchedFolder : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *N : {"a.jpg", "b.jpg"})
      WriteFile(D.file(N), "x");
    Win = StartedBrowser();
    Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(D.path());
    Fr->Rooms().ThumbLink().WaitForThumbThread();
    Fr->ListView->SetCurrentRow(1, true); // b.jpg
    Fr->Rooms().List().SetFolderEnumerator([this](const QString &F, const TScanOptions &O) {
      ++Scans;
      return EnumerateFolder(F, O);
    });
  }
  TempDir D;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
  int Scans = 0;
};

QStringList ChildNames(const QTreeWidgetItem *Node) {
  QStringList L;
  for (int I = 0; Node && I < Node->childCount(); ++I)
    L << Node->child(I)->text(0);
  return L;
}

} // namespace

TEST(Monitor, WatchReportsNamesAndTheFolderLeavingButNotSiblings) {
  TempDir D;
  QDir(D.path()).mkpath("watched");
  QDir(D.path()).mkpath("sibling");
  int Notices = 0;
  TMyDirMonitor M([&] { ++Notices; }, nullptr);
  M.SetWatch(D.file("watched"), false, 3);
  ASSERT_TRUE(M.Start());
  WriteFile(D.file("watched/new.jpg"), "x");
  EXPECT_TRUE(SettleUntil([&] { return Notices > 0; }));
  // A change beside the folder is not its own.
  Notices = 0;
  WriteFile(D.file("sibling/other.jpg"), "x");
  QDir(D.path()).mkdir("third");
  SettleUntil({}, 300);
  EXPECT_EQ(Notices, 0);
  // The folder renamed in its parent.
  ASSERT_TRUE(QDir(D.path()).rename("watched", "moved"));
  EXPECT_TRUE(SettleUntil([&] { return Notices > 0; }));
  // Stopped: silent.
  M.Stop();
  Notices = 0;
  WriteFile(D.file("moved/more.jpg"), "x");
  SettleUntil({}, 300);
  EXPECT_EQ(Notices, 0);
  // A folder that does not exist cannot be watched.
  TMyDirMonitor Missing([] {}, nullptr);
  Missing.SetWatch(D.file("nothing"), false, 3);
  EXPECT_FALSE(Missing.Start());
}

TEST_F(WatchedFolder, ABurstOfOutsideChangesIsOneRescanKeepingTheSelection) {
  for (int I = 0; I < 1000; ++I)
    WriteFile(D.file(QStringLiteral("n%1.jpg").arg(I, 4, 10, QLatin1Char('0'))), "x");
  EXPECT_TRUE(SettleUntil([&] { return Fr->ListView->Count() == 1002; }, 10000));
  SettleUntil({}, 1200); // no further rescan follows
  EXPECT_EQ(Scans, 1);
  EXPECT_EQ(Fr->Rooms().Nav().GetFocusedFilePath(), D.file("b.jpg"));
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({1}));
  EXPECT_EQ(ListedNames(*Fr).last(), "n0999.jpg");

  // Muted while the controls are disabled (a long operation runs).
  Fr->SetControlsEnabled(false);
  WriteFile(D.file("later.jpg"), "x");
  SettleUntil({}, 900);
  EXPECT_EQ(Scans, 1);
  Fr->SetControlsEnabled(true);
}

// Another program changes a file's permissions or times: no name changed, nothing to rescan.
TEST_F(WatchedFolder, AChmodOrTouchRescansNothingARenameDoes) {
  ASSERT_TRUE(QFile::setPermissions(D.file("a.jpg"), QFile::ReadOwner | QFile::WriteOwner));
  {
    QFile Touched(D.file("b.jpg"));
    ASSERT_TRUE(Touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  }
  SettleUntil({}, 1200);
  EXPECT_EQ(Scans, 0) << "rescanned after a permission or time change";
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>({1}));
  // A rename still is a change.
  ASSERT_TRUE(QDir(D.path()).rename("a.jpg", "c.jpg"));
  EXPECT_TRUE(SettleUntil([&] { return ListedNames(*Fr) == QStringList({"b.jpg", "c.jpg"}); }, 10000))
      << ListedNames(*Fr).join(u'|').toStdString();
  EXPECT_EQ(Scans, 1);
}

TEST(Monitor, TheTreeFollowsFoldersMadeAndRemovedOutside) {
  TempDir D;
  WriteFile(D.file("top/pics/a.jpg"), "x");
  QDir().mkpath(D.file("top/pics/old"));
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("top/pics"));
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  QTreeWidgetItem *Node = Fr->DirTree->SelectedNode();
  ASSERT_EQ(Fr->DirTree->SelectedFolder(), D.file("top/pics/"));
  Node->setExpanded(true);
  ASSERT_EQ(ChildNames(Node), QStringList({"old"}));
  // Through the folder monitor.
  QDir().mkpath(D.file("top/pics/made"));
  EXPECT_TRUE(SettleUntil([&] {
    return ChildNames(Fr->DirTree->SelectedNode()) == QStringList({"made", "old"});
  }));
  QDir(D.file("top/pics/old")).removeRecursively();
  EXPECT_TRUE(SettleUntil([&] { return ChildNames(Fr->DirTree->SelectedNode()) == QStringList({"made"}); }));
  // Through F5 (unwatched).
  Fr->Rooms().Nav().StopFolderMonitor();
  QDir().mkpath(D.file("top/pics/second"));
  SettleUntil({}, 100);
  ASSERT_EQ(ChildNames(Fr->DirTree->SelectedNode()), QStringList({"made"}));
  Fr->BntRefreshFolder->click();
  EXPECT_EQ(ChildNames(Fr->DirTree->SelectedNode()), QStringList({"made", "second"}));
  EXPECT_TRUE(SettleUntil([&] { return ListedNames(*Fr) == QStringList({"made", "second", "a.jpg"}); }));
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("top/pics/"));
}

TEST(Monitor, TheTreeStaysInStepWithTheList) {
  TempDir D;
  WriteFile(D.file("one/a.jpg"), "x");
  WriteFile(D.file("two/b.jpg"), "x");
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.file("one"));
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  // A folder made after its parent was listed, opened from the list: the tree follows.
  Fr->DirTree->SelectedNode()->setExpanded(true);
  Fr->Rooms().Nav().StopFolderMonitor();
  QDir().mkpath(D.file("one/new"));
  Fr->RefreshCurrentFolder();
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  const int New = static_cast<int>(ListedNames(*Fr).indexOf("new"));
  ASSERT_GE(New, 0);
  Fr->ListView->SetCurrentRow(New, true);
  QTest::keyClick(Fr->ListView->ActiveView(), Qt::Key_Return);
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("one/new/"); }));
  EXPECT_EQ(Fr->DirTree->SelectedFolder(), D.file("one/new/"));
  // A folder opened without the tree (as a start file's is): F5 keeps the open folder and the
  // tree catches up.
  Fr->Rooms().Nav().OpenFolderKeepTree(D.file("two"));
  ASSERT_EQ(Fr->DirTree->SelectedFolder(), D.file("one/new/"));
  Fr->BntRefreshFolder->click();
  SettleUntil({}, 300);
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.file("two/"));
  EXPECT_EQ(Fr->DirTree->SelectedFolder(), D.file("two/"));
}

TEST(Monitor, OpenFolderDeletedOrRenamedGoesToItsParent) {
  for (const bool Rename : {false, true}) {
    TempDir D;
    WriteFile(D.file("top/pics/a.jpg"), "x");
    auto Win = StartedBrowser();
    TMainFrame *Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(D.file("top/pics"));
    Fr->Rooms().ThumbLink().WaitForThumbThread();
    TMessageLog Messages;
    if (Rename)
      ASSERT_TRUE(QDir(D.file("top")).rename("pics", "renamed"));
    else
      ASSERT_TRUE(QDir(D.file("top/pics")).removeRecursively());
    EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().CurrentFolder() == D.file("top/"); })) << Rename;
    EXPECT_EQ(Messages.Shown, QStringList({QStringLiteral("Folder \"%1\" does not exist.").arg(D.file("top/pics/"))}));
    EXPECT_EQ(Fr->DirTree->SelectedFolder(), D.file("top/"));
    EXPECT_EQ(ListedNames(*Fr), Rename ? QStringList({"renamed"}) : QStringList());
  }
}

TEST(Monitor, DetectorReportsVolumesComingAndGoing) {
  QStringList Table{"/"};
  TUSBDetector Detector(nullptr, [&] { return Table; });
  QList<int> Changes;
  Detector.OnDeviceChange = [&](TUSBDetector *, int Change) { Changes << Change; };
  Detector.CheckMounts();
  EXPECT_TRUE(Changes.isEmpty());
  Table << "/media/stick";
  Detector.CheckMounts();
  Table = QStringList{"/"};
  Detector.CheckMounts();
  EXPECT_EQ(Changes, QList<int>({1, 0}));
  EXPECT_FALSE(Detector.Polling()); // the mount table is watched on Linux
}

TEST(Monitor, VolumesAppearUnderComputerAndAGoneOneLeavesForComputer) {
  TempDir D;
  WriteFile(D.file("stick/DCIM/a.jpg"), "x");
  TFakeMounts Mounts;
  auto Win = StartedBrowser();
  TMainFrame *Fr = Win->MainFrame();
  QTreeWidgetItem *Computer = Fr->Rooms().Nav().ComputerNode();
  ASSERT_TRUE(Computer);
  Computer->setExpanded(true);
  ASSERT_EQ(ChildNames(Computer), QStringList({"File System"}));

  // Mounted: after 3.5 s the check lists it under Computer.
  Mounts.Roots << D.file("stick");
  Fr->Rooms().Nav().USBDetector()->CheckMounts();
  ASSERT_TRUE(Fr->Rooms().Nav().USBTimer());
  EXPECT_EQ(Fr->Rooms().Nav().USBTimer()->Interval(), 3500);
  EXPECT_TRUE(Fr->Rooms().Nav().USBTimer()->Enabled());
  Fr->Rooms().Nav().USBTimerTimer();
  EXPECT_EQ(ChildNames(Computer), QStringList({"File System", "stick"}));
  EXPECT_FALSE(Fr->Rooms().Nav().USBTimer()->Enabled()); // found at once: no second look

  // An arrival not seen yet gets one more look 5 s later, and no third.
  Fr->Rooms().Nav().DeviceChanged(Fr->Rooms().Nav().USBDetector(), 1);
  Fr->Rooms().Nav().USBTimerTimer();
  EXPECT_EQ(Fr->Rooms().Nav().USBTimer()->Interval(), 5000);
  EXPECT_TRUE(Fr->Rooms().Nav().USBTimer()->Enabled());
  Fr->Rooms().Nav().USBTimerTimer();
  EXPECT_FALSE(Fr->Rooms().Nav().USBTimer()->Enabled());

  // Unmounted while a folder on it is open: Computer opens, the volume is gone from it.
  Fr->Rooms().Nav().GoToFolder(D.file("stick/DCIM"));
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  Mounts.Roots.clear();
  ASSERT_TRUE(QDir(D.file("stick")).removeRecursively());
  Fr->Rooms().Nav().USBDetector()->CheckMounts();
  EXPECT_EQ(Fr->Rooms().Nav().USBTimer()->Interval(), 2500);
  Fr->Rooms().Nav().USBTimerTimer();
  EXPECT_TRUE(SettleUntil([&] { return Fr->Rooms().Nav().VirtualFolder(); }));
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), "*");
  EXPECT_EQ(Fr->DirTree->SelectedNode(), Computer);
  EXPECT_EQ(ChildNames(Computer), QStringList({"File System"}));
  EXPECT_EQ(ListedNames(*Fr), QStringList({"File System"}));
}
