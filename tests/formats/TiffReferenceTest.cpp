// TIFF files as the reference decoders read them: tags that belong to another compression,
// the Orientation tag, per-sample SampleFormat, pre-6.0 LZW, JPEG data with an Adobe marker,
// old-style JPEG whose strips carry their own headers; and the files refused, each with the
// reason the engine hands to its callers.

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "TestUtils.h"
#include "TiffFixture.h"
#include "TiffLibtiff.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitRows.h"

using namespace tifflib;

namespace {

uint16_t LE16(const QByteArray &D, int P) {
  return uint16_t(uint8_t(D[P]) | uint8_t(D[P + 1]) << 8);
}
uint32_t LE32(const QByteArray &D, int P) {
  return LE16(D, P) | uint32_t(LE16(D, P + 2)) << 16;
}
QByteArray PutLE(uint32_t V, int Bytes) {
  QByteArray B;
  for (int I = 0; I < Bytes; ++I)
    B.append(char(V >> (8 * I)));
  return B;
}

// A little-endian file with its first IFD copied to the end, one entry (an inline LONG) added.
QByteArray WithTag(QByteArray D, uint16_t Tag, uint32_t Value) {
  const int Off = int(LE32(D, 4));
  const int N = LE16(D, Off);
  std::vector<QByteArray> E;
  for (int I = 0; I < N; ++I)
    E.push_back(D.mid(Off + 2 + 12 * I, 12));
  E.push_back(PutLE(Tag, 2) + PutLE(4, 2) + PutLE(1, 4) + PutLE(Value, 4));
  std::sort(E.begin(), E.end(), [](const QByteArray &A, const QByteArray &B) { return LE16(A, 0) < LE16(B, 0); });
  if (D.size() % 2)
    D.append('\0');
  const int At = D.size();
  D += PutLE(uint32_t(E.size()), 2);
  for (const QByteArray &X : E)
    D += X;
  D += PutLE(0, 4);
  D.replace(4, 4, PutLE(uint32_t(At), 4));
  return D;
}

// Pre-6.0 LZW: codes least significant bit first, widths growing at 512, 1024 and 2048.
QByteArray OldStyleLzw(const std::vector<uint8_t> &Data) {
  QByteArray Out;
  uint64_t Acc = 0;
  int Bits = 0, Width = 9, Free = 258;
  auto Put = [&](int Code) {
    Acc |= uint64_t(Code) << Bits;
    Bits += Width;
    for (; Bits >= 8; Bits -= 8, Acc >>= 8)
      Out.append(char(Acc & 255));
  };
  std::map<std::pair<int, uint8_t>, int> Table;
  Put(256);
  int Prefix = -1;
  for (uint8_t C : Data) {
    if (Prefix < 0) {
      Prefix = C;
      continue;
    }
    const auto It = Table.find({Prefix, C});
    if (It != Table.end()) {
      Prefix = It->second;
      continue;
    }
    Put(Prefix);
    Table[{Prefix, C}] = Free++;
    // The decoder, one entry behind, widens when its table reaches 512.
    if (Free > (1 << Width) && Width < 12)
      ++Width;
    Prefix = C;
  }
  Put(Prefix);
  Put(257);
  if (Bits > 0)
    Out.append(char(Acc & 255));
  return Out;
}

std::vector<uint32_t> LibtiffRGBA(const QByteArray &File) {
  TMemFile F;
  F.Data.assign(File.begin(), File.end());
  TIFF *T = Open(F, "r");
  std::vector<uint32_t> Px;
  if (!T)
    return Px;
  uint32_t W = 0, H = 0;
  TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W);
  TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H);
  Px.resize(size_t(W) * H);
  if (!TIFFReadRGBAImageOriented(T, W, H, Px.data(), ORIENTATION_TOPLEFT, 0))
    Px.clear();
  TIFFClose(T);
  return Px;
}

// The engine's load of File: its bitmap, abort flag and reason.
struct TLoaded {
  TPxBitmap Bitmap;
  bool Aborted = false;
  QString Why;
};
void LoadThroughEngine(const QByteArray &File, TLoaded &L) {
  twtest::TempDir Dir;
  const QString Name = Dir.file("page.tif");
  twtest::WriteFile(Name, File);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&L.Bitmap);
  IO.LoadFromFile(Name);
  L.Aborted = IO.AbortFlag();
  L.Why = IO.LastError();
  IO.SetAttachedPxBitmap(nullptr);
}

} // namespace

