// BMP reader and writer against ImageMagick, the writer's golden bytes and the damaged files.

#include <atomic>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/bmp/bmpfilt.h"
#include "imagecore/PxMask.h"

using namespace oracle;

namespace {

QByteArray LE16(int V) {
  return QByteArray(1, char(V)) + char(V >> 8);
}
QByteArray LE32(int64_t V) {
  return LE16(int(V & 0xFFFF)) + LE16(int((V >> 16) & 0xFFFF));
}

// A BMP by hand: 40-byte header, Palette entries (B, G, R, 0) and Data after them.
QByteArray MakeBMP(int W, int H, int Bits, int Compression, const QByteArray &Palette, int Used,
                   const QByteArray &Data) {
  const int Offset = 14 + 40 + Palette.size();
  QByteArray B = "BM" + LE32(Offset + Data.size()) + LE32(0) + LE32(Offset);
  B += LE32(40) + LE32(W) + LE32(H) + LE16(1) + LE16(Bits) + LE32(Compression) + LE32(Data.size()) +
       LE32(2835) + LE32(2835) + LE32(Used) + LE32(0);
  return B + Palette + Data;
}

struct TRead {
  TPxBitmap B;
  TIOParamsVals P;
  std::unique_ptr<TPxMask> Mask;
  std::atomic<bool> Aborted = false;
};

void ReadBytes(const QByteArray &File, TRead &R, bool NoMask = false) {
  TMemoryStream S;
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  TIOProgressState Pr;
  Pr.Aborting = &R.Aborted;
  R.P.SetDefaultParams();
  ReadBMPStream(&S, &R.B, 0, NoMask, R.Mask, false, false, Pr, R.P);
}

QByteArray WriteBytes(TPxBitmap &B, TIOParamsVals &P, bool *Aborted = nullptr) {
  TMemoryStream S;
  std::atomic<bool> A = false;
  TIOProgressState Pr;
  Pr.Aborting = &A;
  WriteBMPStream(&S, &B, P, Pr);
  if (Aborted)
    *Aborted = A;
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

} // namespace

// Every layout ImageMagick writes.
TEST(Bmp, ReadsWhatImageMagickWrites) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(37, 23));
  WritePAM(Dir.file("alpha.pam"), Pattern(37, 23, true), true);
  const struct {
    const char *Name;
    QStringList Options;
    bool Alpha;
    int Tol;
  } Cases[] = {
      {"1bit", {"-monochrome", "bmp3:%1"}, false, 0},
      {"4bit", {"-colors", "16", "-type", "Palette", "-compress", "none", "bmp3:%1"}, false, 0},
      {"8bit", {"-colors", "200", "-type", "Palette", "-compress", "none", "bmp3:%1"}, false, 0},
      {"rle8", {"-colors", "60", "-type", "Palette", "-compress", "RLE", "bmp3:%1"}, false, 0},
      {"565v5", {"-define", "bmp:subtype=RGB565", "bmp:%1"}, false, 0},
      {"555", {"-define", "bmp:subtype=RGB555", "bmp:%1"}, false, 0},
      {"24bit", {"bmp3:%1"}, false, 0},
      {"os2", {"bmp2:%1"}, false, 0},
      {"32alpha", {"bmp:%1"}, true, 0},
  };
  for (const auto &C : Cases) {
    const QString File = Dir.file(QString(C.Name) + ".bmp");
    QStringList Args{Dir.file(C.Alpha ? "alpha.pam" : "src.pam")};
    for (const QString &O : C.Options)
      Args << (O.contains("%1") ? O.arg(File) : O);
    Tool(Convert, Args);
    TPicture Ours = EngineLoad(File);
    TPicture Theirs = MagickDecode(File);
    if (C.Tol)
      for (auto *P : {&Ours, &Theirs})
        for (uint8_t &V : P->Px)
          V &= 0xF8;
    ExpectClose(Ours, Theirs, 0, C.Alpha, C.Name);
  }
}

