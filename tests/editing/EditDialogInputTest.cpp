// The edit dialogs run modally from the viewer's commands and used through keys: controls that
// stay where they are when a value changes, typed values that are kept, and the percentage of a
// typed pixel width.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "EditDialogFixture.h"
#include "ViewerProbe.h"
#include "ModalRun.h"
#include "platform/ModalForm.h"
#include "platform/SkinSlider.h"
#include "editing/Editing.h"

using namespace editdialogtest;

namespace {

class EditDialogInputTest : public EditDialogTest {
protected:
  void TearDown() override {
    SetModalFormHook(nullptr);
    EditDialogTest::TearDown();
  }
  void RunModal(const std::function<void()> &Command, const std::function<void(QDialog &)> &Act) {
    editingtest::RunModalCommand(Command, Act);
  }
  // Replaces the text of the spin edit Name with Text as typed, and ends with Enter.
  static void Type(QDialog &D, const char *Name, const QString &Text) {
    auto *E = D.findChild<QAbstractSpinBox *>(Name);
    ASSERT_NE(E, nullptr) << Name;
    QTest::mouseDClick(E, Qt::LeftButton); // focus
    QTest::keyClick(E, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(E, Text);
    QTest::keyClick(E, Qt::Key_Return);
  }
  static QRect Place(QDialog &D, const char *Name) {
    auto *W = D.findChild<QWidget *>(Name);
    return W ? QRect(W->mapTo(&D, QPoint(0, 0)), W->size()) : QRect();
  }
};

} // namespace

TEST_F(EditDialogInputTest, EnhanceColorsKeepsItsControlsInPlaceWhenAResetButtonAppears) {
  ShowPattern(60, 40);
  RunModal([this] { Fr->Rooms().Editing().EnhanceColors1Click(); },
           [](QDialog &D) {
             const char *Watched[] = {"BEdit", "RedSlider", "RedEdit", "HSlider",
                                      "SEdit", "BntOK",     "BntReset"};
             std::vector<QRect> Before;
             for (const char *N : Watched)
               Before.push_back(Place(D, N));
             auto *Slider = D.findChild<TSkinSlider *>("BSlider");
             ASSERT_NE(Slider, nullptr);
             QTest::keyClick(Slider, Qt::Key_Right);
             QApplication::processEvents();
             ASSERT_TRUE(D.findChild<QWidget *>("BReset")->isVisible());
             for (size_t I = 0; I < std::size(Watched); ++I)
               EXPECT_EQ(Place(D, Watched[I]), Before[I]) << Watched[I] << " moved";
           });
}

TEST_F(EditDialogInputTest, TypedValuesAreKeptOrTakeTheEndOfTheRange) {
  ShowPattern(60, 40);
  RunModal([this] { Fr->Rooms().Editing().SharpenBlur1Click(); },
           [](QDialog &D) {
             auto *E = D.findChild<QDoubleSpinBox *>("BEdit");
             Type(D, "BEdit", "15");
             EXPECT_EQ(E->value(), 15);
             Type(D, "BEdit", "-7");
             EXPECT_EQ(E->value(), -7);
             // Beyond the range: the end of the range, not the first digit.
             Type(D, "BEdit", "80");
             EXPECT_EQ(E->value(), 20);
             EXPECT_EQ(D.findChild<QSlider *>("BSlider")->value(), 20);
           });
}

TEST_F(EditDialogInputTest, ResizeShowsThePercentOfATypedWidth) {
  ShowPattern(4032, 12);
  RunModal([this] { Fr->Rooms().Editing().ImageResize1Click(); },
           [](QDialog &D) {
             Type(D, "PixelWidth", "2000");
             EXPECT_EQ(D.findChild<QDoubleSpinBox *>("PercentWidth")->text(), "49.60%");
           });
}

TEST_F(EditDialogInputTest, LensWithItsDefaultsShowsOnlyWhatLiesUnderIt) {
  // White framed in black: the lens (the middle of the picture) enlarges white only.
  auto B = std::make_unique<TPxBitmap>(400, 400, pxRGB24);
  for (int Y = 0; Y < 400; ++Y)
    for (int X = 0; X < 400; ++X) {
      const uint8_t V = X == 0 || Y == 0 || X == 399 || Y == 399 ? 0 : 255;
      *B->GetPixelRGB24Address(X, Y) = {V, V, V};
    }
  Fr->Img.PxBitmap()->Assign(B.get());
  Fr->Img.Proc()->ClearUndo();
  Fr->Img.Update();
  TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
  RunModal([this] { Fr->Rooms().Editing().Lens2Click(); }, [](QDialog &D) {
    QTest::mouseClick(D.findChild<QPushButton *>("BntOK"), Qt::LeftButton);
    // The lens is drawn on a worker; the dialog closes when the result is in.
    QElapsedTimer Clock;
    Clock.start();
    while (D.isVisible() && Clock.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  });
  ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  int Dark = 0;
  for (int Y = 100; Y < 300; ++Y)
    for (int X = 100; X < 300; ++X)
      Dark += Pixel(X, Y).r < 200;
  EXPECT_EQ(Dark, 0);
}
