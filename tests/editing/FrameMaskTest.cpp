// The frame-mask composite on made masks: white keeps, black covers, grey blends, any mask shape
// is stretched over the image, unreadable files change nothing; and every shipped mask loads.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MaskFixture.h"
#include "editing/FrameMask.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

using masktest::WriteMask;

namespace {

// The value follows the position, so a shifted or unwritten pixel shows up. On the largest image
// here, 60 x 45, the results peak at 10 + 59 * 3 = 187, 40 + 44 * 2 = 128 and 200, so no cast
// wraps.
TPxPixelBGR24 Photo(int X, int Y) {
  return {uint8_t(10 + X * 3), uint8_t(40 + Y * 2), uint8_t(200 - X)};
}

std::unique_ptr<TPxBitmap> MakePhoto(int W, int H) {
  auto B = std::make_unique<TPxBitmap>(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B->GetPixelRGB24Address(X, Y) = Photo(X, Y);
  return B;
}

} // namespace

TEST(FrameMaskTest, WhiteKeepsBlackCoversAndGreyBlendsByHalf) {
  QTemporaryDir Dir;
  const TColor Color = RGB(250, 20, 120);
  const struct {
    uint8_t Level;
    // 255 minus the mask level: level 128 leaves the colour a weight of 127.
    int Alpha; // of the colour
  } Cases[] = {{255, 0}, {0, 255}, {128, 127}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.Level));
    // Half the photo's size in both directions, so the mask has to be enlarged; being uniform, it
    // should keep its level when scaled.
    const QString File = WriteMask(Dir.filePath(QStringLiteral("m%1.png").arg(C.Level)), 12, 9,
                                   [&](int, int) { return C.Level; });
    for (bool Final : {false, true}) {
      // A fresh photo for each pass, since the mask is applied in place.
      auto Image = MakePhoto(24, 18);
      ASSERT_TRUE(ApplyFrameMask(*Image, File, Color, Final));
      for (int Y = 0; Y < 18; Y += 5)
        for (int X = 0; X < 24; X += 5) {
          const TPxPixelBGR24 P = Image->GetPixelAsRGB(X, Y), O = Photo(X, Y);
          // Adding 127 before the division rounds to nearest: at level 128, colour 250 over 10
          // gives (31750 + 1280 + 127) / 255 = 130.
          const auto Blend = [&](int Over, int Under) { return (Over * C.Alpha + Under * (255 - C.Alpha) + 127) / 255; };
          EXPECT_NEAR(P.r, Blend(250, O.r), 1) << X << "," << Y;
          EXPECT_NEAR(P.g, Blend(20, O.g), 1);
          EXPECT_NEAR(P.b, Blend(120, O.b), 1);
          // The tolerance of 1 is for the blend only; at both ends of the scale the result must be
          // exact.
          if (C.Alpha == 0) {
            EXPECT_TRUE(P.r == O.r && P.g == O.g && P.b == O.b);
          } else if (C.Alpha == 255) {
            EXPECT_TRUE(P.r == 250 && P.g == 20 && P.b == 120);
          }
        }
    }
  }
}

TEST(FrameMaskTest, AMaskOfAnotherShapeIsStretchedOverTheWholeImage) {
  QTemporaryDir Dir;
  // 2:1, black on the left half, white on the right.
  const QString File = WriteMask(Dir.filePath("wide.png"), 40, 20, [](int X, int) { return X < 20 ? 0 : 255; });
  auto Image = MakePhoto(60, 45); // 4:3
  ASSERT_TRUE(ApplyFrameMask(*Image, File, clBlack, true));
  EXPECT_EQ(Image->GetWidth(), 60);
  EXPECT_EQ(Image->GetHeight(), 45);
  // The mask's edge at column 20 of 40 lands at column 30 of 60. Columns 25 and 35 test both sides
  // of it, and rows 0 and 44 would stay uncovered if the mask kept its 2:1 shape.
  for (int Y : {0, 22, 44}) {
    EXPECT_EQ(Image->GetPixelAsRGB(5, Y), PxBGR(0, 0, 0)) << Y;
    EXPECT_EQ(Image->GetPixelAsRGB(25, Y), PxBGR(0, 0, 0)) << Y;
    const TPxPixelBGR24 O = Photo(55, Y);
    EXPECT_EQ(Image->GetPixelAsRGB(55, Y), O) << Y;
    EXPECT_EQ(Image->GetPixelAsRGB(35, Y), Photo(35, Y)) << Y;
  }
  // The mask file is only read.
  TPxBitmap Mask;
  ASSERT_TRUE(LoadFrameMask(File, Mask));
  EXPECT_EQ(Mask.GetWidth(), 40);
  EXPECT_EQ(Mask.GetPixelAsRGB(0, 0), PxBGR(0, 0, 0));
}

TEST(FrameMaskTest, UnreadableMasksChangeNothing) {
  QTemporaryDir Dir;
  QFile Bad(Dir.filePath("bad.png"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  // A real PNG signature followed by junk, so the file looks like a PNG until it is decoded.
  Bad.write("\x89PNG\r\n\x1a\nnot really");
  Bad.close();
  // No file, a broken file and a folder.
  for (const QString &File : {Dir.filePath("missing.png"), Bad.fileName(), Dir.path()}) {
    SCOPED_TRACE(File.toStdString());
    auto Image = MakePhoto(10, 8);
    EXPECT_FALSE(ApplyFrameMask(*Image, File, clRed, true));
    EXPECT_EQ(Image->GetPixelAsRGB(3, 3), Photo(3, 3));
  }
  // An empty mask leaves the image too.
  TPxBitmap Empty;
  auto Image = MakePhoto(10, 8);
  CompositeFrameMask(*Image, Empty, clRed, false);
  EXPECT_EQ(Image->GetPixelAsRGB(3, 3), Photo(3, 3));
}

TEST(FrameMaskTest, EveryShippedMaskLoads) {
  const QDir Folder(FrameMaskFolder());
  const QStringList Made = Folder.entryList({"FrameMask*.png"}, QDir::Files, QDir::Name);
  // Pins the count, so the loop over Made below cannot pass on an empty list; adding or removing a
  // FrameMask*.png means changing it.
  EXPECT_EQ(Made.size(), 12);
  // No name filter here: whatever file lies in the folder has to load as a mask.
  for (const QString &Name : Folder.entryList(QDir::Files)) {
    SCOPED_TRACE(Name.toStdString());
    TPxBitmap Mask;
    ASSERT_TRUE(LoadFrameMask(Folder.filePath(Name), Mask));
    EXPECT_GT(Mask.GetWidth(), 1);
  }
  // The shipped masks are black outside and white in the middle.
  for (const QString &Name : Made) {
    SCOPED_TRACE(Name.toStdString());
    TPxBitmap Mask;
    ASSERT_TRUE(LoadFrameMask(Folder.filePath(Name), Mask));
    EXPECT_EQ(Mask.GetWidth(), 1200);
    EXPECT_EQ(Mask.GetHeight(), 900);
    EXPECT_EQ(Mask.GetPixelAsRGB(600, 450), PxBGR(255, 255, 255));
    EXPECT_EQ(Mask.GetPixelAsRGB(0, 0), PxBGR(0, 0, 0));
  }
}
