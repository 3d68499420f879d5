// The TIFF reader against reference decoders: libtiff's RGBA decoder (as tiff2rgba uses it) for
// CMYK in JPEG strips, associated alpha, a camera thumbnail tag on an LZW page and damaged fax
// pages; ImageMagick for 12- and 16-bit grey and Lab; libjpeg for old-style JPEG pages.

#include <algorithm>
#include <functional>

#include <QMap>

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "TiffFixture.h"
#include "TiffLibtiff.h"

using oracle::TPicture;

namespace {

// libtiff's RGBA decode, top row first; colours with alpha come premultiplied.
TPicture LibtiffRgba(const QByteArray &File) {
  tifflib::TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TPicture P;
  TIFF *T = tifflib::Open(F, "r");
  if (!T) {
    ADD_FAILURE() << "libtiff cannot open the file";
    return P;
  }
  uint32_t W = 0, H = 0;
  TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W);
  TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H);
  std::vector<uint32_t> Px(size_t(W) * H);
  const bool Ok = TIFFReadRGBAImageOriented(T, W, H, Px.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(T);
  if (!Ok) {
    ADD_FAILURE() << "libtiff cannot decode the file";
    return P;
  }
  P.W = int(W);
  P.H = int(H);
  P.Px.resize(Px.size() * 4);
  for (size_t I = 0; I < Px.size(); ++I) {
    P.Px[4 * I] = uint8_t(TIFFGetR(Px[I]));
    P.Px[4 * I + 1] = uint8_t(TIFFGetG(Px[I]));
    P.Px[4 * I + 2] = uint8_t(TIFFGetB(Px[I]));
    P.Px[4 * I + 3] = uint8_t(TIFFGetA(Px[I]));
  }
  return P;
}

// Our reader's picture with its alpha mask.
TPicture Ours(const QByteArray &File, bool *Aborted = nullptr) {
  tifflib::TRead R;
  tifflib::Read(File, R);
  if (Aborted)
    *Aborted = R.Aborted;
  else
    EXPECT_FALSE(R.Aborted);
  TPicture P = oracle::FromBitmap(R.Bitmap);
  if (R.Mask)
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X)
        P.Px[(size_t(Y) * P.W + X) * 4 + 3] = R.Mask->GetScanline(Y)[X];
  return P;
}

TPicture Premultiplied(TPicture P) {
  for (size_t I = 0; I < P.Px.size(); I += 4)
    for (int C = 0; C < 3; ++C)
      P.Px[I + C] = uint8_t((P.Px[I + C] * P.Px[I + 3] + 127) / 255);
  return P;
}

// Pixels differing by more than Tol on any channel.
int Differences(const TPicture &A, const TPicture &B, int Tol) {
  EXPECT_EQ(A.W, B.W);
  EXPECT_EQ(A.H, B.H);
  if (A.Px.size() != B.Px.size())
    return A.W * A.H;
  int N = 0;
  for (size_t I = 0; I < A.Px.size(); I += 4)
    for (int C = 0; C < 4; ++C)
      if (std::abs(A.Px[I + C] - B.Px[I + C]) > Tol) {
        ++N;
        break;
      }
  return N;
}

std::vector<uint8_t> Samples(int W, int H, int Spp, int Seed) {
  const oracle::TPicture P = oracle::Pattern(W, H, Spp == 4 || Spp == 2, Seed);
  std::vector<uint8_t> S;
  for (size_t I = 0; I < P.Px.size(); I += 4)
    for (int C = 0; C < Spp; ++C)
      S.push_back(P.Px[I + (Spp == 2 && C == 1 ? 3 : C)]);
  return S;
}

} // namespace

