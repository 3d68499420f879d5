// The border dialog: its options from and into ResizerSettings3 (also through a kept batch
// window), OK drawing exactly the shared border routine with the dialog's fields, and the
// options-only and all-off paths leaving the viewer alone.

#include <functional>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "EditDialogFixture.h"
#include "settings/CommonClass.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "app/SettingsWindow.h"
#include "batch/BatchConvert.h"
#include "editing/BorderEffectsWin.h"
#include "browser/ToolLaunchers.h"

using namespace editdialogtest;

namespace {

// Turns the settings text back into an options object, so a test checks what was really stored and
// not the dialog's fields. The caller owns the result; it is null when the text does not yield a
// TOptionsInfo.
std::unique_ptr<TOptionsInfo> StoredOptions(TMainFrame &F) {
  RegisterConverterClasses();
  std::unique_ptr<TComponent> C = TextToComponent(AnsiString(F.Settings().ResizerSettings3));
  auto *O = qobject_cast<TOptionsInfo *>(C.get());
  // The cast is a second, non-owning pointer to the object C holds. On a wrong class C still owns
  // the component and deletes it on return.
  if (!O)
    return nullptr;
  // Ownership moves only after the cast has succeeded; without the release both pointers would
  // delete the same object.
  C.release();
  return std::unique_ptr<TOptionsInfo>(O);
}

class BorderEffectsWinTest : public EditDialogTest {};

} // namespace

TEST_F(BorderEffectsWinTest, FirstUseGivesFrameOneAndTheShadowAndReadsStoredOptions) {
  Fr->Settings().ResizerSettings3.clear();
  {
    TBorderEffectsWin D(*Fr, nullptr); // created hidden, as other windows read it
    ASSERT_NE(D.Options(), nullptr);
    // A default-constructed TBorderOptions is the reference for an empty setting, so the defaults
    // of the struct and those of the dialog have to change together.
    EXPECT_EQ(D.Values(), TBorderOptions());
    EXPECT_TRUE(D.Frame1->isChecked() && D.BorderShadow->isChecked());
    EXPECT_FALSE(D.Frame2->isChecked() || D.Frame3->isChecked() || D.InFrame->isChecked());
    EXPECT_EQ(D.F1W->value(), 10);
    EXPECT_EQ(D.RadiusEdit->value(), 3);
    EXPECT_EQ(D.DepthEdit->value(), 3);
  }
  // A damaged text falls back to the defaults too; a good one fills the controls.
  Fr->Settings().ResizerSettings3 = "object X: garbage";
  // The temporary dialog is built from the damaged text and destroyed at the end of this
  // statement, before the next text is stored.
  EXPECT_EQ(TBorderEffectsWin(*Fr, nullptr).Values(), TBorderOptions());
  TOptionsInfo I;
  I.Frame2 = true;
  I.F2W = 7;
  RegisterConverterClasses();
  Fr->Settings().ResizerSettings3 = ComponentToText(&I);
  // The dialog takes its values from the text while it is being constructed, so the text has to be
  // stored before this line.
  TBorderEffectsWin D(*Fr, nullptr);
  EXPECT_TRUE(D.Frame2->isChecked());
  EXPECT_EQ(D.F2W->value(), 7);
}

