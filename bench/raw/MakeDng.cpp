// tw_bench_makedng OUT.dng [WIDTH HEIGHT]: a DNG of WIDTH x HEIGHT (6000 x 4000) 16-bit RGGB
// samples with a full-size quality-90 JPEG preview of a photo-like picture.

#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "DngFixture.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

// Draws a test pattern, encodes it as a JPEG in memory, and passes that preview with the sizes to
// BuildDng, whose bytes go to the named file. The bitmap is attached to TImgIO just for the save.
// The exit code is 2 for a wrong argument count and 1 if the file cannot be opened or fully
// written.
int main(int argc, char **argv) {
  QCoreApplication App(argc, argv);
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: tw_bench_makedng OUT.dng [WIDTH HEIGHT]\n");
    return 2;
  }
  const int W = argc == 4 ? std::atoi(argv[2]) : 6000, H = argc == 4 ? std::atoi(argv[3]) : 4000;
  InitImageCore();
  TPxBitmap B;
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *P = B.GetScanline(Y);
    for (int X = 0; X < W; ++X, P += 3) {
      const double V = std::sin(X * 0.013) * std::cos(Y * 0.017);
      // V lies between -1 and 1, so the value stays within 28 to 228.
      P[0] = uint8_t(128 + 100 * V);
      // The ramp reaches 254 and the texture adds up to 6, so the mask wraps 260 to 4.
      P[1] = uint8_t((X * 255 / W + (X * Y % 7)) & 0xFF);
      // The XOR term changes every 8 columns and repeats after 128.
      P[2] = uint8_t((Y * 255 / H) ^ ((X >> 3) & 15));
    }
  }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->JPEG_QUALITY = 90;
  TMemoryStream Jpeg;
  IO.SaveToStreamJpeg(&Jpeg);
  IO.SetAttachedPxBitmap(nullptr);
  dngfix::TDngFields S;
  S.Width = W, S.Height = H;
  S.PreviewJpeg = QByteArray(static_cast<const char *>(Jpeg.Memory()), int(Jpeg.Size()));
  S.PreviewWidth = W, S.PreviewHeight = H;
  QFile F(QString::fromLocal8Bit(argv[1]));
  const QByteArray Dng = dngfix::BuildDng(S);
  const bool Ok = F.open(QIODevice::WriteOnly) && F.write(Dng) == Dng.size();
  FinalizeImageCore();
  return Ok ? 0 : 1;
}
