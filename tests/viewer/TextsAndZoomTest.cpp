// The texts that name the shown image, the histogram's working copy, the fit zooms and the
// loaders for other windows.

#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "settings/ProgramSettings.h"
#include "controls/HistogramBox.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

// Checks the captions, print size, histogram copy, zooms and fitted previews that the viewer
// derives from an image's name, size and settings. Most tests run a table of cases, putting values
// straight into the view's state through TViewerProbe or sizing a blank bitmap with Fill, then
// calling one frame or room method and comparing its result with literal values. Reading real
// files is left to the tests of loading and of the windowed viewer. Start has to run first, since
// it creates the frame and the settings the cases change.
class TextsAndZoomTest : public TViewerTest {};

// Gives the view a blank bitmap of the wanted size without a file. The bitmap is changed behind
// the view's back, so Update has to follow for the view to take up the new size.
void Fill(TImgView &View, int W, int H) {
  View.PxBitmap()->Allocate(W, H, pxRGB24);
  View.Update();
}

} // namespace

TEST_F(TextsAndZoomTest, CaptionTexts) {
  Start();
  // A folder of 4 folders and 12 files: the list's rows 4 to 15 are the files.
  for (int I = 1; I <= 4; ++I)
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("d%1").arg(I)));
  // Numbers are padded to two digits, f01.png to f12.png, so sorting by name and by number give
  // the same order.
  for (int I = 1; I <= 12; ++I)
    MakeImage(Dir.file(QStringLiteral("f%1.png").arg(I, 2, 10, QLatin1Char('0'))), 8, 8);
  OpenFolder();
  ASSERT_EQ(Fr->GetFolderCount(), 4);
  ASSERT_EQ(Fr->GetFileCount(), 12);
  // The position is the list index less the folders, plus one: 6 - 4 + 1 = 3 of 12. Index 2 falls
  // among the folders and 16 lies past the last row, 15, so both lose the position, and the
  // overlay its size details too. The file size is rounded up: 5123456 / 1024 = 5003.4 gives
  // 5,004KB.
  struct TCase {
    const char *What;
    const char *InfoFile;
    int Index, Type;
    const char *Overlay, *NameLabel, *Status, *Title;
  } const Cases[] = {
      {"third of 12 after 4 folders", "/p/x.jpg", 6, 3, " x.jpg  (6000 x 4000 = 24.00MP  ,  5,004KB)  [ 3 / 12 ]",
       "x.jpg   [ 3 / 12 ]", "x.jpg [ 3 / 12 ]", "x.jpg - Tallowick"},
      {"unknown format", "/p/x.jpg", 6, 0, " x.jpg (Unknown Format, 5,004KB)  [ 3 / 12 ]", "x.jpg   [ 3 / 12 ]",
       "x.jpg [ 3 / 12 ]", "x.jpg - Tallowick"},
      {"no valid position (a folder's index)", "/p/x.jpg", 2, 3, " x.jpg", "x.jpg", "x.jpg ", "x.jpg - Tallowick"},
      {"past the last file", "/p/x.jpg", 16, 3, " x.jpg", "x.jpg", "x.jpg ", "x.jpg - Tallowick"},
      {"nothing shown", "", 6, 3, "", "", "", "Tallowick"},
  };
  for (const TCase &C : Cases) {
    // The current file stays the same in each case while InfoFile varies, so the empty texts of
    // the last case show that the captions follow InfoFile.
    TViewerProbe::CurrentFile(Fr->Rooms().View()) = "/p/x.jpg";
    TViewerProbe::InfoFile(Fr->Rooms().View()) = C.InfoFile;
    TViewerProbe::CurrentIndex(Fr->Rooms().View()) = C.Index;
    TViewerProbe::InfoFileType(Fr->Rooms().View()) = C.Type;
    TViewerProbe::InfoWidth(Fr->Rooms().View()) = 6000;
    TViewerProbe::InfoHeight(Fr->Rooms().View()) = 4000;
    TViewerProbe::InfoFileSize(Fr->Rooms().View()) = 5123456;
    Fr->UpdateImageCaption();
    EXPECT_EQ(Fr->Rooms().Info().OverlayCaption(), C.Overlay) << C.What;
    EXPECT_EQ(Fr->Rooms().Info().Info_FileName()->text(), C.NameLabel) << C.What;
    EXPECT_EQ(Win->FileplayingText->text(), C.Status) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetApplicationTitle(), C.Title) << C.What;
    // The window's title has two spaces on both sides of the dash, unlike the application title
    // above with one. The right-hand side is true when InfoFile is not an empty string.
    EXPECT_EQ(Win->windowTitle().startsWith("x.jpg  -  "), *C.InfoFile != 0) << C.What;
  }
  // A file its reader refused: the reason in place of the format.
  TViewerProbe::InfoFile(Fr->Rooms().View()) = "/p/x.jpg";
  TViewerProbe::CurrentIndex(Fr->Rooms().View()) = 6;
  TViewerProbe::InfoFileType(Fr->Rooms().View()) = 0;
  TViewerProbe::OversizeNote(Fr->Rooms().View()) = "The image cannot be shown: BigTIFF files are not supported.";
  Fr->UpdateImageCaption();
  // The note loses its final full stop, because the file size follows it after a comma.
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaption(), " x.jpg (The image cannot be shown: BigTIFF files are not supported, 5,004KB)  [ 3 / 12 ]");
  TViewerProbe::OversizeNote(Fr->Rooms().View()).clear();
}