// A Group 4 page carrying a Group 3 options tag with the fill-bit flag decodes as libtiff
// decodes it: the options belong to Group 3 only.
TEST(TiffAsReference, Group4IgnoresGroup3Options) {
  TPage P;
  P.W = 300, P.H = 50, P.Spp = 1, P.Bps = 1;
  P.Photometric = PHOTOMETRIC_MINISWHITE;
  P.Compression = COMPRESSION_CCITTFAX4;
  P.Pixels.assign(size_t(P.RowBytes() * P.H), 0);
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X)
      WriteBit(P.Pixels.data() + Y * P.RowBytes(), X, (X / 7 + Y / 3) % 4 == 0 || (X * 5 + Y) % 13 == 0);
  const QByteArray Plain = Write({P});
  const std::vector<uint8_t> Samples = Decode(Plain);
  ASSERT_FALSE(Samples.empty());
  TRead R;
  Read(WithTag(Plain, 292, 4), R);
  ASSERT_FALSE(R.Aborted);
  int Bad = 0;
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X)
      Bad += R.Bitmap.GetPixel1Bit(X, Y) != !IsBitSet(Samples.data() + Y * P.RowBytes(), X);
  EXPECT_EQ(Bad, 0);
}

// Orientation 2-8 turns the page (and its alpha) as the tag says when auto-orientation is on,
// and leaves it as stored when it is off.
TEST(TiffAsReference, OrientationTagTurnsThePage) {
  const int W = 5, H = 3;
  TPage P;
  P.W = W, P.H = H, P.Spp = 4, P.Bps = 8, P.Photometric = PHOTOMETRIC_RGB;
  P.ExtraSample = EXTRASAMPLE_UNASSALPHA;
  for (int I = 0; I < W * H; ++I)
    P.Pixels.insert(P.Pixels.end(), {uint8_t(I * 10), uint8_t(200 - I), uint8_t(I * 3), uint8_t(I == 1 ? 0 : 255)});
  const QByteArray Stored = Write({P});
  // The stored pixel (as an index) shown at (X, Y) of the turned page.
  auto Source = [&](int O, int X, int Y) {
    switch (O) {
    case 2: return Y * W + (W - 1 - X);
    case 3: return (H - 1 - Y) * W + (W - 1 - X);
    case 4: return (H - 1 - Y) * W + X;
    case 5: return X * W + Y;
    case 6: return (H - 1 - X) * W + Y;
    case 7: return (H - 1 - X) * W + (W - 1 - Y);
    case 8: return X * W + (W - 1 - Y);
    default: return Y * W + X;
    }
  };
  for (int O = 1; O <= 8; ++O) {
    const QByteArray File = WithTag(Stored, 274, uint32_t(O));
    for (bool Auto : {true, false}) {
      const int Shown = Auto ? O : 1;
      TRead R;
      R.Params.TIFF_AUTOORIENT = Auto;
      Read(File, R);
      ASSERT_FALSE(R.Aborted);
      const bool Turned = Shown >= 5;
      ASSERT_EQ(R.Bitmap.GetWidth(), Turned ? H : W) << O;
      ASSERT_TRUE(R.Mask) << O;
      ASSERT_EQ(R.Mask->Width(), R.Bitmap.GetWidth()) << O;
      for (int Y = 0; Y < R.Bitmap.GetHeight(); ++Y)
        for (int X = 0; X < R.Bitmap.GetWidth(); ++X) {
          const int I = Source(Shown, X, Y);
          const TPxPixelBGR24 G = R.Bitmap.GetPixelRGB24(X, Y);
          EXPECT_EQ(G.r, uint8_t(I * 10)) << "orientation " << O << " auto " << Auto << " at " << X << "," << Y;
          EXPECT_EQ(R.Mask->GetPixel(X, Y), I == 1 ? 0 : 255) << "orientation " << O << " at " << X << "," << Y;
        }
    }
  }
}

// SampleFormat given once per sample lies out of line: it is read there, not from the offset.
// The offset's high half here is 3 (what "float" would be in the value field).
TEST(TiffAsReference, PerSampleSampleFormatReadFromItsData) {
  tifffix::TBuilder B(false);
  const int W = 128, H = 256;
  QByteArray Pixels(W * H * 6, '\0');
  for (int I = 0; I < W * H * 3; ++I) {
    Pixels[2 * I] = char(I % 251);
    Pixels[2 * I + 1] = char(I % 7);
  }
  for (uint32_t Format : {1u, 3u}) {
    std::vector<tifffix::TEntry> E = {B.Long(256, {W}),  B.Long(257, {H}),      B.Short(258, {16, 16, 16}),
                                      B.Short(259, {1}), B.Short(262, {2}),     B.Short(277, {3}),
                                      B.Long(278, {H}),  B.Short(339, {Format, Format, Format})};
    for (tifffix::TEntry &S : B.Strip(Pixels))
      E.push_back(S);
    const QByteArray File = B.Build({E});
    TRead R;
    Read(File, R);
    if (Format == 3) {
      EXPECT_TRUE(R.Aborted);
      EXPECT_EQ(R.Reason, "floating-point samples are not supported");
      continue;
    }
    ASSERT_FALSE(R.Aborted) << R.Reason.toStdString();
    EXPECT_EQ(R.Bitmap.GetPixelRGB24(1, 0).g, uint8_t(4 % 251)); // high byte of sample 4
  }
}

