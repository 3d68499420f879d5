// The crop board on the viewer's image: constraints from the paper list, snap-back, the print
// readout, the rule-of-thirds overlay, cropping in the viewer, to the clipboard and to files
// (re-encoded and lossless), and stepping through the list with the selection carried over.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "BoardSelection.h"
#include "viewer/Viewer.h"
#include "DialogAnswer.h"
#include "LosslessFixture.h"
#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "editing/CropBoard.h"
#include "editing/CropSelection.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"
#include "editing/Editing.h"

using namespace viewertest;
using namespace editingtest;

namespace {

QByteArray Bytes(const QString &FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

class CropBoardTest : public TViewerTest {
protected:
  void SetUp() override {
    TViewerTest::SetUp();
    TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Messages << Text;
      return int(mrOk);
    });
  }
  // Shows File (made Width x Height when it does not exist) with the paper entry Paper selected.
  void StartOn(const QString &Name, int Width, int Height, const QString &Paper = QStringLiteral("Free Hand")) {
    if (!QFile::exists(Dir.file(Name)))
      MakeImage(Dir.file(Name), Width, Height);
    Start([&](TProgramSettings &S) {
      QStringList Lines = {QStringLiteral("Free Hand")};
      Lines += QString(S.PaperSizeList).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      S.LastCropPaperSize = int(Lines.indexOf(Paper));
    });
    Show(Dir.file(Name));
  }
  // Opens the board through its command and runs Body while it is up.
  void WithBoard(const std::function<void(TCropBoard &)> &Body) {
    Opened = false;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      auto *Board = qobject_cast<TCropBoard *>(D);
      ASSERT_NE(Board, nullptr);
      Opened = true;
      Body(*Board);
    });
    Fr->Rooms().Editing().CropSelecting2Click();
    EXPECT_TRUE(Opened);
  }
  bool Opened = false;
  QStringList Messages;
};

} // namespace

TEST_F(CropBoardTest, PrintSizeEntriesSelectTheLargestRegionAndShowItsQuality) {
  StartOn("a.png", 1800, 1200, "6x4 inch");
  WithBoard([&](TCropBoard &B) {
    EXPECT_TRUE(Fr->Rooms().Editing().ModalToolOpen() && Fr->Rooms().View().GetNoReducedLoading());
    EXPECT_EQ(B.BaseCaption, "Crop Board  -  a.png  (1800 x 1200 = 2.16MP)  ");
    EXPECT_EQ(SelOf(*B.ImgView1), "0,0 1800x1200");
    EXPECT_EQ(B.DPIValue->text(), "300 (High Print Quality)");
    EXPECT_TRUE(B.DPIValue->styleSheet().contains("blue"));
    EXPECT_TRUE(B.BntOK->isEnabled() && B.BntOK->isDefault());
    EXPECT_EQ(B.SWidth->value(), 1800);
    // Flipped: 4 x 6 inches upright in the middle.
    B.ChkFlipRatio->click();
    EXPECT_EQ(SelOf(*B.ImgView1), "500,0 800x1200");
    EXPECT_EQ(B.DPIValue->text(), "200 (Medium Print Quality)");
    // A width typed with a ratio in force sets the height and keeps the centre.
    B.SWidth->setValue(400);
    EXPECT_EQ(B.SHeight->value(), 600);
    EXPECT_EQ(SelOf(*B.ImgView1), "700,300 400x600");
    EXPECT_TRUE(B.DPIValue->styleSheet().contains("red"));
    B.reject();
  });
  // Closing stores the paper entry and the flip.
  EXPECT_EQ(Settings().LastCropPaperSize, 10);
  EXPECT_TRUE(Settings().LastCropFlipRatio);
}

