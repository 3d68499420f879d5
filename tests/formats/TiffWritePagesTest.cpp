// The TIFF writer's layout choices and its page insertion, in memory and on files through the
// engine: new pages land where asked, and a file that cannot take a page stays as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>

#include "TestUtils.h"
#include "TiffLibtiff.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitRows.h"

using namespace tifflib;

namespace {

QByteArray WritePage(TPxBitmap &B, TIOParamsVals &P) {
  TMemoryStream S;
  codecfix::TProgress Pr;
  EXPECT_EQ(WriteTIFFStream(&S, false, &B, P, Pr.State), 1);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

std::unique_ptr<TPxBitmap> Photo(int W, int H, uint8_t Seed) {
  auto B = std::make_unique<TPxBitmap>(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B->GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 9 + Seed), uint8_t(Y * 5), uint8_t(X * Y + Seed));
  return B;
}

// Tiff with Page inserted at Index (10: at the end); Count: the pages the writer reports.
QByteArray Inserted(const QByteArray &Tiff, TPxBitmap &Page, int Index, int &Count) {
  TMemoryStream S;
  S.WriteBuffer(Tiff.constData(), Tiff.size());
  TIOParamsVals Q;
  Q.TIFF_IMAGEINDEX = Index;
  codecfix::TProgress Pr;
  Count = WriteTIFFStream(&S, true, &Page, Q, Pr.State);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// One page whose IFD names itself as the next: a chain that loops.
QByteArray Looping(const QByteArray &One) {
  QByteArray L = One;
  const uint32_t Ifd = uint32_t(uint8_t(One[4])) | uint32_t(uint8_t(One[5])) << 8;
  const int Count = uint8_t(One[int(Ifd)]);
  std::memcpy(L.data() + Ifd + 2 + 12 * Count, &Ifd, 4);
  return L;
}

// Three 4x4 pages of seeds 1, 2 and 3, each added at the end.
QByteArray ThreePages() {
  TIOParamsVals P;
  QByteArray Three = WritePage(*Photo(4, 4, 1), P);
  for (uint8_t Seed : {2, 3}) {
    int Count = 0;
    Three = Inserted(Three, *Photo(4, 4, Seed), 10, Count);
    EXPECT_EQ(Count, Seed);
  }
  return Three;
}

// A field of libtiff's view of page 0.
template <typename... T> bool Field(const QByteArray &File, uint32_t Tag, T *...Values) {
  TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TIFF *Tf = Open(F, "r");
  const bool Ok = Tf && TIFFGetField(Tf, Tag, Values...);
  if (Tf)
    TIFFClose(Tf);
  return Ok;
}

int LibtiffPages(const QByteArray &File) {
  TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TIFF *T = Open(F, "r");
  const int N = T ? TIFFNumberOfDirectories(T) : 0;
  if (T)
    TIFFClose(T);
  return N;
}

// A stream that refuses writes once Limit bytes have been written.
class TFailingStream : public TMemoryStream {
public:
  explicit TFailingStream(int64_t Limit) : FLimit(Limit) {}
  int64_t Write(const void *Buffer, int64_t Count) override {
    if (FWritten + Count > FLimit)
      return 0;
    FWritten += Count;
    return TMemoryStream::Write(Buffer, Count);
  }

private:
  int64_t FLimit;
  int64_t FWritten = 0;
};

} // namespace

TEST(TiffWritePages, TwoColourImageAsGroup4) {
  TPxBitmap B(40, 10, pxRGB24);
  B.Fill(0x00FFFFFF);
  B.FillRect(3, 2, 20, 5, 0x00102030);
  TIOParamsVals P;
  P.TIFF_COMPRESSION = 4;
  P.TIFF_FILLORDER = 2;
  const QByteArray File = WritePage(B, P);
  TInfo I;
  const std::vector<uint8_t> S = Decode(File, 0, &I);
  ASSERT_FALSE(S.empty());
  EXPECT_EQ(I.Compression, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(I.Photometric, PHOTOMETRIC_MINISWHITE);
  EXPECT_EQ(I.FillOrder, FILLORDER_LSB2MSB);
  EXPECT_EQ(I.Bps, 1);
  // The darker colour is black: 1 with WhiteIsZero.
  const int RowBytes = 5;
  EXPECT_FALSE(IsBitSet(S.data() + 2 * RowBytes, 2));
  EXPECT_TRUE(IsBitSet(S.data() + 2 * RowBytes, 3));
  EXPECT_TRUE(IsBitSet(S.data() + 5 * RowBytes, 20));
  EXPECT_FALSE(IsBitSet(S.data() + 6 * RowBytes, 20));
}

TEST(TiffWritePages, PhotoAsModifiedHuffmanLeavesTheBitmap) {
  auto B = Photo(30, 12, 7);
  TPxBitmap Before;
  Before.Assign(B.get());
  TIOParamsVals P;
  P.TIFF_COMPRESSION = 1;
  const QByteArray File = WritePage(*B, P);
  TInfo I;
  ASSERT_FALSE(Decode(File, 0, &I).empty());
  EXPECT_EQ(I.Compression, COMPRESSION_CCITTRLE);
  EXPECT_EQ(I.Bps, 1);
  EXPECT_TRUE(SameBitmapPixels(B.get(), &Before));
}

TEST(TiffWritePages, TransparentRGBWithLZW) {
  auto B = Photo(9, 4, 1);
  B->SetAlpha(2, 2, 17);
  TIOParamsVals P;
  P.TIFF_COMPRESSION = 5;
  const QByteArray File = WritePage(*B, P);
  TInfo I;
  const std::vector<uint8_t> S = Decode(File, 0, &I);
  EXPECT_EQ(I.Spp, 4);
  EXPECT_EQ(I.ExtraSamples, std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA});
  EXPECT_EQ(I.Predictor, PREDICTOR_NONE);
  EXPECT_EQ(S[(2 * 9 + 2) * 4 + 3], 17);
  // Without transparency: three samples and the predictor.
  auto Opaque = Photo(9, 4, 1);
  const QByteArray File2 = WritePage(*Opaque, P);
  TInfo I2;
  Decode(File2, 0, &I2);
  EXPECT_EQ(I2.Spp, 3);
  EXPECT_EQ(I2.Predictor, PREDICTOR_HORIZONTAL);
}

// A JPEG page holds no alpha: a clear pixel reads back white and a half-clear red one pink, for
// an RGB page and for one whose parameters came from a palette picture.
TEST(TiffWritePages, JpegPagesShowTransparencyOnWhite) {
  for (const int Samples : {3, 1}) {
    SCOPED_TRACE(Samples);
    TPxBitmap B(32, 16, pxRGB24);
    B.Fill(0);
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 32; ++X) {
        if (X >= 16)
          *B.GetPixelRGB24Address(X, Y) = PxBGR(255, 0, 0);
        B.SetAlpha(X, Y, X < 16 ? 0 : 128);
      }
    TIOParamsVals P;
    P.TIFF_COMPRESSION = 7;
    P.TIFF_JPEGQUALITY = 95;
    P.SAMPLESPERPIXEL = Samples;
    P.BITSPERSAMPLE = 8;
    TRead R;
    Read(WritePage(B, P), R);
    ASSERT_FALSE(R.Aborted);
    const TPxPixelBGR24 Clear = R.Bitmap.GetPixelRGB24(4, 8), Half = R.Bitmap.GetPixelRGB24(24, 8);
    EXPECT_GE(std::min({Clear.r, Clear.g, Clear.b}), 245);
    EXPECT_GE(Half.r, 245);
    EXPECT_NEAR(Half.g, 127, 12);
    EXPECT_NEAR(Half.b, 127, 12);
  }
}

