// What the JPEG reader and writer keep around the pixels: markers, ICC chunks, resolution,
// EXIF with its thumbnail, the quality estimate and the stream length; and what the writer puts
// in a file, checked with plain libjpeg.

#include <lcms2.h>

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "TiffFixture.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/ColorConvert.h"
#include "formats/exif/ExifBlock.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxICC.h"
#include "TestUtils.h"

using namespace codecfix;

namespace {

// Takes a small JPEG made by libjpeg, splices chosen segments into it, loads it through the engine
// and checks which parameters and markers come out. The save tests go the other way: they set
// parameters, save, and then examine the bytes as a segment list or through a plain libjpeg
// decode. The helpers here build only segment bodies or whole segments, so a test can put them in
// any order, including broken ones. Several tests also check the stream position, since a JPEG may
// lie inside a larger stream.
QByteArray Small(int W = 16, int H = 16, int Seed = 1) {
  TJpegFields S;
  S.W = W, S.H = H;
  return EncodeJpeg(S, Pattern(W, H, 3, Seed));
}

// An APP1 body: IFD 0 with Make, Orientation and the resolution, and when Thumb is given IFD 1
// pointing at it as an old-style JPEG thumbnail.
QByteArray ExifApp1(const QByteArray &Thumb = QByteArray(), uint32_t ResNum = 72, uint32_t ResDen = 1,
                    int Unit = 2) {
  // The tags are 271 Make, 274 Orientation, 282 and 283 the resolutions and 296 their unit, where
  // 2 is inch and 3 is centimetre. Orientation is fixed at 6, so an upright result has width and
  // height swapped.
  tifffix::TBuilder B;
  std::vector<std::vector<tifffix::TEntry>> Pages = {
      {B.Ascii(271, "Cam"), B.Short(274, {6}), B.Rational(282, {{ResNum, ResDen}}),
       B.Rational(283, {{ResNum, ResDen}}), B.Short(296, {uint32_t(Unit)})}};
  if (!Thumb.isEmpty())
    Pages.push_back({B.Short(259, {6}), B.BlobOffset(513, Thumb), B.Long(514, {uint32_t(Thumb.size())})});
  // Offsets within the EXIF data count from the TIFF header, so the six-byte identifier is added
  // only after the offsets have been laid out.
  return QByteArray("Exif\0\0", 6) + B.Build(Pages);
}

// The 14-byte JFIF body: identifier and version, unit, two densities with the high byte first, and
// a thumbnail size of 0 x 0. A density of 96 is stored as 00 60.
QByteArray Jfif(int Unit, int X, int Y) {
  QByteArray D("JFIF\0\x01\x02", 7);
  D.append(char(Unit)).append(char(X >> 8)).append(char(X)).append(char(Y >> 8)).append(char(Y));
  return D + QByteArray(2, '\0');
}

// Each chunk carries its own number, counted from 1, and the total, which is how a reader can
// restore the order. The identifier includes its closing zero byte, hence the explicit 12.
QByteArray IccChunk(int Seq, int Total, const QByteArray &Part) {
  return Segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(Seq) + char(Total) + Part);
}

QByteArray SRGBProfile() {
  cmsHPROFILE P = cmsCreate_sRGBProfile();
  cmsUInt32Number Size = 0;
  // The first call, without a buffer, only returns the size needed; the second fills the buffer.
  // The profile must stay open until then.
  cmsSaveProfileToMem(P, nullptr, &Size);
  QByteArray B(int(Size), '\0');
  cmsSaveProfileToMem(P, B.data(), &Size);
  cmsCloseProfile(P);
  return B;
}

} // namespace

