// Making thumbnails: the scaling rule, reduced JPEG decoding, EXIF-turned sizes, alpha, folder
// pictures, unreadable files and the stored JPEG's form.

#include <gtest/gtest.h>

#include <QDir>

#include "TestUtils.h"
#include "formats/psd/GraphicX.h"
#include "ThumbCacheTestUtils.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/FileStream.h"
#include "thumbdb/ThumbMaker.h"

using namespace twtest;

namespace {

// A W x H picture saved by our writers (format by extension); Alpha: the left half transparent.
void SaveImage(const QString &Path, int W, int H, uint32_t Rgb = 0x3080C0, bool Alpha = false) {
  TPxBitmap B;
  B.Allocate(W, H, pxRGB24);
  B.Fill(double(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF))); // stored as BGR
  if (Alpha) {
    TPxBitmap *A = B.GetAlphaChannel();
    A->FillRect(0, 0, W / 2 - 1, H - 1, 0);
  }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.SaveToFile(Path);
  IO.SetAttachedPxBitmap(nullptr);
}

// The JPEG at Path with an EXIF block holding Orientation 6 after its SOI.
void AddOrientation6(const QString &Path) {
  QByteArray J = ReadFile(Path);
  QByteArray Tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
  const QByteArray Body = QByteArray("Exif\0\0", 6) + Tiff;
  QByteArray Seg("\xFF\xE1", 2);
  Seg.append(char((Body.size() + 2) >> 8)).append(char((Body.size() + 2) & 0xFF)).append(Body);
  J.insert(2, Seg);
  WriteFile(Path, J);
}

uint32_t RGBAt(TPxBitmap &B, int X, int Y) {
  const TPxPixelBGR24 P = B.GetPixelAsRGB(X, Y);
  return uint32_t(P.r) << 16 | uint32_t(P.g) << 8 | P.b;
}

bool Near(uint32_t A, uint32_t B, int Tol = 6) {
  for (int S = 0; S < 24; S += 8)
    if (std::abs(int((A >> S) & 0xFF) - int((B >> S) & 0xFF)) > Tol)
      return false;
  return true;
}

} // namespace

TEST(ThumbMaker, ScalingFollowsTheRule) {
  TempDir D;
  SaveImage(D.file("small.png"), 100, 50);
  SaveImage(D.file("big.png"), 4000, 3000);
  SaveImage(D.file("big.jpg"), 4000, 3000);
  SaveImage(D.file("tall.png"), 300, 600);
  struct {
    const char *File;
    int W, H;         // the thumbnail
    int FileW, FileH; // reported
    int Type;
  } const Cases[] = {{"small.png", 100, 50, 100, 50, ioPNG},
                     {"big.png", 120, 90, 4000, 3000, ioPNG},
                     {"big.jpg", 120, 90, 4000, 3000, ioJPEG},
                     {"tall.png", 45, 90, 300, 600, ioPNG}};
  TThumbMaker M;
  for (const auto &C : Cases) {
    const TMadeThumb T = M.MakeThumbnail(D.file(C.File));
    EXPECT_EQ(T.ImageType, C.Type) << C.File;
    EXPECT_EQ(T.Width, C.FileW) << C.File;
    EXPECT_EQ(T.Height, C.FileH) << C.File;
    EXPECT_EQ(M.ThumbWorkBitmap->GetWidth(), C.W) << C.File;
    EXPECT_EQ(M.ThumbWorkBitmap->GetHeight(), C.H) << C.File;
    if (C.Type == ioJPEG) {
      EXPECT_EQ(M.ThumbLoadIO->IOParams()->JPEG_SCALEUSED, 8); // decoded at 500 x 375
    }
  }
}

TEST(ThumbMaker, TurnedPortraitAlphaAndUnreadableFiles) {
  TempDir D;
  SaveImage(D.file("turned.jpg"), 400, 300);
  AddOrientation6(D.file("turned.jpg"));
  SaveImage(D.file("alpha.png"), 80, 40, 0x000000, true);
  WriteFile(D.file("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0garbage", 11));
  WriteFile(D.file("photo.psd"), "8BPS");
  TThumbMaker M;
  TMadeThumb T = M.MakeThumbnail(D.file("turned.jpg"));
  EXPECT_EQ(M.ThumbWorkBitmap->GetWidth(), 67); // 300 x 400 fitted to the height 90
  EXPECT_EQ(M.ThumbWorkBitmap->GetHeight(), 90);
  EXPECT_EQ(T.Width, 300);
  EXPECT_EQ(T.Height, 400);

  T = M.MakeThumbnail(D.file("alpha.png"));
  EXPECT_FALSE(M.ThumbWorkBitmap->HasAlphaChannel());
  EXPECT_EQ(RGBAt(*M.ThumbWorkBitmap, 5, 20), 0xFFFFFFu);
  EXPECT_EQ(RGBAt(*M.ThumbWorkBitmap, 70, 20), 0u);

  for (const char *Bad : {"broken.jpg", "photo.psd", "missing.jpg"}) {
    T = M.MakeThumbnail(D.file(Bad));
    EXPECT_EQ(T.ImageType, 0) << Bad;
    EXPECT_EQ(M.ThumbWorkBitmap->GetWidth(), 50) << Bad; // the bad-image picture
    EXPECT_EQ(M.ThumbWorkBitmap->GetHeight(), 56) << Bad;
  }
}

