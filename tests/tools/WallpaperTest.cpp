// The wallpaper window and composer: the screen model and its taskbar, the styles' sizes, the
// Cover view's zoom and what it hands the wallpaper maker, the composer's added pictures, masks,
// re-rendering and the wallpaper it sets, and failures reported instead of passing as done.

#include <memory>
#include <tuple>

#include <QColor>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "MainWinTestUtils.h"
#include "viewer/Viewer.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/MainFrame.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "controls/ImgView.h"
#include "editing/FrameMask.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "tools/wallpaper/WallPaperWindow.h"
#include "tools/wallpaper/WallpaperAnywhere.h"
#include "tools/wallpaper/WallpaperCompose.h"
#include "tools/wallpaper/WallpaperModel.h"

using namespace twtest;
using namespace wallpaper;

namespace {

// Two unchanged results are equal whatever sizes they hold, since the sizes mean nothing when no
// resampling takes place.
bool operator==(const TResample &A, const TResample &B) {
  return A.Unchanged == B.Unchanged && (A.Unchanged || (A.Width == B.Width && A.Height == B.Height));
}

// Fills B (made W x H, 24-bit) with one colour.
void Flat(TPxBitmap &B, int W, int H, QRgb C) {
  // Allocating anew gives the bitmap its size and format whatever it held before, so the viewer's
  // own bitmap can be passed in too.
  B.Allocate(W, H, pxRGB24);
  B.Fill(RGB(uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))));
}

// Returns the pixel as a QRgb, so that it compares directly with qRgb() values.
QRgb At(TPxBitmap *B, int X, int Y) {
  const TPxPixelBGR24 P = B->GetPixelRGB24(X, Y);
  return qRgb(P.r, P.g, P.b);
}

// A W x H image file of one colour.
void MakeImage(const QString &File, int W, int H, QRgb C) {
  TPxBitmap B;
  Flat(B, W, H, C);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.SaveToFile(File);
  // A fatal assertion in a helper leaves only the helper: the test is marked as failed but its
  // body runs on.
  ASSERT_FALSE(IO.AbortFlag()) << File.toStdString();
}

// Records what the windows ask of the desktop; Works false plays a desktop without support.
class TWallpaperDesktop : public TDesktopBackend {
public:
  bool Works = true;
  QStringList Wallpapers;
  QList<TColor> Colors;
  bool SetWallpaper(const QString &FileName, bool, bool) override {
    // A refused wallpaper is not recorded, whereas SetDesktopColor records the colour even when it
    // reports failure. An empty name in the list stands for a cleared wallpaper.
    if (Works)
      Wallpapers << FileName;
    return Works;
  }
  bool CanSetDesktopColor() const override { return Works; }
  bool SetDesktopColor(TColor Color) override {
    Colors << Color;
    return Works;
  }
  bool DesktopColor(TColor &Color) override {
    // A black desktop is what makes the composer start with its own blue, which the composer tests
    // rely on.
    Color = clBlack;
    return Works;
  }
};

} // namespace

// The model keeps the screen's proportions within the given space less 2 pixels: 627 wide gives
// 627 * 1080 / 1920 = 353 high, and for an upright screen 405 high gives 228 wide. A taskbar
// counts only if it covers a whole edge, lies within the screen and has a plausible thickness.
TEST(WallpaperModel, ScreenModelAndTaskbar) {
  EXPECT_EQ(ModelSize({1920, 1080}, {629, 407}), QSize(627, 353));
  EXPECT_EQ(ModelSize({1080, 1920}, {629, 407}), QSize(228, 405));
  const TRect S{0, 0, 1920, 1080};
  const struct {
    TRect Bar;
    int Edge, Size;
  } Cases[] = {
      {{0, 1040, 1920, 1080}, 0, 40},  // bottom
      {{1880, 0, 1920, 1080}, 1, 41},  // right: the screen ends a pixel before the bar
      {{0, 0, 1920, 48}, 2, 48},       // top
      {{0, 0, 60, 1080}, 3, 60},       // left
      {{0, 1060, 1920, 1080}, 0, 0},   // 20 pixels: not modelled
      {{0, 680, 1920, 1080}, 0, 0},    // 400 pixels: not modelled
      {{100, 1040, 1920, 1080}, 0, 0}, // not a whole edge
      {{0, 1040, 1920, 1090}, 0, 0},   // outside the screen
      {{-1, -1, -1, -1}, 0, 0},        // none found
  };
  for (const auto &C : Cases) {
    const TTaskbar T = FindTaskbar(S, C.Bar);
    EXPECT_EQ(T.Size, C.Size) << C.Bar.Left << "," << C.Bar.Top;
    // Without a taskbar the edge has no meaning and is not compared.
    if (C.Size) {
      EXPECT_EQ(T.Edge, C.Edge) << C.Bar.Left << "," << C.Bar.Top;
    }
  }
  // The bar shrinks with the screen: 40 * 627 / 1920 is 13. The strip then lies against its edge,
  // starting at 353 - 13 = 340 for the bottom and 627 - 13 = 614 for the right.
  EXPECT_EQ(StripThickness(627, 40, 1920), 13);
  EXPECT_EQ(StripRect({0, 40}, 13, {627, 353}), QRect(0, 340, 627, 13));
  EXPECT_EQ(StripRect({1, 40}, 13, {627, 353}), QRect(614, 0, 13, 353));
}

