// Lossless rewrites keep the metadata whole: through the real jpegtran, every segment stays in
// its order, once, after four turns, a DPI write and an EXIF copy, and differs only where the
// operation means it to (orientation, resolution, the turned EXIF thumbnail). The thumbnail
// turns with the image.

#include <map>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "BrowserFixture.h"
#include "LosslessFixture.h"
#include "browser/FileCommands.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"
#include "thumbdb/ThumbMaker.h"

using namespace browsertest;
using namespace losslesstest;

namespace {

using TSegments = std::vector<std::pair<int, QByteArray>>;

QByteArray Seg(int Marker, const QByteArray &Payload) {
  const int L = int(Payload.size()) + 2;
  return QByteArray("\xFF") + char(Marker) + char(L >> 8) + char(L & 0xFF) + Payload;
}

// Our own walk: the segments after SOI up to the scan, marker and payload.
TSegments Segments(const QByteArray &J) {
  TSegments Out;
  int P = 2;
  while (P + 4 <= J.size() && uint8_t(J[P]) == 0xFF && uint8_t(J[P + 1]) != 0xDA) {
    const int L = (uint8_t(J[P + 2]) << 8) | uint8_t(J[P + 3]);
    Out.push_back({uint8_t(J[P + 1]), J.mid(P + 4, L - 2)});
    P += 2 + L;
  }
  return Out;
}

bool IsMetadata(int Marker) {
  return (Marker >= 0xE0 && Marker <= 0xEF) || Marker == 0xFE;
}

TSegments Metadata(const QByteArray &J) {
  TSegments S = Segments(J);
  std::erase_if(S, [](const auto &E) { return !IsMetadata(E.first); });
  return S;
}

// The JPEG without its APPn and comment segments, then with Segs after SOI.
QByteArray WithMetadata(const QByteArray &J, const QByteArray &Segs) {
  QByteArray Out = J.left(2) + Segs;
  int P = 2;
  while (P + 4 <= J.size() && uint8_t(J[P]) == 0xFF && uint8_t(J[P + 1]) != 0xDA) {
    const int L = (uint8_t(J[P + 2]) << 8) | uint8_t(J[P + 3]);
    if (!IsMetadata(uint8_t(J[P + 1])))
      Out += J.mid(P, L + 2);
    P += 2 + L;
  }
  return Out + J.mid(P);
}

// The metadata TimgData writes for Data (SOI and the stored sections).
TSegments HeaderOf(const TimgData &Data) {
  TMemoryStream S;
  Data.WriteMetadataHeader(&S);
  return Segments(QByteArray(static_cast<const char *>(S.Memory()), int(S.Size())));
}

std::unique_ptr<TPxBitmap> DecodeBytes(const QByteArray &Jpeg) {
  auto B = std::make_unique<TPxBitmap>();
  TImgIO IO;
  IO.SetAttachedPxBitmap(B.get());
  IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = false;
  IO.LoadFromBuffer(Jpeg.constData(), Jpeg.size(), ioJPEG);
  IO.SetAttachedPxBitmap(nullptr);
  if (!B->IsEmpty() && B->GetPixelFormat() != pxRGB24)
    B->ConvertTo(pxRGB24);
  return B;
}

// The mean difference of two pictures of one size over every channel; 255 when sizes differ.
double MeanDifference(TPxBitmap &A, TPxBitmap &B) {
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight() || A.IsEmpty())
    return 255;
  double Sum = 0;
  for (int Y = 0; Y < A.GetHeight(); ++Y)
    for (int X = 0; X < A.GetWidth(); ++X) {
      const TPxPixelBGR24 P = *A.GetPixelRGB24Address(X, Y), Q = *B.GetPixelRGB24Address(X, Y);
      Sum += std::abs(P.r - Q.r) + std::abs(P.g - Q.g) + std::abs(P.b - Q.b);
    }
  return Sum / (3.0 * A.GetWidth() * A.GetHeight());
}

QString RunTool(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(30000);
  return P.exitCode() == 0 ? QString() : QString::fromUtf8(P.readAllStandardError());
}

