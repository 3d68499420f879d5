// A file's resolution survives a conversion through the engine (load, save as another format):
// files of 150 dpi made by ImageMagick, converted between PNG, BMP, PCX, TIFF and JPEG, read
// back by ImageMagick's identify. Targa holds no resolution and is left out.

#include <cmath>

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "TestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"

namespace {

const QString Identify = QStringLiteral("/usr/bin/identify");

// The horizontal and vertical resolution identify reads, in dots per inch, rounded.
std::pair<int, int> IdentifiedDpi(const QString &File) {
  const QByteArray Out = oracle::Tool(Identify, {"-units", "PixelsPerInch", "-format", "%x %y", File});
  const QList<QByteArray> V = Out.trimmed().split(' ');
  if (V.size() != 2)
    return {0, 0};
  return {int(std::lround(V[0].toDouble())), int(std::lround(V[1].toDouble()))};
}

} // namespace

TEST(ResolutionConvert, KeptBetweenFormats) {
  twtest::TempDir Dir;
  const char *const Kinds[] = {"png", "bmp", "pcx", "tif", "jpg"};
  for (const char *From : Kinds) {
    const QString Source = Dir.file(QStringLiteral("src.%1").arg(From));
    oracle::Tool(oracle::Convert, {"-size", "40x30", "gradient:red-blue", "-units", "PixelsPerInch",
                                   "-density", "150x120", Source});
    ASSERT_EQ(IdentifiedDpi(Source), std::make_pair(150, 120)) << From;
    for (const char *To : Kinds) {
      const QString Target = Dir.file(QStringLiteral("%1-to.%2").arg(From, To));
      TImgIO IO;
      IO.LoadFromFile(Source);
      ASSERT_FALSE(IO.AbortFlag()) << From;
      IO.SaveToFile(Target);
      ASSERT_FALSE(IO.AbortFlag()) << From << " to " << To;
      EXPECT_EQ(IdentifiedDpi(Target), std::make_pair(150, 120)) << From << " to " << To;
      TImgIO Back;
      Back.ParamsFromFile(Target);
      EXPECT_EQ(Back.IOParams()->DPIX, 150) << From << " to " << To;
      EXPECT_EQ(Back.IOParams()->DPIY, 120) << From << " to " << To;
    }
  }
}

// A JPEG whose JFIF density is only an aspect ratio (units 0, 1:1) has no resolution, nor has
// its EXIF block that copies it: every output takes the default, TIFF as well (tiffinfo reads it).
TEST(ResolutionConvert, AspectRatioDensityTakesTheDefault) {
  twtest::TempDir Dir;
  const QString Ppm = Dir.file(QStringLiteral("src.ppm"));
  const QString Source = Dir.file(QStringLiteral("aspect.jpg"));
  oracle::Tool(oracle::Convert, {"-size", "40x30", "gradient:red-blue", Ppm});
  ASSERT_TRUE(twtest::WriteFile(Source, oracle::Tool(QStringLiteral("/usr/bin/cjpeg"), {Ppm})));
  // An EXIF block as exiftool adds it: its resolution copies the aspect ratio (1, unit none).
  oracle::Tool(QStringLiteral("/usr/bin/exiftool"), {"-q", "-overwrite_original", "-Artist=me", Source});
  ASSERT_TRUE(oracle::Tool(QStringLiteral("/usr/bin/exiftool"), {"-s", "-s", "-s", "-ResolutionUnit", Source})
                  .trimmed()
                  .startsWith("None"));
  for (const char *To : {"tif", "jpg", "bmp", "pcx"}) {
    const QString Target = Dir.file(QStringLiteral("out.%1").arg(To));
    TImgIO IO;
    IO.LoadFromFile(Source);
    ASSERT_FALSE(IO.AbortFlag());
    IO.SaveToFile(Target);
    ASSERT_FALSE(IO.AbortFlag()) << To;
    EXPECT_EQ(IdentifiedDpi(Target), std::make_pair(DefaultDPIX, DefaultDPIY)) << To;
  }
  const QByteArray Info =
      oracle::Tool(QStringLiteral("/usr/bin/tiffinfo"), {Dir.file(QStringLiteral("out.tif"))});
  EXPECT_TRUE(Info.contains(QByteArray("Resolution: ") + QByteArray::number(DefaultDPIX)))
      << Info.toStdString();
}