// Only one side is given and -1 marks the other, which follows from the picture's proportions. Fit
// picks the side that keeps the whole picture inside the model, Cover the one that leaves no gap:
// 2000 x 500 is fitted by its width of 627 but covers by its height of 353.
TEST(WallpaperModel, StylesResampleAsTheyPlace) {
  const QSize Screen(1920, 1080), Model(627, 353);
  // The scale from screen to model. Center applies it to the picture, 800 * 0.3266 = 261, and its
  // result for a tall picture is cut to 352 while the model itself is rounded to 353.
  const double X = 627.0 / 1920;
  const struct {
    const char *Name;
    TResample Got, Expected;
  } Cases[] = {
      {"center fits: scaled by x", CenterResample({800, 600}, Screen, X), {false, 261, -1}},
      {"center wide", CenterResample({3840, 1080}, Screen, X), {false, 627, -1}},
      {"center tall", CenterResample({1000, 2000}, Screen, X), {false, -1, 352}},
      {"fit exact", FitResample(Model, Model), {}},
      {"fit square", FitResample({1000, 1000}, Model), {false, -1, 353}},
      {"fit panorama", FitResample({2000, 500}, Model), {false, 627, -1}},
      {"cover square", CoverResample({1000, 1000}, Model), {false, 627, -1}},
      {"cover panorama", CoverResample({2000, 500}, Model), {false, -1, 353}},
      {"tile small: own size", TileResample({100, 50}, Model), {}},
      {"tile large", TileResample({1000, 1000}, Model), {false, -1, 353}},
      {"tile panorama", TileResample({4000, 500}, Model), {false, 627, -1}},
  };
  for (const auto &C : Cases)
    EXPECT_TRUE(C.Got == C.Expected) << C.Name << ": " << C.Got.Width << " x " << C.Got.Height;
}

// Fractions are taken from the unzoomed picture, so at 200 % a scroll position of 100 counts as 50
// of 627. Scale leads from original pixels to the screen: a picture 1000 wide that fills the model
// fills 1920 on the screen, hence 1.92, and twice that at 200 %.
TEST(WallpaperModel, CoverViewAndZoomLimits) {
  // 627 x 700 picture at 100 %, scrolled 10 and 20: fractions of the picture, image pixels to
  // screen pixels through the model.
  const TCoverView V = CoverView(10, 20, 100, {627, 700}, 1000, 1920, 627);
  EXPECT_DOUBLE_EQ(V.HorzFraction, 10.0 / 627);
  EXPECT_DOUBLE_EQ(V.VertFraction, 20.0 / 700);
  EXPECT_DOUBLE_EQ(V.Scale, 1.92);
  // Zoomed to 200 %: the scroll position counts zoomed pixels.
  const TCoverView Z = CoverView(100, 0, 200, {627, 700}, 1000, 1920, 627);
  EXPECT_DOUBLE_EQ(Z.HorzFraction, 50.0 / 627);
  EXPECT_DOUBLE_EQ(Z.Scale, 3.84);
  // A zoom of 0 gives a scale of 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(CoverView(0, 0, 0, {627, 700}, 1000, 1920, 627).Scale, 0);
  // A step multiplies by 1.03 going up and by 0.97 going down, so one step each way does not quite
  // return to the start; 101 * 0.97 would be 97.97 and is held at 100.
  EXPECT_DOUBLE_EQ(CoverZoomStep(100, 100, true), 103);
  EXPECT_DOUBLE_EQ(CoverZoomStep(101, 100, false), 100); // never below the initial zoom
  EXPECT_DOUBLE_EQ(CoverZoomStep(200, 100, false), 194);
}