TEST(JpegMeta, MarkersKeptAndWrittenBack) {
  // The last byte is the colour transform, and 1 stands for YCbCr. The explicit length keeps the
  // zero bytes inside.
  const QByteArray Adobe("Adobe\0\x64\0\0\0\0\x01", 12);
  const QByteArray Jpeg = Splice(Small(),
                                 Segment(0xE0, "SECOND") + Segment(0xEE, Adobe) + Segment(0xE5, "app5") +
                                     Segment(0xFE, QByteArray("note\0\xFF", 6)),
                                 true);
  TEngine E;
  E.Load(Jpeg, ioJPEG);
  ASSERT_FALSE(E.IO.AbortFlag());
  TPxMarkerList &M = E.P().JPEG_MARKERS;
  // Only the four spliced segments count. The file's own JFIF header is not kept as a marker, but
  // a second APP0 with other content is.
  ASSERT_EQ(M.GetCount(), 4);
  const int Types[] = {0xE0, 0xEE, 0xE5, 0xFE};
  for (int I = 0; I < 4; ++I)
    EXPECT_EQ(M.GetMarkerType(I), Types[I]);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(M.GetMarkerData(0)), M.GetMarkerLength(0)), "SECOND");

  const QByteArray Saved = E.Save(ioJPEG);
  const auto Segs = ListSegments(Saved);
  ASSERT_GE(Segs.size(), 6u);
  // Entry 0 is SOI. The writer puts its own JFIF header first, and the kept markers follow in
  // their loaded order.
  EXPECT_EQ(Segs[1].first, 0xE0);
  EXPECT_TRUE(Segs[1].second.startsWith(QByteArray("JFIF\0", 5)));
  EXPECT_EQ(Segs[2], std::make_pair(0xE0, QByteArray("SECOND")));
  EXPECT_EQ(Segs[3], std::make_pair(0xE5, QByteArray("app5")));
  EXPECT_EQ(Segs[4], std::make_pair(0xFE, QByteArray("note\0\xFF", 6)));
  // The old Adobe marker is left out because it describes the colour transform of the file that
  // was read, which need not be that of the new one.
  for (const auto &S : Segs)
    EXPECT_NE(S.first, 0xEE);

  // With the metadata skipped nothing is kept.
  TEngine F;
  F.P().JPEG_SKIPMETADATA = true;
  F.Load(Jpeg, ioJPEG);
  EXPECT_EQ(F.P().JPEG_MARKERS.GetCount(), 0);
}

TEST(JpegMeta, ExifIsReadBehindXmpAndRebuiltOnSave) {
  // XMP and EXIF share the APP1 code and differ only in their identifier. With XMP in front, a
  // reader that looked only at the first APP1 would find no EXIF.
  const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
  const QByteArray Jpeg = Splice(Small(), Segment(0xE1, Xmp) + Segment(0xE1, ExifApp1()), true);
  TEngine E;
  E.Load(Jpeg, ioJPEG);
  ASSERT_TRUE(E.P().EXIF_HASEXIF);
  EXPECT_EQ(E.P().EXIF_MAKE, "Cam");
  EXPECT_EQ(E.P().EXIF_ORIENTATION, 6);
  // Changing a parameter after loading separates the two possible sources: the saved file must
  // show the new value, so its EXIF is built from the parameters and not copied.
  E.P().EXIF_MAKE = QStringLiteral("Other");
  const QByteArray Saved = E.Save(ioJPEG);
  const auto Segs = ListSegments(Saved);
  int App1 = 0;
  for (const auto &[M, D] : Segs) {
    if (M != 0xE1)
      continue;
    ++App1;
    if (D.startsWith(QByteArray("Exif\0\0", 6))) {
      TIOParamsVals P;
      ASSERT_TRUE(ReadExifFromApp1(D.constData(), D.size(), P));
      EXPECT_EQ(P.EXIF_MAKE, "Other");
    } else {
      EXPECT_EQ(D, Xmp);
    }
  }
  // Exactly two: the rebuilt EXIF replaces the old block and is not added beside it.
  EXPECT_EQ(App1, 2);
}