// File's stored picture reduced by ImageMagick to Size ("32x24!"), in RGB24; empty on failure.
std::unique_ptr<TPxBitmap> ReducedByMagick(const QString &File, const QString &Size, const QString &Scratch) {
  auto B = std::make_unique<TPxBitmap>();
  EXPECT_EQ(RunTool("convert", {File, "-strip", "-resize", Size, Scratch}), "");
  TImgIO Ref;
  Ref.SetAttachedPxBitmap(B.get());
  Ref.LoadFromFile(Scratch);
  Ref.SetAttachedPxBitmap(nullptr);
  if (!B->IsEmpty())
    B->ConvertTo(pxRGB24);
  return B;
}

class LosslessMetadataTest : public TBrowserTest {
protected:
  void SetUp() override {
    TBrowserTest::SetUp();
    Start([](TProgramSettings &S) {
      S.ConfirmOnLosslessRotate = false;
      S.AutoOrientation = false;
    });
    if (QStandardPaths::findExecutable("exiftool").isEmpty() ||
        QStandardPaths::findExecutable("convert").isEmpty())
      GTEST_SKIP() << "exiftool and ImageMagick make the thumbnails";
  }
  // A 64 x 48 picture of blocks with EXIF of Orientation, its thumbnail the picture at 32 x 24
  // (stored, unturned); made once per orientation.
  QByteArray CameraJpeg(int Orientation) {
    static std::map<int, QByteArray> Made;
    QByteArray &Bytes = Made[Orientation];
    if (!Bytes.isEmpty())
      return Bytes;
    const QString F = Dir.file("camera.jpg"), T = Dir.file("thumb.jpg");
    MakeBlockJpeg(F, Oriented(Orientation));
    EXPECT_EQ(RunTool("convert", {F, "-strip", "-resize", "32x24!", T}), "");
    EXPECT_EQ(RunTool("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + T, F}), "");
    if (!HasFailure())
      Bytes = ReadAll(F);
    return ReadAll(F);
  }
  QString Save(const QString &Name, const QByteArray &Bytes) {
    const QString F = Dir.file(Name);
    QFile Out(F);
    EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Bytes);
    return F;
  }
};

} // namespace

