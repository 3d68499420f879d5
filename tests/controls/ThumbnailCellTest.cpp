// The thumbnail cells: metrics by size, the caption cut, and pixels of painted cells.

#include <algorithm>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "controls/MyMCThumbnail.h"
#include "controls/ThumbPictures.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

const QColor List(0xF4, 0xF3, 0xEA);

struct TCell {
  TThumbnailDelegate Delegate;
  TMyMCThumbnail R;
  QImage Image;

  explicit TCell(int Width, bool Tagging = false, int Border = 2) {
    TThumbCellSettings S;
    S.ThumbnailWidth = Width;
    S.ThumbnailHeight = Width * 3 / 4;
    S.ThumbnailBorder = Border;
    S.EnableImageTagging = Tagging;
    S.ListColor = List;
    Delegate.SetSettings(S);
    R.SetName("photo.jpg");
  }
  void Paint(bool Focused = false, bool Selected = false, const QFont &Font = QFont()) {
    const QSize Cell = Delegate.CellSize();
    Image = QImage(Cell, QImage::Format_RGB32);
    Image.fill(List);
    QPainter P(&Image);
    Delegate.DrawThumbnailItem(P, QRect(QPoint(0, 0), Cell), R, 0, Focused, Selected, Font);
  }
  // Pixels of Color inside a rectangle.
  int Count(const QRect &Area, QColor Color) const {
    int N = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
      for (int X = Area.left(); X <= Area.right(); ++X)
        N += Image.pixelColor(X, Y) == Color;
    return N;
  }
  int CountNot(const QRect &Area, QColor Color) const {
    return Area.width() * Area.height() - Count(Area, Color);
  }
};

std::unique_ptr<TPxBitmap> Picture(int W, int H, uint8_t B, uint8_t G, uint8_t R) {
  auto Bitmap = std::make_unique<TPxBitmap>(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = Bitmap->GetScanline(Y);
    for (int X = 0; X < W; ++X) {
      Row[3 * X] = B;
      Row[3 * X + 1] = G;
      Row[3 * X + 2] = R;
    }
  }
  return Bitmap;
}

} // namespace

TEST(ThumbnailCell, MetricsBySize) {
  const struct {
    int Width;
    QSize Spacing, ImageList, Sample;
    QPoint Last;
    int Add, Y;
  } Rows[] = {
      {60, {78, 85}, {60, 60}, {24, 18}, {32, 23}, 163, 5},
      {80, {98, 110}, {80, 87}, {32, 24}, {42, 31}, 190, 6},
      {120, {138, 145}, {120, 120}, {48, 36}, {64, 48}, 220, 8},
      {160, {178, 175}, {160, 150}, {64, 48}, {82, 63}, 253, 8},
      {200, {218, 205}, {200, 180}, {84, 63}, {104, 78}, 283, 8},
  };
  for (const auto &R : Rows) {
    const TThumbCellMetrics M = ThumbCellMetrics(R.Width, true);
    ASSERT_TRUE(M.Known) << R.Width;
    EXPECT_EQ(M.Spacing, R.Spacing) << R.Width;
    EXPECT_EQ(M.ImageList, R.ImageList) << R.Width;
    EXPECT_EQ(M.Sample, R.Sample) << R.Width;
    EXPECT_EQ(M.SamplePos[3], R.Last) << R.Width;
    EXPECT_EQ(M.FullScreenAdd, R.Add) << R.Width;
    EXPECT_EQ(M.ThumbYOffset, R.Y) << R.Width;
    EXPECT_EQ(ThumbCellMetrics(R.Width, false).Spacing, R.Spacing - QSize(0, 12)) << R.Width;
  }
  EXPECT_FALSE(ThumbCellMetrics(100, true).Known);
  EXPECT_EQ(ThumbnailSizeOfIndex(0), QSize(60, 45));
  EXPECT_EQ(ThumbnailSizeOfIndex(4), QSize(200, 150));
  EXPECT_EQ(ThumbnailSizeOfIndex(7), QSize(120, 90));
}

TEST(ThumbnailCell, CaptionFitsUpToOnePixelLessThanTheCell) {
  const QFont Font;
  const QFontMetrics M(Font);
  const QString Name = QStringLiteral("a_rather_long_file_name.jpg");
  const int W = M.horizontalAdvance(Name);
  EXPECT_EQ(CutCaption(Name, M, W + 1), Name); // fits exactly: text width = cell width - 1
  const QString Cut = CutCaption(Name, M, W);  // one pixel short
  ASSERT_TRUE(Cut.endsWith("..."));
  EXPECT_LE(M.horizontalAdvance(Cut), W - 1);
  const QString Prefix = Cut.chopped(3);
  EXPECT_TRUE(Name.startsWith(Prefix));
  EXPECT_GT(M.horizontalAdvance(Name.left(Prefix.size() + 1) + "..."), W - 1); // the longest prefix
  EXPECT_EQ(CutCaption(Name, M, 3), QString()); // nothing fits
}