// Each writer option decodes in ImageMagick to what our reader reads back; 24 and 32 bits
// keep the image in memory exactly.
TEST(Bmp, WriterOptionsReadBackEverywhere) {
  twtest::TempDir Dir;
  TPxBitmap Src;
  ToBitmap(Pattern(29, 13, true), Src, true);
  const TPicture Original = FromBitmap(Src);
  const struct {
    int Bps, Spp, Version, Compression;
    bool Exact;
  } Cases[] = {{1, 1, 1, 0, false}, {4, 1, 1, 0, false}, {4, 1, 1, 1, false}, {8, 1, 1, 0, false},
               {8, 1, 1, 1, false}, {8, 1, 2, 1, false}, {8, 3, 1, 0, true},  {8, 3, 2, 0, true},
               {8, 3, 3, 0, true},  {8, 4, 1, 0, true}};
  for (const auto &C : Cases) {
    TPxBitmap B;
    B.Assign(&Src);
    if (C.Spp != 4) // opaque, so nothing is flattened
      B.RemoveAlphaChannel();
    else
      for (int Y = 0; Y < B.GetHeight(); ++Y)
        for (int X = 0; X < B.GetWidth(); ++X)
          B.SetAlpha(X, Y, 255);
    TIOParamsVals P;
    P.SetDefaultParams();
    P.BITSPERSAMPLE = C.Bps;
    P.SAMPLESPERPIXEL = C.Spp;
    P.BMP_VERSION = uint8_t(C.Version);
    P.BMP_COMPRESSION = uint8_t(C.Compression);
    const QString Name = QString("w%1_%2_%3_%4.bmp").arg(C.Bps).arg(C.Spp).arg(C.Version).arg(C.Compression);
    bool Aborted = true;
    const QByteArray File = WriteBytes(B, P, &Aborted);
    ASSERT_FALSE(Aborted) << Name.toStdString();
    ASSERT_TRUE(twtest::WriteFile(Dir.file(Name), File));
    const TPicture Ours = EngineLoad(Dir.file(Name));
    ExpectClose(Ours, MagickDecode(Dir.file(Name)), 0, false, qPrintable(Name));
    if (C.Exact)
      ExpectClose(Ours, Original, 0, false, qPrintable(Name));
    // Version 2 has no compression field and never compresses; the others compress 4- and
    // 8-bit output when asked.
    if (C.Version != 2) {
      EXPECT_EQ(uint8_t(File[30]), C.Compression == 1 && C.Bps <= 8 ? (C.Bps == 4 ? 2 : 1) : 0) << Name.toStdString();
    }
  }
}

TEST(Bmp, WriterGoldenBytesAndFlattening) {
  TPxBitmap B;
  ToBitmap(Pattern(10, 3), B);
  TIOParamsVals P;
  P.SetDefaultParams();
  P.SAMPLESPERPIXEL = 1;
  P.BMP_COMPRESSION = 1;
  QByteArray F = WriteBytes(B, P);
  EXPECT_TRUE(F.endsWith(QByteArray("\0\0\0\1", 4)));
  EXPECT_EQ(F.mid(2, 4), LE32(F.size()));

  // Transparency is written flattened on white as 24 bits; the bitmap keeps its alpha.
  ToBitmap(Pattern(4, 2), B, true);
  B.SetAlpha(0, 0, 0);
  P.SetDefaultParams();
  F = WriteBytes(B, P);
  EXPECT_EQ(uint8_t(F[28]), 24);
  TRead R;
  ReadBytes(F, R);
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 0).r, 255);
  EXPECT_TRUE(B.HasAlphaChannel());
  EXPECT_EQ(B.GetAlpha(0, 0), 0);
}

