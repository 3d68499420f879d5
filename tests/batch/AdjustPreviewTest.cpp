// "Design and Preview": the held preview and its cache, the batch resize before or after the
// adjustments, and the values going back to the options window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ConvertFixture.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "TestUtils.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "batch/PreviewForAdjustments.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// A ready window with one picture in its input list, for tests that start at the options window.
// Members are destroyed in reverse order, so Dir goes last and the picture file outlives the
// Window that lists it.
struct TSetup {
  TempDir Dir;
  TBatchConvert Window{nullptr, nullptr};
  TAdvancedOptionsWindow *Options;
  // BuildConvertTab comes first because the later lines go through ConvertTab, and the picture has
  // to be on disk before AddPaths is given its path. FormShow is called by hand since this setup
  // never shows the options window.
  explicit TSetup(int W = 80, int H = 60) {
    Window.BuildConvertTab();
    WriteImage(Dir.file("p.jpg"), W, H);
    EXPECT_TRUE(Window.ConvertTab->InputList->AddPaths(nullptr, {Dir.file("p.jpg")}));
    Options = Window.ConvertTab->AdvancedOptionsWindow();
    Options->FormShow();
  }
  // Opens "Design and Preview"; Body runs on the shown window.
  void Open(const std::function<void(TPreviewForAdjustments &)> &Body) {
    // The hook holds Body by reference, so it must be cleared before Open returns. A failed ASSERT
    // in Body leaves just Body; accept() still runs and closes the preview.
    PreviewForAdjustmentsRunner() = [&](TPreviewForAdjustments &P) {
      P.show();
      Body(P);
      P.accept();
    };
    Options->BntEffectsPreviewClick();
    PreviewForAdjustmentsRunner() = nullptr;
  }
};

// Adds up the colour bytes, three to a pixel, as a cheap measure of brightness. An 80 x 60 picture
// gives at most 80 * 60 * 3 * 255 = 3672000; the 32-bit sum would wrap from about 5.6 million
// white pixels on.
uint32_t PixelSum(TPxBitmap &B) {
  uint32_t S = 0;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth() * 3; ++X)
      S += static_cast<const uint8_t *>(B.GetScanline(Y))[X];
  return S;
}

} // namespace

TEST(AdjustPreview, HeldPreviewIsCachedAndNeutralValuesChangeNothing) {
  TSetup S;
  S.Open([](TPreviewForAdjustments &P) {
    ASSERT_FALSE(P.Img->IsEmpty());
    const uint32_t Before = PixelSum(*P.Img->PxBitmap());
    // With the sliders untouched a press must not compute anything, so the count stays 0 and the
    // picture keeps its sum.
    P.BntPreviewMouseDown();
    EXPECT_EQ(P.FComputeCount, 0);
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Before);
    P.Slides[0]->setValue(60);
    // The timer's handler is called directly, so the test does not wait for the delay after a
    // slider move.
    P.SliderTimerTimer();
    EXPECT_GT(PixelSum(*P.Img2->PxBitmap()), PixelSum(*P.Img1->PxBitmap()));
    P.BntPreviewMouseDown();
    const uint32_t Bright = PixelSum(*P.Img->PxBitmap());
    EXPECT_GT(Bright, Before);
    P.BntPreviewMouseUp();
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Before);
    P.BntPreviewMouseDown();
    // The second press with unchanged values has to reuse the first result: the count stays at 1
    // while the bright picture is back.
    EXPECT_EQ(P.FComputeCount, 1);
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Bright);
    P.BntPreviewMouseUp();
  });
}

TEST(AdjustPreview, LongSideOfASquareSetsTheWidthAndAdjustBeforeResizeKeepsTheFullImage) {
  TSetup S(90, 90);
  S.Options->ChkApplyResize->setChecked(true);
  S.Options->ChkSmartResize->setChecked(true);
  // A 90 x 90 picture has no longer side, so this checks the tie: a side of 30 must give 30 x 30.
  S.Options->SmartNo->setCurrentIndex(2);
  S.Options->SmartSize->setValue(30);
  S.Options->ChkAdjustBeforeResize->setChecked(true);
  S.Open([](TPreviewForAdjustments &P) {
    EXPECT_EQ(P.Img->PxBitmap()->GetWidth(), 30);
    EXPECT_EQ(P.Img->PxBitmap()->GetHeight(), 30);
    // Stops here if there is no bitmap, as the next line dereferences it. The copy from before the
    // resize must still be 90 wide although the shown one is 30.
    ASSERT_TRUE(P.FPreResizeBitmap);
    EXPECT_EQ(P.FPreResizeBitmap->GetWidth(), 90);
    P.ChkNegative->setChecked(true);
    P.BntPreviewMouseDown();
    EXPECT_EQ(P.Img->PxBitmap()->GetWidth(), 30);
    P.BntPreviewMouseUp();
  });
}

TEST(AdjustPreview, ClosingWritesTheValuesBackAndCancelStillDiscardsThem) {
  TSetup S;
  S.Options->GammaEdit->setValue(1.5);
  S.Open([](TPreviewForAdjustments &P) {
    EXPECT_TRUE(P.windowState() & Qt::WindowMaximized);
    // The slider holds hundredths of the gamma: 1.5 shows as 150, and 220 set below comes back as
    // 2.2.
    EXPECT_EQ(P.Slides[2]->value(), 150);
    P.Slides[1]->setValue(-40);
    P.Slides[2]->setValue(220);
    P.ChkSepia->setChecked(true);
    EXPECT_TRUE(P.ResetButtons[1]->isVisibleTo(&P));
  });
  EXPECT_EQ(S.Options->ContrastEdit->value(), -40);
  EXPECT_DOUBLE_EQ(S.Options->GammaEdit->value(), 2.2);
  EXPECT_TRUE(S.Options->ChkSepia->isChecked());
  // Closing the preview changed the option controls alone. Cancel therefore leaves the stored
  // settings at contrast 0 and no sepia.
  S.Options->BntCancelClick();
  EXPECT_EQ(S.Window.Settings->AdvancedOptions()->contrast, 0);
  EXPECT_FALSE(S.Window.Settings->AdvancedOptions()->Sepia);
}

