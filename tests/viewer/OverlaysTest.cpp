// What the frame draws over Img's back buffer: the caption and its tile, the page of a
// multi-page TIFF, the tag box and the reference lines, read back from the composed buffer.

#include <algorithm>
#include <vector>

#include <QFile>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

class OverlaysTest : public TViewerTest {
protected:
  void StartWithImage(uint8_t Grey) {
    Start([](TProgramSettings &S) {
      S.DisplayFilenameInFull = true;
      S.FilenameInFullColor = 0x00FF00;
      S.FilenameInFullBKColor = 0xFF0000; // blue
      S.FilenameInFullOpacity = 100;
      S.FilenameInFullTransparent = false;
      S.FilenameInFullBold = false;
      S.FilenameInFullTop = true;
    });
    Fr->Img.resize(200, 120);
    Fr->Img.SetBackground(0);
    Fr->Img.PxBitmap()->Allocate(200, 120, pxRGB24);
    Paint(Grey);
    Fr->Img.SetZoom(100);
  }
  void Paint(uint8_t Grey) {
    TPxBitmap *B = Fr->Img.PxBitmap();
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      for (int X = 0; X < B->GetWidth(); ++X)
        *B->GetPixelRGB24Address(X, Y) = {Grey, Grey, Grey};
    Fr->Img.Update();
  }
  // The back buffer as composed by a paint.
  QImage Compose() {
    Fr->Img.Invalidate();
    Fr->Img.viewport()->grab();
    return Fr->Img.BackBuffer()->Image().convertToFormat(QImage::Format_RGB32);
  }
  static bool IsRed(QRgb C) { return qRed(C) > 150 && qGreen(C) < 90 && qBlue(C) < 90; }
  // The first and last rows holding a red pixel, -1 when none.
  static std::pair<int, int> RedRows(const QImage &I) {
    int First = -1, Last = -1;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X)
        if (IsRed(I.pixel(X, Y))) {
          if (First < 0)
            First = Y;
          Last = Y;
          break;
        }
    return {First, Last};
  }
};

} // namespace

TEST_F(OverlaysTest, CaptionText) {
  StartWithImage(0);
  Fr->Rooms().Info().SetOverlayCaption(QString());
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaptionText(), "200 x 120 (0.02MP)   100%");
  Fr->Rooms().Info().SetOverlayCaption(" x.jpg");
  Fr->Img.SetZoom(50);
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaptionText(), " x.jpg   50%");
  // A reduced first stage names the zoom of the full image (halves to even).
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = 800;
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaptionText(), " x.jpg   12%");
  TViewerProbe::ReducedFromWidth(Fr->Rooms().View()) = 0;
  // No caption and no image: nothing, not even the zoom.
  Fr->Rooms().Info().SetOverlayCaption(QString());
  Fr->Img.Clear();
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaptionText(), "");
}

TEST_F(OverlaysTest, CaptionDrawnOnlyOnTheFullScreenLayouts) {
  StartWithImage(0);
  Fr->Rooms().Info().SetOverlayCaption(" x.jpg");
  const QImage Plain = Compose();
  EXPECT_EQ(Plain.pixel(6, 4), qRgb(0, 0, 0)); // the browser layout draws no caption
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(true);
  const QImage Boxed = Compose();
  EXPECT_EQ(Boxed.pixel(5, 3), qRgb(0, 0, 255)); // the opaque tile at (4, 2)
  EXPECT_EQ(Boxed.pixel(3, 3), qRgb(0, 0, 0));
  EXPECT_EQ(Boxed.pixel(5, 60), qRgb(0, 0, 0));
  // An empty caption over an empty image draws nothing.
  Fr->Rooms().Info().SetOverlayCaption(QString());
  Fr->Img.Clear();
  const QImage Empty = Compose();
  for (int Y = 0; Y < Empty.height(); Y += 3)
    for (int X = 0; X < Empty.width(); X += 3)
      ASSERT_EQ(Empty.pixel(X, Y), qRgb(0, 0, 0)) << X << "," << Y;
}