// Layouts no tool writes: top-down 32-bit with alpha on its own rows, RLE4 with an odd
// absolute run, a 1-bit palette white then black.
TEST(Bmp, TopDownRle4AndInvertedMono) {
  QByteArray Rows;
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X)
      Rows += QByteArray(1, char(10 * X)) + char(20) + char(30) + char(Y == 0 ? 0 : 200);
  QByteArray F = MakeBMP(3, -2, 32, 0, {}, 0, Rows);
  TRead R;
  ReadBytes(F, R);
  ASSERT_FALSE(R.Aborted);
  ASSERT_TRUE(R.Mask);
  EXPECT_EQ(R.Mask->GetPixel(1, 0), 0);
  EXPECT_EQ(R.Mask->GetPixel(1, 1), 200);
  EXPECT_EQ(R.B.GetPixelAsRGB(2, 0).b, 20);

  // All fourth bytes 0: no alpha.
  QByteArray Zero = MakeBMP(1, 1, 32, 0, {}, 0, QByteArray("\1\2\3\0", 4));
  TRead Z;
  ReadBytes(Zero, Z);
  EXPECT_FALSE(Z.Mask);

  // RLE4: absolute run of 3 pixels (1, 2, 3), its last pixel from the high nibble.
  QByteArray Pal;
  for (int I = 0; I < 16; ++I)
    Pal += QByteArray(1, char(I * 16)) + char(I * 16) + char(I * 16) + char(0);
  const QByteArray Rle4("\x00\x03\x12\x30\x00\x00\x00\x01", 8);
  TRead Q;
  ReadBytes(MakeBMP(3, 1, 4, 2, Pal, 16, Rle4), Q);
  ASSERT_FALSE(Q.Aborted);
  EXPECT_EQ(Q.B.GetPixelAsRGB(0, 0).r, 16);
  EXPECT_EQ(Q.B.GetPixelAsRGB(2, 0).r, 48);

  // Bit fields after a 40-byte header: 5-6-5; full fields are 255.
  QByteArray Fields = MakeBMP(1, 1, 16, 3, LE32(0xF800) + LE32(0x07E0) + LE32(0x001F), 0, LE16(0xF81F) + LE16(0));
  TRead BF;
  ReadBytes(Fields, BF);
  EXPECT_EQ(BF.B.GetPixelAsRGB(0, 0).r, 255);
  EXPECT_EQ(BF.B.GetPixelAsRGB(0, 0).g, 0);
  EXPECT_EQ(BF.B.GetPixelAsRGB(0, 0).b, 255);

  const QByteArray WhiteBlack("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8);
  TRead M;
  ReadBytes(MakeBMP(8, 1, 1, 0, WhiteBlack, 2, QByteArray("\xF0\0\0\0", 4)), M);
  EXPECT_EQ(M.B.GetPixelFormat(), px1Bit);
  EXPECT_FALSE(M.B.GetPixel1Bit(0, 0)); // index 1 = black
  EXPECT_TRUE(M.B.GetPixel1Bit(7, 0));
}

