// The lossless crop of the viewer's selection: the region the user saw, also of an image shown
// turned by its EXIF orientation or still reduced; the shown file cropped over itself; a failing
// tool.

#include <QDir>
#include <QFile>

#include "DialogAnswer.h"
#include "ViewerProbe.h"
#include "LosslessFixture.h"
#include "ViewerFixture.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "editing/Editing.h"

using namespace viewertest;
using namespace losslesstest;
using namespace editingtest;

namespace {

class LosslessCropTest : public TViewerTest {
protected:
  // A 64 x 48 JPEG of 16-pixel blocks stored with Orientation 6, shown turned (48 x 64).
  void ShowOriented() {
    MakeBlockJpeg(Dir.file("a.jpg"), Oriented(6));
    Start();
    Show(Dir.file("a.jpg"));
    ASSERT_EQ(SizeOf(Fr->Img), "48x64");
    Shown = CropOf(*Fr->Img.PxBitmap(), 0, 0, 47, 63);
  }
  std::unique_ptr<TPxBitmap> Shown;
};

} // namespace

TEST_F(LosslessCropTest, TheRegionSeenOfAnOrientedImage) {
  ShowOriented();
  // Shown columns 16..31 and rows 16..47 are stored rows 16..31 and columns 16..47: block edges.
  Fr->Img.Select(16, 16, 32, 48);
  const QString Target = Dir.file("a_cr.jpg");
  ASSERT_TRUE(Fr->Rooms().Editing().LosslessCropSelection(Target));
  auto Out = DecodeStored(Target, true);
  EXPECT_EQ(SizeOf(Fr->Img), "48x64"); // another file: the view stays
  EXPECT_EQ(MaxDifference(*Out, *CropOf(*Shown, 16, 16, 31, 47)), 0);
  EXPECT_TRUE(Fr->Rooms().List().GetRescanPending());

  // Without AutoOrientation the image is shown as stored: the rectangle is taken as it is.
  Settings().AutoOrientation = false;
  Fr->ShowImageFile(Dir.file("a.jpg"), 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
  ASSERT_EQ(SizeOf(Fr->Img), "64x48");
  Fr->Img.Select(32, 16, 64, 32);
  ASSERT_TRUE(Fr->Rooms().Editing().LosslessCropSelection(Target));
  EXPECT_EQ(MaxDifference(*DecodeStored(Target), *CropOf(*DecodeStored(Dir.file("a.jpg")), 32, 16, 63, 31)),
            0);
}

TEST_F(LosslessCropTest, TheMenuCommandProposesTheCropNameAndCrops) {
  ShowOriented();
  Fr->Img.Select(16, 16, 32, 48);
  {
    TDialogAnswer Cancel;
    Fr->Rooms().Editing().JPEGLosslessCrop1Click();
    EXPECT_EQ(Cancel.Proposed, QStringList{Dir.file("a_cr.jpg")});
    EXPECT_EQ(Cancel.Titles, QStringList{"Save Selection As (JPEG Lossless)"});
  }
  EXPECT_FALSE(QFile::exists(Dir.file("a_cr.jpg")));
  ASSERT_TRUE(QDir(Dir.path()).mkdir("out"));
  TDialogAnswer Answer(Dir.file("out/b.jpg"));
  Fr->Rooms().Editing().JPEGLosslessCrop1Click();
  EXPECT_EQ(MaxDifference(*DecodeStored(Dir.file("out/b.jpg"), true), *CropOf(*Shown, 16, 16, 31, 47)), 0);
  // The next crop is proposed in the folder chosen last.
  Fr->Rooms().Editing().JPEGLosslessCrop1Click();
  EXPECT_EQ(Answer.Proposed.value(1), Dir.file("out/a_cr.jpg"));
}

TEST_F(LosslessCropTest, AnImageStillShownReducedIsCroppedAtFullSize) {
  ShowOriented();
  // The viewer holds a half-size first stage of the 48 x 64 image.
  Fr->Img.Proc()->Resample(24, 32, rfNearest);
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = 48;
  TViewerProbe::ReducedFromHeight(Fr->Rooms().View()) = 64;
  Fr->Img.Select(8, 8, 16, 24);
  const QString Target = Dir.file("a_cr.jpg");
  ASSERT_TRUE(Fr->Rooms().Editing().LosslessCropSelection(Target));
  EXPECT_EQ(MaxDifference(*DecodeStored(Target, true), *CropOf(*Shown, 16, 16, 31, 47)), 0);
}

TEST_F(LosslessCropTest, CroppingTheShownFileReloadsIt) {
  ShowOriented();
  Fr->Img.Select(16, 16, 32, 48);
  ASSERT_TRUE(Fr->Rooms().Editing().LosslessCropSelection(Fr->GetCurrentFile()));
  EXPECT_EQ(SizeOf(Fr->Img), "16x32");
  EXPECT_EQ(MaxDifference(*CropOf(*Fr->Img.PxBitmap(), 0, 0, 15, 31), *CropOf(*Shown, 16, 16, 31, 47)), 0);
}

TEST_F(LosslessCropTest, AFailingToolLeavesTheFileWholeAndSaysSo) {
  ShowOriented();
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrOk);
  });
  // A jpegtran first on PATH that fails.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("bin"));
  MakeScript(Dir.file("bin"), "jpegtran", "exit 1");
  const QByteArray OldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(Dir.file("bin")) + ':' + OldPath);
  const QByteArray Before = twtest::ReadFile(Fr->GetCurrentFile());
  Fr->Img.Select(16, 16, 32, 48);
  const bool Ok = Fr->Rooms().Editing().LosslessCropSelection(Fr->GetCurrentFile());
  qputenv("PATH", OldPath);
  EXPECT_FALSE(Ok);
  EXPECT_EQ(twtest::ReadFile(Fr->GetCurrentFile()), Before);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith("Failed to save the file, it may be read-only or used by another program.\n"))
      << Messages[0].toStdString();
  EXPECT_EQ(SizeOf(Fr->Img), "48x64");
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"a.jpg"}); // no temporary file left
}