TEST_F(OverlaysTest, TransparentCaptionIsAliased) {
  StartWithImage(0);
  Settings().FilenameInFullTransparent = true;
  Fr->Rooms().Info().SetOverlayCaption(" Sample caption WWW");
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(true);
  const QImage I = Compose();
  int Green = 0;
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < I.width(); ++X) {
      const QRgb C = I.pixel(X, Y);
      ASSERT_TRUE(C == qRgb(0, 0, 0) || C == qRgb(0, 255, 0)) << X << "," << Y << " " << std::hex << C;
      Green += C == qRgb(0, 255, 0);
    }
  EXPECT_GT(Green, 20);
}

TEST_F(OverlaysTest, PageNumberKeepsClearOfTheCaption) {
  StartWithImage(0);
  const QString Tiff = Dir.file("pages.tif");
  MakeImage(Tiff, 4, 4);
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Tiff;
  TIOParamsVals *P = Fr->Img.IO()->IOParams();
  P->FILETYPE = ioTIFF;
  P->TIFF_IMAGECOUNT = 3;
  P->TIFF_IMAGEINDEX = 1;
  Fr->Rooms().Info().SetOverlayCaption(" pages.tif");
  // Without a caption the page text stands at y = 2.
  auto [NoCapFirst, NoCapLast] = RedRows(Compose());
  EXPECT_GE(NoCapFirst, 2);
  EXPECT_LT(NoCapLast, 20);
  // A caption at the top pushes it to y = 20.
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(true);
  auto [TopFirst, TopLast] = RedRows(Compose());
  EXPECT_GE(TopFirst, 20);
  EXPECT_LT(TopLast, 40);
  // A caption at the bottom: 20 pixels above the caption's top.
  Settings().FilenameInFullTop = false;
  const QImage Bottom = Compose();
  int CaptionTop = -1;
  for (int Y = 0; Y < Bottom.height() && CaptionTop < 0; ++Y)
    if (Bottom.pixel(5, Y) == qRgb(0, 0, 255))
      CaptionTop = Y;
  ASSERT_GT(CaptionTop, 60);
  auto [BottomFirst, BottomLast] = RedRows(Bottom);
  EXPECT_GE(BottomFirst, CaptionTop - 20);
  EXPECT_LT(BottomLast, CaptionTop);
}

// The video hint under a still: centred in a wide view; a view narrower than the text shows its
// start at the left edge rather than cutting it off on both sides.
TEST_F(OverlaysTest, VideoHintCentredOrStartingAtTheLeft) {
  StartWithImage(0);
  TViewerProbe::VideoShown(Fr->Rooms().View()) = true;
  // Which columns hold a red pixel.
  const auto RedColumns = [](const QImage &I) {
    std::vector<bool> Red(size_t(I.width()), false);
    for (int X = 0; X < I.width(); ++X)
      for (int Y = 0; Y < I.height() && !Red[size_t(X)]; ++Y)
        Red[size_t(X)] = IsRed(I.pixel(X, Y));
    return Red;
  };
  const auto First = [](const std::vector<bool> &Red) {
    const auto It = std::find(Red.begin(), Red.end(), true);
    return It == Red.end() ? -1 : int(It - Red.begin());
  };
  Fr->Img.resize(600, 160);
  const std::vector<bool> Wide = RedColumns(Compose());
  const int WideFirst = First(Wide);
  const int WideLast = int(Wide.rend() - std::find(Wide.rbegin(), Wide.rend(), true)) - 1;
  ASSERT_GE(WideFirst, 0);
  EXPECT_NEAR(WideFirst + WideLast, int(Wide.size()), 12);
  // In 90 pixels the text's first letters stand at the left edge, as in the wide view.
  Fr->Img.resize(90, 160);
  const std::vector<bool> Narrow = RedColumns(Compose());
  const int NarrowFirst = First(Narrow);
  ASSERT_GE(NarrowFirst, 0);
  EXPECT_LE(NarrowFirst, 4);
  for (int X = NarrowFirst; X < 80; ++X)
    EXPECT_EQ(Narrow[size_t(X)], Wide[size_t(X - NarrowFirst + WideFirst)]) << X;
}