TEST(TiffWritePages, PageNumbersAndJpegSampling) {
  auto B = Photo(32, 16, 3);
  TIOParamsVals P;
  P.TIFF_COMPRESSION = 7;
  P.JPEG_CROMASUBSAMPLING = 0;
  const QByteArray File = WritePage(*B, P);
  uint16_t Page = 0, Count = 0, H = 0, V = 0;
  ASSERT_TRUE(Field(File, TIFFTAG_PAGENUMBER, &Page, &Count));
  EXPECT_EQ(Page, 1);
  EXPECT_EQ(Count, 1);
  ASSERT_TRUE(Field(File, TIFFTAG_YCBCRSUBSAMPLING, &H, &V));
  EXPECT_EQ(H, 1);
  EXPECT_EQ(V, 1);
  // Our reader takes the page back.
  TRead R;
  Read(File, R);
  EXPECT_FALSE(R.Aborted);
  EXPECT_NEAR(R.Bitmap.GetPixelRGB24(10, 5).r, B->GetPixelRGB24(10, 5).r, 12);
}

TEST(TiffWritePages, JpegColourSpacesReadBack) {
  auto B = Photo(32, 16, 3);
  for (int Space : {0, 1, 2, 3}) {
    TIOParamsVals P;
    P.TIFF_COMPRESSION = 7;
    P.TIFF_JPEGCOLORSPACE = uint8_t(Space);
    P.TIFF_JPEGQUALITY = 95;
    TRead R;
    const QByteArray File = WritePage(*B, P);
    Read(File, R);
    ASSERT_FALSE(R.Aborted) << Space;
    const TPxPixelBGR24 G = R.Bitmap.GetPixelRGB24(10, 5), E = B->GetPixelRGB24(10, 5);
    const int Grey = PxGray8(E.r, E.g, E.b);
    EXPECT_NEAR(G.g, Space == 1 ? Grey : E.g, 12) << Space;
    EXPECT_NEAR(G.b, Space == 1 ? Grey : E.b, 12) << Space;
    // libtiff reads the CMYK page's samples as ink too.
    if (Space == 3) {
      TMemFile F;
      F.Data.assign(File.begin(), File.end());
      TIFF *T = Open(F, "r");
      ASSERT_TRUE(T);
      std::vector<uint32_t> Px(32 * 16);
      ASSERT_TRUE(TIFFReadRGBAImageOriented(T, 32, 16, Px.data(), ORIENTATION_TOPLEFT, 0));
      TIFFClose(T);
      EXPECT_NEAR(int(TIFFGetG(Px[5 * 32 + 10])), E.g, 12);
      EXPECT_NEAR(int(TIFFGetB(Px[5 * 32 + 10])), E.b, 12);
    }
  }
}