// Coloured 1-bit palettes, bit fields before a palette, 32-bit bit fields in any order with or
// without an alpha mask, and 5-bit channels reaching 255: as ImageMagick shows them.
TEST(Bmp, PalettesAndBitFieldsAsImageMagickShows) {
  twtest::TempDir Dir;
  const TPicture Src = Pattern(13, 5, true, 4);
  auto Rows = [&](int Bits, const std::function<uint32_t(const uint8_t *)> &Pixel) {
    QByteArray D;
    for (int Y = Src.H - 1; Y >= 0; --Y) {
      QByteArray Row;
      uint32_t Acc = 0;
      int N = 0;
      for (int X = 0; X < Src.W; ++X) {
        const uint32_t V = Pixel(Src.At(X, Y));
        if (Bits == 1) {
          Acc = Acc << 1 | V;
          if (++N == 8 || X == Src.W - 1) {
            Row += char(Acc << (8 - N));
            Acc = 0, N = 0;
          }
        } else {
          Row += Bits == 16 ? LE16(int(V)) : LE32(V);
        }
      }
      while (Row.size() % 4)
        Row += char(0);
      D += Row;
    }
    return D;
  };
  // Offsets of a 108-byte header: masks at 40, alpha mask at 52.
  auto V4 = [&](int Bits, const QByteArray &Masks4, const QByteArray &Data) {
    const int Offset = 14 + 108;
    QByteArray B = "BM" + LE32(Offset + Data.size()) + LE32(0) + LE32(Offset);
    B += LE32(108) + LE32(Src.W) + LE32(Src.H) + LE16(1) + LE16(Bits) + LE32(3) + LE32(Data.size()) +
         LE32(2835) + LE32(2835) + LE32(0) + LE32(0) + Masks4 + LE32(0x73524742) + QByteArray(48, '\0');
    return B + Data;
  };
  const QByteArray BlueGreen = LE32(0xC01020) + LE32(0x10E040); // B, G, R, 0 of two colours
  const struct {
    const char *Name;
    QByteArray File;
    bool Alpha;
  } Cases[] = {
      {"mono-colours",
       MakeBMP(Src.W, Src.H, 1, 0, BlueGreen, 2, Rows(1, [](const uint8_t *P) { return P[0] > 127; })),
       false},
      {"fields-palette",
       MakeBMP(
           Src.W, Src.H, 16, 3, LE32(0xF800) + LE32(0x07E0) + LE32(0x001F) + BlueGreen + LE32(0x808080), 3,
           Rows(16,
                [](const uint8_t *P) { return uint32_t((P[0] >> 3) << 11 | (P[1] >> 2) << 5 | P[2] >> 3); })),
       false},
      {"fields32-any-order",
       MakeBMP(Src.W, Src.H, 32, 3, LE32(0x0000FF00) + LE32(0x00FF0000) + LE32(0xFF000000), 0,
               Rows(32,
                    [](const uint8_t *P) {
                      return uint32_t(P[0]) << 8 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 24 | P[3];
                    })),
       false},
      {"fields32-alpha-mask",
       V4(32, LE32(0x00FF0000) + LE32(0x0000FF00) + LE32(0x000000FF) + LE32(0xFF000000),
          Rows(32,
               [](const uint8_t *P) {
                 return uint32_t(P[3]) << 24 | uint32_t(P[0]) << 16 | uint32_t(P[1]) << 8 | P[2];
               })),
       true},
      {"fields16-alpha-mask",
       V4(16, LE32(0x7C00) + LE32(0x03E0) + LE32(0x001F) + LE32(0x8000),
          Rows(16,
               [](const uint8_t *P) {
                 return uint32_t((P[3] > 127) << 15 | (P[0] >> 3) << 10 | (P[1] >> 3) << 5 | P[2] >> 3);
               })),
       false},
      {"white555", MakeBMP(2, 1, 16, 0, {}, 0, LE16(0x7FFF) + LE16(0x4210)), false},
  };
  for (const auto &C : Cases) {
    const QString File = Dir.file(QString(C.Name) + ".bmp");
    ASSERT_TRUE(twtest::WriteFile(File, C.File));
    ExpectClose(EngineLoad(File), MagickDecode(File), 0, C.Alpha, C.Name);
  }
  // A 1-bit alpha field is 0 or 255 (ImageMagick shows a set bit as 128).
  const TPicture A = EngineLoad(Dir.file("fields16-alpha-mask.bmp"));
  for (int Y = 0; Y < Src.H; ++Y)
    for (int X = 0; X < Src.W; ++X)
      EXPECT_EQ(A.At(X, Y)[3], Src.At(X, Y)[3] > 127 ? 255 : 0) << X << "," << Y;
}