// JPEG strips of CMYK pages carry plain inks; no Adobe marker says they are inverted.
TEST(TiffReference, CmykInJpegStrips) {
  tifflib::TPage P;
  P.W = 24, P.H = 16, P.Spp = 4, P.Photometric = PHOTOMETRIC_SEPARATED, P.Compression = COMPRESSION_JPEG;
  P.Pixels = Samples(P.W, P.H, 4, 3);
  const QByteArray File = tifflib::Write({P});
  EXPECT_EQ(Differences(Ours(File), LibtiffRgba(File), 3), 0);
}

// Associated alpha is un-premultiplied: premultiplied again it is what libtiff decodes.
TEST(TiffReference, AssociatedAlpha) {
  tifflib::TPage P;
  P.W = 20, P.H = 12, P.Spp = 4, P.Photometric = PHOTOMETRIC_RGB, P.ExtraSample = EXTRASAMPLE_ASSOCALPHA;
  P.Pixels = Samples(P.W, P.H, 4, 5);
  for (size_t I = 0; I < P.Pixels.size(); I += 4)
    for (int C = 0; C < 3; ++C)
      P.Pixels[I + C] = uint8_t(P.Pixels[I + C] * P.Pixels[I + 3] / 255);
  const QByteArray File = tifflib::Write({P});
  const TPicture Read = Ours(File);
  EXPECT_EQ(Differences(Premultiplied(Read), LibtiffRgba(File), 1), 0);
  // A pixel of alpha 64 and stored red 32 is red 128 (127.5) un-premultiplied.
  P.W = 1, P.H = 1, P.Pixels = {32, 16, 0, 64};
  const TPicture One = Ours(tifflib::Write({P}));
  EXPECT_EQ(One.Px[0], 128);
  EXPECT_EQ(One.Px[1], 64);
  EXPECT_EQ(One.Px[3], 64);
}

// The thumbnail tag of cameras (JPEGInterchangeFormat) on an LZW page does not make it an
// old-style JPEG page.
TEST(TiffReference, LzwPageWithCameraThumbnailTag) {
  tifflib::TPage P;
  P.W = 17, P.H = 9, P.Spp = 3, P.Photometric = PHOTOMETRIC_RGB, P.Compression = COMPRESSION_LZW,
  P.RowsPerStrip = 9;
  P.Pixels = Samples(P.W, P.H, 3, 7);
  const QByteArray Lzw = tifflib::Write({P});
  // The LZW strip as libtiff wrote it, in a page that also points at a thumbnail.
  tifflib::TMemFile F;
  F.Data.assign(Lzw.begin(), Lzw.end());
  TIFF *T = tifflib::Open(F, "r");
  ASSERT_TRUE(T);
  QByteArray Strip(int(TIFFRawStripSize(T, 0)), '\0');
  ASSERT_GT(TIFFReadRawStrip(T, 0, Strip.data(), Strip.size()), 0);
  TIFFClose(T);
  tifffix::TBuilder B;
  std::vector<tifffix::TEntry> Page = {
      B.Long(256, {17}), B.Long(257, {9}),  B.Short(258, {8, 8, 8}),
      B.Short(259, {5}), B.Short(262, {2}), B.Short(277, {3}),
      B.Long(278, {9}),  B.Long(514, {4}),  B.BlobOffset(513, QByteArray("\xFF\xD8\xFF\xD9", 4))};
  for (tifffix::TEntry &E : B.Strip(Strip))
    Page.push_back(E);
  const QByteArray File = B.Build({Page});
  EXPECT_EQ(Differences(Ours(File), LibtiffRgba(File), 0), 0);
}