TEST(JpegMeta, ResolutionFromJfifAndExif) {
  struct TCase {
    const char *Name;
    QByteArray Segments;
    bool DropJfif;
    int X, Y;
  };
  // A JFIF density of 1 x 1 without a unit says only that pixels are square, so EXIF decides
  // there, whereas a real density goes before EXIF. The EXIF value per centimetre is 2835 / 100 =
  // 28.35, times 2.54 about 72. The last case exceeds a 32-bit int and is held at its maximum.
  const std::vector<TCase> Cases = {
      {"unit 0", Segment(0xE0, Jfif(0, 2, 3)), true, 2, 3},
      {"unit 1", Segment(0xE0, Jfif(1, 96, 120)), true, 96, 120},
      {"unit 2", Segment(0xE0, Jfif(2, 100, 40)), true, 39, 15},
      {"EXIF per cm without JFIF", Segment(0xE1, ExifApp1({}, 2835, 100, 3)), true, 72, 72},
      {"EXIF behind a 1x1 density", Segment(0xE0, Jfif(0, 1, 1)) + Segment(0xE1, ExifApp1({}, 300, 1, 2)),
       true, 300, 300},
      {"JFIF density wins over EXIF", Segment(0xE0, Jfif(1, 96, 96)) + Segment(0xE1, ExifApp1({}, 300, 1, 2)),
       true, 96, 96},
      {"EXIF resolution past 32 bits is held there",
       Segment(0xE0, Jfif(0, 1, 1)) + Segment(0xE1, ExifApp1({}, 4294967295u, 1, 3)), true, INT32_MAX,
       INT32_MAX},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The JFIF header that libjpeg wrote is taken out first, so that the spliced one, if there is
    // one, is the only one the reader sees.
    const QByteArray Base = C.DropJfif ? WithoutJfif(Small()) : Small();
    TPxBitmap B;
    TIOParamsVals P;
    bool Aborted;
    ReadJpegData(Splice(Base, C.Segments), B, P, Aborted);
    EXPECT_FALSE(Aborted);
    EXPECT_EQ(P.DPIX, C.X);
    EXPECT_EQ(P.DPIY, C.Y);
  }
}

TEST(JpegMeta, IccChunksJoinAndBadChunksAreRefused) {
  // The profile has 317 bytes, cut into 100, 100 and 117. Its start and end differ from the
  // middle, so chunks joined in the wrong order can't match.
  const QByteArray Profile = QByteArray("profile-bytes:") + QByteArray(300, 'p') + "end";
  const QByteArray A = Profile.left(100), B = Profile.mid(100, 100), C = Profile.mid(200);
  struct TCase {
    const char *Name;
    QByteArray Segments;
    bool Loaded;
  };
  // Every number from 1 to the total must be present, in any order. The first copy of a number
  // wins, and a number above the total is ignored, so 4 of 3 does no harm. With sequence 0, chunk
  // 1 is never supplied, so that set is refused. The short segment ends before its total byte.
  const std::vector<TCase> Cases = {
      {"in order", IccChunk(1, 3, A) + IccChunk(2, 3, B) + IccChunk(3, 3, C), true},
      {"out of order", IccChunk(3, 3, C) + IccChunk(1, 3, A) + IccChunk(2, 3, B), true},
      {"duplicate ignored", IccChunk(1, 3, A) + IccChunk(1, 3, "XX") + IccChunk(2, 3, B) + IccChunk(3, 3, C),
       true},
      {"missing chunk", IccChunk(1, 3, A) + IccChunk(3, 3, C), false},
      {"sequence 0", IccChunk(0, 3, A) + IccChunk(2, 3, B) + IccChunk(3, 3, C), false},
      {"sequence past the count",
       IccChunk(1, 3, A) + IccChunk(2, 3, B) + IccChunk(4, 3, "YY") + IccChunk(3, 3, C), true},
      {"short segment", Segment(0xE2, QByteArray("ICC_PROFILE\0\x01", 13)), false},
      {"count 0", IccChunk(1, 0, A), false},
  };
  for (const TCase &K : Cases) {
    SCOPED_TRACE(K.Name);
    const QByteArray Jpeg = Splice(Small(), K.Segments, true);
    TMemoryStream S;
    S.WriteBuffer(Jpeg.constData(), Jpeg.size());
    S.SetPosition(0);
    TIOParamsVals P;
    EXPECT_EQ(ReadJpegICCProfile(&S, P), K.Loaded);
    // The reader puts the stream back where it was, on refusal as well, so the same stream can
    // then be decoded.
    EXPECT_EQ(S.Position(), 0);
    if (K.Loaded) {
      EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(P.InputICCProfile()->RawData()),
                           P.InputICCProfile()->RawSize()),
                Profile);
    }
  }
}