// Damaged files load cleanly: what the data holds is shown, the rest fails with the flag.
TEST(Bmp, DamagedFiles) {
  // Index past the colours used reads black.
  TRead Pal;
  ReadBytes(MakeBMP(2, 1, 8, 0, QByteArray("\x10\x20\x30\x00", 4), 1, QByteArray("\x00\xC8\0\0", 4)), Pal);
  EXPECT_EQ(Pal.B.GetPixelAsRGB(0, 0).r, 0x30);
  EXPECT_EQ(Pal.B.GetPixelAsRGB(1, 0).r, 0);

  // RLE8 runs, deltas and absolute runs past the row and past the data stay inside; pixels
  // past the width are dropped, not painted over the last column.
  const QByteArray Rle8("\xFF\x01\x00\x02\xFF\xFF\x00\x05\x01\x02", 10);
  TRead R8;
  ReadBytes(MakeBMP(4, 2, 8, 1, QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8), 2, Rle8), R8);
  EXPECT_FALSE(R8.Aborted);
  EXPECT_EQ(R8.B.GetPixelAsRGB(3, 1).r, 255);
  EXPECT_EQ(R8.B.GetPixelAsRGB(3, 0).r, 0);

  const struct {
    const char *Name;
    QByteArray File;
  } Refused[] = {
      {"compressed 1-bit", MakeBMP(8, 1, 1, 1, QByteArray(8, 0), 2, QByteArray(4, 0))},
      {"jpeg compression", MakeBMP(8, 1, 24, 4, {}, 0, QByteArray(24, 0))},
      {"odd bit count", MakeBMP(8, 1, 7, 0, {}, 0, QByteArray(8, 0))},
      {"no signature", "XM" + MakeBMP(1, 1, 24, 0, {}, 0, QByteArray(4, 0)).mid(2)},
  };
  for (const auto &C : Refused) {
    TRead R;
    ReadBytes(C.File, R);
    EXPECT_TRUE(R.Aborted) << C.Name;
  }
  // A header the old rules do not believe: 1 x 1 without a flag.
  TRead Big;
  ReadBytes(MakeBMP(20000, 20000, 24, 0, {}, 0, QByteArray(64, 0)), Big);
  EXPECT_FALSE(Big.Aborted);
  EXPECT_EQ(Big.P.WIDTH, 1);

  // A truncated file shows the rows it holds.
  QByteArray Cut = MakeBMP(4, 8, 24, 0, {}, 0, QByteArray(8 * 12, char(0x7F)));
  Cut.chop(12 * 6);
  TRead T;
  ReadBytes(Cut, T);
  EXPECT_FALSE(T.Aborted);
  EXPECT_EQ(T.B.GetPixelAsRGB(0, 7).r, 0x7F);
  EXPECT_EQ(T.B.GetPixelAsRGB(0, 0).r, 0);
  // Less than an eighth of its rows: the rows there are shown all the same.
  TRead Short;
  ReadBytes(MakeBMP(2000, 2000, 24, 0, {}, 0, QByteArray(600000, char(0x40))), Short);
  EXPECT_FALSE(Short.Aborted);
  ASSERT_EQ(Short.B.GetWidth(), 2000);
  EXPECT_EQ(Short.B.GetPixelAsRGB(5, 1999).r, 0x40);
  EXPECT_EQ(Short.B.GetPixelAsRGB(5, 1900).r, 0x40);
  EXPECT_EQ(Short.B.GetPixelAsRGB(5, 0).r, 0);
}

// 32-bit bit fields with the colours in the low three bytes: the fourth byte is the alpha.
TEST(Bmp, BitFields32TakeAlphaFromTheFourthByte) {
  const QByteArray Masks = LE32(0xFF0000) + LE32(0xFF00) + LE32(0xFF);
  TRead R;
  ReadBytes(MakeBMP(2, 1, 32, 3, Masks, 0, LE32(0x80102030) + LE32(int64_t(0xFF405060))), R);
  EXPECT_FALSE(R.Aborted);
  ASSERT_TRUE(R.Mask);
  EXPECT_EQ(R.Mask->GetPixel(0, 0), 0x80);
  EXPECT_EQ(R.Mask->GetPixel(1, 0), 0xFF);
  EXPECT_EQ(R.B.GetPixelAsRGB(0, 0).r, 0x10);
  // All fourth bytes 0: no alpha.
  TRead Zero;
  ReadBytes(MakeBMP(2, 1, 32, 3, Masks, 0, LE32(0x102030) + LE32(0x405060)), Zero);
  EXPECT_FALSE(Zero.Mask);
}
