// A lossless crop keeps whole JPEG blocks: before saving, the crop board and the viewer's save
// dialog say where the saved area lies when the blocks move it, and the file holds that area.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

#include "LosslessFixture.h"
#include "DialogAnswer.h"
#include "ViewerFixture.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "editing/CropBoard.h"
#include "editing/Editing.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

using namespace viewertest;
using namespace losslesstest;

namespace {

class LosslessCropNoteTest : public TViewerTest {
protected:
  // A 160 x 128 JPEG of 16-pixel blocks, shown unturned.
  void ShowBlocks() {
    TJpegShape Shape;
    Shape.Width = 160;
    Shape.Height = 128;
    MakeBlockJpeg(Dir.file("b.jpg"), Shape);
    Start();
    Show(Dir.file("b.jpg"));
    ASSERT_EQ(SizeOf(Fr->Img), "160x128");
  }
  const QString Moved =
      QStringLiteral("A lossless crop keeps whole JPEG blocks: the file gets 64 x 48 from (16,80).");
};

} // namespace

TEST_F(LosslessCropNoteTest, TheBoardSaysWhereTheBlocksPutTheArea) {
  ShowBlocks();
  auto Stored = DecodeStored(Dir.file("b.jpg"));
  bool Opened = false;
  twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
    auto *B = qobject_cast<TCropBoard *>(D);
    ASSERT_NE(B, nullptr);
    Opened = true;
    ASSERT_TRUE(B->ChkJPEGLossless->isChecked());
    auto *Note = B->findChild<QLabel *>(QStringLiteral("LosslessNote"));
    ASSERT_NE(Note, nullptr);
    EXPECT_TRUE(Note->isVisibleTo(B));
    // Rows 75..122: the blocks take rows 80..127.
    B->ImgView1->Select(16, 75, 80, 123);
    EXPECT_EQ(Note->text(), Moved);
    {
      editingtest::TDialogAnswer Answer(Dir.file("b_cr.jpg"));
      ASSERT_TRUE(B->CropToFile());
    }
    EXPECT_EQ(MaxDifference(*DecodeStored(Dir.file("b_cr.jpg")), *CropOf(*Stored, 16, 80, 79, 127)), 0);
    // On the block grid: nothing to say.
    B->ImgView1->Select(32, 64, 96, 112);
    EXPECT_EQ(Note->text(), "");
  });
  Fr->Rooms().Editing().CropSelecting2Click();
  EXPECT_TRUE(Opened);
}

TEST_F(LosslessCropNoteTest, TheViewersSaveDialogSaysWhereTheBlocksPutTheArea) {
  ShowBlocks();
  auto Stored = DecodeStored(Dir.file("b.jpg"));
  Fr->Img.Select(16, 75, 80, 123);
  QString Note = QStringLiteral("none");
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    if (auto *L = D.findChild<QLabel *>(QStringLiteral("LosslessNote")))
      Note = L->text();
    D.FileName = Dir.file("v_cr.jpg");
    return true;
  });
  Fr->Rooms().Editing().JPEGLosslessCrop1Click();
  TImgFileDialog::SetTestHook(nullptr);
  EXPECT_EQ(Note, Moved);
  EXPECT_EQ(MaxDifference(*DecodeStored(Dir.file("v_cr.jpg")), *CropOf(*Stored, 16, 80, 79, 127)), 0);
}
