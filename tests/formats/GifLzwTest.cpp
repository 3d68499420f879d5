// The GIF LZW codec of the I/O engine: round trips through giflib and the decoder's rules for
// odd data.

#include <gtest/gtest.h>

#include "GifFixture.h"
#include "formats/gif/giflzw.h"

using namespace giffix;

namespace {

struct TDecode {
  Bytes Pixels;
  int64_t Position = 0;
};

// Our decode of Lzw (then After) into W x H pixels preset to 0xEE.
TDecode Decode(const Bytes &Lzw, int W, int H, bool Interlaced = false, const Bytes &After = {}) {
  TMemoryStream S;
  Write(S, Lzw);
  Write(S, After);
  S.SetPosition(0);
  TDecode D;
  D.Pixels.assign(size_t(W) * size_t(H), 0xEE);
  GIFLZWDecode(&S, H, W, D.Pixels.data(), Interlaced);
  D.Position = S.Position();
  return D;
}

Bytes Encode(Bytes Pixels, int W, int H, int Bits, bool Interlaced) {
  TMemoryStream S;
  GIFLZWEncode(&S, H, W, Bits, Pixels.data(), Interlaced);
  return ToBytes(StreamBytes(S));
}

} // namespace

TEST(GifLzw, RoundTripsThroughOurDecoderAndGiflib) {
  struct {
    int W, H, Bits;
    bool Interlaced;
  } Cases[] = {{1, 1, 1, false},   {5, 3, 1, true},     {7, 9, 2, true},
               {16, 1, 3, false},  {1, 8, 4, true},     {33, 17, 5, false},
               {64, 64, 6, false}, {301, 199, 8, true}, {640, 480, 7, false}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << "x" << C.H << " bits " << C.Bits << " interlaced "
                                    << C.Interlaced);
    const Bytes Pixels = Indexes(C.W, C.H, 1 << C.Bits, C.W + C.Bits);
    const Bytes Lzw = Encode(Pixels, C.W, C.H, C.Bits, C.Interlaced);
    EXPECT_EQ(Lzw[0], std::max(2, C.Bits)); // a 1-bit image is written with code size 2
    const TDecode D = Decode(Lzw, C.W, C.H, C.Interlaced, {0x3B});
    EXPECT_EQ(D.Pixels, Pixels);
    EXPECT_EQ(D.Position, int64_t(Lzw.size())); // after the terminator
    const TDecodedGif G = DecodeGif(HandMade(C.W, C.H, Lzw, std::max(1, C.Bits), "GIF89a", C.Interlaced));
    ASSERT_EQ(G.Frames.size(), 1u);
    EXPECT_EQ(G.Frames[0].Pixels, Pixels);
  }
}

TEST(GifLzw, InterlacedFramesOfOneToNineRows) {
  for (int H = 1; H <= 9; ++H) {
    const Bytes Pixels = Indexes(3, H, 4, H);
    // Rows in the data in pass order: 0, 8; 4; 2, 6; 1, 3, 5, 7.
    Bytes Ordered;
    for (int Pass : {0, 1, 2, 3})
      for (int Y = (int[]){0, 4, 2, 1}[Pass]; Y < H; Y += (int[]){8, 8, 4, 2}[Pass])
        Ordered.insert(Ordered.end(), Pixels.begin() + Y * 3, Pixels.begin() + Y * 3 + 3);
    const Bytes Lzw = ReferenceLzw(Ordered, 2);
    EXPECT_EQ(Decode(Lzw, 3, H, true).Pixels, Pixels) << H;
    EXPECT_EQ(ReferenceDecode(Encode(Pixels, 3, H, 2, true)), Ordered) << H;
  }
}

TEST(GifLzw, EncoderClearsWhenTheTableIsFull) {
  const Bytes Pixels = Indexes(400, 300, 256, 3);
  int Clears = 0;
  EXPECT_EQ(ReferenceDecode(Encode(Pixels, 400, 300, 8, false), &Clears), Pixels);
  EXPECT_GT(Clears, 0);
}

TEST(GifLzw, DecoderRules) {
  // Code size 2: clear 4, end 5; codes are 3 bits wide until the table reaches 8 entries, which
  // happens on the fourth code after a clear.
  auto Codes = [](std::initializer_list<std::pair<int, int>> L) {
    TCodeWriter W(2);
    for (auto [Code, Width] : L)
      W.Put(Code, Width);
    return W;
  };
  struct {
    const char *Name;
    Bytes Lzw;
    int W;
    bool Ok;
    Bytes Pixels; // when Ok
  } Cases[] = {
      {"plain", Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}).Data(), 5, true, {1, 2, 1, 2, 0xEE}},
      {"several clears act as one",
       Codes({{4, 3}, {4, 3}, {4, 3}, {1, 3}, {2, 3}, {5, 3}}).Data(),
       2,
       true,
       {1, 2}},
      {"no end code keeps what was decoded",
       Codes({{4, 3}, {1, 3}, {2, 3}, {1, 3}, {2, 4}}).Data(),
       5,
       true,
       {1, 2, 1, 2, 0xEE}},
      {"bytes after the end code", Codes({{4, 3}, {1, 3}, {2, 3}, {5, 3}}).Byte(0).Data(), 2, false, {}},
      {"a code past the next free one", Codes({{4, 3}, {1, 3}, {7, 3}}).Data(), 3, false, {}},
      {"code size 1", ReferenceLzw({0, 1, 1, 0}, 1), 4, false, {}},
      {"code size 10", ReferenceLzw({0, 1, 1, 0}, 10), 4, false, {}},
      {"no data", Bytes{2, 0}, 2, true, {0xEE, 0xEE}},
      {"pixels past the frame are dropped",
       Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {6, 4}, {5, 4}}).Data(),
       3,
       true,
       {1, 2, 1}},
      {"zero width", Codes({{4, 3}, {1, 3}, {5, 3}}).Data(), 0, true, {}},
  };
  for (auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TDecode D = Decode(C.Lzw, C.W, 1, false, {0x3B});
    if (C.Ok) {
      EXPECT_EQ(D.Position, int64_t(C.Lzw.size()));
      EXPECT_EQ(D.Pixels, C.Pixels);
    } else {
      EXPECT_EQ(D.Position, 0);
    }
  }
}

TEST(GifLzw, FullTableWithoutClearIsKeptUntilTheNextClear) {
  // Valid GIF: after code 4095 the table stays full for 300 more codes before the clear.
  const Bytes Pixels = Indexes(500, 400, 256, 9);
  const Bytes Lzw = ReferenceLzw(Pixels, 8, 300);
  const TDecode D = Decode(Lzw, 500, 400);
  EXPECT_EQ(D.Position, int64_t(Lzw.size()));
  EXPECT_EQ(D.Pixels, Pixels);
  EXPECT_EQ(DecodeGif(HandMade(500, 400, Lzw, 8)).Frames[0].Pixels, Pixels);
}