// Grey of 16 bits with alpha (Deflate) and of 12 bits, as ImageMagick decodes them.
TEST(TiffReference, DeepGreyAndGreyWithAlpha) {
  twtest::TempDir Dir;
  tifflib::TPage GA;
  GA.W = 19, GA.H = 7, GA.Spp = 2, GA.Bps = 16, GA.Compression = COMPRESSION_ADOBE_DEFLATE;
  GA.ExtraSample = EXTRASAMPLE_UNASSALPHA;
  const std::vector<uint8_t> S8 = Samples(GA.W, GA.H, 2, 9);
  for (uint8_t V : S8) {
    const uint16_t W = uint16_t(V * 257 + (V & 1) * 100); // low bytes that matter only for rounding
    GA.Pixels.push_back(uint8_t(W)), GA.Pixels.push_back(uint8_t(W >> 8));
  }
  tifflib::TPage G12;
  G12.W = 13, G12.H = 5, G12.Bps = 12;
  for (int Y = 0; Y < G12.H; ++Y) {
    std::vector<uint16_t> Row;
    for (int X = 0; X < G12.W; ++X)
      Row.push_back(uint16_t((X * 4095 / (G12.W - 1) + Y * 7) & 4095));
    Row.push_back(0);
    for (int X = 0; X < G12.W; X += 2) {
      G12.Pixels.push_back(uint8_t(Row[size_t(X)] >> 4));
      G12.Pixels.push_back(uint8_t((Row[size_t(X)] & 15) << 4 | Row[size_t(X) + 1] >> 8));
      if (X + 1 < G12.W)
        G12.Pixels.push_back(uint8_t(Row[size_t(X) + 1]));
    }
  }
  for (const auto &[Name, Page] : {std::pair{"ga16.tif", GA}, std::pair{"g12.tif", G12}}) {
    const QByteArray File = tifflib::Write({Page});
    ASSERT_TRUE(twtest::WriteFile(Dir.file(Name), File));
    EXPECT_EQ(Differences(Ours(File), oracle::MagickDecode(Dir.file(Name)), 1), 0) << Name;
  }
}

namespace {

// Offset and byte count of strip 0, as libtiff reads them.
std::pair<int, int> FirstStrip(const QByteArray &File) {
  tifflib::TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TIFF *T = tifflib::Open(F, "r");
  if (!T)
    return {0, 0};
  uint64_t *Offsets = nullptr, *Counts = nullptr;
  TIFFGetField(T, TIFFTAG_STRIPOFFSETS, &Offsets);
  TIFFGetField(T, TIFFTAG_STRIPBYTECOUNTS, &Counts);
  const std::pair<int, int> R{Offsets ? int(Offsets[0]) : 0, Counts ? int(Counts[0]) : 0};
  TIFFClose(T);
  return R;
}

} // namespace

// Damaged Group 3 pages: a bad code ends its row white and decoding resumes at the next end of
// line, as libtiff does; no black streaks down the page.
TEST(TiffReference, DamagedFaxResyncsAtTheNextEndOfLine) {
  for (int Options : {0, int(GROUP3OPT_2DENCODING)}) {
    tifflib::TPage P;
    P.W = 96, P.H = 40, P.Bps = 1, P.Photometric = PHOTOMETRIC_MINISWHITE,
    P.Compression = COMPRESSION_CCITTFAX3;
    P.T4Options = Options, P.RowsPerStrip = 40;
    P.Pixels.assign(size_t(P.RowBytes()) * P.H, 0);
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X)
        if ((X / 6 + Y / 5) % 3 == 0)
          P.Pixels[size_t(Y) * P.RowBytes() + X / 8] |= uint8_t(0x80 >> (X % 8));
    QByteArray File = tifflib::Write({P});
    const auto [Offset, Count] = FirstStrip(File);
    ASSERT_GT(Count, 40);
    // Bits that start no code, a third into the strip.
    const int At = Offset + Count / 3;
    File[At] = char(0x00), File[At + 1] = char(0x3F), File[At + 2] = char(0xFF);
    EXPECT_EQ(Differences(Ours(File), LibtiffRgba(File), 0), 0) << Options;
  }
}

