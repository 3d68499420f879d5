// The edit dialogs on a started viewer: previews from the selection, the comparison button, the
// three forms of OK, neutral values, Cancel and failures leaving the viewer exactly as it was,
// and each dialog's own rules (colour values and settings, sharpen's hand-over, rotate's codes,
// reference lines and held preview).

#include <stdexcept>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>

#include "EditDialogFixture.h"
#include "viewer/Viewer.h"
#include "ViewerFixture.h"
#include "app/SettingsWindow.h"
#include "controls/ImgView.h"
#include "editing/EnhanceColors.h"
#include "editing/ExpandCanvas.h"
#include "editing/ResizeImage.h"
#include "editing/RotateWindow.h"
#include "editing/SharpBlur.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxPixelOps.h"
#include "platform/SkinSlider.h"
#include "viewer/InfoPanel.h"

using namespace opstest;
using namespace editdialogtest;
using viewertest::SizeOf;

namespace {

// Raises from the chain when applied to the viewer, after changing it.
template <class T> struct TFailing : T {
  using T::T;
  // The real chain runs first and the throw follows, so the failure meets a target that is already
  // changed. Calls with Final false pass through untouched, which keeps the preview working.
  void ApplyChain(TImgView &Target, bool Final) override {
    T::ApplyChain(Target, Final);
    if (Final)
      throw std::runtime_error("disk full");
  }
  // Covers the dialogs that hand OK's work over as an engine operation instead of going through
  // ApplyChain; with both overrides the failure is raised on either route.
  TEditDialog::TEngineOp FinalOp() const override {
    TEditDialog::TEngineOp Op = T::FinalOp();
    // An empty operation stays empty. Wrapped, it would test as present and then call nothing.
    if (!Op)
      return Op;
    // Op is captured by value because the returned operation outlives this call.
    return [Op](TImgProc &P) {
      Op(P);
      throw std::runtime_error("disk full");
    };
  }
};

} // namespace

TEST(EditDialogCalcTest, ColourOffsetsClampAndPreviewFitFollowsTheAspect) {
  // The first value is added to each of the other three and the sums are limited to -255..255: 100
  // + 200 = 300 becomes 255, 100 + 0 = 100, 100 - 10 = 90.
  EXPECT_EQ(ColorOffsets(100, 200, 0, -10), (TColorOffsets{255, 100, 90}));
  EXPECT_EQ(ColorOffsets(-100, -200, 50, 0), (TColorOffsets{-255, -50, -100}));
  EXPECT_EQ(TEditDialog::FitSize(100, 50, 400, 400), QSize(100, 50)); // fits: full size
  // The tighter side sets the scale for both: 400 / 1000 = 0.4 gives 400 x 200. In the next case
  // the height is the tighter one.
  EXPECT_EQ(TEditDialog::FitSize(1000, 500, 400, 400), QSize(400, 200));
  EXPECT_EQ(TEditDialog::FitSize(500, 1000, 400, 400), QSize(200, 400));
  // 100 * 400 / 1001 is 39.96, so the short side must be rounded; cutting off the fraction would
  // give 39.
  EXPECT_EQ(TEditDialog::FitSize(1001, 100, 400, 400), QSize(400, 40)); // 39.96
}