TEST_F(CropBoardTest, RatioSelectionsSnapBackAndPixelEntriesHoldTheirSize) {
  StartOn("a.png", 1000, 800, "4:3 ratio");
  WithBoard([&](TCropBoard &B) {
    EXPECT_EQ(SelOf(*B.ImgView1), "0,25 1000x750");
    EXPECT_FALSE(B.ChkFlipRatio->isHidden());
    EXPECT_TRUE(B.StandardSize->isHidden());
    // A drag that leaves the ratio snaps back to the last good selection; a small one stays.
    B.ImgView1->Select(10, 10, 310, 130);
    EXPECT_TRUE(B.AdjustSelTimer->isActive());
    B.AdjustSelTimerTimer();
    EXPECT_EQ(SelOf(*B.ImgView1), "0,25 1000x750");
    EXPECT_EQ(B.SWidth->value(), 1000);
    B.ImgView1->Select(10, 10, 110, 70);
    EXPECT_FALSE(B.AdjustSelTimer->isActive());

    // A fixed pixel size larger than the image takes the whole image and has no grips.
    B.PaperSizeList->setCurrentIndex(B.PaperSizeList->findText("800x600 pixel"));
    B.PaperSizeListClick();
    EXPECT_EQ(B.ImgView1->SelectionAspectRatio(), 0);
    EXPECT_EQ(SelOf(*B.ImgView1), "100,100 800x600");
    // An entry without a unit word keeps the constraint; free hand drops it.
    B.PaperSizeList->addItem("6x4");
    B.PaperSizeList->setCurrentIndex(B.PaperSizeList->count() - 1);
    B.PaperSizeListClick();
    EXPECT_EQ(B.ImgView1->SelectionAspectRatio(), 0);
    B.PaperSizeList->setCurrentIndex(0);
    B.PaperSizeListClick();
    EXPECT_EQ(B.ImgView1->SelectionAspectRatio(), -1);
    EXPECT_FALSE(B.StandardSize->isHidden());
    EXPECT_TRUE(B.DPIValue->isHidden());
    // Standard sizes: about the old centre; unparsed numbers give 800 x 600.
    B.StandardSize->setCurrentIndex(B.StandardSize->findText("640 x 480"));
    B.StandardSizeChange();
    EXPECT_EQ(SelOf(*B.ImgView1), "180,160 640x480");
    EXPECT_EQ(B.StandardSize->currentIndex(), 0);
    // Select None empties the fields and disables the crops.
    int Key = 'D';
    EXPECT_TRUE(B.FormKeyDown(Key, ssCtrl));
    EXPECT_EQ(SelOf(*B.ImgView1), "none");
    EXPECT_EQ(B.SWidth->value(), 0);
    EXPECT_FALSE(B.BntOK->isEnabled());
    B.reject();
  });
  Settings().LastCropPaperSize = -1;
}

TEST_F(CropBoardTest, PixelEntryOnASmallerImageTakesItWhole) {
  StartOn("a.png", 500, 400, "640x480 pixel");
  WithBoard([&](TCropBoard &B) {
    EXPECT_EQ(SelOf(*B.ImgView1), "0,0 500x400");
    EXPECT_EQ(B.ImgView1->SelectionAspectRatio(), 0);
  });
}

TEST_F(CropBoardTest, RuleOfThirdsLinesLieInsideTheSelection) {
  StartOn("a.png", 300, 300);
  WithBoard([&](TCropBoard &B) {
    TImgView &V = *B.ImgView1;
    V.resize(340, 340);
    V.SetZoom(100);
    V.SetBackground(clBlack);
    B.DarkDegreeBar->setValue(100);
    V.Select(30, 30, 120, 120); // screen 50..139 (centred with 20 pixels around)
    auto Frame = [&] { return V.viewport()->grab().toImage(); };
    const QImage Off = Frame();
    B.BntRuleOfThirds->click();
    EXPECT_EQ(V.Tag, 168);
    EXPECT_TRUE(Settings().CropBoardThumbOfThird);
    const QImage On = Frame();
    const int X0 = V.BmpToScrX(30), X1 = V.BmpToScrX(120) - 1, D = (X1 - X0) / 3;
    const int Y = V.BmpToScrY(75);
    for (int X = X0 + 1; X < X1; ++X) {
      const bool Line = X == X0 + D || X == X0 + 2 * D;
      EXPECT_EQ(On.pixel(X, Y) != Off.pixel(X, Y), Line) << X;
    }
    // Too small a selection: no lines.
    V.Select(30, 30, 35, 35);
    EXPECT_EQ(Frame(), [&] {
      B.BntRuleOfThirds->click();
      return Frame();
    }());
  });
}

TEST_F(CropBoardTest, CropCutsTheViewerImageWithThePrintResolution) {
  StartOn("a.png", 1800, 1200, "6x4 inch");
  WithBoard([&](TCropBoard &B) {
    B.SWidth->setValue(1500);
    EXPECT_EQ(SelOf(*B.ImgView1), "150,100 1500x1000");
    B.BntOKClick();
    EXPECT_EQ(B.result(), QDialog::Accepted);
  });
  EXPECT_EQ(SizeOf(Fr->Img), "1500x1000");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "CropSel");
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 250);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 250);
  EXPECT_FALSE(Fr->Img.Selected());
}