TEST(TiffWritePages, InsertAtAnIndexOrAtTheEnd) {
  const QByteArray Three = ThreePages();
  for (int Index : {0, 10}) {
    int Count = 0;
    const QByteArray Four = Inserted(Three, *Photo(6, 2, 99), Index, Count);
    EXPECT_EQ(Count, 4);
    EXPECT_EQ(LibtiffPages(Four), 4);
    TRead R;
    Read(Four, R, Index == 0 ? 0 : 3);
    EXPECT_EQ(R.Bitmap.GetWidth(), 6) << Index;
    TRead Old;
    Read(Four, Old, Index == 0 ? 1 : 0);
    EXPECT_EQ(Old.Bitmap.GetPixelRGB24(1, 1), Photo(4, 4, 1)->GetPixelRGB24(1, 1));
  }
}

TEST(TiffWritePages, InsertRefusesAndFailsCleanly) {
  TIOParamsVals P;
  const QByteArray One = WritePage(*Photo(4, 4, 1), P);
  // "MM" and a chain that loops: 0, the abort flag, nothing written.
  QByteArray Big = One;
  Big[0] = Big[1] = 'M';
  for (const QByteArray &Bad : {Looping(One), Big}) {
    TMemoryStream S;
    S.WriteBuffer(Bad.constData(), Bad.size());
    codecfix::TProgress Pr;
    TIOParamsVals Q;
    EXPECT_EQ(WriteTIFFStream(&S, true, Photo(2, 2, 0).get(), Q, Pr.State), 0);
    EXPECT_TRUE(Pr.Aborted);
    EXPECT_EQ(QByteArray(static_cast<const char *>(S.Memory()), int(S.Size())), Bad);
  }
  // A write failing midway leaves the links as they were.
  for (int64_t Limit : {10, 200, 400}) {
    TFailingStream S(int64_t(One.size()) + Limit);
    S.WriteBuffer(One.constData(), One.size());
    codecfix::TProgress Pr;
    TIOParamsVals Q;
    EXPECT_EQ(WriteTIFFStream(&S, true, Photo(20, 20, 0).get(), Q, Pr.State), 0);
    EXPECT_TRUE(Pr.Aborted);
    EXPECT_EQ(QByteArray(static_cast<const char *>(S.Memory()), One.size()), One);
  }
}