TEST(RotateCalcTest, CodesMapToEngineOperations) {
  using K = TRotateOp;
  // The codes 10000 and -10000 stand for the flips, other values for degrees with the sign turned
  // round for the engine. Crop matters only for an angle such as 12.5; flips, zero, quarter and
  // half turns give the same kind of operation as without it.
  const struct {
    double Code;
    bool Crop;
    TRotateOp Expected;
  } Cases[] = {
      {10000, true, {K::FlipHorizontal, 0}}, {-10000, false, {K::FlipVertical, 0}}, {0, true, {K::None, 0}},
      {12.5, false, {K::Rotate, -12.5}},     {12.5, true, {K::RotateAndCrop, -12.5}}, {90, true, {K::Rotate, -90}},
      {-90, true, {K::Rotate, 90}},          {180, true, {K::Rotate, -180}},          {-180, true, {K::Rotate, 180}},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(RotationOfCode(C.Code, C.Crop), C.Expected) << C.Code << " " << C.Crop;
  EXPECT_DOUBLE_EQ(RoundAngle(12.34), 12.3);
  EXPECT_DOUBLE_EQ(RoundAngle(0.1 * 3), 0.3);
}

TEST_F(EditDialogTest, CircleSelectionPreviewsItsBoxAndOkChangesOnlyTheCircle) {
  ShowPattern(60, 40);
  // A green background makes the corners of the box, which lie outside the circle, recognisable in
  // the preview.
  Fr->Img.SetBackground(RGB(0, 255, 0));
  Fr->Img.SelectEllipse(10, 10, 30, 30);
  TEnhanceColors D(*Fr, nullptr);
  D.FormShow();
  // The box, full size (the view is larger), the corners in the viewer's background.
  EXPECT_EQ(SizeOf(*D.Img), "20x20");
  EXPECT_EQ(D.Img->Zoom(), 100);
  EXPECT_TRUE(Same(D.Img->PxBitmap()->GetPixelAsRGB(0, 0), {0, 255, 0}));
  // Preview coordinates start at the corner of the box, (10, 10), so preview pixel (10, 10) is
  // image pixel (20, 20).
  EXPECT_TRUE(Same(D.Img->PxBitmap()->GetPixelAsRGB(10, 10), PatternPixel(20, 20)));
  D.B->Edit->setValue(50);
  D.BntOKClick();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_TRUE(Same(Pixel(0, 0), PatternPixel(0, 0)));
  // The circle has its centre at (20, 20) and radius 10; this pixel is more than 12 away from the
  // centre.
  EXPECT_TRUE(Same(Pixel(11, 11), PatternPixel(11, 11))); // inside the box, outside the circle
  EXPECT_FALSE(Same(Pixel(20, 20), PatternPixel(20, 20)));
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
}

TEST_F(EditDialogTest, HeldComparisonShowsTheOriginalAndReleaseThePendingChange) {
  ShowPattern(60, 40);
  TEnhanceColors D(*Fr, nullptr);
  D.FormShow();
  const QByteArray Original = PixelsOf(D.Img->PxBitmap());
  D.Red->Slider->setValue(100);
  EXPECT_TRUE(D.SliderTimer->isActive());
  // The press has to stop the waiting timer, or a late recompute could replace the original while
  // the button is still held.
  D.BntPreviewDown();
  EXPECT_FALSE(D.SliderTimer->isActive());
  EXPECT_EQ(PixelsOf(D.Img->PxBitmap()), Original);
  // The timer never fired, so the release itself has to bring the slider's pending value into the
  // preview.
  D.BntPreviewUp();
  const QByteArray Changed = PixelsOf(D.Img->PxBitmap());
  EXPECT_NE(Changed, Original);
  // This is the preview's own stack, not the viewer's: after the release the change is one step on
  // it and nothing is left to redo.
  EXPECT_EQ(D.Img->Proc()->RedoCount(), 0);
  EXPECT_EQ(D.Img->Proc()->UndoCount(), 1);
  // A reset shows the original again at once.
  D.ResetAllPairs();
  EXPECT_EQ(PixelsOf(D.Img->PxBitmap()), Original);
  EXPECT_EQ(D.Red->Edit->value(), 0);
}

TEST_F(EditDialogTest, NeutralOkAddsNoEntryAndAChangeExactlyOne) {
  // Make returns a dialog the caller owns, opened on the 60 x 40 pattern and, with Change, moved
  // off its neutral value. Caption is the undo caption expected after a changed OK.
  const struct {
    const char *Name;
    std::function<TEditDialog *(bool Change)> Make;
    QString Caption;
  } Cases[] = {
      {"colour",
       [&](bool Change) {
         auto *D = new TEnhanceColors(*Fr, nullptr);
         D->FormShow();
         if (Change)
           D->G->Edit->setValue(0.99);
         return D;
       },
       ""},
      {"sharpen",
       [&](bool Change) {
         auto *D = new TSharpBlur(*Fr, nullptr);
         D->FormShow();
         if (Change)
           D->BPair->Slider->setValue(3);
         return D;
       },
       ""},
      {"rotate",
       [&](bool Change) {
         auto *D = new TRotateWindow(*Fr, nullptr);
         D->FormShow();
         if (Change)
           D->BrightEdit->setValue(12.3);
         return D;
       },
       ""},
      {"canvas",
       [&](bool Change) {
         auto *D = new TExpandCanvas(*Fr, nullptr);
         D->FormShow();
         if (Change)
           D->PixelWidth->setValue(70);
         return D;
       },
       "ImageResize 70,40"},
      {"resize",
       [&](bool Change) {
         auto *D = new TResizeImage(*Fr, nullptr);
         D->FormShow();
         // Unchecked, the height does not follow the width: 30 gives 30 x 40 as in the caption,
         // where the kept 3:2 shape would give 30 x 20.
         D->ChkAR->setChecked(false);
         if (Change)
           D->PixelWidth->setValue(30);
         return D;
       },
       "Resample 30,40"},
  };
  for (const auto &C : Cases)
    for (bool Change : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (Change ? " changed" : " neutral"));
      ShowPattern(60, 40);
      Fr->Settings().ExpandCanvasMode = false;
      // Taken before the dialog is made, because an open dialog may already have switched AutoUndo
      // off.
      const TViewerState Before = State();
      std::unique_ptr<TEditDialog> D(C.Make(Change));
      // The button is found by its object name, so one line serves all five dialog classes through
      // the base pointer. Invoking the slot works although the dialogs are not shown.
      QMetaObject::invokeMethod(D->findChild<QPushButton *>("BntOK"), "click");
      // Returns at once for a dialog whose OK did not start a worker.
      WaitForOk(*D);
      EXPECT_EQ(D->result(), int(QDialog::Accepted));
      if (!Change) {
        // The dialog object still exists here, so AutoUndo, which is part of the state, must be
        // back once OK has finished and not only on destruction.
        EXPECT_EQ(State(), Before);
        continue;
      }
      ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 1);
      EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), C.Caption);
      EXPECT_NE(PixelsOf(Bitmap()), Before.Pixels);
      // The dialog is destroyed first, so the undo below runs on a viewer that no dialog holds any
      // more.
      D.reset();
      EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
      Fr->Img.Proc()->Undo();
      EXPECT_EQ(PixelsOf(Bitmap()), Before.Pixels);
      EXPECT_EQ(Size(), "60x40");
    }
}

