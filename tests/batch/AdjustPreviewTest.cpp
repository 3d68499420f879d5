// "Design and Preview": the held preview and its cache, the batch resize before or after the
// adjustments, and the values going back to the options window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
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

struct TSetup {
  TempDir Dir;
  TBatchConvert Window{nullptr, nullptr};
  TAdvancedOptionsWindow *Options;
  explicit TSetup(int W = 80, int H = 60) {
    Window.BuildConvertTab();
    WriteImage(Dir.file("p.jpg"), W, H);
    EXPECT_TRUE(Window.ConvertTab->InputList->AddPaths(nullptr, {Dir.file("p.jpg")}));
    Options = Window.ConvertTab->AdvancedOptionsWindow();
    Options->FormShow();
  }
  // Opens "Design and Preview"; Body runs on the shown window.
  void Open(const std::function<void(TPreviewForAdjustments &)> &Body) {
    PreviewForAdjustmentsRunner() = [&](TPreviewForAdjustments &P) {
      P.show();
      Body(P);
      P.accept();
    };
    Options->BntEffectsPreviewClick();
    PreviewForAdjustmentsRunner() = nullptr;
  }
};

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
    P.BntPreviewMouseDown();
    EXPECT_EQ(P.FComputeCount, 0);
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Before);
    P.Slides[0]->setValue(60);
    P.SliderTimerTimer();
    EXPECT_GT(PixelSum(*P.Img2->PxBitmap()), PixelSum(*P.Img1->PxBitmap()));
    P.BntPreviewMouseDown();
    const uint32_t Bright = PixelSum(*P.Img->PxBitmap());
    EXPECT_GT(Bright, Before);
    P.BntPreviewMouseUp();
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Before);
    P.BntPreviewMouseDown();
    EXPECT_EQ(P.FComputeCount, 1);
    EXPECT_EQ(PixelSum(*P.Img->PxBitmap()), Bright);
    P.BntPreviewMouseUp();
  });
}

TEST(AdjustPreview, LongSideOfASquareSetsTheWidthAndAdjustBeforeResizeKeepsTheFullImage) {
  TSetup S(90, 90);
  S.Options->ChkApplyResize->setChecked(true);
  S.Options->ChkSmartResize->setChecked(true);
  S.Options->SmartNo->setCurrentIndex(2);
  S.Options->SmartSize->setValue(30);
  S.Options->ChkAdjustBeforeResize->setChecked(true);
  S.Open([](TPreviewForAdjustments &P) {
    EXPECT_EQ(P.Img->PxBitmap()->GetWidth(), 30);
    EXPECT_EQ(P.Img->PxBitmap()->GetHeight(), 30);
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
    EXPECT_EQ(P.Slides[2]->value(), 150);
    P.Slides[1]->setValue(-40);
    P.Slides[2]->setValue(220);
    P.ChkSepia->setChecked(true);
    EXPECT_TRUE(P.ResetButtons[1]->isVisibleTo(&P));
  });
  EXPECT_EQ(S.Options->ContrastEdit->value(), -40);
  EXPECT_DOUBLE_EQ(S.Options->GammaEdit->value(), 2.2);
  EXPECT_TRUE(S.Options->ChkSepia->isChecked());
  S.Options->BntCancelClick();
  EXPECT_EQ(S.Window.Settings->AdvancedOptions()->contrast, 0);
  EXPECT_FALSE(S.Window.Settings->AdvancedOptions()->Sepia);
}

TEST(AdjustPreview, EmptyInputListOnlyTellsSo) {
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Shown << Text;
    return int(mrOk);
  });
  Window.ConvertTab->AdvancedOptionsWindow()->BntEffectsPreviewClick();
  Window.ConvertTab->AdvancedOptionsWindow()->BntPreviewClick();
  TMessager::SetAnswerHook(nullptr);
  EXPECT_EQ(Shown.size(), 2);
  EXPECT_TRUE(Shown.value(0).contains("Input List"));
  EXPECT_EQ(Window.ConvertTab->AdvancedOptionsWindow()->FAdjustPreview, nullptr);
}