TEST(JpegMeta, AppliedProfileDropsItsMarkers) {
  // The profile is applied to pixels here, so it has to be a real one, unlike the plain text in
  // the test above.
  const QByteArray Icc = SRGBProfile();
  const int Half = Icc.size() / 2;
  const QByteArray Jpeg =
      Splice(Small(), IccChunk(1, 2, Icc.left(Half)) + IccChunk(2, 2, Icc.mid(Half)), true);
  // A global switch: it is turned off right after the load, so that the second engine below and
  // later tests run without it.
  EnableColorManagement = true;
  TEngine E;
  E.Load(Jpeg, ioJPEG);
  EnableColorManagement = false;
  ASSERT_TRUE(E.P().InputICCProfile() && E.P().InputICCProfile()->IsValid());
  // The pixels have already been converted, so writing the old profile back on a save would
  // describe them wrongly.
  EXPECT_EQ(E.P().JPEG_MARKERS.IndexOfType(0xE2), -1);
  // Without colour management the chunks stay for the next save.
  TEngine F;
  F.Load(Jpeg, ioJPEG);
  EXPECT_EQ(F.P().JPEG_MARKERS.GetCount(), 2);
}

TEST(JpegMeta, ExifThumbnailStandsForTheImage) {
  TJpegFields T;
  T.W = 8, T.H = 6;
  const QByteArray Thumb = EncodeJpeg(T, Pattern(8, 6, 3, 7));
  const QByteArray Jpeg = Splice(Small(40, 30), Segment(0xE1, ExifApp1(Thumb)), true);
  // The JPEG lies after a stream block, away from position 0.
  QByteArray Block("JFIF\0\0\0\0", 8);
  const int L = Jpeg.size();
  // A stream block is 12 bytes: JFIF, four zero bytes and the JPEG's length, low byte first.
  Block.append(char(L)).append(char(L >> 8)).append(char(L >> 16)).append(char(L >> 24));
  TMemoryStream S;
  const QByteArray All = QByteArray("lead") + Block + Jpeg;
  S.WriteBuffer(All.constData(), All.size());
  TEngine E;
  E.P().SetGetThumbnail(true);
  // Skips the four bytes of \"lead\", so that loading starts at the block.
  S.SetPosition(4);
  E.IO.LoadFromStreamJpeg(&S);
  ASSERT_FALSE(E.IO.AbortFlag());
  // The 8 x 6 thumbnail, turned upright by the EXIF orientation (6).
  EXPECT_EQ(E.B().GetWidth(), 6);
  EXPECT_EQ(E.B().GetHeight(), 8);
  // WIDTH and HEIGHT still give the full image as stored, 40 x 30, although the bitmap holds the
  // turned thumbnail.
  EXPECT_EQ(E.P().WIDTH, 40);
  EXPECT_EQ(E.P().HEIGHT, 30);
  // The whole JPEG counts as read even though only its thumbnail was wanted, so a caller can go on
  // with whatever follows.
  EXPECT_EQ(S.Position(), All.size());
  EXPECT_TRUE(E.P().JPEG_GETEXIFTHUMBNAIL);
  // Without a thumbnail the image itself.
  TEngine F;
  F.P().SetGetThumbnail(true);
  F.Load(Splice(Small(40, 30), Segment(0xE1, ExifApp1()), true), ioJPEG);
  EXPECT_EQ(F.B().GetWidth(), 40);
}

TEST(JpegMeta, StreamBlockHonouredWhateverStreamHeadersSays) {
  const QByteArray Jpeg = Small();
  QByteArray Block("JFIF\0\0\0\0", 8);
  // Two length bytes are enough, as this small file stays below 65536 bytes.
  Block.append(char(Jpeg.size())).append(char(Jpeg.size() >> 8)).append('\0').append('\0');
  for (bool Headers : {false, true}) {
    TEngine E;
    E.IO.SetStreamHeaders(Headers);
    TMemoryStream S;
    const QByteArray All = Block + Jpeg + "TAIL";
    S.WriteBuffer(All.constData(), All.size());
    S.SetPosition(0);
    E.IO.LoadFromStreamJpeg(&S);
    EXPECT_FALSE(E.IO.AbortFlag());
    EXPECT_EQ(E.B().GetWidth(), 16);
    // Reading ends right after the block and the JPEG, and leaves TAIL for the caller.
    EXPECT_EQ(S.Position(), 12 + Jpeg.size());
  }
}