TEST_F(EditDialogTest, CancelAndEscapeLeaveTheViewerExactly) {
  for (bool Escape : {false, true}) {
    SCOPED_TRACE(Escape ? "escape" : "cancel");
    ShowWithHistory();
    Fr->Img.SelectEllipse(5, 5, 25, 25);
    Fr->Img.Tag = 7;
    const TViewerState Before = State();
    // Closes through either route from whatever state the dialog is in, including a comparison
    // button that is still down.
    const auto Close = [&](QDialog &D) {
      if (Escape) {
        QKeyEvent K(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&D, &K);
      } else {
        D.reject();
      }
      EXPECT_EQ(D.result(), int(QDialog::Rejected));
    };
    {
      TEnhanceColors D(*Fr, nullptr);
      D.show();
      D.Red->Slider->setValue(40);
      D.SetMode(TEnhanceColors::pmActual);
      D.BntPreviewDown();
      Close(D);
    }
    EXPECT_EQ(State(), Before);
    {
      TSharpBlur D(*Fr, nullptr);
      D.show();
      D.BPair->Slider->setValue(-2);
      // Runs the timeout at once, so the sharpened preview exists before the comparison button is
      // pressed.
      Fire(D.SliderTimer);
      D.BntPreviewDown();
      Close(D);
    }
    EXPECT_EQ(State(), Before);
    {
      TRotateWindow D(*Fr, nullptr);
      D.show();
      D.BrightEdit->setValue(20);
      D.BntPreviewDown();
      EXPECT_TRUE(D.ViewerHoldActive());
      Close(D); // ends the hold too
    }
    EXPECT_EQ(State(), Before);
    for (int Mode : {0, 1}) {
      // The settings are not part of TViewerState, so writing them does not disturb the comparison
      // below.
      Fr->Settings().ExpandCanvasMode = Mode == 1;
      TExpandCanvas D(*Fr, nullptr);
      D.show();
      D.LeftV->setValue(5);
      D.PixelWidth->setValue(9);
      Close(D);
    }
    {
      TResizeImage D(*Fr, nullptr);
      D.show();
      D.PixelWidth->setValue(9);
      Close(D);
    }
    EXPECT_EQ(State(), Before);
  }
}

