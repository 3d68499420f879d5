// Video stills and the placeholder: the loaders' forms for engines, the thumbnail maker's video
// row, and the viewer showing videos.

#include <cmath>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "TestVideos.h"
#include "viewer/Viewer.h"
#include "ViewerFixture.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "thumbdb/ThumbMaker.h"
#include "formats/media/VideoLoaders.h"

using namespace viewertest;

namespace {

class VideoLoaderTest : public TViewerTest {};

const TPxPixelBGR24 PlaceholderBlue{209, 140, 99};

bool IsPlaceholderColour(TPxBitmap &B, int X, int Y) {
  return B.GetPixelRGB24(X, Y) == PlaceholderBlue;
}

// The columns that hold white text pixels: first and last (-1 when none).
std::pair<int, int> TextColumns(TPxBitmap &B) {
  int First = -1, Last = -1;
  for (int X = 0; X < B.GetWidth(); ++X)
    for (int Y = 0; Y < B.GetHeight(); ++Y)
      if (B.GetPixelRGB24(X, Y).r > 200 && B.GetPixelRGB24(X, Y).b > 200 && B.GetPixelRGB24(X, Y).g > 200) {
        First = First < 0 ? X : First;
        Last = X;
      }
  return {First, Last};
}

// Mean difference of a pxRGB24 bitmap from ffmpeg's rgb24 bytes.
double MeanDiff(TPxBitmap &B, const QByteArray &Rgb) {
  if (Rgb.size() != qsizetype(B.GetWidth()) * B.GetHeight() * 3)
    return 1e9;
  double Sum = 0;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelRGB24(X, Y);
      const uchar *O = reinterpret_cast<const uchar *>(Rgb.constData()) + (qsizetype(Y) * B.GetWidth() + X) * 3;
      Sum += std::abs(P.r - O[0]) + std::abs(P.g - O[1]) + std::abs(P.b - O[2]);
    }
  return Sum / Rgb.size();
}

} // namespace

// The placeholder is the cell less 8 x 4 in RGB(99, 140, 209) with the white extension, " Video"
// from cells 120 wide on, the extension cut to 6 characters.
TEST(VideoPlaceholder, SizeColourAndText) {
  struct {
    const char *File;
    int CellWidth, CellHeight;
  } Cases[] = {{"a.avi", 80, 60}, {"a.avi", 120, 90}, {"a.avi", 200, 150}, {"a.abcdefghij", 200, 150}, {"a.abcdef", 200, 150}};
  int Widths[5] = {};
  for (int I = 0; I < 5; ++I) {
    SCOPED_TRACE(I);
    TPxBitmap B;
    MakeVideoPlaceholder(B, QString::fromLatin1(Cases[I].File), Cases[I].CellWidth, Cases[I].CellHeight);
    ASSERT_EQ(B.GetWidth(), Cases[I].CellWidth - 8);
    ASSERT_EQ(B.GetHeight(), Cases[I].CellHeight - 4);
    EXPECT_TRUE(IsPlaceholderColour(B, 0, 0));
    EXPECT_TRUE(IsPlaceholderColour(B, B.GetWidth() - 1, B.GetHeight() - 1));
    const auto [First, Last] = TextColumns(B);
    ASSERT_GE(First, 0);
    Widths[I] = Last - First + 1;
    // Centred in the cell, which is 8 wider than the picture.
    EXPECT_LE(std::abs((First + Last + 1) / 2 - Cases[I].CellWidth / 2), 3);
  }
  EXPECT_GT(Widths[1], 2 * Widths[0]); // "AVI Video" against "AVI"
  EXPECT_EQ(Widths[1], Widths[2]);
  EXPECT_EQ(Widths[3], Widths[4]); // cut to "ABCDEF"
}