// A pre-6.0 LZW strip decodes to what libtiff decodes.
TEST(TiffAsReference, OldStyleLzw) {
  tifffix::TBuilder B;
  const int W = 61, H = 37;
  std::vector<uint8_t> Grey(size_t(W) * H);
  for (size_t I = 0; I < Grey.size(); ++I)
    Grey[I] = uint8_t((I % W) * 4 + (I / W) % 5 * (I % 3));
  const QByteArray Strip = OldStyleLzw(Grey);
  std::vector<tifffix::TEntry> E = {B.Long(256, {W}), B.Long(257, {H}), B.Short(258, {8}),  B.Short(259, {5}),
                                    B.Short(262, {1}), B.Short(277, {1}), B.Long(278, {H})};
  for (tifffix::TEntry &S : B.Strip(Strip))
    E.push_back(S);
  const QByteArray File = B.Build({E});
  EXPECT_EQ(Decode(File), Grey) << "libtiff reads the fixture otherwise";
  TRead R;
  Read(File, R);
  ASSERT_FALSE(R.Aborted) << R.Reason.toStdString();
  int Bad = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Bad += R.Bitmap.GetPixelRGB24(X, Y).g != Grey[size_t(Y * W + X)];
  EXPECT_EQ(Bad, 0);
}

// A JPEG-compressed CMYK page whose stream carries Adobe's APP14 marker: the samples count ink
// as TIFF says, and the colours are libtiff's.
TEST(TiffAsReference, CmykJpegWithAdobeMarker) {
  codecfix::TJpegFields J;
  J.W = 24, J.H = 16, J.Components = 4, J.In = JCS_CMYK, J.File = JCS_CMYK, J.Jfif = false;
  const codecfix::Bytes Ink = codecfix::Pattern(J.W, J.H, 4, 3);
  const QByteArray Stream = codecfix::EncodeJpeg(J, Ink);
  ASSERT_TRUE(codecfix::DecodeJpeg(Stream).Adobe);
  tifffix::TBuilder B;
  std::vector<tifffix::TEntry> E = {B.Long(256, {uint32_t(J.W)}), B.Long(257, {uint32_t(J.H)}),
                                    B.Short(258, {8, 8, 8, 8}),    B.Short(259, {7}),
                                    B.Short(262, {5}),             B.Short(277, {4}),
                                    B.Long(278, {uint32_t(J.H)})};
  for (tifffix::TEntry &S : B.Strip(Stream))
    E.push_back(S);
  const QByteArray File = B.Build({E});
  const std::vector<uint32_t> Ref = LibtiffRGBA(File);
  ASSERT_EQ(Ref.size(), size_t(J.W * J.H));
  TRead R;
  Read(File, R);
  ASSERT_FALSE(R.Aborted);
  int Bad = 0;
  for (int Y = 0; Y < J.H; ++Y)
    for (int X = 0; X < J.W; ++X) {
      const uint32_t P = Ref[size_t(Y * J.W + X)];
      const TPxPixelBGR24 G = R.Bitmap.GetPixelRGB24(X, Y);
      Bad += std::abs(G.r - int(TIFFGetR(P))) > 3 || std::abs(G.g - int(TIFFGetG(P))) > 3 ||
             std::abs(G.b - int(TIFFGetB(P))) > 3;
    }
  EXPECT_EQ(Bad, 0);
}