TEST_F(LosslessMetadataTest, RewritesKeepEverySegmentInItsOrder) {
  const QByteArray Camera = CameraJpeg(6);
  QByteArray Exif;
  for (const auto &[M, D] : Segments(Camera))
    if (M == 0xE1 && D.startsWith("Exif"))
      Exif = D;
  ASSERT_FALSE(Exif.isEmpty());
  const QByteArray Jfif("JFIF\0\x01\x01\x01\x00\x48\x00\x48\x00\x00", 14);
  const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
  const QByteArray Iptc = QByteArray("Photoshop 3.0\0", 14) + "8BIM\x04\x04\0\0\0\0\0\0";
  const QByteArray Icc = QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(64, 'p');
  struct TCase {
    const char *Name;
    QByteArray Segs;
  } const Cases[] = {
      {"jfif exif iptc xmp com",
       Seg(0xE0, Jfif) + Seg(0xE1, Exif) + Seg(0xED, Iptc) + Seg(0xE1, Xmp) + Seg(0xFE, "comment")},
      {"exif xmp iptc", Seg(0xE1, Exif) + Seg(0xE1, Xmp) + Seg(0xED, Iptc)},
      {"com com", Seg(0xFE, "one") + Seg(0xFE, "two")},
      {"no jfif", Seg(0xE1, Exif) + Seg(0xFE, "comment")},
      {"app2 icc", Seg(0xE0, Jfif) + Seg(0xE1, Exif) + Seg(0xE2, Icc)},
  };
  TImgView Scratch;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Original = WithMetadata(Camera, C.Segs);
    const QString F = Save("case.jpg", Original);
    TimgData Before;
    Before.ReadFromFile(F);
    ASSERT_TRUE(Before.AllSectionsRead());
    ASSERT_EQ(HeaderOf(Before), Metadata(Original)); // the stored sections are the file's

    // Four quarter turns: the picture comes back; only the orientation (now 1) and the
    // thumbnail, turned four times, differ.
    auto Pixels = DecodeStored(F);
    for (int K = 0; K < 4; ++K)
      Fr->Rooms().Files().RotateFileAndSave(F, "R", &Scratch);
    EXPECT_LE(MaxDifference(*Pixels, *DecodeStored(F)), 6);
    TimgData Turned;
    Turned.ReadFromFile(F);
    if (Before.HasExif()) {
      EXPECT_EQ(Turned.ExifObj()->GetTagInteger("Orientation"), 1);
      EXPECT_LE(MeanDifference(*DecodeBytes(Before.ExifThumbnail()), *DecodeBytes(Turned.ExifThumbnail())),
                6);
      Before.ExifObj()->SetTagValue("Orientation", 1);
      ASSERT_TRUE(Before.SetExifThumbnail(Turned.ExifThumbnail()));
    }
    EXPECT_EQ(Metadata(ReadAll(F)), HeaderOf(Before));

    // The DPI write: the EXIF resolution and the JFIF density; a file with neither keeps all.
    TImgView View;
    View.IO()->ParamsFromFile(F);
    Fr->Rooms().Files().WriteFileDPI(F, 150, 150, &View);
    if (Before.HasExif())
      Before.SetResolution(150, 150);
    EXPECT_EQ(Metadata(ReadAll(F)), HeaderOf(Before));

    // The EXIF copy of a crop that keeps the whole picture: the source's metadata with the
    // paper's DPI (64 columns over 0.5 inch).
    const QString Crop = Dir.file("crop.jpg");
    ASSERT_TRUE(Fr->Rooms().Files().LosslessCropJPEG(F, Crop, false, false, 0.375, 0.5, 1, 48, 64, 0, 0, 63, 47));
    if (Before.HasExif()) {
      Before.SetResolution(128, 128);
      EXPECT_EQ(Metadata(ReadAll(Crop)), HeaderOf(Before));
    }
    Messages.clear();
  }
}

TEST_F(LosslessMetadataTest, TurnTurnsTheExifThumbnail) {
  for (const QString Letter : {"R", "L", "H", "V"}) {
    SCOPED_TRACE(Letter.toStdString());
    const QString F = Save("turn.jpg", CameraJpeg(1));
    TimgData Old;
    ASSERT_TRUE(Old.ReadFromFile(F));
    auto Unturned = DecodeBytes(Old.ExifThumbnail());
    TImgView Scratch;
    Fr->Rooms().Files().RotateFileAndSave(F, Letter, &Scratch);
    // The turned picture reduced to the thumbnail's size.
    auto Turned = DecodeStored(F);
    const bool Quarter = Letter == "R" || Letter == "L";
    const auto Reduced = ReducedByMagick(F, Quarter ? "24x32!" : "32x24!", Dir.file("reduced.png"));
    TPxBitmap &Expected = *Reduced;

    TimgData D;
    ASSERT_TRUE(D.ReadFromFile(F));
    auto Embedded = DecodeBytes(D.ExifThumbnail());
    EXPECT_LE(MeanDifference(*Embedded, Expected), 12);
    // The thumbnail left as it was would differ plainly.
    if (Quarter)
      EXPECT_EQ(MeanDifference(*Unturned, Expected), 255);
    else
      EXPECT_GT(MeanDifference(*Unturned, Expected), 12);

    // What the browser shows: the folder tile's samples read the embedded thumbnail, the
    // list's thumbnail the picture.
    TImgIO Tile;
    TPxBitmap Sample;
    Tile.SetAttachedPxBitmap(&Sample);
    Tile.IOParams()->SetGetThumbnail(true);
    Tile.LoadFromFileFormat(F, ioJPEG);
    Tile.SetAttachedPxBitmap(nullptr);
    Sample.ConvertTo(pxRGB24);
    EXPECT_LE(MeanDifference(Sample, Expected), 12);
    TThumbMaker Maker;
    Maker.ThumbnailWidth = Quarter ? 24 : 32;
    Maker.ThumbnailHeight = Quarter ? 32 : 24;
    Maker.MakeThumbnail(F);
    Maker.ThumbWorkBitmap->ConvertTo(pxRGB24);
    EXPECT_LE(MeanDifference(*Maker.ThumbWorkBitmap, Expected), 12);
    EXPECT_EQ(Turned->GetWidth(), Quarter ? 48 : 64);
  }
}

