// The keys of the colour and sharpen/blur previews, pressed as a user does: "1" (main row or
// keypad) shows the actual size, Page Up/Down and the arrows scroll it, "0" (keypad too) fits.

#include <QDialog>
#include <QTest>

#include "EditDialogFixture.h"
#include "ModalRun.h"
#include "editing/Editing.h"

using namespace editdialogtest;
using editingtest::RunModalCommand;

namespace {

class PreviewKeysTest : public EditDialogTest {
protected:
  void TearDown() override {
    SetModalFormHook(nullptr);
    EditDialogTest::TearDown();
  }
};

struct TScroll {
  const char *Name;
  Qt::Key Key;
  int DX, DY;
};

// The 3000 x 2200 picture shown at its actual size (not fitted: zoomed out, or a reduced copy).
bool AtActualSize(TImgView *V) {
  return V->Zoom() == 100 && V->PxBitmap()->GetWidth() == 3000;
}

// Presses the keys on the preview of the open dialog and checks where each leaves the view.
void PressAndCheck(QDialog &D) {
  auto *V = D.findChild<TImgView *>(QStringLiteral("Img"));
  ASSERT_NE(V, nullptr);
  V->setFocus();
  for (Qt::KeyboardModifiers Pad : {Qt::NoModifier, Qt::KeypadModifier}) {
    SCOPED_TRACE(Pad == Qt::KeypadModifier ? "keypad" : "main row");
    QTest::keyClick(V, Qt::Key_0, Pad);
    ASSERT_FALSE(AtActualSize(V));
    QTest::keyClick(V, Qt::Key_1, Pad);
    ASSERT_TRUE(AtActualSize(V));
    V->SetViewXY(1000, 600);
    const TScroll Keys[] = {{"Page Down", Qt::Key_PageDown, 0, 500}, {"Page Up", Qt::Key_PageUp, 0, -500},
                            {"Down", Qt::Key_Down, 0, 60},           {"Up", Qt::Key_Up, 0, -60},
                            {"Right", Qt::Key_Right, 60, 0},         {"Left", Qt::Key_Left, -60, 0}};
    for (const TScroll &K : Keys) {
      const int X = V->ViewX(), Y = V->ViewY();
      QTest::keyClick(V, K.Key);
      EXPECT_EQ(V->ViewX() - X, K.DX) << K.Name;
      EXPECT_EQ(V->ViewY() - Y, K.DY) << K.Name;
    }
  }
}

} // namespace

TEST_F(PreviewKeysTest, ColourPreviewScrollsAndZoomsByKeys) {
  ShowPattern(3000, 2200);
  RunModalCommand([this] { Fr->Rooms().Editing().EnhanceColors1Click(); }, PressAndCheck);
}

TEST_F(PreviewKeysTest, SharpenBlurPreviewScrollsAndZoomsByKeys) {
  ShowPattern(3000, 2200);
  RunModalCommand([this] { Fr->Rooms().Editing().SharpenBlur1Click(); }, PressAndCheck);
}
