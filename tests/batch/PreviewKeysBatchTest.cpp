// The keys of the batch previews' picture views, pressed on the view as a user does: the
// conversion preview, "Design and Preview" and the format options' previews.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QTimer>

#include "ConvertFixture.h"
#include "TestUtils.h"
#include "batch/AOPreview.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "batch/PreviewForAdjustments.h"
#include "batch/fIOPreviews.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"

using namespace twtest;

// Runner is handed the window that RunViewImage makes, and the keys are pressed from inside that
// call. Ran shows at the end that the lambda was reached, since its checks would otherwise be
// skipped silently.
TEST(BatchPreviewKeys, ViewImageScrollsZoomsAndStepsByKeysOnThePicture) {
  TempDir Dir;
  QDir(Dir.path()).mkpath("src");
  // At 900 by 700 the pictures are larger than the 400 by 350 window, which leaves room to scroll
  // 100 pixels both ways at 100 %.
  WriteImage(Dir.file("src/a.png"), 900, 700);
  WriteImage(Dir.file("src/b.png"), 900, 700);
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  Window.previewZ0_100 = true;
  Window.ConvertTab->OpenSourceFolder(Dir.file("src"));
  ASSERT_EQ(Window.ConvertTab->ShellList->Count(), 2);
  bool Ran = false;
  // A failed ASSERT in here leaves only the lambda, so the test still goes on to clear Runner.
  TAOPreview::Runner() = [&](TAOPreview &P) {
    Ran = true;
    P.setWindowState(Qt::WindowNoState); // it opens maximised
    P.resize(400, 350);
    P.show();
    // The picture comes once the window's own timer has fired after showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !P.Timer1->isActive() && P.FShownName == "a.png"; }, 10000));
    ASSERT_EQ(P.Img->Zoom(), 100);
    P.Img->setFocus();
    P.Img->SetViewXY(0, 0);
    QTest::keyClick(P.Img, Qt::Key_Right);
    EXPECT_EQ(P.Img->ViewX(), 100);
    QTest::keyClick(P.Img, Qt::Key_Down);
    EXPECT_EQ(P.Img->ViewY(), 100);
    QTest::keyClick(P.Img, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(P.Img->Zoom(), 100);
    QTest::keyClick(P.Img, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(P.Img->Zoom(), 100);
    // Page Down and Page Up change the file in this window; in "Design and Preview" Page Down
    // scrolls the picture instead.
    QTest::keyClick(P.Img, Qt::Key_PageDown);
    EXPECT_EQ(P.FShownName, "b.png");
    QTest::keyClick(P.Img, Qt::Key_PageUp);
    EXPECT_EQ(P.FShownName, "a.png");
    QTest::keyClick(P.Img, Qt::Key_Escape);
    EXPECT_FALSE(P.isVisible());
  };
  TAOPreview::RunViewImage(&Window, 0, Window.ConvertTab->ShellList->Model()->Record(0)->FullPath());
  // The stored lambda refers to locals of this test, so it must be gone before they are.
  TAOPreview::Runner() = nullptr;
  EXPECT_TRUE(Ran);
}

TEST(BatchPreviewKeys, DesignAndPreviewScrollsAndZoomsByKeysOnThePicture) {
  TempDir Dir;
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  WriteImage(Dir.file("p.jpg"), 1600, 1200);
  ASSERT_TRUE(Window.ConvertTab->InputList->AddPaths(nullptr, {Dir.file("p.jpg")}));
  TAdvancedOptionsWindow *Options = Window.ConvertTab->AdvancedOptionsWindow();
  Options->FormShow();
  bool Ran = false;
  PreviewForAdjustmentsRunner() = [&](TPreviewForAdjustments &P) {
    Ran = true;
    P.show();
    TImgView *V = P.Img;
    V->setFocus();
    // Keypad 0 fits the picture to the view. At 1600 by 1200 it has to shrink for that, hence a
    // zoom below 100.
    QTest::keyClick(V, Qt::Key_0, Qt::KeypadModifier);
    const double Fit = V->Zoom();
    ASSERT_LT(Fit, 100);
    QTest::keyClick(V, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(V->Zoom(), Fit);
    // This is the minus of the main keyboard, while the plus above came from the keypad. One step
    // out must land exactly on the zoom that one step in started from.
    QTest::keyClick(V, Qt::Key_Minus);
    EXPECT_EQ(V->Zoom(), Fit);
    QTest::keyClick(V, Qt::Key_1, Qt::KeypadModifier);
    ASSERT_EQ(V->Zoom(), 100);
    // Scrolling starts from the top left corner, so the positions below equal the step sizes: 500
    // for a page and 100 for an arrow.
    V->SetViewXY(0, 0);
    QTest::keyClick(V, Qt::Key_PageDown);
    EXPECT_EQ(V->ViewY(), 500);
    QTest::keyClick(V, Qt::Key_Right);
    EXPECT_EQ(V->ViewX(), 100);
    P.accept();
  };
  QTest::mouseClick(Options->BntEffectsPreview, Qt::LeftButton);
  PreviewForAdjustmentsRunner() = nullptr;
  EXPECT_TRUE(Ran);
}

TEST(BatchPreviewKeys, FormatOptionsPreviewZoomsByKeysOnThePicture) {
  InitImageCore();
  TIOParamsVals Params;
  Params.FILETYPE = ioJPEG;
  Params.JPEG_QUALITY = 80;
  Params.SAMPLESPERPIXEL = 3;
  Params.BITSPERSAMPLE = 8;
  // Params and Image are declared before D and so outlive it, which matters because D keeps a
  // pointer to Params.
  TPxBitmap Image(1200, 900, pxRGB24);
  Image.Fill(RGB(90, 140, 200));
  TfIOPreviews D;
  D.Params = &Params;
  ASSERT_TRUE(D.SelectPages(ppCurrent));
  D.SetImage(&Image);
  D.Img1->IO()->AssignParams(&Params);
  D.FormActivate();
  D.resize(700, 500);
  D.show();
  TImgView *V = D.Img1;
  V->setFocus();
  QTest::keyClick(V, Qt::Key_0, Qt::KeypadModifier);
  // The view cannot be wider than the 700 pixel dialog, so a picture 1200 wide fits at about 58 %
  // at most.
  const double Fit = V->Zoom();
  ASSERT_LT(Fit, 100);
  // Plus comes from the main keyboard and minus from the keypad here, the reverse of the previous
  // test.
  QTest::keyClick(V, Qt::Key_Plus);
  EXPECT_GT(V->Zoom(), Fit);
  QTest::keyClick(V, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(V->Zoom(), Fit);
  QTest::keyClick(V, Qt::Key_2, Qt::KeypadModifier);
  EXPECT_EQ(V->Zoom(), 200);
  D.reject();
}