// A crop's EXIF block tells the part kept: its size, and a thumbnail made from it (stored
// orientation, as large as the old one); a crop of the whole picture keeps the thumbnail.
TEST_F(LosslessMetadataTest, CropMakesTheExifThumbnailFromThePartKept) {
  struct TCase {
    int Orientation;
    TRect Shown;       // inclusive, in the shown orientation
    int Width, Height; // the stored crop
  } const Cases[] = {
      {1, TRect(0, 16, 31, 47), 32, 32}, {6, TRect(0, 0, 47, 31), 32, 48}, {1, TRect(0, 0, 63, 47), 64, 48}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Orientation * 100 + C.Width);
    const QString F = Save("camera.jpg", CameraJpeg(C.Orientation)), T = Dir.file("crop.jpg");
    TimgData Old;
    ASSERT_TRUE(Old.ReadFromFile(F));
    const bool Swapped = C.Orientation >= 5;
    ASSERT_TRUE(Fr->Rooms().Files().LosslessCropJPEG(F, T, false, false, 0, 0, C.Orientation, Swapped ? 64 : 48,
                                     Swapped ? 48 : 64, C.Shown.Left, C.Shown.Top, C.Shown.Right,
                                     C.Shown.Bottom));
    TimgData D;
    ASSERT_TRUE(D.ReadFromFile(T));
    EXPECT_EQ(D.ExifObj()->GetTagInteger("ExifImageWidth"), C.Width);
    EXPECT_EQ(D.ExifObj()->GetTagInteger("ExifImageLength"), C.Height);
    EXPECT_EQ(D.ExifObj()->GetTagInteger("Orientation"), C.Orientation);
    if (C.Width == 64) {
      EXPECT_EQ(D.ExifThumbnail(), Old.ExifThumbnail());
      continue;
    }
    // The crop's stored picture reduced to the thumbnail's size, its longer side 32.
    const QString Size = QStringLiteral("%1x%2!")
                             .arg(32 * C.Width / std::max(C.Width, C.Height))
                             .arg(32 * C.Height / std::max(C.Width, C.Height));
    const auto Expected = ReducedByMagick(T, Size, Dir.file("reduced.png"));
    EXPECT_LE(MeanDifference(*DecodeBytes(D.ExifThumbnail()), *Expected), 12);
    EXPECT_GT(MeanDifference(*DecodeBytes(Old.ExifThumbnail()), *Expected), 12);
    QFile::remove(T);
  }
}

// A source whose sections are too many to read whole: the turn either resets the EXIF
// orientation or fails with the file as it was; the turned picture never keeps the old one.
TEST_F(LosslessMetadataTest, TurnOfAFileNotReadWholeResetsTheOrientation) {
  const QByteArray Camera = CameraJpeg(6);
  QByteArray Exif, Comments;
  for (const auto &[M, D] : Segments(Camera))
    if (M == 0xE1 && D.startsWith("Exif"))
      Exif = D;
  for (int I = 0; I <= TimgData::MaxSections; ++I)
    Comments += Seg(0xFE, "c");
  const QString F = Save("many.jpg", WithMetadata(Camera, Seg(0xE1, Exif) + Comments));
  TimgData Before;
  Before.ReadFromFile(F);
  ASSERT_FALSE(Before.AllSectionsRead());
  TImgView Scratch;
  Fr->Rooms().Files().RotateFileAndSave(F, "R", &Scratch);
  TimgData After;
  After.ReadFromFile(F);
  ASSERT_TRUE(After.HasExif());
  if (DecodeStored(F)->GetWidth() == 48) // turned
    EXPECT_EQ(After.ExifObj()->GetTagInteger("Orientation"), 1);
  else
    EXPECT_EQ(ReadAll(F), WithMetadata(Camera, Seg(0xE1, Exif) + Comments));
}