TEST(TiffWritePages, EngineInsertsIntoFilesOrLeavesThemAlone) {
  twtest::TempDir D;
  const QString Name = D.file("pages.tif");
  TImgIO IO;
  IO.WorkBitmap()->Assign(Photo(8, 8, 5).get());
  IO.SaveToFileTIFF(Name);
  ASSERT_FALSE(IO.AbortFlag());
  IO.WorkBitmap()->Assign(Photo(3, 3, 6).get());
  IO.IOParams()->TIFF_IMAGEINDEX = 0;
  EXPECT_EQ(IO.InsertToFileTIFF(Name), 2);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(LibtiffPages(twtest::ReadFile(Name)), 2);
  // A big-endian file is refused, byte for byte as it was, without a temporary left behind.
  QByteArray Big = twtest::ReadFile(Name);
  Big[0] = Big[1] = 'M';
  ASSERT_TRUE(twtest::WriteFile(Name, Big));
  EXPECT_EQ(IO.InsertToFileTIFF(Name), 0);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Name), Big);
  EXPECT_EQ(QDir(D.path()).entryList(QDir::Files), QStringList{"pages.tif"});
  // A missing file: nothing is created.
  EXPECT_EQ(IO.InsertToFileTIFF(D.file("none.tif")), 0);
  EXPECT_FALSE(QFile::exists(D.file("none.tif")));
}

// Numbering: page i of n carries (i, n) as libtiff reads it; a chain that loops is numbered up
// to where it turns back, and a big-endian stream is refused untouched.
TEST(TiffWritePages, NumberingSetsEveryPagesPlace) {
  const QByteArray Three = ThreePages();
  TMemoryStream S;
  S.WriteBuffer(Three.constData(), Three.size());
  ASSERT_TRUE(NumberTIFFPages(&S));
  TMemFile F;
  F.Data.assign(static_cast<const char *>(S.Memory()), static_cast<const char *>(S.Memory()) + S.Size());
  TIFF *T = Open(F, "r");
  ASSERT_TRUE(T);
  for (uint16_t Page = 0; Page < 3; ++Page) {
    ASSERT_TRUE(TIFFSetDirectory(T, Page));
    uint16_t Number = 99, Count = 99;
    ASSERT_TRUE(TIFFGetField(T, TIFFTAG_PAGENUMBER, &Number, &Count));
    EXPECT_EQ(Number, Page);
    EXPECT_EQ(Count, 3);
  }
  TIFFClose(T);

  TIOParamsVals P;
  const QByteArray One = WritePage(*Photo(4, 4, 1), P);
  const QByteArray Loop = Looping(One);
  TMemoryStream L;
  L.WriteBuffer(Loop.constData(), Loop.size());
  EXPECT_TRUE(NumberTIFFPages(&L));
  uint16_t Number = 99, Total = 99;
  ASSERT_TRUE(Field(QByteArray(static_cast<const char *>(L.Memory()), int(L.Size())), TIFFTAG_PAGENUMBER,
                    &Number, &Total));
  EXPECT_EQ(Number, 0);
  EXPECT_EQ(Total, 1);

  QByteArray Big = One;
  Big[0] = Big[1] = 'M';
  TMemoryStream B;
  B.WriteBuffer(Big.constData(), Big.size());
  EXPECT_FALSE(NumberTIFFPages(&B));
  EXPECT_EQ(QByteArray(static_cast<const char *>(B.Memory()), int(B.Size())), Big);
}