// Added pictures are sized to a box of 400 x 300 and centred: (1920 - 400) / 2 = 760 and (1080 -
// 300) / 2 = 390. Each picture already present moves the next one 30 pixels right and down, so a
// third starts at 820, 450.
TEST(WallpaperCompose, AddedPicturesStartColourAndFitZoom) {
  EXPECT_TRUE(AddedResample({1600, 1200}) == (TResample{false, 400, -1})); // 400 x 300
  EXPECT_TRUE(AddedResample({1000, 2000}) == (TResample{false, -1, 300})); // 150 x 300
  EXPECT_TRUE(AddedResample({300, 300}) == (TResample{false, -1, 300}));
  EXPECT_EQ(AddedPosition({1920, 1080}, {400, 300}, 0), QPoint(760, 390));
  EXPECT_EQ(AddedPosition({1920, 1080}, {400, 300}, 2), QPoint(820, 450));
  EXPECT_EQ(ColorToRGB(ComposerStartColor(clBlack)), ColorToRGB(RGB(0, 78, 152)));
  EXPECT_EQ(ColorToRGB(ComposerStartColor(RGB(1, 2, 3))), ColorToRGB(RGB(1, 2, 3)));
  // The zoom never exceeds 100, even when there is room to spare. Four pixels are kept free each
  // way: (964 - 4) / 1920 is 50 %.
  EXPECT_DOUBLE_EQ(CanvasFitZoom({1920, 1080}, {2000, 1200}), 100);
  EXPECT_DOUBLE_EQ(CanvasFitZoom({1920, 1080}, {964, 544}), 50);
}

TEST(WallpaperCompose, MaskKeepsWhiteAndFillsBlackWithTheBackground) {
  TPxBitmap Image, Mask;
  Flat(Image, 40, 20, qRgb(200, 100, 50));
  // Mask half the size: white left half, black right half, resampled to the image.
  Mask.Allocate(20, 10, pxRGB24);
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 20; ++X) {
      TPxPixelBGR24 *P = Mask.GetPixelRGB24Address(X, Y);
      P->r = P->g = P->b = X < 10 ? 255 : 0;
    }
  CompositeFrameMask(Image, Mask, RGB(0, 0, 255), false);
  // Both samples are far from the middle column at 20, where the enlarged mask may hold greys that
  // mix picture and background.
  EXPECT_EQ(At(&Image, 2, 10), qRgb(200, 100, 50));
  EXPECT_EQ(At(&Image, 38, 10), qRgb(0, 0, 255));
}

// Files are chosen by extension alone, ignoring case; their content here is no image at all. A
// folder that does not exist gives an empty list, not an error.
TEST(WallpaperCompose, MaskFilesAreTheImagesSortedByName) {
  TempDir D;
  for (const char *N : {"b.JPG", "A.png", "c.txt", "d"})
    WriteFile(D.file(N), "x");
  const QStringList Files = MaskFileList(D.path(), {".JPG", ".PNG"});
  ASSERT_EQ(Files.size(), 2);
  EXPECT_EQ(QFileInfo(Files[0]).fileName(), QStringLiteral("A.png"));
  EXPECT_EQ(QFileInfo(Files[1]).fileName(), QStringLiteral("b.JPG"));
  EXPECT_TRUE(MaskFileList(D.file("missing"), {".JPG"}).isEmpty());
}

