// The Canon CRW (CIFF) walkers on files built byte by byte.

#include "formats/raw/pxraw.h"

#include <gtest/gtest.h>

#include "../imagecore/RawTestUtils.h"
#include "TestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

struct TRec {
  uint16_t Type;
  QByteArray Data; // types of 0x4000 and more: the 8 bytes kept in the record
  int64_t Offset = -1, Size = -1; // forced values (a lying record)
};

class TCiff {
public:
  explicit TCiff(bool Big) : FBig(Big) {}
  QByteArray U16(uint32_t V) const {
    const char B[2] = {char(FBig ? V >> 8 : V), char(FBig ? V : V >> 8)};
    return QByteArray(B, 2);
  }
  QByteArray U32(uint32_t V) const { return FBig ? U16(V >> 16) + U16(V & 0xFFFF) : U16(V & 0xFFFF) + U16(V >> 16); }
  // A heap: the records' data, the table, the table's offset.
  QByteArray Heap(const std::vector<TRec> &Records) const {
    QByteArray Data, Table;
    for (const TRec &R : Records) {
      Table += U16(R.Type);
      if (R.Type >= 0x4000) {
        Table += R.Data.leftJustified(8, '\0').left(8);
        continue;
      }
      const uint32_t Offset = uint32_t(R.Offset >= 0 ? R.Offset : Data.size());
      Table += U32(uint32_t(R.Size >= 0 ? R.Size : R.Data.size())) + U32(Offset);
      Data += R.Data;
    }
    return Data + U16(uint32_t(Records.size())) + Table + U32(uint32_t(Data.size()));
  }
  QByteArray File(const QByteArray &Heap) const {
    return QByteArray(FBig ? "MM" : "II") + U32(14) + "HEAPCCDR" + Heap;
  }

private:
  bool FBig;
};

QByteArray Sample(bool Big) {
  TCiff C(Big);
  const QByteArray Thumb = rawtest::JpegBytes(16, 12), Preview = rawtest::JpegBytes(64, 48);
  const QByteArray Sub = C.Heap({{0x0805, QByteArray("A description\0", 14)},
                                 {0x080A, QByteArray("Canon\0Canon EOS D30\0", 20)},
                                 {0x2008, Thumb},
                                 {0x102A, C.U16(7) + C.U16(300) + C.U16(9)}});
  return C.File(C.Heap({{0x2007, Preview},
                        {0x300A, Sub},
                        {0x080B, QByteArray("Firmware 1.0")},
                        {0x5810, C.U32(2160) + C.U32(1440)},
                        {0x102D, C.U16(42)}}));
}

bool ReadInfo(const QByteArray &File, TIOParamsVals &P) {
  TMemoryStream S;
  S.WriteBuffer(File.constData(), File.size());
  S.SetPosition(3);
  const bool R = ReadCRWInfo(&S, P);
  EXPECT_EQ(S.Position(), 3);
  return R;
}

QString PreviewSize(const QByteArray &File) {
  TMemoryStream S;
  S.WriteBuffer(File.constData(), File.size());
  TPxBitmap B;
  if (!LoadCRWPreviewJpeg(&B, &S))
    return QStringLiteral("none");
  return QStringLiteral("%1x%2").arg(B.GetWidth()).arg(B.GetHeight());
}

} // namespace

TEST(Crw, InfoAndPreviewInBothByteOrders) {
  for (bool Big : {false, true}) {
    SCOPED_TRACE(Big);
    TIOParamsVals P;
    EXPECT_FALSE(ReadInfo(Sample(Big), P));
    EXPECT_EQ(P.EXIF_IMAGEDESCRIPTION, "A description");
    EXPECT_EQ(P.EXIF_MAKE, "Canon");
    EXPECT_EQ(P.EXIF_MODEL, "Canon EOS D30");
    EXPECT_EQ(P.EXIF_SOFTWARE, "Firmware 1.0"); // up to the record's size
    EXPECT_EQ(P.EXIF_EXIFIMAGEWIDTH, 2160);     // kept in the record
    EXPECT_EQ(P.EXIF_EXIFIMAGEHEIGHT, 1440);
    // The smallest JPEG is the EXIF thumbnail, the largest the preview.
    ASSERT_NE(P.ExifThumbnail(), nullptr);
    EXPECT_EQ(P.ExifThumbnail()->GetWidth(), 16);
    EXPECT_EQ(PreviewSize(Sample(Big)), "64x48");
    // The maker note: tag 4 from 0x102A, tag 1 from 0x102D.
    EXPECT_EQ(P.EXIF_TAGS.GetTagCount(4), 3);
    EXPECT_EQ(P.EXIF_TAGS.GetIntegerIndexed(4, 1), 300);
    EXPECT_EQ(P.EXIF_TAGS.GetIntegerIndexed(1, 0), 42);
  }
}

