// The zoom ladder with the fit zoom in place of its nearest step, the zoom commands and the combo.

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QSplitter>
#include <QVariant>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "viewer/Viewer.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "viewer/ZoomLadder.h"

using namespace viewertest;
using namespace zoomladder;

namespace {

// The zooms met walking from Start until the step changes nothing (at most 30 steps).
std::vector<double> Walk(double Fit, double Start, bool In) {
  std::vector<double> Out;
  double Z = Start;
  for (int I = 0; I < 30; ++I) {
    const double N = In ? NextZoomInLevel(Fit, Z) : NextZoomOutLevel(Fit, Z);
    if (N == Z)
      break;
    Out.push_back(Z = N);
  }
  return Out;
}

std::vector<double> Head(std::vector<double> V, size_t N) {
  V.resize(std::min(N, V.size()));
  return V;
}

class ZoomTest : public TViewerTest {};

} // namespace

TEST(ZoomLadder, FitReplacesItsNearestStep) {
  // Fit 33: the 30 step is replaced, in both directions.
  EXPECT_EQ(Head(Walk(33, 100, false), 6), (std::vector<double>{80, 60, 50, 40, 33, 20}));
  EXPECT_EQ(Head(Walk(33, 20, true), 2), (std::vector<double>{33, 40}));
  // Halfway between 60 and 80: the upper step goes.
  EXPECT_EQ(ReplacedStep(70), 9);
  EXPECT_EQ(NextZoomInLevel(70, 60), 70);
  EXPECT_EQ(NextZoomOutLevel(70, 100), 70);
  EXPECT_EQ(NextZoomOutLevel(70, 70), 60);
  // At the ends nothing is replaced, and the ladder stops.
  EXPECT_EQ(ReplacedStep(2), -1);
  EXPECT_EQ(ReplacedStep(5000), -1);
  EXPECT_EQ(Walk(2, 2, false), std::vector<double>{});
  EXPECT_EQ(Walk(5000, 5000, true), std::vector<double>{});
  EXPECT_EQ(Walk(100, 2000, true), (std::vector<double>{3000, 5000}));
  // A fit above every step but the last replaces the last.
  EXPECT_EQ(NextZoomInLevel(4000, 3000), 4000);
  EXPECT_EQ(NextZoomInLevel(4000, 4000), 4000);
  // Not-a-number fits replace nothing.
  EXPECT_EQ(NextZoomInLevel(std::nan(""), 100), 125);
}

TEST(ZoomLadder, ComboTexts) {
  struct TCase {
    const char *Text;
    int Value;
  } const Cases[] = {{"1 5 0 %", 150}, {"Fit", 0}, {"", 0}, {"5001%", 5001}, {"12345", -1},
                     {"99999999999999999999", -1}, {"0100", 100}};
  for (const TCase &C : Cases)
    EXPECT_EQ(ComboTextValue(QString::fromLatin1(C.Text)), C.Value) << C.Text;
  EXPECT_EQ(ZoomText(150.4, 800, 0), "150%");
  EXPECT_EQ(ZoomText(200, 800, 1600), "100%");
  EXPECT_EQ(ToShownScale(100, 800, 1600), 200);
  EXPECT_EQ(ToShownScale(100, 0, 1600), 100);
  EXPECT_EQ(ToShownScale(9999, 1, 2000000000), 1000000000);
}

TEST_F(ZoomTest, CommandsAndComboMoveTheView) {
  Start();
  Win->resize(1200, 800);
  Win->show();
  MakeImage(Dir.file("a.png"), 1600, 1200);
  Show(Dir.file("a.png"));
  const double Fit = Fr->GetOpenZoom(&Fr->Img);
  ASSERT_LT(Fit, 100);
  ASSERT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);

  Fr->Rooms().View().ZoomIn();
  EXPECT_EQ(Fr->Img.Zoom(), NextZoomInLevel(Fit, Fit));
  Fr->ZoomBestFit(true);
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fit);

  QObject Item;
  for (int Tag : {3, 13, 14, 12, 11}) {
    Item.setProperty("Tag", Tag);
    const double Before = Fr->Img.Zoom();
    Fr->Rooms().View().Zoom_MenuClick(&Item);
    const double Expected = Tag == 3    ? 300
                            : Tag == 13 ? NextZoomInLevel(Fit, Before)
                            : Tag == 14 ? NextZoomOutLevel(Fit, Before)
                            : Tag == 12 ? Fit
                                        : 100;
    EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Expected) << "tag " << Tag;
  }
  EXPECT_EQ(Fr->ZoomCombo->currentText(), "100%");

  Fr->ZoomCombo->setEditText("1 5 0 %");
  Fr->Rooms().View().ZoomComboboxClick();
  EXPECT_EQ(Fr->Img.Zoom(), 150);
  EXPECT_EQ(Fr->ZoomCombo->currentText(), "150%");
  for (const char *Ignored : {"abc", "5001", "99999999999999999999", "1"}) {
    Fr->ZoomCombo->setEditText(Ignored);
    Fr->Rooms().View().ZoomComboboxClick();
    EXPECT_EQ(Fr->Img.Zoom(), 150) << Ignored;
    EXPECT_EQ(Fr->ZoomCombo->currentText(), "150%") << Ignored;
  }

  // Shown at half its full-resolution width: 100 % means one screen pixel per file pixel.
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = Fr->Img.PxBitmap()->GetWidth() * 2;
  Fr->ZoomCombo->setEditText("100%");
  Fr->Rooms().View().ZoomComboboxClick();
  EXPECT_EQ(Fr->Img.Zoom(), 200);
  EXPECT_EQ(Fr->ZoomCombo->currentText(), "100%");
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = 0;

  Fr->ZoomToOriginalSize(true);
  EXPECT_EQ(Fr->Img.Zoom(), 100);
  EXPECT_EQ(Fr->Img.ViewX(), 0);
  EXPECT_EQ(Fr->Img.ViewY(), 0);
}

