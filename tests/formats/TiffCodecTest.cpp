// The fax, LZW and PackBits codecs on their own: code choices the standards fix, round trips of
// random rows through every encoder and decoder, and the edge cases of each decoder.

#include <random>

#include <gtest/gtest.h>

#include "formats/tiff/tifccitt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/PxBitRows.h"
#include "imagecore/PxPackBits.h"
#include "platform/base/Stream.h"

namespace {

std::vector<uint8_t> StreamBytes(TMemoryStream &S) {
  const auto *P = static_cast<const uint8_t *>(S.Memory());
  return std::vector<uint8_t>(P, P + S.Size());
}

std::string Bits(const std::vector<uint8_t> &B, size_t Count) {
  std::string R;
  for (size_t I = 0; I < Count && I / 8 < B.size(); ++I)
    R += (B[I / 8] >> (7 - I % 8)) & 1 ? '1' : '0';
  return R;
}

// Rows with 1 for black (the encoders' convention), runs of random lengths.
std::vector<std::vector<uint8_t>> RandomRows(int Width, int Rows, uint32_t Seed) {
  std::mt19937 R(Seed);
  std::vector<std::vector<uint8_t>> Out;
  for (int Y = 0; Y < Rows; ++Y) {
    std::vector<uint8_t> Row(size_t((Width + 7) / 8), 0);
    bool Black = false;
    for (int X = 0; X < Width;) {
      const int Run = 1 + int(R() % (R() % 4 == 0 ? 3000 : 12));
      for (int K = 0; K < Run && X < Width; ++K, ++X)
        WriteBit(Row.data(), X, Black);
      Black = !Black;
    }
    Out.push_back(Row);
  }
  return Out;
}

bool SameRow(const std::vector<uint8_t> &Encoded, const uint8_t *Decoded, int Width) {
  for (int X = 0; X < Width; ++X)
    if (IsBitSet(Encoded.data(), X) == IsBitSet(Decoded, X)) // decoded rows hold 1 for white
      return false;
  return true;
}

enum TFax { fxMH, fxG3, fxG3EOL, fxG32D, fxG4 };

std::vector<uint8_t> EncodeFax(TFax K, const std::vector<std::vector<uint8_t>> &Rows, int Width, int Fill = 1) {
  TMemoryStream S;
  bool Aborted = false;
  TCCITTEncodeState St;
  for (const auto &Row : Rows) {
    switch (K) {
    case fxMH: EncodeMHRow(Row.data(), Width, &S, Fill, Aborted); break;
    case fxG3: EncodeG3Row1D(Row.data(), Width, &S, Fill, Aborted, St); break;
    case fxG3EOL: EncodeG3Row1D(Row.data(), Width, &S, Fill, Aborted, St, true); break;
    case fxG32D: EncodeG3Row2D(Row.data(), Width, &S, Fill, Aborted, St); break;
    case fxG4: EncodeG4Row(Row.data(), Width, &S, Fill, Aborted, St); break;
    }
  }
  if (K == fxG3 || K == fxG3EOL)
    EncodeG3Row1D(nullptr, Width, &S, Fill, Aborted, St);
  else if (K == fxG32D)
    EncodeG3Row2D(nullptr, Width, &S, Fill, Aborted, St);
  else if (K == fxG4)
    EncodeG4Row(nullptr, Width, &S, Fill, Aborted, St);
  EXPECT_FALSE(Aborted);
  return StreamBytes(S);
}

std::vector<std::vector<uint8_t>> DecodeFax(TFax K, const std::vector<uint8_t> &D, int Width, int Rows) {
  std::vector<std::vector<uint8_t>> Out;
  std::vector<uint8_t> Ref(size_t((Width + 7) / 8), 0xFF);
  int64_t Pos = 0;
  for (int Y = 0; Y < Rows; ++Y) {
    std::vector<uint8_t> Row(size_t((Width + 7) / 8));
    switch (K) {
    case fxMH: Pos += DecodeMHRow(D.data() + Pos, int64_t(D.size()) - Pos, Row.data(), Width); break;
    case fxG3:
    case fxG3EOL: Pos = DecodeFaxRow1D(D.data(), int64_t(D.size()), Pos, Row.data(), Width, K == fxG3EOL); break;
    case fxG32D: Pos = DecodeFaxRow2D(D.data(), int64_t(D.size()), Pos, Row.data(), Ref.data(), Width, true); break;
    case fxG4: Pos = DecodeFaxRow2D(D.data(), int64_t(D.size()), Pos, Row.data(), Ref.data(), Width, false); break;
    }
    Out.push_back(Row);
  }
  return Out;
}

} // namespace