TEST(Crw, MalformedHeapsStopTheWalk) {
  TCiff C(false);
  const QByteArray Jpeg = rawtest::JpegBytes(16, 12);
  // Nested heaps, the JPEG at a given depth: found down to depth 8.
  auto Nested = [&](int Depth) {
    QByteArray H = C.Heap({{0x2007, Jpeg}});
    for (int I = 0; I < Depth; ++I)
      H = C.Heap({{0x0805, "x"}, {0x300A, H}});
    return C.File(H);
  };
  EXPECT_EQ(PreviewSize(Nested(8)), "16x12");
  EXPECT_EQ(PreviewSize(Nested(9)), "none");
  // A heap naming itself (a sub-heap at its own start) is walked once.
  EXPECT_EQ(PreviewSize(C.File(C.Heap({{0x2007, Jpeg}, {0x300A, QByteArray(), 0, Jpeg.size()}}))), "16x12");
  // Offsets, sizes, counts and table offsets past the heap or the file.
  const QByteArray Cases[] = {
      C.File(C.Heap({{0x2007, Jpeg, 1 << 30}})),
      C.File(C.Heap({{0x2007, Jpeg, 0, 0x7FFFFFFF}})),
      C.File(C.Heap({{0x300A, Jpeg, 0, 0xFFFFFFF0}})),
      C.File(QByteArray(40, '\0') + C.U16(0xFFFF) + C.U32(40)),
      C.File(QByteArray(40, '\0') + C.U32(0xFFFFFF00)),
      C.File(QByteArray()),
      QByteArray("II") + C.U32(0xFFFF) + "HEAPCCDR" + C.Heap({{0x2007, Jpeg}}),
      // Not CIFF: a TIFF header, a signature without byte order.
      QByteArray("II*\0", 4) + QByteArray(100, '\0'),
      QByteArray("XX") + C.U32(14) + "HEAPCCDR" + C.Heap({{0x2007, Jpeg}}),
  };
  for (const QByteArray &F : Cases) {
    EXPECT_EQ(PreviewSize(F), "none");
    TIOParamsVals P;
    P.EXIF_MAKE = "untouched";
    ReadInfo(F, P);
    EXPECT_EQ(P.EXIF_MAKE, "untouched");
  }
  // Every cut of a good file: no crash, nothing read past the end.
  const QByteArray Good = Sample(true);
  for (int N = 0; N < Good.size(); N += 7) {
    TIOParamsVals P;
    ReadInfo(Good.left(N), P);
    PreviewSize(Good.left(N));
  }
}

TEST(Crw, EnginePreviewLoad) {
  twtest::TempDir Dir;
  ASSERT_TRUE(twtest::WriteFile(Dir.file("a.crw"), Sample(false)));
  TImgIO IO;
  IO.LoadJpegPreviewFromCRW(Dir.file("a.crw"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 64);
  EXPECT_EQ(IO.IOParams()->FILETYPE, 20);
  EXPECT_EQ(IO.IOParams()->FILENAME, Dir.file("a.crw"));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("b.crw"), "II not a crw file"));
  IO.LoadJpegPreviewFromCRW(Dir.file("b.crw"));
  EXPECT_TRUE(IO.AbortFlag());
  IO.SetAbortFlag(false);
  IO.LoadJpegPreviewFromCRW(QString());
  EXPECT_FALSE(IO.AbortFlag());
}