TEST_F(TextsAndZoomTest, PrintSize) {
  Start();
  // 3000 / 300 = 10.00 and 2000 / 300 = 6.67 inches; times 2.54 that is 25.40 and 16.93 cm. A
  // resolution of 0 gives no size to divide out, and type 0, the unknown format, gives none even
  // with a valid resolution.
  struct TCase {
    int Type, Dpi, Unit;
    const char *Text;
  } const Cases[] = {
      {3, 300, 0, "10.00 x 6.67 inches ,   DPI: 300 x 300"},
      {3, 300, 1, "25.40 x 16.93 cm ,   DPI: 300 x 300"},
      {3, 0, 0, "N/A"},
      {0, 300, 0, "N/A"},
  };
  for (const TCase &C : Cases) {
    Settings().DefaultUnit = C.Unit;
    TViewerProbe::InfoFile(Fr->Rooms().View()) = "/p/x.jpg";
    TViewerProbe::InfoFileType(Fr->Rooms().View()) = C.Type;
    // The print size comes from the full image's dimensions, so it does not depend on the size of
    // the bitmap in the view, which is not set here.
    TViewerProbe::FullWidth(Fr->Rooms().View()) = 3000;
    TViewerProbe::FullHeight(Fr->Rooms().View()) = 2000;
    Fr->Img.IO()->IOParams()->DPIX = C.Dpi;
    Fr->Img.IO()->IOParams()->DPIY = C.Dpi;
    Fr->UpdateImageCaption();
    EXPECT_EQ(Fr->Rooms().Info().Info_PrintSize()->text(), C.Text);
  }
}

TEST_F(TextsAndZoomTest, HistogramWorksOnACopyOfAtMost800By600) {
  Start();
  OpenFolder(); // the page is drawn once a folder was opened
  // One factor serves both sides, and the tighter limit decides it: 1200 x 400 shrinks by 800 /
  // 1200 to 800 x 266.7, rounded to 267, and 300 x 900 by 600 / 900 to 200 x 600. An image within
  // both limits keeps its size.
  struct TCase {
    int W, H;
    const char *Copy;
  } const Cases[] = {{1024, 768, "800x600"}, {799, 599, "799x599"}, {1200, 400, "800x267"}, {300, 900, "200x600"}};
  for (const TCase &C : Cases) {
    Fill(Fr->Img, C.W, C.H);
    Fr->Rooms().Info().DrawHistogram();
    ASSERT_TRUE(Fr->Rooms().Info().HistogramBox() && Fr->Rooms().Info().HistogramBox()->AttachedImageProc());
    TPxBitmap *Copy = Fr->Rooms().Info().HistogramBox()->AttachedImageProc()->WorkBitmap();
    EXPECT_EQ(QStringLiteral("%1x%2").arg(Copy->GetWidth()).arg(Copy->GetHeight()), C.Copy);
    // Drawing the histogram must leave the shown image's automatic undo switched on.
    EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
  }
  Fr->Img.Clear();
  Fr->Rooms().Info().DrawHistogram();
  // Without an image the box has to let go of the previous copy, or it would go on showing the
  // last image's histogram.
  EXPECT_EQ(Fr->Rooms().Info().HistogramBox()->AttachedImageProc(), nullptr);
}

