// Device-independent bitmap blocks: the bytes written for the clipboard, and every layout read
// back, including blocks that lie about their sizes.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/DIB.h"
#include "imagecore/DIB_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxDibbitmap.h"

namespace {

uint32_t U32(const QByteArray &B, int Offset) {
  uint32_t V;
  std::memcpy(&V, B.constData() + Offset, 4);
  return V;
}
uint16_t U16(const QByteArray &B, int Offset) {
  uint16_t V;
  std::memcpy(&V, B.constData() + Offset, 2);
  return V;
}

// A 40-byte header followed by Rest.
QByteArray Block(int32_t W, int32_t H, uint16_t Bits, uint32_t Compression, const std::vector<uint8_t> &Rest,
                 uint32_t ClrUsed = 0) {
  QByteArray B(40, '\0');
  auto Put = [&](int Off, const void *V, int N) { std::memcpy(B.data() + Off, V, static_cast<size_t>(N)); };
  const uint32_t Size = 40;
  const uint16_t Planes = 1;
  Put(0, &Size, 4);
  Put(4, &W, 4);
  Put(8, &H, 4);
  Put(12, &Planes, 2);
  Put(14, &Bits, 2);
  Put(16, &Compression, 4);
  Put(32, &ClrUsed, 4);
  B.append(reinterpret_cast<const char *>(Rest.data()), static_cast<qsizetype>(Rest.size()));
  return B;
}

bool Decode(const QByteArray &B, TPxBitmap &Out) {
  bool Ok = false;
  DIBToBitmap(reinterpret_cast<const uint8_t *>(B.constData()), B.size(), &Out, &Ok);
  return Ok;
}

} // namespace

TEST(DIBWrite, HeaderAndTables) {
  struct Case {
    TPxPixelFormatId Format;
    int W, H, Bits, Table, RowSize;
  } Cases[] = {
      {px1Bit, 9, 2, 1, 8, 4},   {px8Gray, 5, 3, 8, 1024, 8}, {px8Palette, 5, 3, 8, 1024, 8},
      {pxRGB24, 1, 1, 24, 0, 4}, {pxRGB24, 3, 2, 24, 0, 12},  {px16Gray, 2, 2, 24, 0, 8},
      {pxRGB48, 2, 1, 24, 0, 8},
  };
  for (const Case &C : Cases) {
    TPxBitmap B;
    MakeBitmap(B, C.W, C.H, C.Format);
    if (C.Format == px8Palette)
      for (int I = 0; I < 256; ++I)
        B.SetPaletteColor(I, PxBGR(uint8_t(I), uint8_t(255 - I), 7));
    const QByteArray D = BitmapToDIB(&B, 0, 0, 0, 0, 96);
    ASSERT_EQ(D.size(), 40 + C.Table + C.RowSize * C.H + 4) << int(C.Format);
    EXPECT_EQ(U32(D, 0), 40u);
    EXPECT_EQ(int32_t(U32(D, 4)), C.W);
    EXPECT_EQ(int32_t(U32(D, 8)), C.H);
    EXPECT_EQ(U16(D, 12), 1);
    EXPECT_EQ(U16(D, 14), C.Bits) << int(C.Format);
    EXPECT_EQ(U32(D, 16), 0u);
    EXPECT_EQ(U32(D, 20), C.Bits == 24 ? uint32_t(C.RowSize * C.H) : 0u);
    EXPECT_EQ(U32(D, 24), 3780u);
    EXPECT_EQ(U32(D, 28), 3780u);
    EXPECT_EQ(U32(D, 32), 0u);
    EXPECT_EQ(U32(D, 36), 0u);
    EXPECT_EQ(U32(D, int(D.size()) - 4), 0u);
    if (C.Format == px1Bit) {
      EXPECT_EQ(D.mid(40, 8), QByteArray::fromHex("00000000FFFFFFFF"));
    } else if (C.Format == px8Gray) {
      EXPECT_EQ(D.mid(40 + 4 * 200, 4), QByteArray::fromHex("C8C8C800"));
    } else if (C.Format == px8Palette) {
      EXPECT_EQ(D.mid(40 + 4 * 200, 4), QByteArray::fromHex("0737C800"));
    }
  }
  TPxBitmap B;
  MakeBitmap(B, 1, 1, pxRGB24);
  EXPECT_EQ(U32(BitmapToDIB(&B, 0, 0, 0, 0, 0), 24), 0u);
  EXPECT_EQ(U32(BitmapToDIB(&B, 0, 0, 0, 0, 1000), 24), 0u);
  EXPECT_EQ(U32(BitmapToDIB(&B, 0, 0, 0, 0, 72), 24), 2835u);
}