TEST(JpegMeta, QualityEstimates) {
  auto Qualities = [](const QByteArray &Data) {
    TMemoryStream S;
    S.WriteBuffer(Data.constData(), Data.size());
    S.SetPosition(0);
    std::vector<int> Q;
    EstimateJpegQualities(&S, Q);
    return Q;
  };
  TJpegFields S;
  S.Quality = 75;
  const QByteArray Q75 = EncodeJpeg(S, Pattern(16, 16, 3));
  // libjpeg writes one DQT segment per table: only the first one counts.
  EXPECT_EQ(Qualities(Q75), std::vector<int>{75});
  // Both tables in one segment.
  QByteArray Tables;
  // Joins the bodies of the two DQT segments, each one identifier byte and 64 divisors, into 130
  // bytes that form a single segment.
  for (const auto &[M, D] : ListSegments(Q75))
    if (M == 0xDB)
      Tables += D;
  EXPECT_EQ(Qualities(QByteArray("\xFF\xD8", 2) + Segment(0xDB, Tables)), (std::vector<int>{75, 75}));
  // Divisors of 1 are the finest that quantisation allows, which is what libjpeg uses at quality
  // 100.
  S.AllOneTables = true;
  EXPECT_EQ(Qualities(EncodeJpeg(S, Pattern(16, 16, 3))), std::vector<int>{100});
  // A segment shorter than its table gives nothing and reads nothing past it.
  EXPECT_TRUE(
      Qualities(QByteArray("\xFF\xD8", 2) + Segment(0xDB, Tables.left(30)) + Segment(0xFE, Tables)).empty());
  // A length of 1 is impossible, since the field counts its own two bytes.
  EXPECT_TRUE(Qualities(QByteArray("\xFF\xD8\xFF\xDB\x00\x01", 6)).empty());
  EXPECT_EQ(Qualities(QByteArray()), std::vector<int>{});

  twtest::TempDir Dir;
  twtest::WriteFile(Dir.file("q.jpg"), Q75);
  EXPECT_EQ(JpegQualityOfFile(Dir.file("q.jpg")), 75);
}

TEST(JpegMeta, StreamLength) {
  const QByteArray Jpeg = Small();
  TMemoryStream S;
  const QByteArray All = QByteArray("ab") + Jpeg + "trailing";
  S.WriteBuffer(All.constData(), All.size());
  S.SetPosition(2);
  // The length is counted from the current position to the end of EOI, so neither \"ab\" nor
  // \"trailing\" is included, and the position stays at 2.
  EXPECT_EQ(JpegStreamLength(&S), Jpeg.size());
  EXPECT_EQ(S.Position(), 2);
  // Without EOI the walk runs to the end.
  TMemoryStream T;
  // Leaves off the last two bytes, which are the EOI marker.
  T.WriteBuffer(Jpeg.constData(), Jpeg.size() - 2);
  T.SetPosition(0);
  EXPECT_EQ(JpegStreamLength(&T), Jpeg.size() - 2);
}