// A video's still is the frame at count div 5 (frame 2 of 10); unreadable videos and MOV files
// give the placeholder; the still can be switched off.
TEST(VideoThumbnails, StillAtOneFifthOrPlaceholder) {
  twtest::TempDir Dir;
  const QString Ten = Dir.file(QStringLiteral("ten.avi"));
  ASSERT_TRUE(twtest::MakeTestVideo(Ten, QStringLiteral("mpeg4"), QStringLiteral("testsrc"), QStringLiteral("0.4")));
  TImgIO IO;
  LoadVideoStill(IO, Ten);
  ASSERT_EQ(IO.WorkBitmap()->GetWidth(), 320);
  EXPECT_FALSE(IO.IsMediaFileOpen());
  const QMap<int, QByteArray> Frames = twtest::OracleFramesRgb(Ten, {0, 1, 2, 3}, QSize(320, 240));
  double Diff[4];
  for (int K = 0; K < 4; ++K)
    Diff[K] = MeanDiff(*IO.WorkBitmap(), Frames.value(K));
  EXPECT_LT(Diff[2], 1.0);
  EXPECT_LT(Diff[2], std::min({Diff[0], Diff[1], Diff[3]}));

  for (const auto &[Name, Codec] : {std::pair{"clip.avi", "mjpeg"}, std::pair{"clip.mpg", "mpeg1video"},
                                    std::pair{"clip.wmv", "wmv2"}, std::pair{"clip.mov", "mpeg4"}})
    ASSERT_TRUE(twtest::MakeTestVideo(Dir.file(QString::fromLatin1(Name)), QString::fromLatin1(Codec)));
  ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("broken.avi")), QByteArray(5000, 'v')));
  ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("empty.wmv")), QByteArray()));
  const struct {
    const char *Name;
    bool Still;
    int Type, Width, Height;
  } Cases[] = {{"clip.avi", true, 50, 320, 240},     {"clip.mpg", true, 52, 320, 240},
               {"clip.wmv", true, 53, 320, 240},     {"clip.mov", false, 54, 0, 0},
               {"broken.avi", false, 50, 640, 480}, {"empty.wmv", false, 53, 640, 480}};
  for (const bool VideoThumbnail : {true, false})
    for (const auto &C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (VideoThumbnail ? " still" : " text only"));
      TThumbMaker Maker;
      Maker.VideoThumbnail = VideoThumbnail;
      const TMadeThumb Made = Maker.MakeThumbnail(Dir.file(QString::fromLatin1(C.Name)));
      EXPECT_EQ(Made.ImageType, C.Type);
      TPxBitmap &B = *Maker.ThumbWorkBitmap;
      if (C.Still && VideoThumbnail) {
        EXPECT_EQ(Made.Width, C.Width);
        EXPECT_EQ(Made.Height, C.Height);
        EXPECT_EQ(B.GetWidth(), 120);
        EXPECT_EQ(B.GetHeight(), 90);
        EXPECT_FALSE(IsPlaceholderColour(B, 0, 0));
      } else {
        EXPECT_EQ(Made.Width, VideoThumbnail ? C.Width : 0);
        EXPECT_EQ(B.GetWidth(), 112);
        EXPECT_EQ(B.GetHeight(), 86);
        EXPECT_TRUE(IsPlaceholderColour(B, 0, 0));
      }
    }
}

// The viewer shows a video's still (MOV and broken videos the placeholder) as a shown, not
// editable, image of the video's type; other windows' loads follow their tables.
TEST_F(VideoLoaderTest, ViewerShowsStillsAndPlaceholders) {
  Start();
  const QString Avi = Dir.file(QStringLiteral("clip.avi"));
  const QString Mov = Dir.file(QStringLiteral("clip.mov"));
  const QString Broken = Dir.file(QStringLiteral("broken.mpg"));
  ASSERT_TRUE(twtest::MakeTestVideo(Avi, QStringLiteral("mpeg4"), QStringLiteral("testsrc"), QStringLiteral("0.4")));
  ASSERT_TRUE(twtest::MakeTestVideo(Mov, QStringLiteral("mpeg4"), QStringLiteral("testsrc"), QStringLiteral("0.4")));
  ASSERT_TRUE(twtest::WriteFile(Broken, QByteArray(3000, '\x47')));
  const struct {
    QString File;
    int Type;
    const char *Size;
  } Cases[] = {{Avi, 50, "320x240"}, {Mov, 54, "112x86"}, {Broken, 52, "112x86"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.File.toStdString());
    Show(C.File);
    EXPECT_EQ(SizeOf(Fr->Img), QLatin1String(C.Size));
    EXPECT_EQ(Fr->Img.IO()->IOParams()->FILETYPE, C.Type);
    EXPECT_TRUE(Fr->Rooms().View().IsVideoShown());
    EXPECT_FALSE(Fr->Rooms().View().IsEditableImageShown());
    EXPECT_EQ(Fr->GetCurrentFile(), C.File);
  }
  // An image after a video is editable again.
  MakeImage(Dir.file(QStringLiteral("a.png")), 30, 20);
  Show(Dir.file(QStringLiteral("a.png")));
  EXPECT_FALSE(Fr->Rooms().View().IsVideoShown());
  EXPECT_TRUE(Fr->Rooms().View().IsEditableImageShown());

  TImgView View;
  Fr->LoadFileIntoView(Avi, &View, 0);
  EXPECT_EQ(SizeOf(View), QLatin1String("320x240"));
  EXPECT_EQ(View.IO()->IOParams()->FILETYPE, 50);
  TImgView Other;
  Fr->LoadFileIntoView(Mov, &Other, 0); // MOV takes the general path, which cannot read it
  EXPECT_EQ(SizeOf(Other), QLatin1String("empty"));
  Fr->LoadFileIntoViewFitted(Avi, &View, 64, 64);
  EXPECT_EQ(SizeOf(View), QLatin1String("64x48"));
  Fr->LoadFileIntoViewFitted(Mov, &View, 200, 200);
  EXPECT_EQ(SizeOf(View), QLatin1String("112x86"));
  EXPECT_EQ(View.IO()->IOParams()->FILETYPE, 54);
}