TEST(DIBWrite, RowsBottomUpFromTheRectangle) {
  TPxBitmap G;
  MakeFrom(G, 4, 3, px16Gray, {0, 0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 0x50, 0, 0x60,
                               0, 0x70, 0, 0x80, 0, 0x90, 0, 0xA0, 0, 0xB0, 0, 0xC0});
  // Columns 1..2 of rows 0..1 of a 16-bit grey image: 24-bit rows, the lower row first.
  const QByteArray D = BitmapToDIB(&G, 1, 0, 2, 3, 96);
  EXPECT_EQ(D.mid(40, 16), QByteArray::fromHex("6060607070700000"
                                               "2020203030300000"));
  // 1-bit: pixel X1 becomes the top bit of the first byte; bits past the width stay zero.
  TPxBitmap M;
  MakeFrom(M, 12, 1, px1Bit, {0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1});
  const QByteArray E = BitmapToDIB(&M, 3, 0, 0, 11, 96);
  EXPECT_EQ(E.mid(48, 4), QByteArray::fromHex("BF000000"));
}

TEST(DIBRead, Depths) {
  TPxBitmap Out;
  // 4 bits, 5 x 1: the fifth pixel comes from the high nibble of the third byte.
  std::vector<uint8_t> T(16 * 4, 0);
  for (int I = 0; I < 16; ++I)
    T[4 * I] = uint8_t(I * 10); // blue = index * 10
  std::vector<uint8_t> Rest = T;
  Rest.insert(Rest.end(), {0x12, 0x34, 0x5F, 0x00});
  ASSERT_TRUE(Decode(Block(5, 1, 4, 0, Rest), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0, 50, 0, 0}));
  // 16 bits with 5-6-5 bit fields, and the 5-5-5 default: full fields are 255, 16 of 31 is 132.
  ASSERT_TRUE(Decode(
      Block(2, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{0, 0, 255, 255, 0, 0}));
  ASSERT_TRUE(Decode(Block(1, 1, 16, 0, {0xE0, 0x03, 0, 0}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{0, 255, 0}));
  ASSERT_TRUE(Decode(Block(1, 1, 16, 0, {0x00, 0x02, 0, 0}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{0, 132, 0}));
  // 24 bits, width 3: rows of 12 bytes, the first the bottom row.
  std::vector<uint8_t> Rows24;
  for (int I = 0; I < 24; ++I)
    Rows24.push_back(uint8_t(I));
  ASSERT_TRUE(Decode(Block(3, 2, 24, 0, Rows24), Out));
  EXPECT_EQ(PixelBytes(Out),
            (std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Top-down rows (negative height).
  ASSERT_TRUE(Decode(Block(3, -2, 24, 0, Rows24), Out));
  EXPECT_EQ(PixelBytes(Out)[0], 0);
  // 32 bits: the fourth byte dropped; 8 bits through the table.
  ASSERT_TRUE(Decode(Block(1, 1, 32, 0, {1, 2, 3, 4}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{1, 2, 3}));
  std::vector<uint8_t> Pal(256 * 4, 0);
  Pal[4 * 7 + 2] = 99;
  Pal.insert(Pal.end(), {7, 0, 0, 0});
  ASSERT_TRUE(Decode(Block(1, 1, 8, 0, Pal), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{0, 0, 99}));
  // 1 bit keeps the bits; a table with the lighter colour first inverts them.
  ASSERT_TRUE(Decode(Block(3, 1, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0, 0xA0, 0, 0, 0}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{1, 0, 1}));
  ASSERT_TRUE(Decode(Block(3, 1, 1, 0, {255, 255, 255, 0, 0, 0, 0, 0, 0xA0, 0, 0, 0}), Out));
  EXPECT_EQ(PixelBytes(Out), (std::vector<int>{0, 1, 0}));
}

TEST(DIBRead, YUVCodes) {
  TPxBitmap Out;
  // IYU2 takes 3 x W bytes a row: row 1 starts at byte 9.
  std::vector<uint8_t> IYU2 = {128, 16,  128, 128, 16,  128, 128, 16,  128,
                               128, 235, 128, 128, 235, 128, 128, 235, 128};
  ASSERT_TRUE(Decode(Block(3, 2, 0, FourCC('I', 'Y', 'U', '2'), IYU2), Out));
  EXPECT_EQ(Out.GetPixelRGB24(2, 0), PxBGR(0, 0, 0));
  EXPECT_EQ(Out.GetPixelRGB24(2, 1), PxBGR(255, 255, 255));
  // Planar 4:2:0 of odd size: the last chroma sample repeats.
  std::vector<uint8_t> I420(3 * 3 + 2, 128);
  std::fill(I420.begin(), I420.begin() + 9, 235);
  ASSERT_TRUE(Decode(Block(3, 3, 0, FourCC('I', '4', '2', '0'), I420), Out));
  EXPECT_EQ(Out.GetPixelRGB24(2, 2), PxBGR(255, 255, 255));
  // Packed codes: every pixel of a white 4 x 2 frame (CLJR's samples are not scaled).
  for (uint32_t Code : {FourCC('Y', 'U', 'Y', '2'), FourCC('Y', 'V', 'Y', 'U'), FourCC('U', 'Y', 'V', 'Y'),
                        FourCC('c', 'y', 'u', 'v'), FourCC('I', 'Y', 'U', '1'), FourCC('Y', '4', '1', 'P'),
                        FourCC('Y', '2', '1', '1'), FourCC('Y', 'V', 'U', '9'), FourCC('Y', 'V', '1', '2')}) {
    const int W = 4, H = Code == FourCC('Y', 'V', 'U', '9') ? 4 : 2;
    const int64_t Need = YUVRequiredBytes(Code, W, H);
    ASSERT_GT(Need, 0);
    // Luma bytes 235 and chroma 128 in whatever order: fill everything with 235 except chroma.
    std::vector<uint8_t> Data(static_cast<size_t>(Need), 128);
    auto IsLuma = [&](int64_t G) {
      if (Code == FourCC('Y', 'U', 'Y', '2') || Code == FourCC('Y', 'V', 'Y', 'U'))
        return G % 2 == 0;
      if (Code == FourCC('U', 'Y', 'V', 'Y') || Code == FourCC('c', 'y', 'u', 'v'))
        return G % 2 == 1;
      if (Code == FourCC('I', 'Y', 'U', '1'))
        return G % 6 != 0 && G % 6 != 3;
      if (Code == FourCC('Y', '4', '1', 'P'))
        return G % 12 != 0 && G % 12 != 2 && G % 12 != 4 && G % 12 != 6;
      if (Code == FourCC('Y', '2', '1', '1'))
        return G % 2 == 0;
      return G < W * H; // planar: the Y plane first
    };
    for (int64_t K = 0; K < Need; ++K)
      if (IsLuma(K))
        Data[static_cast<size_t>(K)] = 235;
    ASSERT_TRUE(Decode(Block(W, H, 0, Code, Data), Out)) << Code;
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        EXPECT_EQ(Out.GetPixelRGB24(X, Y), PxBGR(255, 255, 255)) << Code << " " << X << "," << Y;
  }
  // CLJR: V 0, U 0, Y0 16 give red 0, green 154, blue 0.
  const uint32_t Word = 16u << 12;
  std::vector<uint8_t> CLJR(4);
  std::memcpy(CLJR.data(), &Word, 4);
  ASSERT_TRUE(Decode(Block(4, 1, 0, FourCC('C', 'L', 'J', 'R'), CLJR), Out));
  EXPECT_EQ(Out.GetPixelRGB24(0, 0), PxBGR(0, 154, 0));
  // cyuv stores the bottom row first.
  std::vector<uint8_t> Cyuv = {128, 16, 128, 16, 128, 235, 128, 235};
  ASSERT_TRUE(Decode(Block(2, 2, 0, FourCC('c', 'y', 'u', 'v'), Cyuv), Out));
  EXPECT_EQ(Out.GetPixelRGB24(0, 0), PxBGR(255, 255, 255));
  EXPECT_EQ(Out.GetPixelRGB24(0, 1), PxBGR(0, 0, 0));
}

TEST(DIBRead, RoundTrips) {
  TPxBitmap M, Back;
  MakeBitmap(M, 13, 5, px1Bit);
  FillPattern(M);
  const QByteArray D1 = BitmapToDIB(&M, 0, 0, 0, 0, 96);
  ASSERT_TRUE(Decode(D1, Back));
  EXPECT_EQ(Back.GetPixelFormat(), px1Bit);
  EXPECT_EQ(PixelBytes(Back), PixelBytes(M));
  TPxBitmap P;
  MakePhoto(P, 7, 4);
  ASSERT_TRUE(Decode(BitmapToDIB(&P, 0, 0, 0, 0, 96), Back));
  EXPECT_EQ(PixelBytes(Back), PixelBytes(P));
  // Into a DIB bitmap, and through a .bmp file.
  TPxDibbitmap Dib;
  bool Ok = false;
  EXPECT_EQ(DIBToDibBitmap(reinterpret_cast<const uint8_t *>(D1.constData()), D1.size(), &Dib, &Ok), 1);
  ASSERT_TRUE(Ok);
  EXPECT_EQ(Dib.GetBitCount(), 1);
  EXPECT_EQ(Dib.GetScanline(2)[0], M.GetScanline(2)[0]);
  EXPECT_EQ(Dib.GetScanline(2)[1], M.GetScanline(2)[1] & 0xF8); // bits past the width are cleared
  const QByteArray File = DIBToBMPFile(BitmapToDIB(&P, 0, 0, 0, 0, 96));
  EXPECT_EQ(File.left(2), "BM");
  EXPECT_EQ(U32(File, 2), uint32_t(File.size()));
  EXPECT_EQ(U32(File, 10), 54u);
  TPxBitmap FromFile;
  ASSERT_TRUE(BMPFileToBitmap(File, &FromFile));
  EXPECT_EQ(PixelBytes(FromFile), PixelBytes(P));
  EXPECT_EQ(U32(DIBToBMPFile(D1), 10), 62u);
}

TEST(DIBRead, BlocksThatDoNotFitPasteNothing) {
  TPxBitmap P;
  MakePhoto(P, 5, 3);
  const QByteArray Good = BitmapToDIB(&P, 0, 0, 0, 0, 96);
  // Every cut through the pixel rows (the 4 spare bytes are not needed).
  for (int Len = 0; Len < Good.size() - 4; ++Len) {
    TPxBitmap Out;
    MakeFrom(Out, 1, 1, px8Gray, {42});
    bool Ok = true;
    DIBToBitmap(reinterpret_cast<const uint8_t *>(Good.constData()), Len, &Out, &Ok);
    ASSERT_FALSE(Ok) << Len;
    ASSERT_EQ(PixelBytes(Out), std::vector<int>{42}) << Len;
  }
  // Headers that claim more than the block holds.
  const QByteArray Lies[] = {
      Block(100000, 100000, 24, 0, {1, 2, 3, 4}),
      Block(2, 2, 8, 0, std::vector<uint8_t>(64, 0), 0x40000000), // colour table past the end
      Block(1, 1, 16, 3, {0, 0, 0, 0}),                           // masks past the end
      Block(3, 3, 0, FourCC('I', '4', '2', '0'), std::vector<uint8_t>(10, 0)),
      Block(1, 1, 0, FourCC('I', '4', '2', '0'), std::vector<uint8_t>(64, 0)), // no chroma sample
      Block(5, 1, 0, FourCC('Y', '4', '1', 'P'), std::vector<uint8_t>(11, 0)),
      Block(1, 1, 8, 1, std::vector<uint8_t>(2048, 0)), // run-length: not decoded
      Block(-4, 1, 24, 0, std::vector<uint8_t>(64, 0)),
      Block(4, INT32_MIN, 24, 0, std::vector<uint8_t>(64, 0)),
  };
  for (const QByteArray &B : Lies) {
    TPxBitmap Out;
    EXPECT_FALSE(Decode(B, Out));
    EXPECT_TRUE(Out.IsEmpty());
  }
  QByteArray BigSize = Good;
  const uint32_t Huge = 0x7FFFFFF0;
  std::memcpy(BigSize.data(), &Huge, 4);
  TPxBitmap Out;
  EXPECT_FALSE(Decode(BigSize, Out));
  // .bmp files with a pixel offset inside the header or past the end.
  QByteArray File = DIBToBMPFile(Good);
  for (uint32_t Off : {uint32_t(20), uint32_t(File.size()), 0xFFFFFFF0u}) {
    std::memcpy(File.data() + 10, &Off, 4);
    EXPECT_FALSE(BMPFileToBitmap(File, &Out)) << Off;
  }
  // Random headers and bytes (run under ASan): whatever decodes stays inside the block.
  std::mt19937 Rng(1234);
  const uint32_t Codes[] = {0,
                            3,
                            1,
                            FourCC('I', '4', '2', '0'),
                            FourCC('Y', 'V', 'U', '9'),
                            FourCC('Y', 'U', 'Y', '2'),
                            FourCC('I', 'Y', 'U', '1'),
                            FourCC('Y', '4', '1', 'P'),
                            FourCC('C', 'L', 'J', 'R')};
  const uint16_t Depths[] = {0, 1, 4, 8, 16, 24, 32, 7};
  for (int I = 0; I < 3000; ++I) {
    std::vector<uint8_t> Rest(Rng() % 300);
    for (uint8_t &V : Rest)
      V = uint8_t(Rng());
    const int W = int(Rng() % 40) - 2, H = int(Rng() % 40) - 20;
    QByteArray B = Block(W, H, Depths[Rng() % 8], Codes[Rng() % 9], Rest, Rng() % 4 ? 0 : Rng() % 300);
    if (Rng() % 5 == 0) {
      const uint32_t Size = 40 + Rng() % 100;
      std::memcpy(B.data(), &Size, 4);
    }
    TPxBitmap R;
    Decode(B, R);
  }
}