TEST(ThumbnailCell, FramesByBorderAndState) {
  const QColor Border(0xA0, 0xA0, 0xA0), Selected(0x31, 0x6A, 0xC5);
  const QRect LeftEdge(4, 40, 1, 40); // the frame's left line, away from the corners
  const struct {
    int Border;
    bool Focused, Selected;
    QColor Color; // on the left line; List: none
  } Cases[] = {
      {0, false, false, List},     {1, false, false, Border},   {2, false, false, Border},
      {0, false, true, Selected},  {1, false, true, Selected},  {0, true, true, Selected},
      {2, true, false, Border},
  };
  for (const auto &C : Cases) {
    TCell Cell(120, false, C.Border);
    Cell.Paint(C.Focused, C.Selected);
    EXPECT_EQ(Cell.Count(LeftEdge, C.Color), 40) << C.Border << C.Focused << C.Selected;
  }
  // A square frame fills its corner pixel, a rounded one leaves it.
  TCell Square(120, false, 1), Round(120, false, 2);
  Square.Paint();
  Round.Paint();
  EXPECT_EQ(Square.Image.pixelColor(4, 4), Border);
  EXPECT_EQ(Round.Image.pixelColor(4, 4), List);
}

TEST(ThumbnailCell, PictureNotReadyIsFittedReadyIsDrawnAsIs) {
  TCell Cell(120);
  Cell.R.SetThumbShared(Picture(160, 120, 0, 0, 255)); // red
  Cell.Paint();
  const QColor Red(255, 0, 0);
  // Fitted to 120 x 90 at (4 + 5, 4 + 8).
  EXPECT_EQ(Cell.Count(QRect(9, 12, 120, 90), Red), 120 * 90);
  EXPECT_EQ(Cell.Count(QRect(0, 0, Cell.Image.width(), Cell.Image.height()), Red), 120 * 90);
  Cell.R.SetThumbShared(Picture(60, 40, 0, 255, 0));
  Cell.R.ThumbReady = true;
  Cell.Paint();
  // 1:1, centred: x = 9 + 30, y = 4 + 25 + 8.
  EXPECT_EQ(Cell.Count(QRect(39, 37, 60, 40), QColor(0, 255, 0)), 60 * 40);
  EXPECT_EQ(Cell.Count(QRect(0, 0, Cell.Image.width(), Cell.Image.height()), QColor(0, 255, 0)), 60 * 40);
}

TEST(ThumbnailCell, LabelsTagBoxAndBadge) {
  const QRect LabelRow(4, 4 + 90 + 9, 130, 12); // the information label's row at 120
  // A file not read yet: "N/A" in the label colour at the right.
  TCell NA(120);
  NA.Paint();
  EXPECT_GT(NA.CountNot(QRect(80, LabelRow.top(), 50, 12), List), 5);
  EXPECT_EQ(NA.CountNot(QRect(9, LabelRow.top(), 40, 12), List), 0);
  // A video: "VIDEO" in red.
  TCell Video(120);
  Video.R.ImageWidth = 640;
  Video.R.ImageHeight = 480;
  Video.R.ImageType = 50;
  Video.Paint();
  int RedPixels = 0;
  for (int Y = LabelRow.top(); Y < LabelRow.top() + 12; ++Y)
    for (int X = 60; X < 134; ++X) {
      const QColor C = Video.Image.pixelColor(X, Y);
      RedPixels += C.red() > 150 && C.green() < 100 && C.blue() < 100;
    }
  EXPECT_GT(RedPixels, 5);
  // Tagging: the tag box, filled with the tag colour when tagged.
  TCell Tagged(120, true);
  Tagged.R.IsTagged = true;
  Tagged.Paint();
  EXPECT_EQ(Tagged.Count(QRect(11, 120 - 14, 7, 7), QColor(0xFF, 0x00, 0x80)), 49);
  EXPECT_EQ(Tagged.Image.pixelColor(9, 104), QColor(0xA0, 0xA0, 0xA0)); // its frame
  // Pages: a red-framed "3 P" badge at the top left.
  TCell Pages(120);
  Pages.R.PageCount = 3;
  Pages.Paint();
  EXPECT_EQ(Pages.Image.pixelColor(9, 9), QColor(Qt::red)); // the badge frame's corner
  EXPECT_GT(Pages.Count(QRect(9, 9, 30, 11), QColor(Qt::white)), 10);
  // 60 pixels wide: no label and no tag box, but the badge.
  TCell Small(60, true);
  Small.R.PageCount = 3;
  Small.Paint();
  EXPECT_EQ(Small.CountNot(QRect(9, 44, 11, 11), List), 0); // where a tag box would be
  EXPECT_EQ(Small.CountNot(QRect(10, 60, 50, 4), List), 0);  // under the frame, above the caption
  EXPECT_EQ(Small.Image.pixelColor(9, 9), QColor(Qt::red));
}

