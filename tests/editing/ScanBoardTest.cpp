// The scan board against SANE's test backend: sources, DPI checks, the device's own mode at the
// typed DPI, failed and cancelled scans, turning with the selection, the results (viewer, file,
// close) and the maximise button outside full screen only.

#include <chrono>
#include <thread>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>

#include "BoardSelection.h"
#include "DialogAnswer.h"
#include "SaneTestConfig.h"
#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "editing/Editing.h"
#include "editing/ScanBoard.h"
#include "viewer/FullScreenRoom.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxTWainParams.h"
#include "platform/Messager.h"
#include "platform/SaneScanner.h"
#include "browser/FolderNav.h"

using namespace viewertest;
using namespace editingtest;

namespace {

// Each test gets its own SANE configuration through Config. Message boxes never wait for a user:
// the hook records their text in Asked and returns Answer. It reads Answer at the moment of the
// question, so a test may change the reply between two clicks.
class ScanBoardTest : public TViewerTest {
protected:
  void SetUp() override {
    TViewerTest::SetUp();
    TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Asked << Text;
      return Answer;
    });
  }
  void TearDown() override {
    // The row hook is static and may hold a pointer to the board of the finished test, so it is
    // removed before the rest is torn down.
    TSaneScanner::SetScanRowHook(nullptr);
    TViewerTest::TearDown();
  }
  // A board on the test backend (test.conf from TestConf when given).
  std::unique_ptr<TScanBoard> Board(const QByteArray &TestConf = {}) {
    if (!TestConf.isEmpty()) {
      twtest::WriteFile(Config.Path() + "/test.conf", TestConf);
      // The restart makes the backend read the configuration just written.
      TSaneScanner::Restart();
    }
    // A test may ask for several boards in a loop, but the viewer is started once.
    if (!Win)
      Start();
    auto B = std::make_unique<TScanBoard>(Fr, nullptr);
    // The board isn't run as a modal dialog here, so the step that belongs to showing it is called
    // by hand.
    B->FormShow();
    return B;
  }
  void Scan(TScanBoard &B, const QString &Dpi) {
    B.DPIEdit->setEditText(Dpi);
    B.BntScanClick();
  }
  twtest::TSaneConfig Config;
  QStringList Asked;
  int Answer = mrOk;
};

} // namespace

TEST_F(ScanBoardTest, SourcesAndTheDpiCheck) {
  auto B = Board("number_of_devices 2\n");
  EXPECT_EQ(B->ScannerList->count(), 2);
  // A number that is too small, a text that is no number and an empty box all have to end in the
  // same message, for scanning as well as for OK.
  for (const char *Bad : {"5", "abc", ""}) {
    Asked.clear();
    Scan(*B, Bad);
    EXPECT_EQ(Asked, QStringList{"DPI cannot be less than 10"}) << Bad;
    Asked.clear();
    B->BntOKClick();
    EXPECT_EQ(Asked, QStringList{"DPI cannot be less than 10"}) << Bad;
  }
  EXPECT_TRUE(B->ScanEmpty());
  EXPECT_EQ(B->result(), 0);
}

TEST_F(ScanBoardTest, NoDeviceMeansNoSource) {
  twtest::TSaneConfig Empty("");
  // The stored ID 3 fits none of the sources. The constructor alone has to set it to -1, as
  // FormShow isn't called here.
  Start([](TProgramSettings &S) { S.ScannerID = 3; });
  TScanBoard B(Fr, nullptr);
  EXPECT_EQ(B.ScannerList->count(), 0);
  EXPECT_EQ(Settings().ScannerID, -1);
  B.BntScanClick();
  EXPECT_EQ(Asked, QStringList{"No Source device selected."});
}