TEST_F(CropBoardTest, CropToClipboardCopiesTheSelectionAndStaysOpen) {
  StartOn("a.png", 200, 100);
  WithBoard([&](TCropBoard &B) {
    B.ImgView1->Select(10, 20, 60, 50);
    B.BntCopyClick();
    const QImage Clip = QApplication::clipboard()->image();
    EXPECT_EQ(Clip.size(), QSize(50, 30));
    EXPECT_EQ(B.result(), 0);
  });
  EXPECT_EQ(SizeOf(Fr->Img), "200x100");
}

TEST_F(CropBoardTest, CropToFileWritesTheSelectionAndNeverHalfAFile) {
  StartOn("a.png", 200, 100);
  Settings().NewImageSaveFormat = ".xyz";
  Settings().CropBoardAutoLoad = false;
  WithBoard([&](TCropBoard &B) {
    EXPECT_EQ(B.BntSaveAs->text(), "Crop to File");
    B.ImgView1->Select(10, 20, 60, 50);
    const QString Target = Dir.file("a_cr.jpg");
    {
      TDialogAnswer Answer(Target);
      EXPECT_TRUE(B.CropToFile());
      EXPECT_EQ(Answer.Proposed, QStringList{Target});
      EXPECT_EQ(Answer.Titles, QStringList{"Crop to File"});
    }
    EXPECT_EQ(QString(Settings().NewImageSaveFormat), ".jpg");
    TImgView Check;
    Check.IO()->LoadFromFile(Target);
    EXPECT_EQ(SizeOf(Check), "50x30");

    // Cancelled (a "No" to the overwrite question): the file stays as it was.
    const QByteArray Before = Bytes(Target);
    {
      TDialogAnswer Cancel;
      EXPECT_FALSE(B.CropToFile());
    }
    EXPECT_EQ(Bytes(Target), Before);

    // A failing write keeps the old file whole and says so.
    B.ImgView1->Select(0, 0, 100, 100);
    {
      TDialogAnswer Answer(Target);
      TPxSaveFault Fault;
      Fault.Kind = TPxSaveFault::sfWrite;
      Fault.Errno = ENOSPC;
      TPxSaveStream::SetTestFault(Fault);
      EXPECT_FALSE(B.CropToFile());
      TPxSaveStream::SetTestFault({});
    }
    EXPECT_EQ(Bytes(Target), Before);
    EXPECT_EQ(Messages.value(0), "Failed to save the file, it may be read-only or used by another program.\n"
                                 "No space left on device");
    EXPECT_TRUE(B.BntCancel->isEnabled() && B.BntSaveAs->isEnabled());
  });
}

TEST_F(CropBoardTest, SavingOverTheShownFileReloadsItKeepingTheSelection) {
  StartOn("a.png", 200, 100);
  Settings().CropBoardAutoLoad = false;
  WithBoard([&](TCropBoard &B) {
    B.ImgView1->Select(20, 10, 120, 60);
    TDialogAnswer Answer(Dir.file("a.png"));
    B.BntSaveAsClick();
    EXPECT_TRUE(B.SavedOverCurrent);
    TImgView Check;
    Check.IO()->LoadFromFile(Dir.file("a.png"));
    EXPECT_EQ(SizeOf(Check), "100x50");
    EXPECT_EQ(SizeOf(Fr->Img), "100x50");
    EXPECT_EQ(SizeOf(*B.ImgView1), "100x50");
    // The same-sized selection cannot fit: a 100 x 50 one in its place.
    EXPECT_EQ(SelOf(*B.ImgView1), "0,0 100x50");
  });
}