// How much darker than the list colour the image is, summed over its pixels.
long Ink(const QImage &I) {
  long Sum = 0;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      Sum += std::max(0, List.lightness() - I.pixelColor(X, Y).lightness());
  return Sum;
}

// The dots over capitals show in a caption as they do in free text: the cell's caption of
// "ÖÄÜ" holds (nearly) as much more ink than "OAU" as the same texts drawn unclipped.
TEST(ThumbnailCell, CaptionKeepsAccentsOverCapitals) {
  QFont Font(QStringLiteral("Verdana"));
  Font.setPointSize(8);
  auto Free = [&](const QString &Text) {
    QImage I(200, 60, QImage::Format_RGB32);
    I.fill(List);
    QPainter P(&I);
    P.setFont(Font);
    P.setPen(Qt::black);
    P.drawText(QRect(10, 20, 180, 30), Qt::AlignLeft | Qt::AlignTop, Text);
    P.end();
    return Ink(I);
  };
  auto InCell = [&](const QString &Text) {
    TCell C(120);
    C.R.SetName(Text);
    C.Paint(false, false, Font);
    return Ink(C.Image);
  };
  const QString Plain = QStringLiteral("OAU.jpg"), Marked = QStringLiteral("\u00d6\u00c4\u00dc.jpg");
  const long Dots = Free(Marked) - Free(Plain);
  ASSERT_GT(Dots, 0);
  EXPECT_GE(InCell(Marked) - InCell(Plain), Dots * 9 / 10) << "the caption cuts the dots";
}

// The decoded cache: least recently used out first within its budget; a stored picture is asked
// for once while it is on its way, and drawn once it arrives.
TEST(ThumbPictures, EvictsTheLeastRecentlyUsedAndFetchesStoredPicturesOnce) {
  TThumbPictures P;
  std::vector<int32_t> Asked;
  P.SetFetch([&](int32_t RecNo, QByteArray &) {
    Asked.push_back(RecNo);
    return false; // later
  });
  int Arrived = 0;
  P.OnArrived = [&] { ++Arrived; };
  TMyMCThumbnail A, B, C, S;
  A.SetThumbShared(Picture(20, 20, 1, 2, 3));
  B.SetThumbShared(Picture(20, 20, 1, 2, 3));
  C.SetThumbShared(Picture(20, 20, 1, 2, 3));
  ASSERT_TRUE(P.Picture(A));
  const int64_t One = P.BytesUsed();
  P.Limit = 2 * One; // two pictures
  ASSERT_TRUE(P.Picture(B));
  ASSERT_TRUE(P.Picture(A)); // A used last
  ASSERT_TRUE(P.Picture(C));
  EXPECT_TRUE(P.Holds(A));
  EXPECT_FALSE(P.Holds(B));
  EXPECT_TRUE(P.Holds(C));
  EXPECT_LE(P.BytesUsed(), P.Limit);

  // A stored picture: asked for once, nothing drawn until its bytes come.
  QByteArray Jpeg;
  {
    std::unique_ptr<TPxBitmap> Green = Picture(30, 20, 0, 255, 0);
    TImgIO IO;
    IO.SetAttachedPxBitmap(Green.get());
    TMemoryStream S;
    IO.SaveToStreamJpeg(&S);
    IO.SetAttachedPxBitmap(nullptr);
    Jpeg = QByteArray(static_cast<const char *>(S.Memory()), static_cast<qsizetype>(S.Size()));
  }
  S.SetThumbStored(7);
  EXPECT_EQ(P.Picture(S), nullptr);
  EXPECT_EQ(P.Picture(S), nullptr);
  EXPECT_EQ(Asked, std::vector<int32_t>({7}));
  P.Supply(7, Jpeg);
  EXPECT_EQ(Arrived, 1);
  TPxBitmap *Got = P.Picture(S);
  ASSERT_TRUE(Got);
  EXPECT_EQ(Got->GetWidth(), 30);
  EXPECT_EQ(Asked.size(), 1u);
  // Bytes that cannot be read give the blank 5 x 5 picture, not a new question.
  TMyMCThumbnail Bad;
  Bad.SetThumbStored(8);
  P.Picture(Bad);
  P.Supply(8, "not a picture");
  ASSERT_TRUE(P.Picture(Bad));
  EXPECT_EQ(P.Picture(Bad)->GetWidth(), 5);
  EXPECT_EQ(Asked, std::vector<int32_t>({7, 8}));
}