TEST_F(ScanBoardTest, TheDevicesModeStaysAndTheScanTakesTheResolutionItTook) {
  // A grey or black-and-white mode already set is kept; colour stays colour.
  const struct {
    // Lines added to the backend's configuration. The samples and bits next to them are what the
    // scan must deliver: 1 x 8 for grey, 1 x 1 for black and white, 3 x 8 for colour.
    const char *Conf;
    int Samples, Bits;
  } Modes[] = {{"mode Gray\n", 1, 8}, {"mode Gray\ndepth 1\n", 1, 1}, {"mode Color\n", 3, 8}};
  for (const auto &M : Modes) {
    SCOPED_TRACE(M.Conf);
    auto B = Board(QByteArray("number_of_devices 1\ntest-picture \"Color pattern\"\n") + M.Conf);
    Scan(*B, "24");
    ASSERT_FALSE(B->ScanEmpty()) << Asked.join(' ').toStdString();
    EXPECT_TRUE(Asked.isEmpty());
    const TIOParamsVals *P = B->ImgView1->IO()->IOParams();
    EXPECT_EQ(P->SAMPLESPERPIXEL, M.Samples);
    EXPECT_EQ(P->BITSPERSAMPLE, M.Bits);
    // A device may settle on another resolution than the 24 typed. The test takes the value from
    // the scan and requires the DPI box to show the same.
    const int Took = P->DPIX;
    EXPECT_GT(Took, 0);
    EXPECT_EQ(B->DPIEdit->currentText(), QString::number(Took));
    EXPECT_FALSE(B->ScanSaved);
    EXPECT_EQ(SelOf(*B->ImgView1), QStringLiteral("0,0 %1x%2")
                                       .arg(B->ImgView1->PxBitmap()->GetWidth())
                                       .arg(B->ImgView1->PxBitmap()->GetHeight()));
    EXPECT_TRUE(B->BntOK->isEnabled() && B->BntLeft->isEnabled());
  }
}

