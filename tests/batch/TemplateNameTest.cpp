// Output names from rename templates, the lossless-crop decision and the output-format options
// as save parameters.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include "TestUtils.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile.h"
#include "imagecore/IOParamsVals.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"

using namespace twtest;

namespace {

// Saves an 8 x 8 JPEG that carries EXIF data only when Taken is given; null gives a JPEG without a
// capture date. A gtest ASSERT leaves its function with a plain return, so the helper must return
// void, and a failed save ends the helper, not the calling test.
void WriteJpegTaken(const QString &File, const char *Taken) {
  TPxBitmap Bmp(8, 8, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  IO.IOParams()->EXIF_HASEXIF = Taken != nullptr;
  if (Taken)
    IO.IOParams()->EXIF_DATETIMEORIGINAL = Taken;
  IO.SaveToFileJpeg(File);
  ASSERT_FALSE(IO.AbortFlag());
  IO.SetAttachedPxBitmap(nullptr);
}

// Uses a fresh converter for each call, so Counter is the exact start value and nothing carries
// over between rows. The number in the name is one above it: Counter 6 with "$P_###" gives
// "Holiday_007".
QString NameOf(const QString &Template, const QString &Source, int Counter = 0, int CaseNo = 0,
               int Format = bofJPEG) {
  TConvertChoices C;
  C.CaseNo = CaseNo;
  C.OutputFormat = Format;
  TBatchConverter Conv(C, {});
  Conv.Counter = Counter;
  return Conv.BuildTemplateName(Source, Template);
}

} // namespace

TEST(TemplateName, Table) {
  InitImageCore();
  TempDir Dir;
  const QString Holiday = Dir.file("Holiday");
  QDir().mkpath(Holiday);
  // The date markers get three kinds of source: a JPEG with a capture date, a file that is no
  // image at all, and a JPEG without EXIF. The last two must fall back on the file time.
  const QString Exif = Holiday + "/photo.jpg", Plain = Holiday + "/plain.png", NoExifJpeg = Holiday + "/old.jpg";
  WriteJpegTaken(Exif, "2004:09:30 10:20:30");
  WriteJpegTaken(NoExifJpeg, nullptr);
  ASSERT_TRUE(WriteFile(Plain, "x"));
  const TDateTime FileTime = EncodeDate(2011, 3, 4) + EncodeTime(5, 6, 8, 0);
  // File times are set after the writing, which would replace them. 2011 differs from the EXIF
  // year 2004, so a name shows which date was used.
  SetFileDateTime(Plain, FileTime);
  SetFileDateTime(NoExifJpeg, FileTime);
  const QString Long = QString(150, QLatin1Char('x'));
  // The rows fix these rules: only the first run of # becomes the counter, padded to the run's
  // length but not cut to it (99999 + 1 gives six digits for five #); * is the source name without
  // its last extension, so a.b.png gives a.b; with a missing source $Y stays as typed while # is
  // still filled in; "#" and 150 letters give 101 characters before the extension. The extension
  // follows Format, and CaseNo 1 puts it in capitals.
  struct TCase {
    QString Template, Source;
    int Counter, CaseNo, Format;
    QString Expected;
  } Cases[] = {
      {"Image#####", Exif, 0, 0, bofJPEG, "Image00001.jpg"},
      {"Image#####", Exif, 99999, 0, bofJPEG, "Image100000.jpg"},
      {"IMG_##_##", Exif, 0, 0, bofJPEG, "IMG_01_##.jpg"},
      {"$Y-$M-$D_#####", Exif, 0, 0, bofJPEG, "2004-09-30_00001.jpg"},
      {"$y$m$d_$h$n$s", Exif, 0, 0, bofPNG, "20040930_102030.png"},
      {"$Y-$M-$D_$H$N$S", Plain, 0, 0, bofJPEG, "2011-03-04_050608.jpg"},
      {"$Y-$M-$D", NoExifJpeg, 0, 0, bofJPEG, "2011-03-04.jpg"},
      {"$Y_#", Dir.file("missing.jpg"), 0, 0, bofJPEG, "$Y_1.jpg"},
      {"*_tn", Dir.file("photo.png"), 0, 1, bofJPEG, "photo_tn.JPG"},
      {"*_*", Dir.file("a.b.png"), 0, 0, bofTIFF, "a.b_a.b.tif"},
      {"$P_###", Exif, 6, 0, bofGIF, "Holiday_007.gif"},
      {"#" + Long, Exif, 0, 0, bofBMP, "1" + Long.left(100) + ".bmp"},
      {"plain", Exif, 0, 1, bofJP2, "plain.JP2"},
  };
  for (const TCase &T : Cases)
    EXPECT_EQ(NameOf(T.Template, T.Source, T.Counter, T.CaseNo, T.Format), T.Expected) << T.Template.left(20).toStdString();
}

// Both template calls share one converter, as the counter lives there and moves on with each name.
// CaseNo is 1 to show that it leaves OutputNameOf alone, which must still give a lower-case
// extension.
TEST(TemplateName, CounterAdvancesAndRenameOffKeepsTheName) {
  TConvertChoices C;
  C.CaseNo = 1;
  C.OutputFormat = bofPNG;
  TBatchConverter Conv(C, {});
  EXPECT_EQ(Conv.OutputNameOf("/x/Photo.JPG"), "Photo.png"); // no rename: lower case, no counter
  EXPECT_EQ(Conv.Counter, 0);
  EXPECT_EQ(Conv.BuildTemplateName("/x/a.jpg", "#"), "1.PNG");
  EXPECT_EQ(Conv.BuildTemplateName("/x/a.jpg", "#"), "2.PNG");
}

// The first row is the setup that must pass unchanged. A row expecting false differs from it in
// one point, so that point alone has to block the lossless crop. X-Y placement blocks it for
// CropMethod 0 but not for 2.
TEST(CanCropLossless, Table) {
  struct TCase {
    const char *Name;
    int Format;
    bool Advanced;
    std::function<void(TOptionsInfo &)> Set;
    bool Expected;
  } Cases[] = {
      {"centred pixel crop", bofJPEG, true, [](TOptionsInfo &) {}, true},
      {"paper crop", bofJPEG, true, [](TOptionsInfo &O) { O.CropMethod = 1; }, true},
      {"DPI allowed", bofJPEG, true, [](TOptionsInfo &O) { O.UseDPI = true; }, true},
      {"X-Y pixel crop", bofJPEG, true, [](TOptionsInfo &O) { O.CropUseXY = true; }, false},
      {"X-Y ignored for ratio", bofJPEG, true, [](TOptionsInfo &O) { O.CropMethod = 2, O.CropUseXY = true; }, true},
      {"PNG output", bofPNG, true, [](TOptionsInfo &) {}, false},
      {"advanced off", bofJPEG, false, [](TOptionsInfo &) {}, false},
      {"crop off", bofJPEG, true, [](TOptionsInfo &O) { O.UseCrop = false; }, false},
      {"lossless off", bofJPEG, true, [](TOptionsInfo &O) { O.CropLossless = false; }, false},
      {"resize", bofJPEG, true, [](TOptionsInfo &O) { O.UseResize = true; }, false},
      {"rotate", bofJPEG, true, [](TOptionsInfo &O) { O.UseRotate = true; }, false},
      {"canvas", bofJPEG, true, [](TOptionsInfo &O) { O.UseCanvasResize = true; }, false},
      {"effects", bofJPEG, true, [](TOptionsInfo &O) { O.UseEffects = true; }, false},
      {"text", bofJPEG, true, [](TOptionsInfo &O) { O.UseText = true; }, false},
      {"watermark", bofJPEG, true, [](TOptionsInfo &O) { O.UseWatermark = true; }, false},
      {"colour depth", bofJPEG, true, [](TOptionsInfo &O) { O.UseColorDepth = true; }, false},
      {"border", bofJPEG, true, [](TOptionsInfo &O) { O.UseBorder = true; }, false},
  };
  for (const TCase &T : Cases) {
    // New options for each row keep its switches out of the next. Set runs after the base values
    // because rows such as "crop off" overwrite them.
    TOptionsInfo O;
    O.UseCrop = true;
    O.CropLossless = true;
    O.CropMethod = 0;
    O.CropUseXY = false;
    T.Set(O);
    EXPECT_EQ(TBatchConverter::CanCropLossless(T.Format, T.Advanced, O), T.Expected) << T.Name;
  }
}

// Option values and save parameters use different scales, so the rows give both sides:
// TIFFCompression 6 must arrive as 4, 1 as 5, and 9, which has no match, as 0.
TEST(ApplyOutputParams, Table) {
  struct TCase {
    const char *Name;
    int Format;
    std::function<void(TIOParas &)> Set;
    std::function<void(const TIOParamsVals &)> Check;
  } Cases[] = {
      {"JPEG", bofJPEG,
       [](TIOParas &O) {
         O.JPEGQuality = 77, O.JPEGSubSampling = 5, O.JPEGSmoothing = 101, O.JPEGOptimalHuffman = false;
         O.JPEGProgressive = true, O.JPEGPhotometric = 3;
       },
       [](const TIOParamsVals &P) {
         EXPECT_EQ(P.JPEG_QUALITY, 77);
         EXPECT_EQ(P.JPEG_CROMASUBSAMPLING, 2);
         EXPECT_EQ(P.JPEG_SMOOTH, 0);
         EXPECT_FALSE(P.JPEG_OPTIMALHUFFMAN);
         EXPECT_TRUE(P.JPEG_PROGRESSIVE);
         EXPECT_EQ(P.JPEG_COLORSPACE, 2);
       }},
      {"BMP 65536 RLE", bofBMP, [](TIOParas &O) { O.BMPCompression = 3, O.BMPColor = 1; },
       [](const TIOParamsVals &P) {
         EXPECT_EQ(P.BMP_COMPRESSION, 1);
         // One number checks two fields: 5 bits x 10 + 3 samples = 53. In the same way 11 is 1 bit
         // and 1 sample, and 84 is 8 bits and 4 samples.
         EXPECT_EQ(P.BITSPERSAMPLE * 10 + P.SAMPLESPERPIXEL, 53);
       }},
      {"BMP B/W", bofBMP, [](TIOParas &O) { O.BMPColor = 4; },
       [](const TIOParamsVals &P) { EXPECT_EQ(P.BITSPERSAMPLE * 10 + P.SAMPLESPERPIXEL, 11); }},
      {"GIF 16 colours transparent", bofGIF,
       [](TIOParas &O) { O.GIFColor = 4, O.GIFTransparent = true, O.GIFTransColor = 0x0000FF, O.GIFInterlaced = true; },
       [](const TIOParamsVals &P) {
         EXPECT_EQ(P.BITSPERSAMPLE * 10 + P.SAMPLESPERPIXEL, 41);
         EXPECT_TRUE(P.GIF_TRANSPARENT);
         // 0x0000FF holds red in its low byte; with the channels swapped, r would be 0 and b 255.
         EXPECT_EQ(P.GIF_TRANSPCOLOR.r, 255);
         EXPECT_EQ(P.GIF_TRANSPCOLOR.b, 0);
         EXPECT_TRUE(P.GIF_INTERLACED);
       }},
      {"PNG 256", bofPNG, [](TIOParas &O) { O.PNGColor = 1, O.PNGCompression = 4, O.PNGFilter = 9; },
       [](const TIOParamsVals &P) {
         EXPECT_EQ(P.BITSPERSAMPLE * 10 + P.SAMPLESPERPIXEL, 81);
         EXPECT_EQ(P.PNG_COMPRESSION, 4);
         EXPECT_EQ(P.PNG_FILTER, 2);
       }},
      {"JPEG 2000", bofJP2, [](TIOParas &O) { O.JPEG2000Rate = 250, O.JPEG2000Photometric = 1; },
       [](const TIOParamsVals &P) {
         // The option counts in thousandths: 250 / 1000 = 0.25.
         EXPECT_DOUBLE_EQ(P.J2000_RATE, 0.25);
         EXPECT_EQ(P.J2000_COLORSPACE, 0);
       }},
      {"TIFF G4", bofTIFF, [](TIOParas &O) { O.TIFFCompression = 6; },
       [](const TIOParamsVals &P) { EXPECT_EQ(P.TIFF_COMPRESSION, 4); }},
      {"TIFF CMYK LZW", bofTIFF, [](TIOParas &O) { O.TIFFCompression = 1, O.TIFFPhotometric = 3; },
       [](const TIOParamsVals &P) {
         EXPECT_EQ(P.TIFF_COMPRESSION, 5);
         EXPECT_EQ(P.TIFF_PHOTOMETINTEPRET, 5);
         EXPECT_EQ(P.BITSPERSAMPLE * 10 + P.SAMPLESPERPIXEL, 84);
       }},
      {"TIFF unknown compression", bofTIFF, [](TIOParas &O) { O.TIFFCompression = 9; },
       [](const TIOParamsVals &P) { EXPECT_EQ(P.TIFF_COMPRESSION, 0); }},
  };
  for (const TCase &T : Cases) {
    TIOParas O;
    T.Set(O);
    TIOParamsVals P;
    TBatchConverter::ApplyOutputParams(T.Format, O, P);
    // A failure inside Check is reported at the lambda's own line, so the trace has to be set
    // first to name the row.
    SCOPED_TRACE(T.Name);
    T.Check(P);
  }
}