TEST_F(EditDialogTest, AFailureInsideOkGivesTheImageBackAndKeepsTheDialogOpen) {
  ShowWithHistory();
  Fr->Img.Proc()->SetUndoLimit(1); // the stack is full
  const TViewerState Before = State();
  {
    TFailing<TEnhanceColors> D(*Fr, nullptr);
    D.FormShow();
    D.B->Slider->setValue(30);
    D.BntOKClick();
    // 0 is both the initial result and QDialog::Rejected, so it only shows that OK did not accept.
    // The enabled buttons show that the dialog can still be used.
    EXPECT_EQ(D.result(), 0);
    EXPECT_TRUE(D.BntOK->isEnabled());
    EXPECT_TRUE(D.BntCancel->isEnabled());
    EXPECT_EQ(State().Pixels, Before.Pixels);
    // With a limit of 1, "Earlier" fills the stack. The failed OK must leave exactly one entry,
    // neither its own on top nor an empty stack.
    EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
    D.reject();
  }
  {
    TFailing<TRotateWindow> D(*Fr, nullptr);
    D.FormShow();
    D.BrightEdit->setValue(8);
    D.BntOKClick();
    // The exception can be raised on a worker, so the result and the button are read only after
    // OkRunning has become false.
    WaitForOk(D);
    EXPECT_EQ(D.result(), 0);
    EXPECT_TRUE(D.BntOK->isEnabled());
    D.reject();
  }
  {
    TFailing<TExpandCanvas> D(*Fr, nullptr);
    D.FormShow();
    D.ChkExpand->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called by hand.
    D.ChkExpandClick();
    D.TopV->setValue(3);
    // A colour other than the viewer's, so that a background left behind by the failed OK would
    // show in the check at the end.
    D.CanvasBK1->SetColor(RGB(1, 2, 3));
    D.BntOKClick();
    EXPECT_EQ(D.result(), 0);
    D.reject();
  }
  EXPECT_EQ(State().Pixels, Before.Pixels);
  EXPECT_EQ(State().Size, Before.Size);
  EXPECT_EQ(State().Background, Before.Background);
  EXPECT_EQ(State().AutoUndo, Before.AutoUndo);
  EXPECT_FALSE(State().BusyCursor);
}