TEST_F(ScanBoardTest, FailedAndCancelledScansLeaveTheBoardAsItWas) {
  auto B = Board("number_of_devices 1\n");
  Scan(*B, "20");
  ASSERT_FALSE(B->ScanEmpty());
  // This state differs from that after a new scan, which selects the whole image and has ScanSaved
  // false. A failed scan that resets either one is therefore noticed.
  B->ImgView1->Select(1, 2, 11, 12);
  B->ScanSaved = true;
  const QString Before = SizeOf(*B->ImgView1);

  // A scanner gone mid-scan.
  TSaneScanner::SetFailAfterRows(3);
  // A scan at 100 instead of 20 would change the image's size, so a partly replaced picture shows
  // in the comparison.
  Scan(*B, "100");
  // The fault is static, so it is switched off before the next scan.
  TSaneScanner::SetFailAfterRows(-1);
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_TRUE(Asked[0].startsWith("The scan did not finish: ")) << Asked[0].toStdString();
  EXPECT_EQ(SizeOf(*B->ImgView1), Before);
  EXPECT_EQ(SelOf(*B->ImgView1), "1,2 10x10");
  EXPECT_TRUE(B->ScanSaved);
  EXPECT_TRUE(B->BntScan->isEnabled());

  // Cancel in the progress window: no message.
  Asked.clear();
  TScanBoard *Shown = B.get();
  TSaneScanner::SetScanRowHook([Shown](TSaneScanner &S, int) {
    // The hook runs on the scanning thread, while CancelScan belongs to the board's thread. The
    // blocking call waits until it has run there; used from the board's own thread it would
    // deadlock.
    QMetaObject::invokeMethod(Shown, [Shown] { Shown->CancelScan(); }, Qt::BlockingQueuedConnection);
    // Waiting for the flag makes sure the cancel has reached the scanner before the next row is
    // read. The limit of 5000 waits of a millisecond keeps a lost cancel from hanging the test.
    for (int I = 0; I < 5000 && !S.Cancelled(); ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  });
  Scan(*B, "100");
  EXPECT_TRUE(Asked.isEmpty()) << Asked.join(' ').toStdString();
  EXPECT_EQ(SizeOf(*B->ImgView1), Before);
  EXPECT_TRUE(B->BntScan->isEnabled());
}

TEST_F(ScanBoardTest, TurnsCarryTheSelectionAndSizesSelectAboutTheCentre) {
  auto B = Board("number_of_devices 1\n");
  Scan(*B, "20");
  ASSERT_FALSE(B->ScanEmpty());
  TPxBitmap *P = B->ImgView1->PxBitmap();
  // The scan is replaced by a white 100 x 80 image so that the positions below don't depend on the
  // device.
  P->Allocate(100, 80, pxRGB24);
  P->Fill(0xFFFFFF);
  P->GetPixelRGB24Address(10, 5)->r = 0; // a marked pixel in the selection's corner
  B->ImgView1->Update();
  B->ImgView1->Select(10, 5, 30, 15); // (10, 5)-(29, 14)
  B->RotateScan(90);
  EXPECT_EQ(SizeOf(*B->ImgView1), "80x100");
  // Turned left: (5, 100 - 1 - 29)-(14, 100 - 1 - 10).
  EXPECT_EQ(SelOf(*B->ImgView1), "5,70 10x20");
  // A left turn takes (x, y) to (y, width - 1 - x), so the mark at (10, 5) arrives at (5, 100 - 1
  // - 10) = (5, 89).
  EXPECT_EQ(P->GetPixelRGB24Address(5, 89)->r, 0);
  EXPECT_EQ(B->SWidth->value(), 10);

  B->StandardSize->setCurrentIndex(B->StandardSize->count() - 1);
  B->StandardSizeChange();
  EXPECT_EQ(SelOf(*B->ImgView1), "0,0 80x100");
  B->StandardSize->setCurrentIndex(B->StandardSize->findText("120 x 90"));
  B->StandardSizeChange();
  // The size 120 x 90 doesn't fit the 80 x 100 image, so its width is cut to 80. The height stays
  // 90 and is centred, starting at (100 - 90) / 2 = 5.
  EXPECT_EQ(SelOf(*B->ImgView1), "0,5 80x90");
}

TEST_F(ScanBoardTest, ResultsReachTheViewerTheClipboardAndFiles) {
  auto B = Board("number_of_devices 1\n");
  Scan(*B, "20");
  ASSERT_FALSE(B->ScanEmpty());
  const int Dpi = B->DPIEdit->currentText().toInt();
  // This selection is 20 x 10, the size expected of both the file and the viewer's image below.
  B->ImgView1->Select(2, 3, 22, 13);

  // Copy alone does not count as saved.
  B->BntCopyClick();
  Answer = mrNo;
  B->reject();
  EXPECT_EQ(Asked, QStringList{"This scan has NOT been saved, close without saving?"});
  EXPECT_EQ(B->result(), 0);

  // Saved to a file named by the clock.
  B->Now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
  Fr->Rooms().Nav().SetOpenFolder(Dir.path() + "/");
  {
    TDialogAnswer Save(Dir.file("scan.png"));
    B->BntSaveAsClick();
    EXPECT_EQ(Save.Proposed, QStringList{Dir.file("2024-05-06_070809.png")});
  }
  TImgView Check;
  Check.IO()->LoadFromFile(Dir.file("scan.png"));
  EXPECT_EQ(SizeOf(Check), "20x10");
  EXPECT_TRUE(B->ScanSaved);

  // A save under a name whose folder is a file fails and says why on the next line.
  twtest::WriteFile(Dir.file("blk.png"), "a file");
  Asked.clear();
  {
    TDialogAnswer Save(Dir.file("blk.png/scan.png"));
    B->BntSaveAsClick();
  }
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_EQ(Asked[0], "Failed to save the file, it may be read-only or used by another program.\nNot a directory");

  // Cancel at the viewer's save question keeps the whole scan.
  const QString Whole = SizeOf(*B->ImgView1);
  Fr->Img.PxBitmap()->Allocate(4, 4, pxRGB24);
  // The change gives the viewer something unsaved, so that OK has to ask before it replaces the
  // image.
  Fr->Img.Proc()->Negative();
  ASSERT_TRUE(Fr->HasUnsavedChanges());
  Answer = mrCancel;
  B->BntOKClick();
  // OK passes on just the selection, so the size shows that the scan wasn't cropped before the
  // question was answered.
  EXPECT_EQ(SizeOf(*B->ImgView1), Whole);
  EXPECT_EQ(B->result(), 0);

  // OK: a new unnamed BMP-type image of the selection at the DPI.
  Answer = mrNo;
  B->BntOKClick();
  EXPECT_EQ(B->result(), QDialog::Accepted);
  EXPECT_EQ(SizeOf(Fr->Img), "20x10");
  EXPECT_TRUE(Fr->GetCurrentFile().isEmpty());
  EXPECT_EQ(Fr->Img.IO()->IOParams()->FILETYPE, ioBMP);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, Dpi);
  EXPECT_EQ(Settings().ScannerDPI, Dpi);
}

TEST_F(ScanBoardTest, TheMaximiseButtonShowsOutsideFullScreenOnly) {
  Start();
  for (bool Full : {true, false}) {
    SCOPED_TRACE(Full ? "full screen" : "windowed");
    // Toggling only when the state differs makes each round independent of the one before.
    if (Fr->IsFullScreen() != Full)
      Fr->Rooms().Full().ToggleFullScreen();
    ASSERT_EQ(Fr->IsFullScreen(), Full);
    bool Opened = false;
    {
      twtest::TModalForms Forms(int(mrCancel), [&](QDialog *D) {
        if (D->objectName() != u"ScanBoard")
          return;
        // The flag proves that the callback saw the board. Without it the test would pass when no
        // board opened, since the checks inside would never run.
        Opened = true;
        EXPECT_EQ(D->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), !Full);
        EXPECT_TRUE(D->windowFlags().testFlag(Qt::WindowCloseButtonHint));
      });
      Fr->Rooms().Editing().Acquire1Click();
    }
    EXPECT_TRUE(Opened);
  }
}
