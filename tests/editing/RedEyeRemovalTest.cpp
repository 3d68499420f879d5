// The red-eye dialog on a red-disc fixture: removals with the dialog's own undo, one viewer
// entry on OK, nothing without a removal or a selection, the double click only over the
// selection, and the zoom box's digits.

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "EditDialogFixture.h"
#include "controls/ImgView.h"
#include "editing/RedEyeRemoval.h"

using namespace editdialogtest;

namespace {

class RedEyeRemovalTest : public EditDialogTest {
protected:
  // Two red discs (eyes) on grey skin, 120 x 60.
  void ShowEyes() {
    ShowPattern(120, 60);
    for (int Y = 0; Y < 60; ++Y)
      for (int X = 0; X < 120; ++X) {
        const bool Eye = (X - 30) * (X - 30) + (Y - 30) * (Y - 30) < 100 ||
                         (X - 90) * (X - 90) + (Y - 30) * (Y - 30) < 100;
        *Bitmap()->GetPixelRGB24Address(X, Y) = Eye ? PxBGR(220, 30, 40) : PxBGR(150, 140, 130);
      }
    Fr->Img.Update();
  }
  bool EyeIsRed(TPxBitmap *B, int X) { return B->GetPixelAsRGB(X, 30).r > 150; }
};

} // namespace

TEST_F(RedEyeRemovalTest, TwoRemovalsOneUndoAndOkGiveTheViewerOneRemoval) {
  ShowEyes();
  {
    TRedEyeRemoval D(*Fr, nullptr); // OK cannot be pressed before a removal
    D.show();
    EXPECT_FALSE(D.BntOK->isEnabled());
    const TViewerState Before = State();
    D.BntOK->click();
    EXPECT_EQ(D.result(), 0);
    EXPECT_EQ(State(), Before);
  }
  TRedEyeRemoval D(*Fr, nullptr);
  D.show();
  TPxBitmap *W = D.ImgView1->PxBitmap();
  D.ImgView1->SelectEllipse(15, 15, 45, 45);
  D.skSkinButton1Click();
  EXPECT_FALSE(D.ImgView1->Selected());
  EXPECT_FALSE(EyeIsRed(W, 30));
  D.ImgView1->SelectEllipse(75, 15, 105, 45);
  D.skSkinButton1Click();
  EXPECT_FALSE(EyeIsRed(W, 90));
  EXPECT_EQ(D.ImgView1->Proc()->UndoCount(), 2);
  EXPECT_TRUE(D.BntUndo->isEnabled() && D.BntOK->isEnabled());
  D.BntUndo->click();
  EXPECT_TRUE(EyeIsRed(W, 90));
  EXPECT_FALSE(EyeIsRed(W, 30));
  D.BntOK->click();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_FALSE(EyeIsRed(Bitmap(), 30));
  EXPECT_TRUE(EyeIsRed(Bitmap(), 90));
  ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
}

TEST_F(RedEyeRemovalTest, NothingHappensWithoutARemovalOrOutsideTheSelection) {
  ShowEyes();
  TRedEyeRemoval D(*Fr, nullptr);
  D.show();
  // Ctrl+Z with no removal.
  EXPECT_TRUE(D.ImgView1KeyDown(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(D.ImgView1->Proc()->UndoCount(), 0);
  EXPECT_EQ(D.ImgView1->Proc()->RedoCount(), 0);
  // No selection: S01.
  D.skSkinButton1Click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith("No red-eye area is selected."));
  // A double click outside the selection, then inside it.
  D.ImgView1->SelectEllipse(15, 15, 45, 45);
  D.ImgView1DblClick(D.ImgView1->BmpToScrX(90), D.ImgView1->BmpToScrY(30));
  EXPECT_EQ(D.ImgView1->Proc()->UndoCount(), 0);
  EXPECT_TRUE(EyeIsRed(D.ImgView1->PxBitmap(), 30));
  D.ImgView1DblClick(D.ImgView1->BmpToScrX(30), D.ImgView1->BmpToScrY(30));
  EXPECT_EQ(D.ImgView1->Proc()->UndoCount(), 1);
  EXPECT_FALSE(EyeIsRed(D.ImgView1->PxBitmap(), 30));
  // Ctrl+Z now undoes it.
  EXPECT_TRUE(D.ImgView1KeyDown(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_TRUE(EyeIsRed(D.ImgView1->PxBitmap(), 30));
  D.reject();
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}

TEST_F(RedEyeRemovalTest, TheZoomBoxReadsOnlyItsDigits) {
  ShowEyes();
  TRedEyeRemoval D(*Fr, nullptr);
  D.show();
  const struct {
    const char *Text;
    double Zoom; // expected afterwards
  } Cases[] = {{"250", 250}, {"1x5", 15}, {"1", 15}, {"6000", 15}, {"12345678901234567890", 15}, {"abc", 15}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    D.ZoomCombobox->setEditText(QString::fromLatin1(C.Text));
    D.ZoomComboboxClick();
    EXPECT_EQ(D.ImgView1->Zoom(), C.Zoom);
    EXPECT_EQ(D.ZoomCombobox->currentText(), QStringLiteral("%1%").arg(C.Zoom));
  }
  // The keys: a digit sets its hundreds, "A" 100.
  D.ImgView1KeyDown(Qt::Key_3, Qt::NoModifier);
  EXPECT_EQ(D.ImgView1->Zoom(), 300);
  D.ImgView1KeyDown(Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(D.ImgView1->Zoom(), 100);
}

TEST_F(RedEyeRemovalTest, TheWorkViewsKeysScrollAndPanAndEscapeCloses) {
  ShowPattern(2000, 1500);
  TRedEyeRemoval D(*Fr, nullptr);
  D.show();
  TImgView *V = D.ImgView1;
  const int X = V->ViewX(), Y = V->ViewY();
  QTest::keyClick(V, Qt::Key_Right);
  QTest::keyClick(V, Qt::Key_PageDown);
  EXPECT_EQ(V->ViewX(), X + 100);
  EXPECT_EQ(V->ViewY(), Y + 500);
  QTest::keyPress(V, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(V->MouseInteract(), TPxMouseInteract(miScroll));
  QTest::keyRelease(V, Qt::Key_Control);
  EXPECT_EQ(V->MouseInteract(), TPxMouseInteract(miSelectCircle));
  // The navigator passes its keys on; Escape closes from either view without touching the viewer.
  QTest::keyClick(D.ImgView2, Qt::Key_Left);
  EXPECT_EQ(V->ViewX(), X);
  QTest::keyClick(D.ImgView2, Qt::Key_Escape);
  EXPECT_FALSE(D.isVisible());
  EXPECT_EQ(D.result(), int(QDialog::Rejected));
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
}