// Old-style JPEG: a header at JPEGInterchangeFormat or the tables in tags, the scan in strips;
// the page decodes as the same stream does in libjpeg.
TEST(TiffReference, OldStyleJpeg) {
  codecfix::TJpegFields J;
  J.W = 32, J.H = 24, J.Jfif = false;
  const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(32, 24, 3, 11));
  const codecfix::Bytes Expected = codecfix::DecodeJpeg(Jpeg, 1, JCS_RGB).Px;
  // The header up to the scan's data; the data (EOI dropped) in two strips; the tables alone,
  // in the order libjpeg wrote them (quantisation 0 and 1, then Huffman DC 0, AC 0, DC 1, AC 1).
  QByteArray Tables;
  std::vector<uint32_t> TableAt; // offsets of each table's body in Tables
  int P = 2, ScanAt = -1;
  while (P + 4 <= Jpeg.size()) {
    const uint8_t M = uint8_t(Jpeg[P + 1]);
    const int Len = uint8_t(Jpeg[P + 2]) << 8 | uint8_t(Jpeg[P + 3]);
    if (M == 0xDB || M == 0xC4) {
      TableAt.push_back(uint32_t(Tables.size()));
      Tables += Jpeg.mid(P + 5, Len - 3); // the body after the table's class and number byte
    }
    P += Len + 2;
    if (M == 0xDA) {
      ScanAt = P;
      break;
    }
  }
  ASSERT_GT(ScanAt, 0);
  ASSERT_EQ(TableAt.size(), 6u);
  const QByteArray Head = Jpeg.left(ScanAt);
  const QByteArray Scan = Jpeg.mid(ScanAt, Jpeg.size() - ScanAt - 2);
  const QByteArray Strip1 = Scan.left(Scan.size() / 3), Strip2 = Scan.mid(Scan.size() / 3);

  // The page with the strips (and the tables) appended after its IFD, built once to learn where.
  using TExtra = std::function<std::vector<tifffix::TEntry>(tifffix::TBuilder &, uint32_t)>;
  auto Build = [&](const TExtra &Extra) {
    auto Once = [&](uint32_t End) {
      tifffix::TBuilder B;
      std::vector<tifffix::TEntry> E = {B.Long(256, {32}),
                                        B.Long(257, {24}),
                                        B.Short(258, {8, 8, 8}),
                                        B.Short(259, {6}),
                                        B.Short(262, {6}),
                                        B.Short(277, {3}),
                                        B.Long(278, {24}),
                                        B.Short(512, {1}),
                                        B.Long(273, {End, End + uint32_t(Strip1.size())}),
                                        B.Long(279, {uint32_t(Strip1.size()), uint32_t(Strip2.size())})};
      for (tifffix::TEntry &X : Extra(B, End + uint32_t(Strip1.size() + Strip2.size())))
        E.push_back(X);
      return B.Build({E});
    };
    return Once(uint32_t(Once(0).size())) + Strip1 + Strip2 + Tables;
  };
  const QByteArray HeaderFirst = Build([&](tifffix::TBuilder &B, uint32_t) {
    return std::vector<tifffix::TEntry>{B.BlobOffset(513, Head), B.Long(514, {uint32_t(Head.size())})};
  });
  const QByteArray TablesInTags = Build([&](tifffix::TBuilder &B, uint32_t At) {
    auto O = [&](size_t I) { return At + TableAt[I]; };
    return std::vector<tifffix::TEntry>{B.Long(519, {O(0), O(1), O(1)}), B.Long(520, {O(2), O(4), O(4)}),
                                        B.Long(521, {O(3), O(5), O(5)}), B.Short(530, {2, 2})};
  });
  for (const auto &[Name, File] : {std::pair{"header", HeaderFirst}, std::pair{"tables", TablesInTags}}) {
    tifflib::TRead R;
    tifflib::Read(File, R);
    EXPECT_FALSE(R.Aborted) << Name;
    EXPECT_EQ(codecfix::RGBOf(R.Bitmap), Expected) << Name;
  }
}