TEST(JpegWrite, FileAsPlainLibjpegSeesIt) {
  // The first three fields are what the writer is asked for. The others are what libjpeg must find
  // in the file: its colour space and the sampling factors of the first component.
  struct TCase {
    int ColorSpace, Sampling;
    bool Progressive;
    J_COLOR_SPACE File;
    int H0, V0;
  };
  // The sampling setting matters only for YCbCr, where 0, 1 and 2 give 1 x 1, 2 x 1 and 2 x 2.
  // Grey, RGB and CMYK stay at 1 x 1 even when 2 is asked for, and YCCK gets 2 x 2 even for 0.
  for (const TCase &C : {TCase{2, 0, false, JCS_YCbCr, 1, 1}, TCase{2, 1, true, JCS_YCbCr, 2, 1},
                         TCase{2, 2, false, JCS_YCbCr, 2, 2}, TCase{1, 2, false, JCS_GRAYSCALE, 1, 1},
                         TCase{0, 2, false, JCS_RGB, 1, 1}, TCase{3, 2, false, JCS_CMYK, 1, 1},
                         TCase{4, 0, true, JCS_YCCK, 2, 2}}) {
    SCOPED_TRACE(C.ColorSpace * 10 + C.Sampling);
    TEngine E;
    // Neither 21 nor 13 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly filled.
    E.B().Allocate(21, 13, pxRGB24);
    for (int Y = 0; Y < 13; ++Y)
      for (int X = 0; X < 21; ++X)
        *E.B().GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 12), uint8_t(Y * 19), 200);
    E.P().JPEG_COLORSPACE = uint8_t(C.ColorSpace);
    E.P().JPEG_CROMASUBSAMPLING = uint8_t(C.Sampling);
    E.P().JPEG_PROGRESSIVE = C.Progressive;
    E.P().JPEG_QUALITY = 95;
    E.P().DPIX = 150;
    // A resolution of 0 is not written as such; the default takes its place, as the density check
    // below expects.
    E.P().DPIY = 0;
    E.P().JPEG_MARKERS.AddMarker(0xE5, "kept", 4);
    // This old marker must not reach the file. The order check below would show it as an extra
    // 0xEE.
    E.P().JPEG_MARKERS.AddMarker(0xEE, "Adobe-old", 9);
    const QByteArray Out = E.Save(ioJPEG);
    ASSERT_FALSE(E.IO.AbortFlag());
    // libjpeg turns YCCK into CMYK but not into RGB, so both four-channel spaces are decoded as
    // CMYK.
    const TDecoded D = DecodeJpeg(Out, 1,
                                  C.File == JCS_GRAYSCALE ? JCS_GRAYSCALE
                                  : C.File >= JCS_CMYK    ? JCS_CMYK
                                                          : JCS_RGB);
    EXPECT_EQ(D.W, 21);
    EXPECT_EQ(D.H, 13);
    EXPECT_EQ(D.FileSpace, C.File);
    EXPECT_EQ(D.Progressive, C.Progressive);
    EXPECT_EQ(D.Samp[0][0], C.H0);
    EXPECT_EQ(D.Samp[0][1], C.V0);
    // The JFIF header is expected for YCbCr, grey and also CMYK. RGB and YCCK files carry only the
    // Adobe marker.
    EXPECT_EQ(D.Jfif, C.File != JCS_YCCK && C.File != JCS_RGB);
    if (D.Jfif) {
      EXPECT_EQ(D.DensityUnit, 1);
      EXPECT_EQ(D.DensityX, 150);
      EXPECT_EQ(D.DensityY, DefaultDPIY);
    }
    // SOI, JFIF, Adobe where the colour space asks, the kept markers, then the frame.
    std::vector<int> Order;
    for (const auto &[M, Data] : ListSegments(Out))
      if (M == 0xD8 || (M >= 0xE0 && M <= 0xEF))
        Order.push_back(M);
    std::vector<int> Want = {0xD8};
    if (C.File != JCS_YCCK && C.File != JCS_RGB)
      Want.push_back(0xE0);
    if (C.File == JCS_CMYK || C.File == JCS_YCCK || C.File == JCS_RGB)
      Want.push_back(0xEE);
    Want.push_back(0xE5);
    EXPECT_EQ(Order, Want);
    // The pixels survive (loosely: lossy and, for CMYK, through the formula conversion).
    TEngine R;
    R.Load(Out, ioJPEG);
    // Pixel (10, 6) was set to red 120, green 114 and blue 200. In a grey file all channels hold
    // the luminance, so the red read back is compared with that instead.
    const TPxPixelBGR24 P = R.B().GetPixelAsRGB(10, 6);
    const TPxPixelBGR24 Q = E.B().GetPixelAsRGB(10, 6);
    const int Gray = PxGray8(Q.r, Q.g, Q.b);
    if (C.File == JCS_GRAYSCALE)
      EXPECT_NEAR(P.r, Gray, 6);
    else
      EXPECT_NEAR(P.r, Q.r, 12);
  }
}

