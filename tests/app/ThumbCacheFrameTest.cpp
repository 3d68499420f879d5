// The frame with its thumbnail cache: a folder's first and second visit, changed files, the
// size change, the database button and the pause and resume sequences.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QKeyEvent>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ThumbPictures.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

using namespace twtest;

namespace {

void SettleUntil(const std::function<bool()> &Done) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < 20000 && !Done())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct TAnswers {
  QStringList Shown;
  int Answer = mrYes;
  TAnswers() {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Shown << Msg;
      return Answer;
    });
  }
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
};

// Count PNGs of W x H named a0.png, a1.png ... in D.
void MakePngs(const TempDir &D, int Count, int W, int H) {
  InitImageCore();
  TPxBitmap B;
  B.Allocate(W, H, pxRGB24);
  B.Fill(0x306090);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  for (int I = 0; I < Count; ++I)
    IO.SaveToFile(D.file(QStringLiteral("a%1.png").arg(I)));
  IO.SetAttachedPxBitmap(nullptr);
}

std::unique_ptr<TMainWin> Browser() {
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  Win->resize(1100, 700);
  return Win;
}

void PressListKey(QWidget *W, int Key) {
  QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier), Up(QEvent::KeyRelease, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Down);
  QCoreApplication::sendEvent(W, &Up);
}

int PictureWidth(TMainFrame &Fr, const TMyMCThumbnail &R) {
  TPxBitmap *P = Fr.ListView->Model()->Pictures().Picture(R);
  return P ? P->GetWidth() : -1;
}

int Ready(TMainFrame &Fr) {
  int N = 0;
  for (const TMyMCThumbnail *R : Fr.ListView->Model()->Records())
    N += R->ThumbReady ? 1 : 0;
  return N;
}

} // namespace

TEST(ThumbCacheFrame, FirstVisitMakesSecondVisitReadsChangedFilesAreMadeAgain) {
  TempDir D, Other;
  MakePngs(D, 6, 640, 480);
  TAnswers Answers;
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Ready(*Fr), 0);
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  ASSERT_EQ(Ready(*Fr), 6);
  const TMyMCThumbnail *R = Fr->ListView->Model()->Record(0);
  EXPECT_EQ(R->ImageType, 8);
  EXPECT_EQ(R->ImageWidth, 640);
  EXPECT_EQ(PictureWidth(*Fr, *R), 120);
  EXPECT_FALSE(Fr->ThumbPBar->isVisible());

  // One file changes, one goes; the second visit reads the rest before the list shows.
  MakePngs(Other, 1, 300, 200);
  QFile::remove(D.file("a2.png"));
  QFile::copy(Other.file("a0.png"), D.file("a2.png"));
  QFile::remove(D.file("a5.png"));
  Fr->Rooms().Nav().GoToFolder(Other.path());
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Ready(*Fr), 4); // a2.png waits for the thread
  EXPECT_FALSE(Fr->ListView->Model()->Record(2)->ThumbReady);
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  EXPECT_EQ(Ready(*Fr), 5);
  EXPECT_EQ(Fr->ListView->Model()->Record(2)->ImageWidth, 300);
  // The table holds one row per file, a5.png's dropped.
  TThumbCache &C = *Fr->Rooms().ThumbLink().ThumbCache();
  ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
  EXPECT_EQ(C.CacheDB->RecordCount(), 5);
  EXPECT_TRUE(Answers.Shown.isEmpty());
}

TEST(ThumbCacheFrame, SizeChangeRebuildsTheDatabaseAndTheCells) {
  TempDir D;
  MakePngs(D, 3, 400, 300);
  TAnswers Answers;
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  ASSERT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 120);

  Fr->Rooms().ThumbLink().ChangeThumbnailSize(2); // the size in use asks nothing
  EXPECT_TRUE(Answers.Shown.isEmpty());

  // A file that cannot be deleted: the error, the size stays.
  Fr->Rooms().ThumbLink().DeleteDBFile = [](const QString &) { return false; };
  Fr->Rooms().ThumbLink().ChangeThumbnailSize(4);
  EXPECT_EQ(Answers.Shown, QStringList({"Do you want to change the thumbnail size to 200 x 150 ?",
                                        "Failed to change thumbnail size. The thumbnail database file cannot be "
                                        "reset."}));
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 120);

  Answers.Shown.clear();
  Fr->Rooms().ThumbLink().DeleteDBFile = nullptr;
  Fr->Rooms().ThumbLink().ChangeThumbnailSize(4);
  EXPECT_EQ(Answers.Shown.size(), 1);
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 200);
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailHeight(), 150);
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  for (const TMyMCThumbnail *R : Fr->ListView->Model()->Records()) {
    EXPECT_TRUE(R->ThumbReady);
    EXPECT_EQ(PictureWidth(*Fr, *R), 200);
  }
  EXPECT_EQ(Fr->Rooms().ThumbLink().ReadDBSettings(), std::make_pair(9, 4));
  EXPECT_EQ(Fr->Rooms().ThumbLink().CountCachedFolders(), 1); // a fresh database: only this folder again
}