TEST_F(TextsAndZoomTest, OpenZoomByMode) {
  Start();
  TImgView V;
  V.resize(800, 600);
  // In a view of 800 x 600, mode 0 is actual size, mode 1 fits both sides but does not enlarge,
  // and mode 2 also enlarges. Mode 3 looks at the width alone, so 800 x 1200 stays at 100, and
  // mode 4 at the height. For 4 x 3 the fit would be 20000 %, which is cut to 5000. An empty view
  // gives 100.
  struct TCase {
    int Mode, W, H;
    double Zoom;
  } const Cases[] = {
      {1, 400, 300, 100}, {2, 400, 300, 200}, {0, 400, 300, 100}, {1, 1600, 600, 50},  {2, 1600, 1200, 50},
      {3, 1600, 600, 50}, {4, 400, 1200, 50}, {3, 800, 1200, 100}, {2, 4, 3, 5000},    {1, 0, 0, 100},
  };
  for (const TCase &C : Cases) {
    Settings().BestFitWhenOpen = C.Mode;
    if (C.W)
      Fill(V, C.W, C.H);
    else
      V.Clear();
    EXPECT_DOUBLE_EQ(Fr->GetOpenZoom(&V), C.Zoom) << C.Mode << " " << C.W << "x" << C.H;
  }
  // The windowed viewer keeps room for the scroll bar when fitting the width.
  Fr->BntTree->click();
  Settings().BestFitWhenOpen = 3;
  // The room kept is the scroll bar's width plus one pixel. An image of 800 - Bar fits exactly at
  // 100; with a Bar of 17, for example, a width of 1600 would give 783 / 1600 = 48.94 %.
  const int Bar = V.verticalScrollBar()->sizeHint().width() + 1;
  Fill(V, 800 - Bar, 1200);
  EXPECT_DOUBLE_EQ(Fr->GetOpenZoom(&V), 100);
  Fill(V, 1600, 1200);
  EXPECT_DOUBLE_EQ(Fr->GetOpenZoom(&V), (800.0 - Bar) / 1600 * 100);

  Fill(V, 400, 300);
  // Both sides give a factor of 2 here, 800 / 400 and 600 / 300. The stretch fit enlarges and
  // keeps no room for the scroll bar, though the viewer is still windowed.
  EXPECT_DOUBLE_EQ(Fr->Rooms().View().GetStretchFitZoom(&V), 200);
  EXPECT_DOUBLE_EQ(Fr->Rooms().View().GetFitHeightZoom(&V), 200);
}

TEST_F(TextsAndZoomTest, LoadingFittedForOtherWindows) {
  Start();
  struct TCase {
    // The smaller factor wins: 2000 x 1000 is limited by the width, 640 / 2000 = 0.32, and 600 x
    // 700 by the height, 480 / 700, which makes 411.4 wide, cut to 411. A smaller image is not
    // enlarged.
    int W, H;
    const char *Fitted;
  } const Cases[] = {{2000, 1000, "640x320"}, {600, 700, "411x480"}, {300, 200, "300x200"}};
  for (const TCase &C : Cases) {
    MakeImage(Dir.file("f.png"), C.W, C.H);
    TImgView V;
    Fr->LoadFileIntoViewFitted(Dir.file("f.png"), &V, 640, 480);
    EXPECT_EQ(SizeOf(V), C.Fitted);
    // Shrinking to fit must not leave an undo step in the other window's view.
    EXPECT_EQ(V.Proc()->UndoCount(), 0);
  }
  TImgView Missing;
  Fr->LoadFileIntoViewFitted(Dir.file("none.png"), &Missing, 640, 480);
  EXPECT_EQ(SizeOf(Missing), "empty");
}

TEST_F(TextsAndZoomTest, EffectPreviewsFillBySelectionShape) {
  Start();
  Fill(Fr->Img, 500, 400);
  // The selection's shape is compared with 4:3, not with the 100 x 80 preview. 250 x 50 is wider,
  // so it fills the width: 100 x 20. The whole 500 x 400 image is 1.25, narrower than 4:3, so it
  // fills the height: 80 x 1.25 = 100 wide. A left edge of -1 marks the case without a selection.
  struct TCase {
    int L, T, R, B;
    const char *Before;
  } const Cases[] = {
      {0, 0, 250, 50, "100x20"},   // wider than 4:3: the preview's width
      {10, 10, 110, 110, "80x80"}, // square: its height
      {-1, 0, 0, 0, "100x80"},     // no selection: the whole image
  };
  for (const TCase &C : Cases) {
    if (C.L < 0)
      Fr->Img.DeSelect();
    else
      Fr->Img.Select(C.L, C.T, C.R, C.B);
    TImgView Before, After;
    Before.resize(100, 80);
    After.resize(100, 80);
    Fr->FillEffectPreviews(&Before, &After);
    EXPECT_EQ(SizeOf(Before), C.Before);
    EXPECT_EQ(SizeOf(After), C.Before);
    // The After view has to come back with exactly one undo step already saved.
    EXPECT_EQ(After.Proc()->UndoCount(), 1);
  }
}

TEST_F(TextsAndZoomTest, TheWindowedViewerFitsTheImageToItsNewSize) {
  Start();
  // The window gets its size and is shown before the image loads, so the preview's zoom is worked
  // out from a real layout.
  Win->resize(1200, 800);
  Win->show();
  MakeImage(Dir.file("a.png"), 1600, 1200);
  Show(Dir.file("a.png"));
  const double InPreview = Fr->Img.Zoom();
  ASSERT_LT(InPreview, 100);
  Fr->BntTree->click();
  EXPECT_GT(Fr->Img.Zoom(), InPreview);
  // Leaving the browser layout enlarges the view, and the zoom has to be worked out anew for it;
  // keeping the preview's zoom would fail both checks.
  EXPECT_DOUBLE_EQ(Fr->Img.Zoom(), Fr->GetOpenZoom(&Fr->Img));
}
