// The bump map, lens and morph dialogs: the press on the "After" view, the full-size cache that
// holding and OK share, and a selection limiting the change; and for every dialog of this group
// and the border, drop shadow and frame-mask dialogs: one empty-caption entry on OK, nothing
// changed by Cancel or Escape after previewing, and a full stack keeping its oldest entry
// through a held preview.

#include <functional>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPushButton>

#include "EditDialogFixture.h"
#include "editing/BorderEffectsWin.h"
#include "editing/BumpMapEffect.h"
#include "editing/DropShadowWindow.h"
#include "editing/FrameMarks.h"
#include "editing/LensEffect.h"
#include "editing/MorphEffect.h"
#include "controls/ImgMView.h"
#include "platform/SkinSlider.h"

using namespace editdialogtest;

namespace {

// Counts the full-size runs of the effect (those for the viewer's image).
template <class T> struct TCounting : T {
  using T::T;
  mutable int Runs = 0;
  TEditDialog::TEngineOp Effect(double Scale) const override {
    if (Scale == 1)
      ++Runs;
    return T::Effect(Scale);
  }
};

} // namespace

TEST_F(EditDialogTest, APressOnTheAfterViewCentreGivesTheImageCentre) {
  ShowPattern(120, 80);
  for (bool Lens : {false, true}) {
    std::unique_ptr<TEffectDialog> D;
    if (Lens)
      D = std::make_unique<TLensEffect>(*Fr, nullptr);
    else
      D = std::make_unique<TBumpMapEffect>(*Fr, nullptr);
    D->show();
    TPxBitmap *B = D->Img2->PxBitmap();
    D->Img2MouseDown(D->Img2->BmpToScrX(B->GetWidth() / 2), D->Img2->BmpToScrY(B->GetHeight() / 2));
    const auto *X = D->findChild<QDoubleSpinBox *>("XEdit");
    const auto *Y = D->findChild<QDoubleSpinBox *>("YEdit");
    EXPECT_NEAR(X->value(), 60, 1) << Lens;
    EXPECT_NEAR(Y->value(), 40, 1) << Lens;
  }
}

TEST_F(EditDialogTest, HoldingTwiceComputesOnceAndOkReusesIt) {
  ShowWithHistory();
  TCounting<TLensEffect> D(*Fr, nullptr);
  D.show();
  const QByteArray Original = PixelsOf(Bitmap());
  D.BntPreviewDown();
  ASSERT_TRUE(D.ViewerHoldActive());
  const QByteArray Held = PixelsOf(Bitmap());
  EXPECT_NE(Held, Original);
  D.EndViewerHold();
  EXPECT_EQ(PixelsOf(Bitmap()), Original);
  D.BntPreviewDown();
  D.EndViewerHold();
  EXPECT_EQ(D.Runs, 1);
  D.BntOKClick();
  WaitForOk(D);
  EXPECT_EQ(D.Runs, 1);
  EXPECT_EQ(PixelsOf(Bitmap()), Held);

  // A changed value computes again.
  ShowWithHistory();
  TCounting<TMorphEffect> M(*Fr, nullptr);
  M.show();
  M.BntPreviewDown();
  M.EndViewerHold();
  M.X->Slider->setValue(4);
  M.BntOKClick();
  WaitForOk(M);
  EXPECT_EQ(M.Runs, 2);
}

TEST_F(EditDialogTest, WithASelectionOnlyTheSelectedPixelsChange) {
  for (int Kind = 0; Kind < 3; ++Kind) {
    SCOPED_TRACE(Kind);
    ShowPattern(60, 40);
    Fr->Img.Select(10, 10, 30, 30);
    std::unique_ptr<TEffectDialog> D;
    if (Kind == 0)
      D = std::make_unique<TBumpMapEffect>(*Fr, nullptr);
    else if (Kind == 1)
      D = std::make_unique<TLensEffect>(*Fr, nullptr);
    else
      D = std::make_unique<TMorphEffect>(*Fr, nullptr);
    D->show();
    if (Kind == 0)
      D->findChild<TSkinSlider *>("TSlide")->setValue(60);
    D->BntOKClick();
    WaitForOk(*D);
    ASSERT_EQ(D->result(), int(QDialog::Accepted));
    for (const auto &[X, Y] : {std::pair{0, 0}, {59, 39}, {5, 35}, {40, 5}})
      EXPECT_EQ(Pixel(X, Y), PatternPixel(X, Y)) << X << "," << Y;
    bool Inside = false;
    for (int Y = 10; Y < 30; ++Y)
      for (int X = 10; X < 30; ++X)
        Inside = Inside || !(Pixel(X, Y) == PatternPixel(X, Y));
    EXPECT_TRUE(Inside);
  }
}

TEST_F(EditDialogTest, EveryNewDialogOkCancelAndHeldPreview) {
  const struct {
    const char *Name;
    std::function<TEditDialog *()> Make;
    std::function<void(TEditDialog &)> Preview; // shows a result somewhere, nothing applied
    bool Holds;                                 // the preview is held in the viewer
  } Cases[] = {
      {"bump map", [&] { return new TBumpMapEffect(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TEffectDialog &>(D).BntPreviewDown(); }, true},
      {"lens", [&] { return new TLensEffect(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TEffectDialog &>(D).BntPreviewDown(); }, true},
      {"morph", [&] { return new TMorphEffect(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TEffectDialog &>(D).BntPreviewDown(); }, true},
      {"drop shadow", [&] { return new TDropShadowWindow(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TDropShadowWindow &>(D).BntTryClick(); }, false},
      {"border", [&] { return new TBorderEffectsWin(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TBorderEffectsWin &>(D).F1W->setValue(3); }, false},
      {"frame mask", [&] { return new TFrameMarks(*Fr, nullptr); },
       [](TEditDialog &D) { static_cast<TFrameMarks &>(D).ImgMView1->SetSelectedImage(1); }, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Cancel and Escape after previewing.
    for (bool Escape : {false, true}) {
      ShowWithHistory();
      Fr->Img.Tag = 5;
      const TViewerState Before = State();
      std::unique_ptr<TEditDialog> D(C.Make());
      D->show();
      C.Preview(*D);
      EXPECT_EQ(D->ViewerHoldActive(), C.Holds);
      if (Escape) {
        QKeyEvent K(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(D.get(), &K);
      } else {
        D->reject();
      }
      EXPECT_EQ(D->result(), int(QDialog::Rejected));
      D.reset();
      EXPECT_EQ(State(), Before) << (Escape ? "escape" : "cancel");
    }
    // A full stack keeps its oldest entry through a held preview; OK adds one empty entry.
    ShowPattern(60, 40);
    Fr->Img.Proc()->SetUndoLimit(3);
    for (const char *Caption : {"Oldest", "Middle", "Newest"})
      Fr->Img.Proc()->SaveUndoWithCaption(Caption, 1);
    std::unique_ptr<TEditDialog> D(C.Make());
    D->show();
    C.Preview(*D);
    D->EndViewerHold();
    EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 3);
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(2), "Oldest");
    Fr->Img.Proc()->SetUndoLimit(10);
    const QByteArray Before = PixelsOf(Bitmap());
    QMetaObject::invokeMethod(D->findChild<QPushButton *>("BntOK"), "click");
    WaitForOk(*D);
    EXPECT_EQ(D->result(), int(QDialog::Accepted));
    ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 4);
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(1), "Newest");
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(3), "Oldest");
    D.reset();
    EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
    Fr->Img.Proc()->Undo();
    EXPECT_EQ(PixelsOf(Bitmap()), Before);
  }
}