TEST_F(BorderEffectsWinTest, OkDrawsTheSharedRoutineWithEachFieldInItsPlace) {
  // Each field off its default once, on a small set of groups so the drawing stays quick.
  const struct {
    const char *Name;
    // Set changes the dialog and Expect makes the same change to plain options; a new case needs
    // both halves. A field whose group is off by default must switch that group on too, or its
    // value would leave the drawing unchanged and prove nothing.
    std::function<void(TBorderEffectsWin &)> Set;
    std::function<void(TBorderOptions &)> Expect;
  } Cases[] = {
      {"F1W", [](auto &D) { D.F1W->setValue(4); }, [](auto &O) { O.F1W = 4; }},
      {"F1C", [](auto &D) { D.F1C->SetColor(RGB(1, 2, 3)); }, [](auto &O) { O.F1C = RGB(1, 2, 3); }},
      {"Frame2", [](auto &D) { D.Frame2->setChecked(true); }, [](auto &O) { O.Frame2 = true; }},
      {"F2W", [](auto &D) { D.Frame2->setChecked(true), D.F2W->setValue(3); },
       [](auto &O) { O.Frame2 = true, O.F2W = 3; }},
      {"F2C", [](auto &D) { D.Frame2->setChecked(true), D.F2C->SetColor(RGB(9, 80, 7)); },
       [](auto &O) { O.Frame2 = true, O.F2C = RGB(9, 80, 7); }},
      {"Frame3", [](auto &D) { D.Frame3->setChecked(true); }, [](auto &O) { O.Frame3 = true; }},
      {"F3W", [](auto &D) { D.Frame3->setChecked(true), D.F3W->setValue(5); },
       [](auto &O) { O.Frame3 = true, O.F3W = 5; }},
      {"F3C", [](auto &D) { D.Frame3->setChecked(true), D.F3C->SetColor(RGB(200, 0, 0)); },
       [](auto &O) { O.Frame3 = true, O.F3C = RGB(200, 0, 0); }},
      {"InFrame", [](auto &D) { D.InFrame->setChecked(true), D.InFD->setValue(5); },
       [](auto &O) { O.InFrame = true, O.InFD = 5; }},
      {"InFW", [](auto &D) { D.InFrame->setChecked(true), D.InFD->setValue(5), D.InFW->setValue(3); },
       [](auto &O) { O.InFrame = true, O.InFD = 5, O.InFW = 3; }},
      {"InFC", [](auto &D) { D.InFrame->setChecked(true), D.InFD->setValue(5), D.InFC->SetColor(RGB(0, 0, 255)); },
       [](auto &O) { O.InFrame = true, O.InFD = 5, O.InFC = RGB(0, 0, 255); }},
      {"InFFC",
       [](auto &D) { D.InFrame->setChecked(true), D.InFD->setValue(5), D.InFFC->SetColor(RGB(0, 255, 0)); },
       [](auto &O) { O.InFrame = true, O.InFD = 5, O.InFFC = RGB(0, 255, 0); }},
      {"InFO", [](auto &D) { D.InFrame->setChecked(true), D.InFD->setValue(5), D.InFO->setValue(90); },
       [](auto &O) { O.InFrame = true, O.InFD = 5, O.InFO = 90; }},
      {"Frame1 off", [](auto &D) { D.Frame1->setChecked(false); }, [](auto &O) { O.Frame1 = false; }},
      {"RadiusEdit", [](auto &D) { D.RadiusEdit->setValue(6); }, [](auto &O) { O.RadiusEdit = 6; }},
      {"DepthEdit", [](auto &D) { D.DepthEdit->setValue(-4); }, [](auto &O) { O.DepthEdit = -4; }},
      {"ShadowBK", [](auto &D) { D.ShadowBK->SetColor(RGB(10, 20, 30)); }, [](auto &O) { O.ShadowBK = RGB(10, 20, 30); }},
      {"ShadowColor", [](auto &D) { D.ShadowColor->SetColor(RGB(90, 0, 90)); },
       [](auto &O) { O.ShadowColor = RGB(90, 0, 90); }},
      {"Shadow off", [](auto &D) { D.BorderShadow->setChecked(false); }, [](auto &O) { O.BorderShadow = false; }},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The OK of the previous round stored its options; without the clear they would leak into this
    // case, while Expected starts from the defaults again.
    Fr->Settings().ResizerSettings3.clear();
    ShowWithHistory();
    TBorderOptions Expected;
    C.Expect(Expected);
    TImgView Copy;
    // The reference is copied before the dialog runs, because OK changes the viewer's own bitmap.
    // The background is copied too, so that both drawings start from the same state.
    Copy.PxBitmap()->Assign(Bitmap());
    Copy.SetBackground(Fr->Img.Background());
    DrawBorderEffects(Copy.Proc(), Expected);

    Fr->Img.resize(50, 40); // smaller than the image: the fit is below 100 %
    Fr->ZoomBestFit(true);
    TBorderEffectsWin D(*Fr, nullptr);
    C.Set(D);
    D.show();
    QTest::mouseClick(D.BntOK, Qt::LeftButton);
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
    EXPECT_EQ(Size(), QStringLiteral("%1x%2").arg(Copy.PxBitmap()->GetWidth()).arg(Copy.PxBitmap()->GetHeight()));
    EXPECT_EQ(PixelsOf(Bitmap()), PixelsOf(Copy.PxBitmap()));
    // One step on top of the one ShowWithHistory left: index 0 is the new step with its empty
    // caption, index 1 the older one. The assertion stops the test here if either index would be
    // missing.
    ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 2);
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
    EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(1), "Earlier");
    EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
    // At 100 %, scrolled to the bottom-right corner, also from a fitted viewer.
    EXPECT_EQ(Fr->Img.Zoom(), 100);
    // The furthest scroll position is the zoomed size less the visible size, for example 80 - 50 =
    // 30, and 0 when the image fits.
    EXPECT_EQ(Fr->Img.ViewX(), std::max(0, Fr->Img.ZoomedWidth() - Fr->Img.ClientWidth()));
    EXPECT_EQ(Fr->Img.ViewY(), std::max(0, Fr->Img.ZoomedHeight() - Fr->Img.ClientHeight()));
    // The options went to the settings.
    auto Stored = StoredOptions(*Fr);
    ASSERT_NE(Stored, nullptr);
    // Compares the border fields as one value, so a field that is drawn correctly but not stored
    // fails here.
    EXPECT_EQ(BorderOptionsOf(*Stored), Expected);
  }
}