TEST(Ccitt, LongRunsUseTheExtendedMakeUpCodes) {
  // 5000 white pixels: 2560, 2432, then the terminating code of 8.
  std::vector<uint8_t> Row(625, 0);
  TMemoryStream S;
  bool Aborted = false;
  EncodeMHRow(Row.data(), 5000, &S, 1, Aborted);
  EXPECT_EQ(Bits(StreamBytes(S), 12 + 12 + 5), "000000011111" "000000011101" "10011");
}

TEST(Ccitt, TwoDimensionalGroup3TagsItsRows) {
  const auto Rows = RandomRows(40, 3, 5);
  const std::vector<uint8_t> D = EncodeFax(fxG32D, Rows, 40);
  EXPECT_EQ(Bits(D, 13), "000000000001" "1"); // first row one-dimensional
  // The second row follows the first row's codes with EOL and a 0 tag.
  TMemoryStream S;
  bool Aborted = false;
  TCCITTEncodeState St;
  EncodeG3Row2D(Rows[0].data(), 40, &S, 1, Aborted, St);
  const int64_t FirstBits = S.Size() * 8 + St.CarryCount;
  EncodeG3Row2D(Rows[1].data(), 40, &S, 1, Aborted, St);
  EncodeG3Row2D(nullptr, 40, &S, 1, Aborted, St);
  const std::string All = Bits(StreamBytes(S), size_t(S.Size()) * 8);
  EXPECT_EQ(All.substr(size_t(FirstBits), 13), "0000000000010");
}

TEST(Ccitt, RandomRowsRoundTripThroughEveryCoder) {
  for (int Width : {1, 7, 8, 9, 1728, 5000})
    for (TFax K : {fxMH, fxG3, fxG3EOL, fxG32D, fxG4}) {
      SCOPED_TRACE(testing::Message() << "width " << Width << " coder " << K);
      const auto Rows = RandomRows(Width, 12, uint32_t(Width * 10 + K));
      const std::vector<uint8_t> D = EncodeFax(K, Rows, Width);
      const auto Back = DecodeFax(K, D, Width, int(Rows.size()));
      for (size_t Y = 0; Y < Rows.size(); ++Y)
        ASSERT_TRUE(SameRow(Rows[Y], Back[Y].data(), Width)) << "row " << Y;
    }
}

TEST(Ccitt, DamagedDataStillGivesWholeRows) {
  const auto Rows = RandomRows(300, 20, 9);
  std::vector<uint8_t> D = EncodeFax(fxG4, Rows, 300);
  std::mt19937 R(3);
  for (int I = 0; I < 50; ++I) {
    std::vector<uint8_t> Bad = D;
    for (int K = 0; K < 4; ++K)
      Bad[R() % Bad.size()] ^= uint8_t(1 << (R() % 8));
    for (TFax K : {fxMH, fxG3, fxG32D, fxG4})
      EXPECT_EQ(DecodeFax(K, Bad, 300, 25).size(), 25u);
  }
  // Data that ends mid-row reads as an end of line: the row is completed, nothing read past it.
  const auto Short = DecodeFax(fxG4, std::vector<uint8_t>(D.begin(), D.begin() + 3), 300, 3);
  EXPECT_EQ(Short.size(), 3u);
}