TEST(JpegWrite, AlphaFlattenedOnWhiteInTheFileOnly) {
  TEngine E;
  E.B().Allocate(8, 8, pxRGB24);
  E.B().Fill(0x0000FF); // red
  TPxBitmap *A = E.B().GetAlphaChannel();
  // Alpha 0 everywhere makes the red fully transparent, so the file must be white. The limit of
  // 245 instead of 255 leaves room for coding loss.
  A->Fill(0);
  const QByteArray Out = E.Save(ioJPEG);
  const TDecoded D = DecodeJpeg(Out, 1, JCS_RGB);
  EXPECT_GT(D.Px[0], 245);
  EXPECT_GT(D.Px[1], 245);
  EXPECT_GT(D.Px[2], 245);
  // Flattening must work on a copy: the caller's bitmap keeps both its alpha channel and its red
  // pixels.
  EXPECT_TRUE(E.B().HasAlphaChannel());
  EXPECT_EQ(E.B().GetPixelRGB24(0, 0), PxBGR(255, 0, 0));
}

TEST(JpegWrite, FailuresOfTheWriter) {
  TIOParamsVals P;
  std::atomic<bool> Aborted{false};
  TIOProgressState Progress;
  Progress.Aborting = &Aborted;
  TMemoryStream S;
  TPxBitmap Empty;
  // A bitmap without pixels is refused through the flag alone, before a single byte is written.
  WriteJpegStream(&S, &Empty, P, Progress);
  EXPECT_TRUE(Aborted);
  EXPECT_EQ(S.Size(), 0);
  // Beyond the codec's dimension limit: its message with its value, as an exception.
  Aborted = false;
  TPxBitmap Wide(70000, 1, pxRGB24);
  try {
    WriteJpegStream(&S, &Wide, P, Progress);
    FAIL() << "no exception";
  } catch (const EPxJpegException &E) {
    EXPECT_EQ(E.Message(), "Maximum supported image dimension is 65500 pixels");
  }
  EXPECT_TRUE(Aborted);
  // The quality asked for is the quality found.
  TPxBitmap B(16, 16, pxRGB24);
  P.JPEG_QUALITY = 60;
  // A new stream, because the failed write may have left some bytes in S.
  TMemoryStream Out;
  Aborted = false;
  WriteJpegStream(&Out, &B, P, Progress);
  Out.SetPosition(0);
  EXPECT_EQ(JpegQualityOfStream(&Out), 60);
}

TEST(JpegMeta, TiffOldStyleJpegWithoutItsLength) {
  // The embedded stream is followed by other data; its length comes from the marker walk.
  const QByteArray Jpeg = Small(12, 10);
  tifffix::TBuilder B;
  // Tag 514, the stream's length, is left out on purpose. The 64 bytes after the JPEG would be
  // taken for part of it if the reader simply ran to the end of the file.
  const QByteArray Tiff = B.Build({{B.Long(256, {12}), B.Long(257, {10}), B.Short(259, {6}),
                                    B.BlobOffset(513, Jpeg + QByteArray(64, '\x5A'))}});
  TMemoryStream S;
  S.WriteBuffer(Tiff.constData(), Tiff.size());
  S.SetPosition(0);
  TPxBitmap Bmp;
  TIOParamsVals P;
  TProgress Progress;
  int Pages = 0;
  ReadTIFFStream(&Bmp, &S, Pages, &P, Progress.State, false, nullptr, true, true, false);
  EXPECT_FALSE(Progress.Aborted);
  EXPECT_EQ(Bmp.GetWidth(), 12);
  // The same JPEG decoded on its own by libjpeg is the reference, so the TIFF route must give
  // identical pixels.
  EXPECT_EQ(RGBOf(Bmp), DecodeJpeg(Jpeg, 1, JCS_RGB).Px);
}