TEST_F(EditDialogTest, ColourValuesGammaAndKeptSettings) {
  ShowPattern(60, 40);
  // Gamma exactly 1 skips the operation, 0.99 runs it.
  TImgView V;
  V.PxBitmap()->Assign(Bitmap());
  const QByteArray Original = PixelsOf(V.PxBitmap());
  // The fifth value is gamma, neutral at 1.0; the others are neutral at 0.
  TEnhanceColors::ApplyAdjustments(V, 0, 0, 0, 0, 1.0, 0, 0, 0);
  EXPECT_EQ(PixelsOf(V.PxBitmap()), Original);
  TEnhanceColors::ApplyAdjustments(V, 0, 0, 0, 0, 0.99, 0, 0, 0);
  EXPECT_NE(PixelsOf(V.PxBitmap()), Original);

  // Remembered values: the box is checked when BCGKeepSettings is false; gamma ÷ 10 and ÷ 1000.
  TProgramSettings &S = Fr->Settings();
  S.BCGKeepSettings = false;
  // 1234 does not fit the slider's steps: it opens as 123 and 1.23, and closing stores 1230.
  S.LastGamma = 1234;
  S.LastRed = -20;
  {
    TEnhanceColors D(*Fr, nullptr);
    // Read before FormShow: the constructor already sets the box.
    EXPECT_TRUE(D.ChkKeepSettings->isChecked());
    D.FormShow();
    EXPECT_EQ(D.G->Slider->value(), 123);
    EXPECT_DOUBLE_EQ(D.G->Edit->value(), 1.23);
    EXPECT_EQ(D.Red->Slider->value(), -20);
    // The dialog is not shown, so isVisible would be false here; isVisibleTo asks whether the
    // button would appear with it.
    EXPECT_TRUE(D.Red->Reset->isVisibleTo(&D));
    D.H->Slider->setValue(15);
    // Cancel stores the values too: the hue of 15 is remembered although the image was not
    // changed.
    D.reject();
  }
  EXPECT_FALSE(S.BCGKeepSettings);
  EXPECT_EQ(S.LastHue, 15);
  EXPECT_EQ(S.LastGamma, 1230);
  {
    TEnhanceColors D(*Fr, nullptr);
    D.FormShow();
    // Unchecked, closing stores neutral values instead of the current ones: 0 for the colours and
    // 1000, which is 1.0, for gamma.
    D.ChkKeepSettings->setChecked(false);
    D.reject();
  }
  EXPECT_TRUE(S.BCGKeepSettings);
  EXPECT_EQ(S.LastHue, 0);
  EXPECT_EQ(S.LastRed, 0);
  EXPECT_EQ(S.LastGamma, 1000);

  // An 800-pixel monitor: the compact layout without the tip.
  Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(800, 600); };
  // The layout is chosen in the constructor, so the monitor size must be set before the dialog is
  // made.
  TEnhanceColors D(*Fr, nullptr);
  EXPECT_TRUE(D.Compact());
  EXPECT_FALSE(D.TipLabel->isVisibleTo(&D));
  EXPECT_EQ(D.B->Slider->width(), 95);
  EXPECT_EQ(D.geometry().size(), QSize(800, 600));
}

TEST_F(EditDialogTest, SharpenMapsValuesAndHandsOverOnlyAFinishedPreview) {
  ShowPattern(60, 40);
  const auto Expect = [&](int Value, const std::function<void(TImgProc *)> &Op) {
    TSharpBlur D(*Fr, nullptr);
    TImgView A, B;
    A.PxBitmap()->Assign(Bitmap());
    B.PxBitmap()->Assign(Bitmap());
    D.ApplySharpBlur(A, Value);
    Op(B.Proc());
    EXPECT_EQ(PixelsOf(A.PxBitmap()), PixelsOf(B.PxBitmap())) << Value;
    // Guards against both sides agreeing merely because neither operation did anything.
    EXPECT_NE(PixelsOf(A.PxBitmap()), PixelsOf(Bitmap())) << Value;
  };
  // The sign picks the operation and the size its strength: -1 blurs by 1, 1 sharpens by 1 with a
  // second argument of 4.
  Expect(-1, [](TImgProc *P) { P->Blur(1); });
  Expect(1, [](TImgProc *P) { P->Sharpen(1, 4); });

  // A finished preview goes over as it is (a marked pixel shows it was copied).
  const auto Run = [&](const std::function<void(TSharpBlur &)> &Before) {
    ShowPattern(60, 40);
    TSharpBlur D(*Fr, nullptr);
    D.FormShow();
    D.BPair->Slider->setValue(4);
    Before(D);
    D.BntOKClick();
    WaitForOk(D);
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
    EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
    return Pixel(0, 0);
  };
  const TPxPixelBGR24 Marked{1, 2, 3};
  EXPECT_TRUE(Same(Run([&](TSharpBlur &D) {
                     // The timer must fire before the pixel is marked, since a later recompute
                     // would overwrite the mark.
                     Fire(D.SliderTimer);
                     *D.Img->PxBitmap()->GetPixelRGB24Address(0, 0) = Marked;
                   }),
                   Marked));
  // Pending timer, held comparison, failed recompute: computed on the viewer.
  TImgView Expected;
  Expected.PxBitmap()->Assign(MakePattern(60, 40).get());
  Expected.Proc()->Sharpen(4, 4);
  const TPxPixelBGR24 Computed = Expected.PxBitmap()->GetPixelAsRGB(0, 0);
  EXPECT_TRUE(Same(Run([](TSharpBlur &) {}), Computed));
  EXPECT_TRUE(Same(Run([&](TSharpBlur &D) {
                     Fire(D.SliderTimer);
                     *D.Img->PxBitmap()->GetPixelRGB24Address(0, 0) = Marked;
                     // While the button is down the preview shows the original, so even a finished
                     // result must not be handed over.
                     D.BntPreviewDown();
                   }),
                   Computed));
  // With a selection the preview holds only the box: computed inside the selection.
  ShowPattern(60, 40);
  Fr->Img.Select(0, 0, 10, 10);
  TSharpBlur D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(SizeOf(*D.Img), "10x10");
  D.BPair->Slider->setValue(4);
  Fire(D.SliderTimer);
  D.BntOKClick();
  WaitForOk(D);
  // A 10 x 10 preview copied over the whole image would show up here as a changed size.
  EXPECT_EQ(Size(), "60x40");
  EXPECT_TRUE(Same(Pixel(30, 30), PatternPixel(30, 30)));
  EXPECT_FALSE(Same(Pixel(5, 5), PatternPixel(5, 5)));
}

