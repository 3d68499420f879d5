// The text layer over the slides: the file index, blank templates, its place and what shows.

#include <QApplication>

#include <gtest/gtest.h>

#include "FakeFrame.h"
#include "NoScreenSaver.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "slideshow/SlideShowWindow.h"
#include "slideshow/SlideshowScreenSaver.h"

using namespace twtest;

namespace {

// Opens a real slideshow window on a fake frame and checks the text layer drawn over the slide.
// Each test fills Settings and Frame first, because Open shows the window and the first slide's
// text is built from them. Layer 0 holds the slide and layer 1 the text, so a layer count of 1
// means that there is no text.
struct TTextLayerFixture : ::testing::Test {
  TempDir Dir;
  TProgramSettings Settings;
  TFakeFrame Frame;
  // Declared last so that it is destroyed first, while the Settings and Frame it uses still exist.
  std::unique_ptr<TSlideShowWindow> W;

  TTextLayerFixture() {
    Settings.SS_EffectList = AnsiString("1");
    Settings.SS_TextFont = "DejaVu Sans";
    Settings.SS_TextSize = 12;
    Frame.TreeRoot = Dir.path();
    Frame.ImageW = 200;
    Frame.ImageH = 150;
  }
  void Open(bool Random = false) {
    W = std::make_unique<TSlideShowWindow>(Settings);
    W->SetScreenSaver(std::make_unique<TNoScreenSaver>());
    W->FMainFrame = &Frame;
    W->FSourceView = &Frame.View;
    W->FRandomOrder = Random;
    W->setGeometry(10, 10, 200, 150);
    W->show();
    QApplication::processEvents();
  }
  void TwoFoldersTenImages() {
    Frame.AddFolderItem(Dir.file("f1"));
    Frame.AddFolderItem(Dir.file("f2"));
    for (int I = 0; I < 10; ++I)
      Frame.Add(Dir.path(), QStringLiteral("%1.jpg").arg(I), QColor(20, 20, 20 + I));
  }
};

} // namespace

TEST_F(TTextLayerFixture, FileIndexCountsImagesInListOrderAndAllItemsAtRandom) {
  Settings.SS_Text = "($T) ($C1)";
  TwoFoldersTenImages();
  Frame.Show(4); // the third image
  Open();
  // Item 4 is the third image because the two folders at 0 and 1 are left out of both numbers.
  EXPECT_EQ(W->FTextLines, QStringList{"[3/10] 2.jpg"});
  W->FRandomOrder = true;
  W->ResetSlideOrder();
  // Set by hand so that the shuffle has no say in the number: position 4 reads as 5, and the total
  // of 12 now includes the folders. The frame's current file has not moved, so the name stays
  // 2.jpg.
  W->FSlidePos = 4;
  W->BuildTextLayer(true);
  EXPECT_EQ(W->FTextLines, QStringList{"[5/12] 2.jpg"});
}

TEST_F(TTextLayerFixture, BlankTemplatesShowNoLayerAndTextOffShowsNone) {
  Frame.Add(Dir.path(), "a.jpg", Qt::darkGray);
  Frame.Show(0);
  for (const char *Text : {"", "  \r\n \t"}) {
    Settings.SS_Text = Text;
    Open();
    EXPECT_EQ(W->Img2->LayersCount(), 1) << Text;
  }
  Settings.SS_Text = "Shown";
  Settings.SS_UseText = false;
  Open();
  EXPECT_EQ(W->Img2->LayersCount(), 1);
  // A text layer goes with a new text and with a blank one.
  Settings.SS_UseText = true;
  W->ShowSlide(false);
  EXPECT_EQ(W->Img2->LayersCount(), 2);
  // The window reads the settings anew at each ShowSlide, so no reopening is needed.
  Settings.SS_Text = " ";
  W->ShowSlide(false);
  EXPECT_EQ(W->Img2->LayersCount(), 1);
}

TEST_F(TTextLayerFixture, TheLayerSitsBottomRightAndShowsOnTheSlide) {
  Settings.SS_Text = "Hello";
  Settings.SS_TextPosition = 6;
  Settings.SS_TextX = -5;
  Settings.SS_TextY = -4;
  Settings.SS_TextShadow = true;
  Settings.SS_TextTrans = 100;
  // The old key colour of the box: still drawn.
  Settings.SS_TextColor = RGB(7, 77, 177);
  Frame.Add(Dir.path(), "a.jpg", Qt::black);
  Frame.Show(0);
  Open();
  ASSERT_EQ(W->Img2->LayersCount(), 2);
  TImgViewLayer *L = W->Img2->Layer(1);
  const int BW = W->FTextBitmap.width(), BH = W->FTextBitmap.height();
  // The 3 pixels beyond the text bitmap go with the shadow, and the offset of -5 then moves the
  // layer further in from the right edge.
  EXPECT_EQ(L->PosX, 200 - BW - 3 - 5);
  EXPECT_EQ(L->PosY, 150 - BH - 3 - 4);
  EXPECT_EQ(L->Transparency, 255);
  EXPECT_EQ(W->Img2->LayersCurrent(), 0);
  // The grab shows the text's colour inside the layer's box and black elsewhere.
  const QImage G = W->Img2->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int Text = 0;
  // The text colour has blue 177 and red 7, so solid glyph pixels pass both limits while the black
  // slide and faint glyph edges do not.
  for (int Y = L->PosY; Y < L->PosY + BH; ++Y)
    for (int X = L->PosX; X < L->PosX + BW; ++X)
      Text += qBlue(G.pixel(X, Y)) > 150 && qRed(G.pixel(X, Y)) < 40 ? 1 : 0;
  EXPECT_GT(Text, 10);
  EXPECT_EQ(G.pixel(5, 5), qRgb(0, 0, 0));
}