namespace {

// Runs a real main window against a recording desktop and a fixed 1920 x 1080 screen, so that
// sizes come out the same on every machine. Messages collects each text that would have been
// shown, and tests of a smooth run expect it to stay empty.
class WallpaperWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Messages << Msg;
      return int(mrOk);
    });
    auto D = std::make_unique<TWallpaperDesktop>();
    // The plain pointer is taken before ownership passes to the backend setting. It stays usable
    // until TearDown replaces the backend.
    Desktop = D.get();
    SetDesktopBackend(std::move(D));
    Win = StartMainWin({}, [](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.StartUpFolder = QStringLiteral("0");
    });
    Fr = Win->MainFrame();
    // If this fails in SetUp, gtest skips the test's body, so no test runs with a null Fr.
    ASSERT_NE(Fr, nullptr);
    Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(1920, 1080); };
  }
  void TearDown() override {
    // The window goes first, while the desktop and the hooks it may still call are in place. The
    // message hook captures this fixture and must not outlive it.
    Win.reset();
    SetDesktopBackend(nullptr);
    SetColorDialogHook(nullptr);
    TMessager::SetAnswerHook(nullptr);
  }
  // The viewer shows a W x H image of colour C.
  void ShowImage(int W, int H, QRgb C) {
    // With the timer off it cannot fire later and draw over the pixels written here.
    Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
    Flat(*Fr->Img.PxBitmap(), W, H, C);
    Fr->Img.Update();
  }
  // The style is stored before the window is built, because the window starts with the one from
  // the settings. The bar of -1 values means that no taskbar was found, so no strip is drawn,
  // whatever the machine's real desktop looks like.
  std::unique_ptr<TWallPaperWindow> Open(int Style) {
    Win->ProgramSettings()->WallpaperStyle = Style;
    auto W = std::make_unique<TWallPaperWindow>(Fr, Win.get());
    W->SetTaskbar({0, 0, 1920, 1080}, {-1, -1, -1, -1});
    W->FormShow();
    return W;
  }

  TempDir Dir;
  QStringList Messages;
  TWallpaperDesktop *Desktop = nullptr;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
};

} // namespace

