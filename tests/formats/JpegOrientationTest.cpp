// JPEG images and their EXIF thumbnails come out upright by the EXIF orientation.

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "TiffFixture.h"
#include "imagecore/ImgIODefs.h"

using namespace codecfix;

namespace {

// An EXIF APP1 body with Orientation 6 (turned a quarter clockwise to stand upright) and an
// old-style JPEG thumbnail.
QByteArray ExifWithOrientation6(const QByteArray &Thumb) {
  tifffix::TBuilder B;
  return QByteArray("Exif\0\0", 6) +
         B.Build({{B.Short(274, {6})},
                  {B.Short(259, {6}), B.BlobOffset(513, Thumb), B.Long(514, {uint32_t(Thumb.size())})}});
}

QByteArray Jpeg(int W, int H, int Seed) {
  TJpegFields S;
  S.W = W, S.H = H;
  S.HSamp = S.VSamp = 1;
  return EncodeJpeg(S, Pattern(W, H, 3, Seed));
}

// B holds A turned a quarter clockwise: pixel (x, y) of A at (H - 1 - y, x).
void ExpectTurnedClockwise(TPxBitmap &A, TPxBitmap &B) {
  ASSERT_EQ(B.GetWidth(), A.GetHeight());
  ASSERT_EQ(B.GetHeight(), A.GetWidth());
  for (int Y = 0; Y < A.GetHeight(); ++Y)
    for (int X = 0; X < A.GetWidth(); ++X)
      EXPECT_EQ(B.GetPixelAsRGB(A.GetHeight() - 1 - Y, X), A.GetPixelAsRGB(X, Y)) << X << "," << Y;
}

} // namespace

TEST(JpegOrientation, ImageAndThumbnailUpright) {
  const QByteArray Thumb = Jpeg(4, 2, 5);
  const QByteArray File = Splice(Jpeg(2, 3, 9), Segment(0xE1, ExifWithOrientation6(Thumb)), true);
  TEngine Plain, Upright, ThumbOnly;
  Plain.Load(File, ioJPEG);
  ASSERT_FALSE(Plain.IO.AbortFlag());
  EXPECT_EQ(Plain.B().GetWidth(), 2);
  Upright.P().JPEG_ENABLEADJUSTORIENTATION = true;
  Upright.Load(File, ioJPEG);
  ASSERT_FALSE(Upright.IO.AbortFlag());
  EXPECT_EQ(Upright.B().GetWidth(), 3);
  EXPECT_EQ(Upright.B().GetHeight(), 2);
  ExpectTurnedClockwise(Plain.B(), Upright.B());
  // The thumbnail stands upright whatever the switch says.
  ThumbOnly.Load(Thumb, ioJPEG);
  for (TEngine *E : {&Plain, &Upright}) {
    TPxBitmap *T = E->P().ExifThumbnail();
    ASSERT_TRUE(T);
    ExpectTurnedClockwise(ThumbOnly.B(), *T);
  }
}