// Mean difference per channel (colour channels only).
double MeanDifference(const TPicture &A, const TPicture &B) {
  if (A.Px.size() != B.Px.size() || A.Px.empty())
    return 255;
  double Sum = 0;
  for (size_t I = 0; I < A.Px.size(); I += 4)
    for (int C = 0; C < 3; ++C)
      Sum += std::abs(A.Px[I + C] - B.Px[I + C]);
  return Sum / double(A.Px.size() / 4 * 3);
}

// Lab pages: what the writer makes reads back, in ImageMagick and here, as the picture it was;
// a Lab page ImageMagick writes reads as ImageMagick shows it.
TEST(TiffReference, LabPages) {
  twtest::TempDir Dir;
  // Colours away from the gamut's edges, where a level of a* or b* moves a channel near 0 by
  // some 25 levels.
  TPicture Src = oracle::Pattern(23, 11, false, 13);
  for (size_t I = 0; I < Src.Px.size(); ++I)
    if (I % 4 != 3)
      Src.Px[I] = uint8_t(40 + Src.Px[I] * 3 / 4);
  TPxBitmap B;
  oracle::ToBitmap(Src, B);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->TIFF_PHOTOMETINTEPRET = 7;
  IO.SaveToFileTIFF(Dir.file("ours.tif"));
  IO.SetAttachedPxBitmap(nullptr);
  ASSERT_FALSE(IO.AbortFlag());
  const QStringList ToRgb = {"-colorspace", "sRGB"};
  oracle::WritePAM(Dir.file("src.pam"), Src);
  oracle::Tool(oracle::Convert, {Dir.file("src.pam"), "-colorspace", "Lab", "-depth", "8", Dir.file("im.tif")});
  // ImageMagick truncates a* and b* when it writes and adds half a level back when it reads;
  // where a channel is low, a level of a* moves it by some 25 levels.
  const struct {
    const char *Name;
    TPicture A, B;
    int Tol;
    double Mean;
  } Cases[] = {
      {"ours here", oracle::EngineLoad(Dir.file("ours.tif")), Src, 4, 1.5},
      {"ours in ImageMagick", oracle::MagickDecode(Dir.file("ours.tif"), ToRgb), Src, 32, 2.5},
      {"ImageMagick's here", oracle::EngineLoad(Dir.file("im.tif")), oracle::MagickDecode(Dir.file("im.tif"), ToRgb),
       32, 2.5}};
  for (const auto &C : Cases) {
    EXPECT_EQ(Differences(C.A, C.B, C.Tol), 0) << C.Name;
    EXPECT_LE(MeanDifference(C.A, C.B), C.Mean) << C.Name;
  }
}

namespace {

// An old-style JPEG page: its header (SOI up to the scan) at JPEGInterchangeFormat with no
// length, the scan's data in one strip.
struct TOldJpegPage {
  int W = 0, H = 0;
  QByteArray Head, Data;
  codecfix::Bytes Expected; // the whole stream as libjpeg decodes it
};

TOldJpegPage OldJpegPage(int W, int H, int Seed, bool KeepEoi) {
  codecfix::TJpegFields J;
  J.W = W, J.H = H, J.Jfif = false;
  const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(W, H, 3, Seed));
  int P = 2;
  while (P + 4 <= Jpeg.size()) {
    const uint8_t M = uint8_t(Jpeg[P + 1]);
    P += (uint8_t(Jpeg[P + 2]) << 8 | uint8_t(Jpeg[P + 3])) + 2;
    if (M == 0xDA)
      break;
  }
  return {W, H, Jpeg.left(P), Jpeg.mid(P, Jpeg.size() - P - (KeepEoi ? 0 : 2)),
          codecfix::DecodeJpeg(Jpeg, 1, JCS_RGB).Px};
}