TEST_F(BorderEffectsWinTest, AllOffAndOptionsOnlyStoreButLeaveTheViewerAlone) {
  // Two different reasons for not drawing: in the first round no group is left on, in the second
  // Frame 1 and the shadow stay on but OptionsOnly holds the drawing back.
  for (bool OptionsOnly : {false, true}) {
    SCOPED_TRACE(OptionsOnly ? "options only" : "all off");
    // Carries values outside the border groups, which the dialog must hand back unchanged instead
    // of writing a fresh object over them.
    TOptionsInfo Other;
    Other.UseResize = true;
    Other.resizeWidth = 321;
    Other.UseBorder = true;
    RegisterConverterClasses();
    Fr->Settings().ResizerSettings3 = ComponentToText(&Other);
    ShowWithHistory();
    // Taken after the history is set up and before the dialog exists, so anything the dialog does
    // to the viewer shows as a difference.
    const TViewerState Before = State();
    TBorderEffectsWin D(*Fr, nullptr);
    D.OptionsOnly = OptionsOnly;
    D.show();
    if (!OptionsOnly)
      D.BntReset2Click(), D.Frame1->setChecked(false), D.BorderShadow->setChecked(false);
    // Set after the reset, so that 17 is the value OK finds in both rounds.
    D.F1W->setValue(17);
    D.BntOKClick();
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
    EXPECT_EQ(State(), Before);
    auto Stored = StoredOptions(*Fr);
    ASSERT_NE(Stored, nullptr);
    EXPECT_EQ(Stored->F1W, 17);
    // The flag doubles as the expected value: the all-off round unchecked Frame 1, the
    // options-only round left it at its default, on.
    EXPECT_EQ(Stored->Frame1, OptionsOnly);
    EXPECT_TRUE(Stored->UseResize);
    EXPECT_EQ(Stored->resizeWidth, 321);
    EXPECT_TRUE(Stored->UseBorder);
    // The dialog's own object holds them as well.
    EXPECT_EQ(D.Options()->F1W, 17);
  }
}