TEST(AdjustPreview, EmptyInputListOnlyTellsSo) {
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  QStringList Shown;
  // Answers messages in place of the user and keeps their texts. It refers to the local Shown, so
  // it is removed before the test ends.
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Shown << Text;
    return int(mrOk);
  });
  Window.ConvertTab->AdvancedOptionsWindow()->BntEffectsPreviewClick();
  Window.ConvertTab->AdvancedOptionsWindow()->BntPreviewClick();
  TMessager::SetAnswerHook(nullptr);
  EXPECT_EQ(Shown.size(), 2);
  EXPECT_TRUE(Shown.value(0).contains("Input List"));
  // No preview window may have been created for an empty list.
  EXPECT_EQ(Window.ConvertTab->AdvancedOptionsWindow()->FAdjustPreview, nullptr);
}

namespace {

// The options window as the convert page's button opens it (modal); Body runs while it shows.
void WhileOptionsShow(TBatchConvert &Window, const std::function<void(TAdvancedOptionsWindow &)> &Body) {
  TAdvancedOptionsWindow *W = Window.ConvertTab->AdvancedOptionsWindow();
  bool Ran = false;
  // Queued before the click because the click opens a modal window and returns once that closes;
  // the modal event loop is what runs this timer. If Body leaves the window open, reject() ends
  // the loop.
  QTimer::singleShot(0, W, [&] {
    Ran = true;
    Body(*W);
    if (W->isVisible())
      W->reject();
  });
  QTest::mouseClick(Window.ConvertTab->BntAdvancedOptions, Qt::LeftButton);
  EXPECT_TRUE(Ran);
}

void ClickBox(QAbstractButton *Box) {
  // Aims 8 pixels from the left edge, at the box itself, since the centre of a wide control can
  // lie beyond its caption, where a click does nothing.
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
}

void TypeNumber(QAbstractSpinBox *Box, int Value) {
  QTest::mouseClick(Box, Qt::LeftButton);
  // Selects the old number so that the typed digits replace it.
  QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Box, QString::number(Value));
}

void ClickPage(QTabWidget *Pages, int Page) {
  QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, {}, Pages->tabBar()->tabRect(Page).center());
}

// The width of the picture "Design and Preview" shows when clicked.
int PreviewWidth(TAdvancedOptionsWindow &W) {
  // Stays -1 if no preview opens, which no real picture width can match.
  int Width = -1;
  PreviewForAdjustmentsRunner() = [&](TPreviewForAdjustments &P) {
    P.show();
    Width = P.Img->PxBitmap()->GetWidth();
    P.accept();
  };
  QTest::mouseClick(W.BntEffectsPreview, Qt::LeftButton);
  PreviewForAdjustmentsRunner() = nullptr;
  return Width;
}

} // namespace

// Edits not yet stored survive the window being mapped again; after the window closes, the next
// "Design and Preview" follows the Resize values then shown.
TEST(AdjustPreview, ARemapKeepsEditsAndTheNextOpeningPreviewsTheStoredResize) {
  TempDir Dir;
  TBatchConvert Window(nullptr, nullptr);
  Window.BuildConvertTab();
  WriteImage(Dir.file("p.jpg"), 80, 60);
  ASSERT_TRUE(Window.ConvertTab->InputList->AddPaths(nullptr, {Dir.file("p.jpg")}));
  Window.resize(900, 640);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  // A click toggles, so the box is clicked just when it is still clear.
  if (!Window.ConvertTab->ChkAdvancedOptions->isChecked())
    ClickBox(Window.ConvertTab->ChkAdvancedOptions);
  ASSERT_TRUE(Window.ConvertTab->BntAdvancedOptions->isVisible());

  WhileOptionsShow(Window, [](TAdvancedOptionsWindow &W) {
    ClickPage(W.Pages, TAdvancedOptionsWindow::pgResize);
    ClickBox(W.ChkApplyResize);
    TypeNumber(W.ResizeWidth, 40);
    TypeNumber(W.ResizeHeight, 30);
    // Minimised and restored: the window system shows it again.
    W.showMinimized();
    W.showNormal();
    EXPECT_TRUE(W.ChkApplyResize->isChecked());
    EXPECT_EQ(W.ResizeWidth->value(), 40);
    ClickPage(W.Pages, TAdvancedOptionsWindow::pgAdjustments);
    // The resize is not stored yet, but the preview must already use it: 80 x 60 becomes 40 wide.
    // After the Cancel below, the next opening shows the full 80 again.
    EXPECT_EQ(PreviewWidth(W), 40);
    QTest::mouseClick(W.BntCancel, Qt::LeftButton);
    EXPECT_FALSE(W.isVisible());
  });
  WhileOptionsShow(Window, [](TAdvancedOptionsWindow &W) {
    EXPECT_FALSE(W.ChkApplyResize->isChecked());
    EXPECT_EQ(W.Pages->currentIndex(), TAdvancedOptionsWindow::pgAdjustments);
    EXPECT_EQ(PreviewWidth(W), 80);
  });
}