TEST_F(OverlaysTest, TagBoxOfTheTaggedShownFile) {
  StartWithImage(0);
  Settings().EnableImageTagging = true;
  Settings().TagColor = 0x0000FF; // red
  std::vector<TFileListRow> Rows;
  Rows.push_back({std::make_unique<TMyMCThumbnail>(), {}});
  Rows[0].Record->FolderPath = "/p/";
  Rows[0].Record->SetName("x.jpg");
  Rows[0].Record->IsTagged = true;
  Fr->ListView->Model()->SetRows(std::move(Rows));
  Fr->ListView->SetCurrentRow(0, true);
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = "/p/x.jpg";
  const QImage I = Compose();
  const int W = I.width();
  EXPECT_EQ(I.pixel(W - 25, 5), qRgb(128, 128, 128));
  EXPECT_EQ(I.pixel(W - 6, 24), qRgb(128, 128, 128));
  EXPECT_EQ(I.pixel(W - 5, 24), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(W - 23, 7), qRgb(255, 255, 255));
  EXPECT_EQ(I.pixel(W - 15, 15), qRgb(255, 0, 0));
  // Another shown file, or tagging off: no box.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = "/p/y.jpg";
  EXPECT_EQ(Compose().pixel(W - 15, 15), qRgb(0, 0, 0));
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = "/p/x.jpg";
  Settings().EnableImageTagging = false;
  EXPECT_EQ(Compose().pixel(W - 15, 15), qRgb(0, 0, 0));
}

TEST_F(OverlaysTest, ReferenceLinesMergeWithTheImage) {
  StartWithImage(0);
  for (uint8_t Grey : {uint8_t(0), uint8_t(255)}) {
    Paint(Grey);
    Fr->Rooms().Info().SetGuideLines(0.5, 0.25);
    Fr->Img.Tag = TMainFrame::GuideLinesTag;
    const QImage I = Compose();
    // Silver OR NOT destination: white over black, silver over white.
    const QRgb Line = Grey == 0 ? qRgb(255, 255, 255) : qRgb(192, 192, 192);
    const int X = Fr->Img.BmpToScrX(100), Y = Fr->Img.BmpToScrY(30);
    EXPECT_EQ(I.pixel(X, Y + 10), Line);
    EXPECT_EQ(I.pixel(X + 10, Y), Line);
    EXPECT_EQ(I.pixel(X + 1, Y + 1), qRgb(Grey, Grey, Grey));
    // Over the whole view: across the black margin around the centred image too.
    EXPECT_EQ(I.pixel(X, 0), qRgb(255, 255, 255));
    EXPECT_EQ(I.pixel(X, I.height() - 1), qRgb(255, 255, 255));
    EXPECT_EQ(I.pixel(0, Y), qRgb(255, 255, 255));
    Fr->Img.Tag = 0;
    EXPECT_EQ(Compose().pixel(X, Y + 10), qRgb(Grey, Grey, Grey));
  }
}

TEST_F(OverlaysTest, TileRefillsOnlyWhatChanged) {
  Start();
  Fr->Rooms().Info().FillCaptionTile(0x0000FF, 30);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileFills(), 1);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileAlphaFills(), 1);
  EXPECT_EQ(Fr->Rooms().Info().CaptionBackground().pixel(3, 3), qRgba(255, 0, 0, 76)); // 76.5, halves to even
  Fr->Rooms().Info().FillCaptionTile(0x0000FF, 30);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileFills(), 1);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileAlphaFills(), 1);
  Fr->Rooms().Info().FillCaptionTile(0x0000FF, 60); // opacity: the alpha alone
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileFills(), 1);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileAlphaFills(), 2);
  Fr->Rooms().Info().FillCaptionTile(0x00FF00, 60); // colour: both
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileFills(), 2);
  EXPECT_EQ(Fr->Rooms().Info().CaptionTileAlphaFills(), 3);
  EXPECT_EQ(Fr->Rooms().Info().CaptionBackground().pixel(9, 9), qRgba(0, 255, 0, 153));
  // Opacities from a settings file outside 0..100 are clamped, never wrapped.
  Fr->Rooms().Info().FillCaptionTile(0x00FF00, 250);
  EXPECT_EQ(qAlpha(Fr->Rooms().Info().CaptionBackground().pixel(0, 0)), 255);
  Fr->Rooms().Info().FillCaptionTile(0x00FF00, -40);
  EXPECT_EQ(qAlpha(Fr->Rooms().Info().CaptionBackground().pixel(0, 0)), 0);
}
