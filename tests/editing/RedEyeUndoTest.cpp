// Undo in the red-eye dialog leaves the view where the user scrolled it and keeps the area the
// user has selected meanwhile, or brings back the area of the removal it takes back, so that
// Remove Red-Eye works on a selection after it.

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "EditDialogFixture.h"
#include "ModalRun.h"
#include "controls/ImgView.h"
#include "editing/Editing.h"

using namespace editdialogtest;
using editingtest::RunModalCommand;

namespace {

class RedEyeUndoTest : public EditDialogTest {
protected:
  void TearDown() override {
    SetModalFormHook(nullptr);
    EditDialogTest::TearDown();
  }
};

bool RedAt(TImgView *V, int X, int Y) {
  return V->PxBitmap()->GetPixelAsRGB(X, Y).r > 150;
}

} // namespace

TEST_F(RedEyeUndoTest, UndoKeepsTheViewAndTheSelection) {
  // Two red eyes near the bottom-right corner of a large grey picture (with an alpha channel,
  // as a drop shadow leaves it).
  ShowPattern(1600, 1200, true);
  for (int Y = 0; Y < 1200; ++Y)
    for (int X = 0; X < 1600; ++X) {
      const bool Eye = (X - 1300) * (X - 1300) + (Y - 1000) * (Y - 1000) < 100 ||
                       (X - 1360) * (X - 1360) + (Y - 1000) * (Y - 1000) < 100;
      *Bitmap()->GetPixelRGB24Address(X, Y) = Eye ? PxBGR(220, 30, 40) : PxBGR(150, 140, 130);
    }
  Fr->Img.Update();
  RunModalCommand([this] { Fr->Rooms().Editing().RedEyeRemoval1Click(); },
                  [this](QDialog &D) {
                    auto *V = D.findChild<TImgView *>(QStringLiteral("ImgView1"));
                    auto *Remove = D.findChild<QPushButton *>(QStringLiteral("skSkinButton1"));
                    auto *Undo = D.findChild<QPushButton *>(QStringLiteral("BntUndo"));
                    ASSERT_TRUE(V && Remove && Undo);
                    V->setFocus();
                    for (int I = 0; I < 3; ++I) {
                      QTest::keyClick(V, Qt::Key_PageDown);
                      QTest::keyClick(V, Qt::Key_Right);
                    }
                    const int X = V->ViewX(), Y = V->ViewY();
                    ASSERT_GT(X, 0);
                    V->SelectEllipse(1288, 988, 1312, 1012);
                    QTest::mouseClick(Remove, Qt::LeftButton);
                    ASSERT_FALSE(RedAt(V, 1300, 1000));
                    // The second eye selected, then the first removal undone.
                    V->SelectEllipse(1348, 988, 1372, 1012);
                    const TRect Sel = V->SelectionRect();
                    QTest::mouseClick(Undo, Qt::LeftButton);
                    EXPECT_TRUE(RedAt(V, 1300, 1000));
                    EXPECT_EQ(V->ViewX(), X);
                    EXPECT_EQ(V->ViewY(), Y);
                    ASSERT_TRUE(V->Selected());
                    EXPECT_EQ(V->SelectionRect().Left, Sel.Left);
                    EXPECT_EQ(V->SelectionRect().Bottom, Sel.Bottom);
                    QTest::mouseClick(Remove, Qt::LeftButton);
                    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
                    EXPECT_FALSE(RedAt(V, 1360, 1000));
                    EXPECT_TRUE(RedAt(V, 1300, 1000));
                    // Nothing selected: Undo brings back the area of the removal it takes back.
                    ASSERT_FALSE(V->Selected());
                    QTest::keyClick(V, Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_TRUE(RedAt(V, 1360, 1000));
                    EXPECT_EQ(V->ViewX(), X);
                    EXPECT_EQ(V->ViewY(), Y);
                    ASSERT_TRUE(V->Selected());
                    EXPECT_EQ(V->SelectionRect().Left, Sel.Left);
                    QTest::mouseClick(Remove, Qt::LeftButton);
                    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
                    EXPECT_FALSE(RedAt(V, 1360, 1000));
                  });
}