TEST_F(ZoomTest, SmoothCheckBoxPicksTheFilter) {
  Start();
  EXPECT_EQ(Fr->chkSmooth->toolTip(), "Better image rendering");
  EXPECT_EQ(Fr->BntImagePrint->toolTip(), "Print Selected Images");
  EXPECT_EQ(Fr->BntImageExit->toolTip(), "Close");
  for (int Filter : {0, 1}) {
    Settings().ViewerZoomFilter = Filter;
    // The user ticks the box (clearing it first when it is ticked).
    if (Fr->chkSmooth->isChecked())
      Fr->chkSmooth->click();
    Fr->chkSmooth->click();
    EXPECT_EQ(Fr->Img.ZoomFilter(), Filter ? rfLanczos3 : rfHermite);
    EXPECT_TRUE(Settings().SmoothView2);
  }
  Fr->chkSmooth->click();
  EXPECT_EQ(Fr->Img.ZoomFilter(), rfNone);
  EXPECT_FALSE(Settings().SmoothView2);
}

// A start file in LaunchMode 1 is shown while the window is still being built, in a view that
// has not got its size yet: the preview must fit it again once the panel's resize has given the
// view its size, and again on every later resize of the panel. The fixture's pinned view does
// not serve: the window is made here and laid out for real.
TEST_F(ZoomTest, StartFileFitsInThePreviewOnceThePanelHasItsSize) {
  const QString File = Dir.file("start.png");
  MakeImage(File, 1600, 1200);
  Win = twtest::StartMainWin({File}, [](TProgramSettings &S) {
    S.LaunchMode = 0; // the browser (launch mode 1 goes to full screen)
    S.BestFitWhenOpen = 1;
    S.PreviewMinimized = false;
  });
  Fr = Win->MainFrame();
  ASSERT_TRUE(Fr);
  ASSERT_TRUE(WaitFor([&] { return Fr->GetCurrentFile() == File; })) << Fr->GetCurrentFile().toStdString();
  TImgView &Img = Fr->Img;

  // The view fills its panel, and the zoom fits the view's size.
  auto FittedToPanel = [&] {
    return Img.isVisible() && !Img.IsEmpty() && Fr->Rooms().View().SecondStageThreads() == 0 &&
           Img.size() == Fr->ImagePanel->size() && std::abs(Img.Zoom() - Fr->GetOpenZoom(&Img)) < 1e-9;
  };
  auto State = [&] {
    return QStringLiteral("zoom %1, fit %2, view %3x%4, panel %5x%6")
        .arg(Img.Zoom())
        .arg(Fr->GetOpenZoom(&Img))
        .arg(Img.width())
        .arg(Img.height())
        .arg(Fr->ImagePanel->width())
        .arg(Fr->ImagePanel->height());
  };
  Win->resize(1100, 800);
  Win->show();
  ASSERT_TRUE(WaitFor(FittedToPanel)) << State().toStdString();
  const double First = Img.Zoom();
  EXPECT_LT(First, 100);
  EXPECT_DOUBLE_EQ(First, std::min(Img.width() / 1600.0, Img.height() / 1200.0) * 100);

  // The splitters give the preview more room, as a user's drags do: fitted anew to the new size.
  for (QSplitter *Splitter : {Fr->HSpliter, Fr->VSpliter}) {
    const QList<int> Sizes = Splitter->sizes();
    ASSERT_GE(Sizes.size(), 2);
    const int Preview = Splitter == Fr->HSpliter ? 1 : 0, Other = 1 - Preview;
    QList<int> Wider = Sizes;
    Wider[Preview] += 150;
    Wider[Other] -= 150;
    Splitter->setSizes(Wider);
  }
  ASSERT_TRUE(WaitFor([&] { return Img.Zoom() > First && FittedToPanel(); })) << State().toStdString();
  // A smaller window: the panel shrinks, the view with it.
  const double Second = Img.Zoom();
  Win->resize(600, 500);
  ASSERT_TRUE(WaitFor([&] { return Img.Zoom() < Second && FittedToPanel(); })) << State().toStdString();
}