// Old-style JPEG: the tables alone at JPEGInterchangeFormat, the strip a stream of its own with
// its frame and scan headers. The page is the JPEG's picture, not a flat grey.
TEST(TiffAsReference, OldStyleJpegTablesApartFromTheScan) {
  codecfix::TJpegFields J;
  J.W = 32, J.H = 24, J.Components = 1, J.In = JCS_GRAYSCALE, J.File = JCS_GRAYSCALE, J.Jfif = false;
  const QByteArray Whole = codecfix::EncodeJpeg(J, codecfix::Pattern(J.W, J.H, 1, 5));
  QByteArray Tables("\xFF\xD8", 2), Strip("\xFF\xD8", 2);
  for (const auto &[Marker, Data] : codecfix::ListSegments(Whole)) {
    if (Marker == 0xD8)
      continue;
    QByteArray &To = Marker == 0xDB || Marker == 0xC4 ? Tables : Strip;
    To += codecfix::Segment(Marker, Data);
  }
  Tables += QByteArray("\xFF\xD9", 2);
  const int ScanAt = Whole.indexOf(QByteArray("\xFF\xDA", 2));
  Strip += Whole.mid(ScanAt + 2 + ((uint8_t(Whole[ScanAt + 2]) << 8) | uint8_t(Whole[ScanAt + 3])));
  tifffix::TBuilder B;
  std::vector<tifffix::TEntry> E = {B.Long(256, {uint32_t(J.W)}), B.Long(257, {uint32_t(J.H)}),
                                    B.Short(258, {8}),             B.Short(259, {6}),
                                    B.Short(262, {1}),             B.Short(277, {1}),
                                    B.Long(278, {uint32_t(J.H)}),  B.BlobOffset(513, Tables),
                                    B.Long(514, {uint32_t(Tables.size())})};
  for (tifffix::TEntry &S : B.Strip(Strip))
    E.push_back(S);
  TRead R;
  Read(B.Build({E}), R);
  ASSERT_FALSE(R.Aborted) << R.Reason.toStdString();
  TPxBitmap Expected;
  TIOParamsVals P;
  bool Aborted = false;
  codecfix::ReadJpegData(Whole, Expected, P, Aborted);
  ASSERT_FALSE(Aborted);
  int Bad = 0;
  for (int Y = 0; Y < J.H; ++Y)
    for (int X = 0; X < J.W; ++X)
      Bad += R.Bitmap.GetPixelRGB24(X, Y).g != Expected.GetPixelAsRGB(X, Y).g;
  EXPECT_EQ(Bad, 0);
}

// Files the reader refuses: the engine's load fails with the reader's reason.
TEST(TiffAsReference, RefusalsSayWhy) {
  auto LibtiffPage = [](const char *Mode, int Bps, int Format) {
    TMemFile F;
    TIFF *T = Open(F, Mode);
    TIFFSetField(T, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(T, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t(Bps));
    TIFFSetField(T, TIFFTAG_SAMPLEFORMAT, uint16_t(Format));
    TIFFSetField(T, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    std::vector<uint8_t> Row(size_t(4 * Bps / 8), 0x3F);
    for (uint32_t Y = 0; Y < 2; ++Y)
      TIFFWriteScanline(T, Row.data(), Y, 0);
    TIFFClose(T);
    return QByteArray(reinterpret_cast<const char *>(F.Data.data()), int(F.Data.size()));
  };
  auto Crafted = [](uint32_t Compression, uint32_t Photometric) {
    tifffix::TBuilder B;
    std::vector<tifffix::TEntry> E = {B.Long(256, {2}), B.Long(257, {2}), B.Short(258, {8}), B.Short(259, {Compression}),
                                      B.Short(262, {Photometric}), B.Short(277, {1}), B.Long(278, {2})};
    for (tifffix::TEntry &S : B.Strip(QByteArray(4, 'x')))
      E.push_back(S);
    return B.Build({E});
  };
  const struct {
    const char *Name;
    QByteArray File;
    const char *Why;
  } Cases[] = {
      {"BigTIFF", LibtiffPage("w8", 8, SAMPLEFORMAT_UINT), "BigTIFF files are not supported"},
      {"32-bit float", LibtiffPage("w", 32, SAMPLEFORMAT_IEEEFP), "floating-point samples are not supported"},
      {"SGILog", Crafted(34676, 32844), "SGILog (LogLuv) compression is not supported"},
      {"unknown compression", Crafted(99, 1), "compression 99 is not supported"},
  };
  for (const auto &C : Cases) {
    TLoaded L;
    LoadThroughEngine(C.File, L);
    EXPECT_TRUE(L.Aborted) << C.Name;
    EXPECT_EQ(L.Why, QString::fromLatin1(C.Why)) << C.Name;
  }
  // A page that loads leaves no reason behind.
  TPage Grey;
  Grey.Pixels.assign(64, 100);
  TLoaded Good;
  LoadThroughEngine(Write({Grey}), Good);
  EXPECT_FALSE(Good.Aborted);
  EXPECT_TRUE(Good.Why.isEmpty());
}