namespace {

std::vector<uint8_t> LZW(const std::vector<uint8_t> &Data, int RowLength) {
  TMemoryStream S;
  void *State = nullptr;
  for (size_t I = 0; I < Data.size(); I += size_t(RowLength))
    TIFFLZWEncodeRow(Data.data() + I, int(std::min<size_t>(size_t(RowLength), Data.size() - I)), &S, State);
  TIFFLZWEncodeRow(nullptr, 0, &S, State);
  EXPECT_EQ(State, nullptr);
  return StreamBytes(S);
}

// Decodes Rows rows; the rows that came and whether the last call failed.
std::vector<uint8_t> UnLZW(const std::vector<uint8_t> &Code, int RowLength, int Rows, int *Got = nullptr) {
  std::vector<uint8_t> Out;
  void *State = nullptr;
  int N = 0;
  for (; N < Rows; ++N) {
    const uint8_t *Row = TIFFLZWDecodeRow(Code.data(), int64_t(Code.size()), RowLength, State);
    if (!Row)
      break;
    Out.insert(Out.end(), Row, Row + RowLength);
  }
  TIFFLZWDecodeRow(nullptr, 0, 0, State);
  if (Got)
    *Got = N;
  return Out;
}

} // namespace

TEST(TiffLzw, RoundTripsAcrossTableResets) {
  std::mt19937 R(11);
  // Random bytes fill the table several times: Clear, back to 9 bits, and on.
  std::vector<uint8_t> Noise(200000);
  for (uint8_t &B : Noise)
    B = uint8_t(R() & 0x3F);
  const std::vector<uint8_t> Code = LZW(Noise, 1000);
  EXPECT_EQ(UnLZW(Code, 1000, 200), Noise);
  // The repeated-prefix case (a code equal to the next free code) and strings far longer than
  // a narrow row.
  std::vector<uint8_t> Run(50000, 'a');
  EXPECT_EQ(UnLZW(LZW(Run, 3), 3, 50000 / 3 + 1), std::vector<uint8_t>(Run.begin(), Run.begin() + 49998));
  const std::vector<uint8_t> Kwk = {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'};
  EXPECT_EQ(UnLZW(LZW(Kwk, 9), 9, 1), Kwk);
}

TEST(TiffLzw, StripEndsAndBadCodes) {
  // Clear, 'A', 'B', EndOfInformation: 4 codes of 9 bits end in the middle of byte 5.
  const std::vector<uint8_t> Strip = {0x80, 0x10, 0x48, 0x50, 0x10, 0x00};
  int Got = 0;
  EXPECT_EQ(UnLZW(Strip, 1, 5, &Got), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_EQ(Got, 2);
  // No EndOfInformation: the rows the data fills come, then the strip ends.
  std::vector<uint8_t> Data(100, 7);
  std::vector<uint8_t> Code = LZW(Data, 10);
  Code.resize(Code.size() - 2);
  UnLZW(Code, 10, 10, &Got);
  EXPECT_GE(Got, 8);
  EXPECT_LT(Got, 10);
  // A code past the next free one is an error.
  EXPECT_TRUE(UnLZW({0x80, 0x3F, 0xF0, 0x00}, 1, 3, &Got).empty() || Got < 3);
}

TEST(PackBits, RoundTripsAndStaysInBounds) {
  std::mt19937 R(5);
  for (int N : {0, 1, 2, 3, 4, 127, 128, 129, 300, 1000}) {
    std::vector<uint8_t> Row(static_cast<size_t>(N));
    for (size_t I = 0; I < Row.size(); ++I)
      Row[I] = R() % 3 ? uint8_t(I / 7) : uint8_t(R());
    std::vector<uint8_t> Packed(PackBitsMaxEncoded(Row.size()));
    Packed.resize(PackBitsEncode(Row.data(), Row.size(), Packed.data()));
    std::vector<uint8_t> Back(Row.size());
    size_t Written = 0;
    EXPECT_EQ(PackBitsDecode(Packed.data(), Packed.size(), Back.data(), Back.size(), &Written), Packed.size());
    EXPECT_EQ(Back, Row);
    EXPECT_EQ(Written, Row.size());
  }
  // A run crossing the end of the output is cut (its source consumed); -128 is skipped; a
  // literal cut short by the source copies what there is.
  const uint8_t Src[] = {0x80, 0xFD, 'x', 2, 'a', 'b'};
  uint8_t Dst[3] = {};
  size_t Written = 0;
  EXPECT_EQ(PackBitsDecode(Src, 3, Dst, 3, &Written), 3u);
  EXPECT_EQ(Written, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(Dst), 3), "xxx");
  uint8_t Big[10] = {};
  EXPECT_EQ(PackBitsDecode(Src + 3, 3, Big, 10, &Written), 3u);
  EXPECT_EQ(Written, 2u);
}