TEST_F(BorderEffectsWinTest, CancelStoresNothingAndTheKeptBatchWindowKeepsTheNewBorders) {
  Fr->Settings().ResizerSettings3.clear();
  ShowPattern(30, 20);
  {
    TBorderEffectsWin D(*Fr, nullptr);
    D.F1W->setValue(44);
    D.reject();
  }
  // Still empty, so neither opening the dialog nor cancelling it writes the defaults out.
  EXPECT_TRUE(Fr->Settings().ResizerSettings3.isEmpty());

  // The batch window, once used, holds its own object and writes it back at exit.
  auto *Batch = new TBatchConvert(Win.get(), Fr);
  ASSERT_NE(Batch->Settings->AdvancedOptions(), nullptr);
  // The settings text is empty at this point, so 555 marks the batch window's object: a dialog
  // that shows it can only have read it there.
  Batch->Settings->AdvancedOptions()->resizeWidth = 555;
  {
    TBorderEffectsWin D(*Fr, nullptr);
    EXPECT_EQ(D.Options()->resizeWidth, 555); // read from the batch window's object
    D.F1W->setValue(23);
    D.Frame2->setChecked(true);
    D.BntOKClick();
  }
  // Writes the batch window's object over the settings text. Had the dialog put its borders into
  // the text alone, 23 and Frame 2 would be lost here.
  Batch->SaveSettings();
  auto Stored = StoredOptions(*Fr);
  ASSERT_NE(Stored, nullptr);
  EXPECT_EQ(Stored->F1W, 23);
  EXPECT_TRUE(Stored->Frame2);
  EXPECT_EQ(Stored->resizeWidth, 555);
  // Comes last because Batch is a plain pointer into the window being freed.
  Win->FreeBatchConvertWindow();
}

TEST_F(BorderEffectsWinTest, PreviewShowsTheEffectOnTheSampleAndFollowsTheGroups) {
  ShowPattern(30, 20);
  QImage Sample1(160, 120, QImage::Format_RGB32), Sample2(160, 120, QImage::Format_RGB32);
  Sample1.fill(Qt::black);
  Sample2.fill(QColor(10, 200, 30));
  // The two samples differ in colour, so the pixel read further down tells that the preview uses
  // the second one. They are set before the dialog is created.
  Fr->Rooms().Tools().SetSampleJPEGImages(Sample1, Sample2);
  Fr->Settings().ResizerSettings3.clear();
  TBorderEffectsWin D(*Fr, nullptr);
  D.BntReset2Click();
  D.show();
  // Frame 1 (10) and the shadow (radius 3, depth 3) around 160 x 120.
  const int W = D.Img3->PxBitmap()->GetWidth();
  // Frame 1 alone gives 160 + 2 x 10 = 180; anything above that is the room the shadow takes.
  EXPECT_GT(W, 180);
  EXPECT_EQ(D.Img3->PxBitmap()->GetPixelAsRGB(0, 0), PxBGR(255, 255, 255));
  EXPECT_EQ(D.Img3->PxBitmap()->GetPixelAsRGB(30, 30), PxBGR(10, 200, 30));
  D.Frame1->setChecked(false);
  D.BorderShadow->setChecked(false);
  // With the last groups off, the preview is back at the sample's own width, so it is redrawn from
  // the sample and borders do not pile up.
  EXPECT_EQ(D.Img3->PxBitmap()->GetWidth(), 160);
  // Asks about visibility relative to the dialog, so the answer depends on the group's state and
  // not on the window being on screen.
  EXPECT_FALSE(D.F1W->isVisibleTo(&D));
  D.Frame2->setChecked(true);
  EXPECT_TRUE(D.F2W->isVisibleTo(&D));
  // 160 + 2 x 1: Frame 2 is one pixel wide by default.
  EXPECT_EQ(D.Img3->PxBitmap()->GetWidth(), 162);
}