TEST_F(EditDialogTest, RotateAngleWheelChoicesAndDecimal) {
  ShowPattern(60, 40);
  TRotateWindow D(*Fr, nullptr);
  D.FormShow();
  // Each wheel step is a tenth of a degree, while the slider holds whole degrees. The tenths have
  // to add up outside the slider, or every step would round back to 0 and the angle would never
  // reach 1.0.
  for (int I = 0; I < 10; ++I) {
    QWheelEvent E(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(D.BrightSlide, &E);
  }
  EXPECT_DOUBLE_EQ(D.CurrentCode(), 1.0);
  EXPECT_EQ(D.BrightSlide->value(), 1);
  // The "After" view follows the edit's tenth of a degree, also after another choice.
  D.BrightEdit->setValue(12.3);
  const QByteArray At123 = PixelsOf(D.Img2->PxBitmap());
  D.ChoiceClick(D.Angle90);
  EXPECT_FALSE(D.BrightSlide->isEnabled());
  // A quarter turn leaves no uncovered corners to fill, so the colour is offered only for a free
  // angle without cropping.
  EXPECT_FALSE(D.ColorSelector->isVisibleTo(&D));
  D.ChoiceClick(D.AngleAny);
  D.ChkAutoCrop->setChecked(true);
  D.ChkAutoCropClick();
  EXPECT_DOUBLE_EQ(D.CurrentCode(), 12.3);
  TImgView Fast;
  Fast.PxBitmap()->Assign(D.Img1->PxBitmap());
  // The engine turns the opposite way to the dialog's code, hence -12.3 for 12.3.
  Fast.Proc()->RotateAndCrop(-12.3, true, 0, D.ColorSelector->Color());
  EXPECT_EQ(PixelsOf(D.Img2->PxBitmap()), PixelsOf(Fast.PxBitmap()));
  EXPECT_NE(PixelsOf(D.Img2->PxBitmap()), At123); // quality 0 after a choice, 2 after an edit
  D.ChkAutoCrop->setChecked(false);
  D.ChkAutoCropClick();
  EXPECT_TRUE(D.ColorSelector->isVisibleTo(&D));
  D.reject();
  EXPECT_FALSE(Fr->Settings().RotateCrop);
}

TEST_F(EditDialogTest, RotateLinesAndTheHeldPreviewInTheViewer) {
  ShowWithHistory();
  // The stack is full with its one entry, so a hold that pushed anything would drop "Earlier" and
  // fail the comparison after the release.
  Fr->Img.Proc()->SetUndoLimit(1);
  Fr->Img.Tag = 5;
  const TViewerState Before = State();
  TRotateWindow D(*Fr, nullptr);
  D.show();
  const int W = D.Img2->ClientWidth();
  EXPECT_EQ(D.LineX, W / 2);
  D.Img2MouseDown(10, 12);
  EXPECT_EQ(std::pair(D.LineX, D.LineY), std::pair(10, 12));
  // A drag beyond the view is held to its edges, 0 to W - 1.
  D.Img2MouseMove(true, 100000, -5);
  EXPECT_EQ(std::pair(D.LineX, D.LineY), std::pair(W - 1, 0));
  // Without the button down a move is ignored and the line stays where the drag left it.
  D.Img2MouseMove(false, 3, 3);
  EXPECT_EQ(D.LineX, W - 1);
  // Held under "Any Angle": the result in the viewer with tag 422 and the lines there.
  D.BrightEdit->setValue(30);
  // Puts the lines at a quarter of the result's width and at its top edge. The viewer receives
  // them as fractions, 0.25 and 0, so they fit its own size and zoom; the tolerance below covers
  // rounding to pixels.
  D.Img2MouseDown(D.Img2->BmpToScrX(D.Img2->PxBitmap()->GetWidth() / 4), D.Img2->BmpToScrY(0));
  const QRect Place = D.geometry();
  D.BntPreviewDown();
  ASSERT_TRUE(D.ViewerHoldActive());
  // Out of sight, not hidden (hiding would end a modal loop): nothing of it is drawn, in place.
  EXPECT_TRUE(D.isVisible());
  EXPECT_TRUE(!D.mask().isEmpty() && !D.mask().intersects(D.rect()));
  EXPECT_EQ(Fr->Img.Tag, TMainFrame::GuideLinesTag);
  EXPECT_NEAR(Fr->Rooms().Info().GuideX(), 0.25, 0.05);
  EXPECT_NEAR(Fr->Rooms().Info().GuideY(), 0, 0.05);
  EXPECT_NE(Size(), "60x40");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1); // nothing pushed: the original stays in the dialog
  Fr->Img.resize(200, 150);
  const QImage Shot = Fr->Img.grab().toImage();
  // Turns the fraction back into a bitmap column and that into a screen column, where the drawn
  // line must be.
  const int GX = Fr->Img.BmpToScrX(int(std::lrint(Bitmap()->GetWidth() * Fr->Rooms().Info().GuideX())));
  int Light = 0;
  for (int Y = 0; Y < Shot.height(); ++Y)
    Light += qGray(Shot.pixel(GX, Y)) >= 190;
  // In a shot 150 pixels high, more than 112 pixels of the column must be light.
  EXPECT_GT(Light, Shot.height() * 3 / 4);
  // The release (any mouse button release) restores image, stack and tag, once.
  QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(&Fr->Img, &Up);
  EXPECT_FALSE(D.ViewerHoldActive());
  EXPECT_TRUE(D.mask().isEmpty());
  EXPECT_EQ(D.geometry(), Place);
  TViewerState During = State();
  During.AutoUndo = Before.AutoUndo; // off while the dialog is open
  EXPECT_EQ(During, Before);

  // Another choice: the tag stays; focus loss ends the hold without a release.
  D.ChoiceClick(D.FlipH);
  // The guide lines belong to "Any Angle" only, so a held flip leaves the viewer's own tag in
  // place.
  D.BntPreviewDown();
  ASSERT_TRUE(D.ViewerHoldActive());
  EXPECT_EQ(Fr->Img.Tag, 5);
  QFocusEvent Out(QEvent::FocusOut);
  QApplication::sendEvent(&Fr->Img, &Out);
  EXPECT_FALSE(D.ViewerHoldActive());
  D.reject();
  // Compared whole this time: with the dialog closed, AutoUndo must be back as well.
  EXPECT_EQ(State(), Before);
}