// Writes the pages with their IFDs, headers and data in the order Layout names them: "i1" is
// page 1's IFD, "h1" its header, "d1" its data.
QByteArray OldJpegFile(const std::vector<TOldJpegPage> &Pages, const QStringList &Layout) {
  tifffix::TBuilder B;
  auto IfdSize = [](int Entries) { return 2 + 12 * Entries + 4 + 6; }; // the bits per sample after it
  QMap<QString, uint32_t> At;
  uint32_t Pos = 8;
  for (const QString &Item : Layout) {
    Pos += Item[0] == 'i' ? Pos % 2 : 0;
    At[Item] = Pos;
    const TOldJpegPage &Pg = Pages[size_t(Item.mid(1).toInt() - 1)];
    Pos += uint32_t(Item[0] == 'i' ? IfdSize(12) : Item[0] == 'h' ? Pg.Head.size() : Pg.Data.size());
  }
  QByteArray Out = QByteArray("II") + B.U16(42) + B.U32(At["i1"]);
  for (const QString &Item : Layout) {
    const int N = Item.mid(1).toInt();
    const TOldJpegPage &Pg = Pages[size_t(N - 1)];
    if (Item[0] == 'i' && Out.size() % 2)
      Out.append('\0');
    if (Item[0] == 'h')
      Out += Pg.Head;
    else if (Item[0] == 'd')
      Out += Pg.Data;
    else {
      const QString S = QString::number(N);
      const uint32_t Ifd = At[Item];
      auto E = [&](uint16_t Tag, uint16_t Type, uint32_t Count, QByteArray V) {
        Out += B.U16(Tag) + B.U16(Type) + B.U32(Count) + V.leftJustified(4, '\0');
      };
      Out += B.U16(12);
      E(256, 4, 1, B.U32(uint32_t(Pg.W)));
      E(257, 4, 1, B.U32(uint32_t(Pg.H)));
      E(258, 3, 3, B.U32(Ifd + 2 + 12 * 12 + 4));
      E(259, 3, 1, B.U16(6));
      E(262, 3, 1, B.U16(6));
      E(273, 4, 1, B.U32(At["d" + S]));
      E(277, 3, 1, B.U16(3));
      E(278, 4, 1, B.U32(uint32_t(Pg.H)));
      E(279, 4, 1, B.U32(uint32_t(Pg.Data.size())));
      E(512, 3, 1, B.U16(1));
      E(513, 4, 1, B.U32(At["h" + S]));
      E(530, 3, 2, B.U16(2) + B.U16(2));
      Out += B.U32(At.value("i" + QString::number(N + 1), 0));
      Out += B.U16(8) + B.U16(8) + B.U16(8);
    }
  }
  return Out;
}

} // namespace

// Two old-style JPEG pages whose headers have no length: each page decodes as libjpeg decodes its
// stream, whatever follows its header in the file.
TEST(TiffReference, OldStyleJpegPages) {
  for (const bool Eoi : {false, true}) {
    const std::vector<TOldJpegPage> Pages = {OldJpegPage(32, 24, 11, Eoi), OldJpegPage(40, 16, 12, Eoi)};
    for (const QString Layout : {"i1 h1 d1 i2 h2 d2", "i1 i2 h1 h2 d1 d2", "i1 h1 i2 h2 d1 d2",
                                 "i1 d1 h1 i2 d2 h2", "i1 i2 d1 d2 h1 h2"}) {
      const QByteArray File = OldJpegFile(Pages, Layout.split(' '));
      for (int Page = 0; Page < 2; ++Page) {
        tifflib::TRead R;
        tifflib::Read(File, R, Page);
        const std::string Case =
            Layout.toStdString() + (Eoi ? " with EOI, page " : ", page ") + std::to_string(Page + 1);
        EXPECT_FALSE(R.Aborted) << Case << ": " << R.Reason.toStdString();
        EXPECT_EQ(codecfix::RGBOf(R.Bitmap), Pages[size_t(Page)].Expected) << Case;
      }
    }
  }
}