TEST(ThumbCacheFrame, SizeChangeWhileTheThreadWorksStopsItAndMakesEveryCellAgain) {
  TempDir D;
  MakePngs(D, 40, 400, 300); // enough that the thread cannot finish before it is held
  TAnswers Answers;
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // Held mid-way by the busy state: some cells made, the thread still running.
  SettleUntil([&] {
    if (Ready(*Fr) >= 1)
      Fr->FBusy = true;
    return Fr->FBusy.load();
  });
  ASSERT_NE(Fr->Rooms().ThumbLink().ThumbThread(), nullptr);
  ASSERT_LT(Ready(*Fr), 40);
  Fr->Rooms().ThumbLink().ChangeThumbnailSize(4); // as the settings dialog calls it
  EXPECT_EQ(Answers.Shown, QStringList("Do you want to change the thumbnail size to 200 x 150 ?"));
  EXPECT_EQ(Fr->Rooms().List().GetThumbnailWidth(), 200);
  EXPECT_EQ(Ready(*Fr), 0); // every cell waits for the new size
  Fr->FBusy = false;
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  ASSERT_EQ(Ready(*Fr), 40);
  for (const TMyMCThumbnail *R : Fr->ListView->Model()->Records())
    EXPECT_EQ(PictureWidth(*Fr, *R), 200);
  EXPECT_EQ(Fr->Rooms().ThumbLink().ReadDBSettings(), std::make_pair(9, 4));
  TThumbCache &C = *Fr->Rooms().ThumbLink().ThumbCache();
  ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
  EXPECT_EQ(C.CacheDB->RecordCount(), 40);
  EXPECT_EQ(C.CacheDB->FieldByName("width")->AsInteger(), 400);
}

TEST(ThumbCacheFrame, DatabaseButtonAndBusyState) {
  TempDir D;
  MakePngs(D, 2, 64, 48);
  TAnswers Answers;
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  // The thread pauses while the frame is busy; the button refuses while it works.
  Fr->PauseBackgroundWork(false);
  Fr->Rooms().Nav().GoToFolder(D.path());
  EXPECT_EQ(Ready(*Fr), 0);
  EXPECT_TRUE(Fr->FBusy);
  EXPECT_TRUE(Fr->FNoPreload);
  EXPECT_FALSE(Fr->ShellPanel->isEnabled());
  Fr->Rooms().ThumbLink().BntOptimizeDBClick();
  EXPECT_EQ(Answers.Shown, QStringList("Background thread is busy scanning the current folder, try it later!"));
  // Resuming while thumbnail work runs only marks the rescan.
  Fr->Rooms().List().ResetListState();
  Fr->Rooms().ThumbLink().SetThumbThreadBusy(true);
  Fr->ResumeBackgroundWork(false, 0);
  EXPECT_TRUE(Fr->Rooms().List().GetRescanPending());
  EXPECT_FALSE(Fr->FBusy);
  EXPECT_TRUE(Fr->ShellPanel->isEnabled());
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  EXPECT_EQ(Ready(*Fr), 2);

  Answers.Shown.clear();
  Fr->Rooms().ThumbLink().SetThumbDBEnabled(false);
  Fr->Rooms().ThumbLink().BntOptimizeDBClick();
  EXPECT_EQ(Answers.Shown, QStringList("Database is turned off. To turn on database again, go to the "
                                       "\"Thumbnail\" tab in Settings (Press F12)."));
  Fr->Rooms().ThumbLink().SetThumbDBEnabled(true);
  // Changing folder while thumbnails are made: the wait leaves nothing running and the
  // finished thread freed (the sanitizer checks the latter).
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  EXPECT_EQ(Fr->Rooms().ThumbLink().ThumbThread(), nullptr);
  EXPECT_TRUE(Fr->Rooms().ThumbLink().ThumbThreadDone());
  EXPECT_FALSE(Fr->Rooms().ThumbLink().ThumbThreadBusy());
}

TEST(ThumbCacheFrame, ScrollingBackToAnEvictedCellDrawsItFromTheCacheWithoutMakingItAgain) {
  TempDir D;
  MakePngs(D, 90, 200, 150);
  auto Win = Browser();
  Win->show();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  SettleUntil([&] { return Fr->Rooms().ThumbLink().ThumbThreadDone(); });
  ASSERT_EQ(Ready(*Fr), 90);
  TFileListModel *M = Fr->ListView->Model();
  TThumbPictures &Pictures = M->Pictures();
  QListView *V = Fr->ListView->IconView();
  ASSERT_GT(V->verticalScrollBar()->maximum(), V->viewport()->height()); // more than two screens
  // Room for one screen of pictures and a row.
  ASSERT_TRUE(Pictures.Picture(*M->Record(0)));
  Pictures.Limit = Pictures.BytesUsed() / Pictures.Count() * (Fr->Rooms().ThumbLink().CellsOnScreen() + 8);
  const TMyMCThumbnail *First = M->Record(0);
  const auto Drawn = [&] {
    const QImage Shot = V->viewport()->grab().toImage();
    const QRect Cell = V->visualRect(M->index(0, 0));
    return Shot.pixelColor(Cell.left() + 9 + 60, Cell.top() + 4 + 8 + 45);
  };
  const auto NearPicture = [](QColor C) {
    return std::abs(C.red() - 0x90) <= 4 && std::abs(C.green() - 0x60) <= 4 && std::abs(C.blue() - 0x30) <= 4;
  };
  EXPECT_TRUE(NearPicture(Drawn()));

  V->setFocus();
  PressListKey(V, Qt::Key_End);
  V->viewport()->grab(); // the last screen drawn: the first cells' pictures go
  EXPECT_GT(V->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(Pictures.Holds(*First));
  EXPECT_LE(Pictures.BytesUsed(), Pictures.Limit);

  PressListKey(V, Qt::Key_Home);
  EXPECT_EQ(V->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(NearPicture(Drawn())) << Drawn().name().toStdString();
  EXPECT_TRUE(Pictures.Holds(*First));
  // Read back from the cache: no thread ran, no row was added.
  EXPECT_EQ(Fr->Rooms().ThumbLink().ThumbThread(), nullptr);
  EXPECT_TRUE(First->ThumbReady);
  TThumbCache &C = *Fr->Rooms().ThumbLink().ThumbCache();
  ASSERT_TRUE(C.OpenFolderCache(D.path() + "/"));
  EXPECT_EQ(C.CacheDB->RecordCount(), 90);
}