TEST_F(CropBoardTest, NextCarriesAFreeHandSelectionAndAutoAdvanceStopsAtTheEnd) {
  MakeImage(Dir.file("a.png"), 200, 100);
  MakeImage(Dir.file("b.png"), 100, 200);
  StartOn("a.png", 200, 100);
  OpenFolder();
  ASSERT_TRUE(Fr->Rooms().View().SelectAndShowFile(Dir.file("a.png")));
  Settings().CropBoardAutoLoad = true;
  WithBoard([&](TCropBoard &B) {
    B.ImgView1->Select(50, 25, 150, 75); // 100 x 50 in the middle
    int Key = VK_NEXT;
    B.ImgView1KeyDown(Key, {});
    ASSERT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
    EXPECT_EQ(SizeOf(*B.ImgView1), "100x200");
    EXPECT_EQ(SelOf(*B.ImgView1), "0,75 100x50");
    // Saved on the last image: the board stays there.
    TDialogAnswer Answer(Dir.file("b_cr.png"));
    B.BntSaveAsClick();
    EXPECT_TRUE(QFile::exists(Dir.file("b_cr.png")));
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("b.png"));
  });
}

TEST_F(CropBoardTest, UnsavedChangesHideTheSteppingButtons) {
  MakeImage(Dir.file("b.png"), 100, 200);
  StartOn("a.png", 200, 100);
  OpenFolder();
  ASSERT_TRUE(Fr->Rooms().View().SelectAndShowFile(Dir.file("a.png")));
  Fr->Img.Proc()->Negative();
  ASSERT_TRUE(Fr->HasUnsavedChanges());
  WithBoard([&](TCropBoard &B) {
    EXPECT_TRUE(B.BntNext->isHidden() && B.BntPrev->isHidden());
    int Key = VK_NEXT;
    B.ImgView1KeyDown(Key, {});
    EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.png"));
  });
}

TEST_F(CropBoardTest, LosslessCropOfAnOrientedJpegIsTheRegionSeen) {
  using namespace losslesstest;
  MakeBlockJpeg(Dir.file("a.jpg"), Oriented(6));
  const TFileStamp Stamp = SetKnownStamp(Dir.file("a.jpg"));
  StartOn("a.jpg", 0, 0, "6x4 inch");
  ASSERT_EQ(SizeOf(Fr->Img), "48x64");
  auto Shown = CropOf(*Fr->Img.PxBitmap(), 0, 0, 47, 63);
  WithBoard([&](TCropBoard &B) {
    EXPECT_TRUE(B.ChkJPEGLossless->isChecked());
    EXPECT_EQ(B.BntSaveAs->text(), "Lossless Crop to File");
    // The 6 x 4 region across the shown width, rows 16..47: stored block edges.
    B.ImgView1->Select(0, 16, 48, 48);
    {
      TDialogAnswer Answer(Dir.file("a_cr.jpg"));
      EXPECT_TRUE(B.CropToFile());
      EXPECT_EQ(Answer.Proposed, QStringList{Dir.file("a_cr.jpg")});
    }
    auto Out = DecodeStored(Dir.file("a_cr.jpg"), true);
    EXPECT_EQ(MaxDifference(*Out, *CropOf(*Shown, 0, 16, 47, 47)), 0);
    TImgView Check;
    Check.IO()->LoadFromFile(Dir.file("a_cr.jpg"));
    // 48 pixels printed 6 inches wide.
    EXPECT_EQ(Check.IO()->IOParams()->DPIX, 8);
    const TFileStamp Out2 = ReadFileStamp(Dir.file("a_cr.jpg"));
    EXPECT_NEAR((Out2.Sec - Stamp.Sec) + (Out2.NSec - Stamp.NSec) * 1e-9, 2.592, 0.001);

    // A failing tool: S01, the target untouched, no step.
    const QByteArray Before = Bytes(Dir.file("a_cr.jpg"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir("bin"));
    MakeScript(Dir.file("bin"), "jpegtran", "exit 1");
    const QByteArray OldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(Dir.file("bin")) + ':' + OldPath);
    {
      TDialogAnswer Answer(Dir.file("a_cr.jpg"));
      EXPECT_FALSE(B.CropToFile());
    }
    qputenv("PATH", OldPath);
    EXPECT_EQ(Bytes(Dir.file("a_cr.jpg")), Before);
    EXPECT_EQ(Messages, QStringList{"Failed to save the file, it may be read-only or used by another program.\n"
                                    "the lossless JPEG tool could not transform the file"});

    // After an edit the crop is re-encoded.
    Fr->Img.Proc()->Negative();
    B.DecideLosslessMode();
    EXPECT_FALSE(B.ChkJPEGLossless->isChecked());
    EXPECT_EQ(B.BntSaveAs->text(), "Crop to File");
  });
}
