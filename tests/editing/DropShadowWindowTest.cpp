// The drop shadow dialog: the size-preserving crop, the sizes with and without it, the settings
// read (damaged values replaced) and stored by OK only, and "Preview" starting from the
// unprocessed image each time.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

#include "EditDialogFixture.h"
#include "ViewerFixture.h"
#include "app/SettingsWindow.h"
#include "editing/DropShadowWindow.h"
#include "platform/SkinSlider.h"

using namespace editdialogtest;
using viewertest::SizeOf;

TEST(DropShadowCalcTest, PreserveSizeCropRoundsHalvesToEven) {
  // b = 21, c = round(10.5) = 10: from (10, 10) to (189, 89) exclusive.
  EXPECT_EQ(PreserveSizeCrop(200, 100, 3, 3), QRect(QPoint(10, 10), QPoint(188, 88)));
  // b = 5 * 1 + 2 * 1 = 7, c = round(3.5) = 4.
  EXPECT_EQ(PreserveSizeCrop(50, 40, 1, 1), QRect(QPoint(4, 4), QPoint(46, 36)));
}

TEST_F(EditDialogTest, DropShadowSizesSettingsAndRepeatedPreview) {
  for (bool Preserve : {true, false}) {
    SCOPED_TRACE(Preserve ? "preserve" : "enlarge");
    ShowPattern(200, 100);
    Fr->Settings().DropShadowRadius = 3;
    Fr->Settings().DropShadowDepth = 3;
    Fr->Settings().DropShadowPOS = Preserve;
    Fr->Settings().DropShadowBC = RGB(0, 200, 0);
    Fr->Img.resize(50, 40); // smaller than the image: the fit is below 100 %
    Fr->ZoomBestFit(true);
    TDropShadowWindow D(*Fr, nullptr);
    D.show();
    EXPECT_EQ(D.ChkPreserveSize->isChecked(), Preserve);
    QTest::mouseClick(D.BntOK, Qt::LeftButton);
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
    EXPECT_EQ(Size(), Preserve ? "200x100" : "221x121");
    ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
    // The viewer shows the result at 100 % on its bottom-right corner, also from a fitted
    // viewer; the outside is see-through.
    EXPECT_EQ(Fr->Img.Zoom(), 100);
    EXPECT_EQ(Fr->Img.ViewX(), std::max(0, Fr->Img.ZoomedWidth() - Fr->Img.ClientWidth()));
    EXPECT_EQ(Fr->Img.ViewY(), std::max(0, Fr->Img.ZoomedHeight() - Fr->Img.ClientHeight()));
    ASSERT_TRUE(Bitmap()->HasAlphaChannel());
    EXPECT_EQ(Bitmap()->GetAlpha(0, 0), 0);
  }

  // Damaged stored values open as 3; settings change on OK only.
  ShowPattern(60, 40);
  Fr->Settings().DropShadowRadius = 0;
  Fr->Settings().DropShadowDepth = 11;
  Fr->Settings().DropShadowBC = RGB(1, 2, 3);
  {
    TDropShadowWindow D(*Fr, nullptr);
    D.FormShow();
    EXPECT_EQ(D.Radius->Value(), 3);
    EXPECT_EQ(D.Depth->Value(), 3);
    EXPECT_EQ(D.BackgroundColor->Color(), RGB(1, 2, 3));
    D.Radius->Slider->setValue(5);
    EXPECT_FALSE(D.SliderTimer->isActive()); // no timer: the preview waits for "Preview"
    // Preview twice: both from the unprocessed 60 x 40.
    D.BntTryClick();
    const QString Once = SizeOf(*D.ImgView1);
    D.BntTryClick();
    EXPECT_EQ(SizeOf(*D.ImgView1), Once);
    EXPECT_NE(Once, "60x40");
    EXPECT_TRUE(D.windowTitle().endsWith("   " + QString(Once).replace("x", " x ")));
    D.reject();
  }
  EXPECT_EQ(Fr->Settings().DropShadowRadius, 0);
  EXPECT_EQ(Fr->Settings().DropShadowDepth, 11);
  EXPECT_EQ(Size(), "60x40");
  {
    TDropShadowWindow D(*Fr, nullptr);
    D.FormShow();
    D.Depth->Slider->setValue(7);
    D.ChkPreserveSize->setChecked(true);
    D.BntOKClick();
  }
  EXPECT_EQ(Fr->Settings().DropShadowRadius, 3);
  EXPECT_EQ(Fr->Settings().DropShadowDepth, 7);
  EXPECT_TRUE(Fr->Settings().DropShadowPOS);
}