// Clearing needs no picture, so it stays available when the other controls are off. It reaches the
// desktop as one wallpaper with an empty name.
TEST_F(WallpaperWindowTest, WithoutAnImageOnlyClearWorks) {
  auto W = Open(2);
  EXPECT_EQ(W->ModelSize(), QSize(627, 353));
  EXPECT_FALSE(W->BntOK->isEnabled());
  EXPECT_FALSE(W->StyleList->isEnabled());
  EXPECT_TRUE(W->BntClear->isEnabled());
  W->BntClear->click();
  EXPECT_EQ(Desktop->Wallpapers, QStringList{QString()});
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(WallpaperWindowTest, StylesDrawTheModel) {
  ShowImage(400, 200, qRgb(255, 0, 0));
  auto W = Open(0);
  W->SetBackgroundColor(RGB(0, 255, 0));
  // The same bitmap is redrawn for each style, so this pointer serves the whole test. Style 0 is
  // already current and selecting it again would signal nothing, which is why the first redraw is
  // called directly.
  TPxBitmap *M = W->Img1->PxBitmap();
  // Center: scaled by the model's scale, in the middle.
  W->StyleListChange();
  EXPECT_EQ(M->GetWidth(), 627);
  EXPECT_EQ(At(M, 313, 176), qRgb(255, 0, 0));
  EXPECT_EQ(At(M, 313, 5), qRgb(0, 255, 0));
  // Fit: the full model width.
  W->StyleList->setCurrentIndex(1);
  // At 627 wide the 400 x 200 picture is about 313 high, leaving some 20 rows of background above
  // and below; row 5 lies in them.
  EXPECT_EQ(At(M, 2, 176), qRgb(255, 0, 0));
  EXPECT_EQ(At(M, 313, 5), qRgb(0, 255, 0));
  // Tile: the image's own size from the top-left corner, no background left.
  W->StyleList->setCurrentIndex(3);
  // The picture is smaller than the model and repeats, so the far corner has to be covered as
  // well.
  EXPECT_EQ(At(M, 626, 352), qRgb(255, 0, 0));
  EXPECT_EQ(At(M, 0, 0), qRgb(255, 0, 0));
  // Cover: the picture itself covers the model's height.
  W->StyleList->setCurrentIndex(2);
  EXPECT_EQ(M->GetHeight(), 353);
  // 353 high makes the picture 706 wide, more than the model's 627; the rest is reached by
  // scrolling.
  EXPECT_EQ(M->GetWidth(), 706);
  EXPECT_TRUE(W->Tips->isVisibleTo(W.get()));
}

// Picture and background share one grey, so a differing pixel can come only from the strip. It is
// 13 pixels high and covers rows 340 to 352.
TEST_F(WallpaperWindowTest, TaskbarStripIsLightenedBetweenWhiteLines) {
  ShowImage(400, 200, qRgb(40, 40, 40));
  auto W = Open(1);
  W->SetBackgroundColor(RGB(40, 40, 40));
  W->SetTaskbar({0, 0, 1920, 1080}, {0, 1040, 1920, 1080});
  W->StyleListChange();
  // At the model's own size, pixels of the grabbed widget and of the model coincide. The widget is
  // grabbed because the strip is checked as it appears on screen, over the bitmap.
  W->Img1->resize(627, 353);
  const QImage Shot = W->Img1->grab().toImage();
  ASSERT_EQ(Shot.height(), 353);
  EXPECT_EQ(Shot.pixel(100, 352), qRgb(255, 255, 255)); // outer edge
  EXPECT_EQ(Shot.pixel(100, 340), qRgb(255, 255, 255)); // inner edge, 13 pixels up
  EXPECT_GT(qRed(Shot.pixel(100, 346)), 40);             // lightened
  EXPECT_EQ(Shot.pixel(100, 300), qRgb(40, 40, 40));
}

// The zoom at which the picture just covers the model is the lower limit, so minus has no effect
// at the start. The wheel and the plus key each take one step of 1.03, and Space goes straight
// back.
TEST_F(WallpaperWindowTest, CoverZoomStopsAtItsStartAndSpaceReturns) {
  ShowImage(400, 300, qRgb(10, 20, 30));
  auto W = Open(2);
  ASSERT_GT(W->InitialZoom, 0);
  const double Start = W->InitialZoom;
  W->FormKeyDown(Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(W->Img1->Zoom(), Start);
  W->Img1MouseWheel(true);
  W->FormKeyDown(Qt::Key_Plus);
  EXPECT_NEAR(W->Img1->Zoom(), Start * 1.03 * 1.03, 1e-9);
  W->FormKeyDown(Qt::Key_Space);
  EXPECT_DOUBLE_EQ(W->Img1->Zoom(), Start);
  // Other styles take no zoom keys.
  W->StyleList->setCurrentIndex(1);
  // False tells the caller that the key was not used.
  EXPECT_FALSE(W->FormKeyDown(Qt::Key_Plus));
}

TEST_F(WallpaperWindowTest, SetWritesTheFileStoresTheStyleAndReportsAFailure) {
  ShowImage(400, 300, qRgb(10, 20, 30));
  // Takes the place of the colour dialog: it picks the colour and answers as if confirmed.
  SetColorDialogHook([](QColor &C) {
    C = QColor(1, 2, 3);
    return true;
  });
  {
    auto W = Open(1);
    W->BKColorClick();
    EXPECT_EQ(ColorToRGB(W->BackgroundColor()), ColorToRGB(RGB(1, 2, 3)));
    W->StyleList->setCurrentIndex(3);
    W->BntOK->click();
    EXPECT_EQ(W->result(), int(QDialog::Accepted));
  }
  // Read after the window is gone, so the style must have reached the settings and not just the
  // list.
  EXPECT_EQ(Win->ProgramSettings()->WallpaperStyle, 3);
  ASSERT_EQ(Desktop->Wallpapers.size(), 1);
  EXPECT_EQ(Desktop->Wallpapers[0], QFileInfo(Fr->WallpaperFileName()).absoluteFilePath());
  ASSERT_FALSE(Desktop->Colors.isEmpty());
  EXPECT_EQ(ColorToRGB(Desktop->Colors.last()), ColorToRGB(RGB(1, 2, 3)));
  EXPECT_TRUE(Messages.isEmpty());
  // A desktop that cannot take it says so instead of closing as if done.
  Desktop->Works = false;
  // Setting and clearing must report the same message, exactly once each, when the desktop
  // refuses.
  for (bool Clear : {false, true}) {
    Messages.clear();
    auto W = Open(0);
    (Clear ? W->BntClear : W->BntOK)->click();
    EXPECT_EQ(Messages, QStringList{W->MyStringCollection->S02().str()}) << Clear;
  }
}

namespace {

class WallpaperAnywhereTest : public WallpaperWindowTest {
protected:
  std::unique_ptr<TWallpaperAnywhere> OpenComposer() {
    auto W = std::make_unique<TWallpaperAnywhere>(Fr, Win.get());
    // Re-rendering is driven by this timer. With it stopped, the tests call Timer1Timer themselves
    // and decide when it happens.
    W->Timer1->stop();
    W->FormShow();
    return W;
  }
};

} // namespace

TEST_F(WallpaperAnywhereTest, AddedPicturesAreSizedAndCascaded) {
  MakeImage(Dir.file("wide.png"), 1600, 1200, qRgb(255, 0, 0));
  MakeImage(Dir.file("tall.png"), 1000, 2000, qRgb(0, 255, 0));
  auto W = OpenComposer();
  // A black desktop gives the blue start.
  EXPECT_EQ(ColorToRGB(W->Background()), ColorToRGB(RGB(0, 78, 152)));
  EXPECT_EQ(W->ImgV->PxBitmap()->GetWidth(), 1920);
  W->addAFile(Dir.file("wide.png"));
  // A file that cannot be loaded adds no object and does not advance the cascade: the tall picture
  // after it is the second, at (1920 - 150) / 2 + 30 = 915.
  W->addAFile(Dir.file("missing.png"));
  W->addAFile(Dir.file("tall.png"));
  W->addAFile(Dir.file("wide.png"));
  ASSERT_EQ(W->ImgV->ObjectsCount(), 3);
  const struct {
    int Left, Top, Width, Height;
  } Expected[] = {{760, 390, 400, 300}, {915, 420, 150, 300}, {820, 450, 400, 300}};
  for (int I = 0; I < 3; ++I) {
    const int H = W->ImgV->GetObjectByIndex(I);
    EXPECT_EQ(W->ImgV->GetObjectLeft(H), Expected[I].Left) << I;
    EXPECT_EQ(W->ImgV->GetObjectTop(H), Expected[I].Top) << I;
    EXPECT_EQ(W->ImgV->GetObjectWidth(H), Expected[I].Width) << I;
    EXPECT_EQ(W->ImgV->GetObjectHeight(H), Expected[I].Height) << I;
    EXPECT_EQ(W->ImgV->GetObjectKind(H), okBitmap);
  }
  // The newest is the one selected.
  EXPECT_EQ(W->ImgV->SelectedObjectsCount(), 1);
}

// Stretching an object leaves its bitmap as it was, here 400 x 300, until the timer finds the
// mouse button released. Only then is the picture rendered at the new size, which need not keep
// its proportions.
TEST_F(WallpaperAnywhereTest, ResizedPicturesRenderAfterReleaseOnly) {
  MakeImage(Dir.file("a.png"), 800, 600, qRgb(255, 0, 0));
  auto W = OpenComposer();
  W->addAFile(Dir.file("a.png"));
  const int H = W->ImgV->GetObjectByIndex(0);
  W->ImgV->SetObjectWidth(H, 200);
  W->ImgV->SetObjectHeight(H, 100);
  W->MouseDownOnCanvas = true;
  W->Timer1Timer();
  EXPECT_EQ(W->ImgV->GetObjectBitmap(H)->GetWidth(), 400);
  W->MouseDownOnCanvas = false;
  W->Timer1Timer();
  EXPECT_EQ(W->ImgV->GetObjectBitmap(H)->GetWidth(), 200);
  EXPECT_EQ(W->ImgV->GetObjectBitmap(H)->GetHeight(), 100);
  // The object remembers the width it was last rendered for.
  EXPECT_EQ(W->ImgV->GetObjectUserValue1(H), 200);
  EXPECT_FALSE(W->ProcessingLabel->isVisibleTo(W.get()));
}

TEST_F(WallpaperAnywhereTest, MaskMakesTheCornerColourTransparentAndOpacityFollowsTheSlider) {
  MakeImage(Dir.file("a.png"), 400, 300, qRgb(255, 255, 255));
  auto W = OpenComposer();
  ASSERT_GE(W->MView2->ImageCount(), 2) << "masks ship in data/Mask";
  // Entry 0 of the list means no mask, so the list is one longer than the files and entry 1 is the
  // first mask file.
  EXPECT_EQ(W->MView2->ImageCount(), W->MaskFiles.size() + 1);
  W->addAFile(Dir.file("a.png"));
  const int H = W->ImgV->GetObjectByIndex(0);
  EXPECT_FALSE(W->ImgV->GetObjectBitmap(H)->HasAlphaChannel()); // mask 0: never transparent
  W->MView2->SetSelectedImage(1);
  // The object's line spacing, which a picture has no use for, holds the number of its mask.
  EXPECT_EQ(W->ImgV->GetObjectLineSpacing(H), 1);
  TPxBitmap *B = W->ImgV->GetObjectBitmap(H);
  ASSERT_TRUE(B->HasAlphaChannel());
  EXPECT_EQ(B->GetAlpha(B->GetWidth() - 1, B->GetHeight() - 1), 0);
  EXPECT_EQ(B->GetAlpha(B->GetWidth() / 2, B->GetHeight() / 2), 255);
  W->TransSlider->setValue(50);
  // The slider counts in percent and the object from 0 to 255: 50 % of 255 is rounded to 128.
  EXPECT_EQ(W->ImgV->GetObjectTransparency(H), 128);
  // Nothing selected: the slider and the mask list change nothing.
  W->ImgV->UnselectObjects();
  W->TransSlider->setValue(10);
  W->MView2->SetSelectedImage(0);
  EXPECT_EQ(W->ImgV->GetObjectTransparency(H), 128);
  EXPECT_EQ(W->ImgV->GetObjectLineSpacing(H), 1);
}

// The centred picture covers 760 to 1160 across and 390 to 690 down, so the screen's middle is red
// and its corner keeps the start colour. BMP stores pixels without loss, which allows exact
// comparison.
TEST_F(WallpaperAnywhereTest, SetWritesTheCompositionAndAFailureIsReported) {
  MakeImage(Dir.file("a.png"), 400, 300, qRgb(255, 0, 0));
  auto W = OpenComposer();
  W->addAFile(Dir.file("a.png"));
  W->BntSetWallPaperClick();
  ASSERT_EQ(Desktop->Wallpapers.size(), 1);
  TImgView Written;
  Written.IO()->LoadFromFileBMP(Fr->WallpaperFileName());
  ASSERT_EQ(Written.PxBitmap()->GetWidth(), 1920);
  EXPECT_EQ(At(Written.PxBitmap(), 960, 540), qRgb(255, 0, 0));
  EXPECT_EQ(At(Written.PxBitmap(), 5, 5), qRgb(0, 78, 152));
  EXPECT_TRUE(Messages.isEmpty());
  Desktop->Works = false;
  W->BntClearWallpaperClick();
  EXPECT_EQ(Messages, QStringList{W->MyStringCollection->S04().str()});
}

// The tip must fit under the model whatever the screen's shape. The 5:4 and 4:3 screens are the
// hard cases, as their models reach the full height of 405.
TEST_F(WallpaperWindowTest, TipLineShowsWholeUnderTheModel) {
  ShowImage(400, 200, qRgb(255, 0, 0));
  for (const QSize Screen : {QSize(1920, 1080), QSize(1600, 1000), QSize(1280, 1024), QSize(1024, 768)}) {
    Fr->Rooms().View().MonitorSizeProvider = [Screen] { return Screen; };
    Win->ProgramSettings()->WallpaperStyle = 2;
    // Built here and not by Open, which assumes a screen of 1920 x 1080.
    TWallPaperWindow W(Fr, Win.get());
    W.SetTaskbar({0, 0, Screen.width(), Screen.height()}, {-1, -1, -1, -1});
    W.FormShow();
    EXPECT_TRUE(W.PreviewBox->rect().contains(W.Tips->geometry()))
        << Screen.width() << "x" << Screen.height();
    EXPECT_GE(W.Tips->y(), W.Img1->geometry().bottom()) << Screen.width() << "x" << Screen.height();
  }
}

TEST_F(WallpaperAnywhereTest, NarrowWindowShowsPlusAndMinusForAddAndRemove) {
  auto W = OpenComposer();
  // A maximised window would not take the widths set below.
  W->setWindowState(Qt::WindowNoState);
  W->show();
  // Goes from narrow to wide and back, so the texts have to change both ways; 1024 itself still
  // counts as narrow.
  for (const auto &[Width, Add, Remove] :
       {std::tuple{1000, "+", "-"}, std::tuple{1200, "Add", "Remove"}, std::tuple{1024, "+", "-"}}) {
    W->resize(Width, 700);
    // Lets the window handle the resize before its buttons are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(W->width(), Width);
    EXPECT_EQ(W->Bnt_Add->text(), QString::fromLatin1(Add)) << Width;
    EXPECT_EQ(W->Bnt_Remove->text(), QString::fromLatin1(Remove)) << Width;
    if (Width <= 1024) {
      EXPECT_EQ(W->Bnt_Add->width(), 20) << Width;
    }
  }
}