// A Photoshop file's transparency shows on white, as in the viewer; a DCX file is typed as the
// PCX pages it holds (its engine number is the browser's PSD type).
TEST(ThumbMaker, PhotoshopAlphaOnWhiteAndDcxAsPcx) {
  TempDir D;
  // 80 x 40, RGB with alpha, raw planes: black, the left half transparent.
  QByteArray Psd("8BPS\0\x01\0\0\0\0\0\0\0\x04\0\0\0\x28\0\0\0\x50\0\x08\0\x03", 26);
  Psd += QByteArray(4 * 3 + 2, '\0'); // colour mode data, resources, layers; compression 0
  Psd += QByteArray(3 * 80 * 40, '\0');
  for (int Y = 0; Y < 40; ++Y)
    Psd += QByteArray(40, '\0') + QByteArray(40, '\xFF');
  WriteFile(D.file("alpha.psd"), Psd);
  SaveImage(D.file("pages.dcx"), 30, 20);
  TThumbMaker M;
  M.LoadPSD = [](const QString &Path, TImgIO *IO, int &W, int &H) {
    TFileStream S(Path, fmOpenRead | fmShareDenyWrite);
    LoadPSDIntoPxBitmap(&S, IO->WorkBitmap());
    W = IO->WorkBitmap()->GetWidth();
    H = IO->WorkBitmap()->GetHeight();
    return true;
  };
  TMadeThumb T = M.MakeThumbnail(D.file("alpha.psd"));
  EXPECT_EQ(T.ImageType, 19);
  EXPECT_FALSE(M.ThumbWorkBitmap->HasAlphaChannel());
  EXPECT_EQ(RGBAt(*M.ThumbWorkBitmap, 5, 20), 0xFFFFFFu);
  EXPECT_EQ(RGBAt(*M.ThumbWorkBitmap, 70, 20), 0u);
  T = M.MakeThumbnail(D.file("pages.dcx"));
  EXPECT_EQ(T.ImageType, ioPCX);
  EXPECT_EQ(T.Width, 30);
}

TEST(ThumbMaker, FolderPictureDrawsSamplesInTheirCells) {
  TempDir D;
  QDir(D.path()).mkdir("one");
  SaveImage(D.file("one/red.png"), 400, 100, 0xFF0000);
  WriteFile(D.file("one/notes.txt"), "x");
  TThumbMaker M;
  M.Extensions = {".PNG", ".JPG"};
  M.ThumbnailWidth = 120;
  M.MakeFolderThumbnail(D.file("one"));
  TPxBitmap &B = *M.ThumbWorkBitmap;
  ASSERT_EQ(B.GetWidth(), 120);
  ASSERT_EQ(B.GetHeight(), 91);
  // Sample 1 at (8, 8), 48 x 36: the 48 x 12 picture centred, the margin the upper colour.
  EXPECT_TRUE(Near(RGBAt(B, 8 + 24, 8 + 18), 0xFF0000));
  EXPECT_EQ(RGBAt(B, 8 + 24, 8 + 2), 0xFCF394u);
  // Sample 2's cell keeps the folder picture.
  EXPECT_FALSE(Near(RGBAt(B, 64 + 24, 8 + 18), 0xFF0000, 60));
}

TEST(ThumbMaker, StoredJpegIsBaselineQuality80Subsampled) {
  TempDir D;
  SaveImage(D.file("a.png"), 640, 480);
  TThumbMaker M;
  M.ThumbnailWidth = 200;
  M.ThumbnailHeight = 150;
  M.MakeThumbnail(D.file("a.png"));
  const QByteArray J = M.SaveJpeg();
  ASSERT_GT(J.size(), 100);
  // Markers: SOF0 (baseline) with Y sampled 2 x 2, the luminance table of quality 80.
  const qsizetype Sof = J.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(Sof, 0);
  EXPECT_EQ(J.indexOf(QByteArray("\xFF\xC2", 2)), -1);
  const auto U = [&](qsizetype I) { return int(uchar(J[I])); };
  EXPECT_EQ(U(Sof + 5) * 256 + U(Sof + 6), 150);
  EXPECT_EQ(U(Sof + 7) * 256 + U(Sof + 8), 200);
  EXPECT_EQ(U(Sof + 11), 0x22);
  const qsizetype Dqt = J.indexOf(QByteArray("\xFF\xDB", 2));
  ASSERT_GT(Dqt, 0);
  EXPECT_EQ(U(Dqt + 5), 6); // 16 scaled by 40 %
  TPxBitmap Back;
  ASSERT_TRUE(TThumbMaker::LoadJpegBlob(J, Back));
  EXPECT_EQ(Back.GetWidth(), 200);
  EXPECT_FALSE(TThumbMaker::LoadJpegBlob(QByteArray("\xFF\xD8junk", 6), Back));
  EXPECT_EQ(Back.GetWidth(), 200);
}
