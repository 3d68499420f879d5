// The PNG reader over files made by libpng in every colour type and depth, its transparency,
// chunks and damage; the writer's files read back by plain libpng.

#include <zlib.h>

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/png/pngfilt.h"
#include "formats/png/pngfilt_p.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxMask.h"

using namespace codecfix;

namespace {

// A pixel as the tests compare it. Alpha starts at 255, so colour types without transparency come
// out opaque without further work, and the defaulted comparison lets whole vectors of pixels go
// through EXPECT_EQ.
struct TRGBA {
  uint8_t R = 0, G = 0, B = 0, A = 255;
  bool operator==(const TRGBA &) const = default;
};

// Samples of every pixel (channel values at the file's depth) packed into PNG rows, and the
// pixels a reader should give.
struct TPngImage {
  // The layout with the palette filled in by Make. Palette images must be encoded from this copy,
  // since the caller's own layout may still have an empty palette.
  TPngLayout Layout;
  Bytes Rows;
  std::vector<TRGBA> Want;
  // Kept at the file's full depth, not cut to 8 bits, so that a transparent colour can be taken
  // from them exactly.
  int First[4] = {}; // the samples of pixel (0, 0)
};

// Samples per pixel in the file. Grey and palette both fall to the default, as a palette pixel is
// one index.
int Channels(int ColorType) {
  switch (ColorType) {
  case PNG_COLOR_TYPE_RGB: return 3;
  case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
  case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
  default: return 1;
  }
}

// Brings a sample to 8 bits: 16-bit values keep their high byte, smaller depths are stretched so
// that the maximum becomes 255. At 2 bits the value 1 gives 1 * 255 / 3 = 85.
uint8_t To8(int V, int Depth) {
  return Depth == 16 ? uint8_t(V >> 8) : Depth == 8 ? uint8_t(V) : uint8_t(V * 255 / ((1 << Depth) - 1));
}

// Draws random samples and works out the expected pixels beside the packed rows, without going
// through any PNG code. The result depends only on the layout and the seed. The transparency
// fields do not influence the draws, so a second call with the same seed and a new transparent
// colour repeats the same samples.
TPngImage Make(TPngLayout S, int Seed) {
  TPngImage I;
  const int C = Channels(S.ColorType);
  const int Max = (1 << S.Depth) - 1;
  uint32_t R = uint32_t(Seed) * 747796405u + 1;
  // A value from 0 to Limit inclusive. The low 8 bits of the state are dropped because in a
  // generator that wraps at a power of two they repeat after short periods.
  auto Next = [&R](int Limit) {
    R = R * 1103515245u + 12345u;
    return int((R >> 8) % uint32_t(Limit + 1));
  };
  // Fills all 1 << Depth entries, so any index drawn below is valid. A palette given by the caller
  // must be as long, since the indices are drawn over the full range of the depth.
  if (S.ColorType == PNG_COLOR_TYPE_PALETTE && S.Palette.empty())
    for (int K = 0; K <= Max; ++K)
      S.Palette.push_back(png_color{png_byte(Next(255)), png_byte(Next(255)), png_byte(Next(255))});
  // Rows begin on a byte boundary, so the bits are rounded up: 13 pixels of 2 bits are 26 bits,
  // (26 + 7) / 8 = 4 bytes. No filter byte is included.
  const size_t Stride = (size_t(S.W) * C * S.Depth + 7) / 8;
  // The zero fill matters: samples of 8 bits or less are ORed into their byte.
  I.Rows.assign(Stride * S.H, 0);
  for (int Y = 0; Y < S.H; ++Y)
    for (int X = 0; X < S.W; ++X) {
      int V[4] = {};
      for (int K = 0; K < C; ++K) {
        V[K] = Next(Max);
        const size_t Bit = (size_t(X) * C + K) * S.Depth;
        uint8_t *Row = I.Rows.data() + Stride * Y;
        if (S.Depth == 16) {
          // PNG stores 16-bit samples with the high byte first.
          Row[Bit / 8] = uint8_t(V[K] >> 8);
          Row[Bit / 8 + 1] = uint8_t(V[K]);
        } else {
          // The leftmost pixel takes the highest bits. At depth 2 the second pixel has Bit = 2 and
          // shifts by 8 - 2 - 2 = 4, so the value 3 adds 0x30. At depth 8 the shift is 0.
          Row[Bit / 8] |= uint8_t(V[K] << (8 - S.Depth - Bit % 8));
        }
      }
      if (X == 0 && Y == 0)
        std::copy(V, V + 4, I.First);
      TRGBA P;
      switch (S.ColorType) {
      case PNG_COLOR_TYPE_GRAY:
        P.R = P.G = P.B = To8(V[0], S.Depth);
        // Compared at the file's depth. After To8 two different 16-bit greys with the same high
        // byte would both seem transparent.
        if (S.TrnsColor && V[0] == S.Trns.gray)
          P.A = 0;
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        P.R = P.G = P.B = To8(V[0], S.Depth);
        P.A = To8(V[1], S.Depth);
        break;
      case PNG_COLOR_TYPE_PALETTE:
        P.R = S.Palette[V[0]].red, P.G = S.Palette[V[0]].green, P.B = S.Palette[V[0]].blue;
        // The transparency list may be shorter than the palette; indices past its end stay opaque.
        if (V[0] < int(S.TrnsAlpha.size()))
          P.A = S.TrnsAlpha[V[0]];
        break;
      default:
        P.R = To8(V[0], S.Depth), P.G = To8(V[1], S.Depth), P.B = To8(V[2], S.Depth);
        if (C == 4)
          P.A = To8(V[3], S.Depth);
        if (S.TrnsColor && V[0] == S.Trns.red && V[1] == S.Trns.green && V[2] == S.Trns.blue)
          P.A = 0;
      }
      I.Want.push_back(P);
    }
  // Stored last, so that it carries the palette generated above.
  I.Layout = S;
  return I;
}

// Flattens a bitmap in the row order Make uses for Want. GetPixelAsRGB hides the pixel format, so
// bit, grey and palette bitmaps compare the same way, and a bitmap without an alpha channel counts
// as opaque.
std::vector<TRGBA> PixelsOf(TPxBitmap &B) {
  std::vector<TRGBA> Out;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelAsRGB(X, Y);
      Out.push_back(
          TRGBA{P.r, P.g, P.b, B.HasAlphaChannel() ? B.GetAlphaChannel()->GetPixel8(X, Y) : uint8_t(255)});
    }
  return Out;
}

void ReadDirect(const QByteArray &Data, TPxBitmap &B, TIOParamsVals &P, std::atomic<bool> &Aborted,
                std::unique_ptr<TPxMask> &Mask, bool IgnoreAlpha = false, TIOProgressState *Pr = nullptr) {
  // Cleared on each call, so one flag can serve several reads and afterwards tells only about the
  // last one.
  Aborted = false;
  TIOProgressState Own;
  // A caller's progress state is used in place so that its callback fires. It keeps pointing at
  // Aborted after the return, so the flag must live as long as the state is used.
  TIOProgressState &Progress = Pr ? *Pr : Own;
  Progress.Aborting = &Aborted;
  TMemoryStream S;
  S.WriteBuffer(Data.constData(), Data.size());
  // Writing left the position at the end; the reader starts from the current position.
  S.SetPosition(0);
  ReadPNGStream(&S, &B, P, Progress, false, Mask, IgnoreAlpha);
}

// A chunk with its CRC.
QByteArray Chunk(const char *Type, const QByteArray &Data) {
  QByteArray B;
  // The length field counts the data alone, without type and CRC, and is written high byte first.
  const uint32_t L = uint32_t(Data.size());
  B.append(char(L >> 24)).append(char(L >> 16)).append(char(L >> 8)).append(char(L));
  // The CRC covers type and data but not the length, which is why a length can be falsified later
  // while the CRC still matches the bytes.
  QByteArray TD = QByteArray(Type, 4) + Data;
  const uint32_t C = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(TD.constData()), uInt(TD.size())));
  B += TD;
  B.append(char(C >> 24)).append(char(C >> 16)).append(char(C >> 8)).append(char(C));
  return B;
}

// An IHDR with any values, legal or not, for headers libpng would refuse to write. The three
// closing zeros are compression method, filter method and no interlace.
QByteArray Ihdr(uint32_t W, uint32_t H, int Depth, int Type) {
  QByteArray D;
  for (uint32_t V : {W, H})
    D.append(char(V >> 24)).append(char(V >> 16)).append(char(V >> 8)).append(char(V));
  D.append(char(Depth)).append(char(Type)).append('\0').append('\0').append('\0');
  return Chunk("IHDR", D);
}

const QByteArray Signature("\x89PNG\r\n\x1A\n", 8);

} // namespace

// Runs 15 pairs of type and depth, each plain and interlaced, which makes 30 cases. Size, filter,
// level and IDAT size are derived from the case number instead of being crossed with everything.
TEST(PngRead, EveryColourTypeAndDepth) {
  struct TType {
    int ColorType;
    std::vector<int> Depths;
  };
  const std::vector<TType> Types = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                                    {PNG_COLOR_TYPE_RGB, {8, 16}},
                                    {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                                    {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                                    {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
  const int Filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
  int Case = 0;
  for (const TType &T : Types)
    for (int Depth : T.Depths)
      for (bool Interlace : {false, true}) {
        ++Case;
        TPngLayout S;
        S.ColorType = T.ColorType;
        S.Depth = Depth;
        S.Interlace = Interlace;
        // Widths stay within 1 to 40 and heights within 1 to 37, mostly off byte and Adam7 block
        // boundaries. Case 1 gives 8 x 12.
        S.W = 1 + (Case * 7) % 40;
        S.H = 1 + (Case * 11) % 37;
        // The steps 5, 2 and 3 share no factor, so over the 30 cases each combination of filter,
        // level and IDAT size occurs once. As the case number also alternates with Interlace,
        // level 0 always falls on plain files and level 9 on interlaced ones.
        S.Filter = Filters[Case % 5];
        S.Level = Case % 2 ? 0 : 9;
        S.IdatSize = Case % 3 == 0 ? 64 : 0;
        const TPngImage I = Make(S, Case);
        SCOPED_TRACE(testing::Message() << "type " << T.ColorType << " depth " << Depth << " interlace "
                                        << Interlace << " " << S.W << "x" << S.H);
        TEngine E;
        E.Load(EncodePng(I.Layout, I.Rows), ioPNG);
        ASSERT_FALSE(E.IO.AbortFlag());
        EXPECT_EQ(PixelsOf(E.B()), I.Want);
        // The parameters describe the file, not the bitmap: a 16-bit file reports 16 although its
        // pixels arrive as 8-bit samples.
        EXPECT_EQ(E.P().BITSPERSAMPLE, Depth);
        EXPECT_EQ(E.P().SAMPLESPERPIXEL, Channels(T.ColorType));
        EXPECT_EQ(E.P().PNG_INTERLACED, Interlace);
        // One-bit grey is the one kind that stays in bits by default; a one-bit palette is
        // expanded to 24 bits.
        const bool Mono = Depth == 1 && T.ColorType == PNG_COLOR_TYPE_GRAY;
        EXPECT_EQ(E.B().GetPixelFormat(), Mono ? px1Bit : pxRGB24);
        // An alpha type alone is not enough: a channel is expected only if at least one pixel is
        // not fully opaque.
        EXPECT_EQ(E.B().HasAlphaChannel(),
                  (T.ColorType & PNG_COLOR_MASK_ALPHA) != 0 &&
                      std::any_of(I.Want.begin(), I.Want.end(), [](const TRGBA &P) { return P.A != 255; }));
        if (T.ColorType == PNG_COLOR_TYPE_PALETTE) {
          // Stops here on a wrong count, before the first entry is read.
          ASSERT_EQ(E.P().COLORMAPCOUNT, 1 << Depth);
          EXPECT_EQ(E.P().ColorMap()[0],
                    PxBGR(I.Layout.Palette[0].red, I.Layout.Palette[0].green, I.Layout.Palette[0].blue));
        }
      }
}

// Each case is built twice with one seed: the first image tells which colour pixel (0, 0) has, the
// second declares that colour transparent and computes the expected alpha.
TEST(PngRead, EveryTransparencyBecomesAlpha) {
  struct TCase {
    const char *Name;
    std::function<void(TPngLayout &)> Setup;
  };
  // The colour values set here are placeholders for the TrnsColor cases, overwritten below by the
  // samples of pixel (0, 0). The palette cases use their TrnsAlpha lists as given.
  const std::vector<TCase> Cases = {
      {"grey 8", [](TPngLayout &S) { S.ColorType = PNG_COLOR_TYPE_GRAY, S.TrnsColor = true, S.Trns.gray = 7; }},
      {"grey 16", [](TPngLayout &S) { S.ColorType = PNG_COLOR_TYPE_GRAY, S.Depth = 16, S.TrnsColor = true; }},
      {"grey 2", [](TPngLayout &S) { S.ColorType = PNG_COLOR_TYPE_GRAY, S.Depth = 2, S.TrnsColor = true; }},
      {"grey 1", [](TPngLayout &S) { S.ColorType = PNG_COLOR_TYPE_GRAY, S.Depth = 1, S.TrnsColor = true; }},
      {"RGB 8", [](TPngLayout &S) { S.TrnsColor = true, S.Trns.red = 1, S.Trns.green = 2, S.Trns.blue = 3; }},
      {"RGB 16", [](TPngLayout &S) { S.Depth = 16, S.TrnsColor = true; }},
      {"palette, several entries",
       [](TPngLayout &S) {
         S.ColorType = PNG_COLOR_TYPE_PALETTE, S.Depth = 2, S.TrnsAlpha = {0, 128, 255, 10};
       }},
      {"palette 1 bit",
       [](TPngLayout &S) { S.ColorType = PNG_COLOR_TYPE_PALETTE, S.Depth = 1, S.TrnsAlpha = {0}; }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPngLayout S;
    S.W = 13, S.H = 9;
    C.Setup(S);
    // The transparent colour is the one of pixel (0, 0), so that it occurs.
    const TPngImage First = Make(S, 3);
    // Grey uses the first sample, RGB all three. For palette cases these fields have no effect on
    // Make, since TrnsColor is off.
    S.Trns.gray = png_uint_16(First.First[0]);
    S.Trns.red = png_uint_16(First.First[0]);
    S.Trns.green = png_uint_16(First.First[1]);
    S.Trns.blue = png_uint_16(First.First[2]);
    const TPngImage I = Make(S, 3);
    ASSERT_EQ(I.Want[0].A, S.TrnsColor || !S.TrnsAlpha.empty() ? I.Want[0].A : 255);
    TEngine E;
    E.Load(EncodePng(I.Layout, I.Rows), ioPNG);
    ASSERT_FALSE(E.IO.AbortFlag());
    // Holds even for one-bit grey, which would stay px1Bit if it had no transparent colour.
    EXPECT_EQ(E.B().GetPixelFormat(), pxRGB24);
    ASSERT_TRUE(E.B().HasAlphaChannel());
    EXPECT_EQ(PixelsOf(E.B()), I.Want);
  }
}

TEST(PngRead, NativeFormatsAndIgnoredAlpha) {
  TPngLayout S;
  S.W = 5, S.H = 4, S.ColorType = PNG_COLOR_TYPE_PALETTE, S.TrnsAlpha = {0, 0, 0};
  const TPngImage I = Make(S, 9);
  const QByteArray Png = EncodePng(I.Layout, I.Rows);
  TEngine N;
  // Stays set on N for the later loads in this test too.
  N.IO.SetNativePixelFormat(true);
  N.Load(Png, ioPNG);
  EXPECT_EQ(N.B().GetPixelFormat(), px8Palette);
  // The native format keeps the palette indices and gives no alpha channel, although the first
  // three entries are transparent.
  EXPECT_FALSE(N.B().HasAlphaChannel());
  // Want runs row by row, so pixel (2, 1) of a 5-wide image is entry 1 * 5 + 2 = 7.
  EXPECT_EQ(N.B().GetPixelAsRGB(2, 1), PxBGR(I.Want[7].R, I.Want[7].G, I.Want[7].B));

  TPngLayout G;
  G.ColorType = PNG_COLOR_TYPE_GRAY;
  const TPngImage GI = Make(G, 4);
  N.Load(EncodePng(GI.Layout, GI.Rows), ioPNG);
  EXPECT_EQ(N.B().GetPixelFormat(), px8Gray);

  // A black-and-white palette of one bit stays bits, whichever entry is white.
  TPngLayout BW;
  BW.W = 9, BW.H = 2, BW.ColorType = PNG_COLOR_TYPE_PALETTE, BW.Depth = 1;
  // White comes first, the reverse of one-bit grey where 0 is black. Comparing the pixels below
  // shows whether the colours survive the change to plain bits.
  BW.Palette = {png_color{255, 255, 255}, png_color{0, 0, 0}};
  const TPngImage BI = Make(BW, 8);
  N.Load(EncodePng(BI.Layout, BI.Rows), ioPNG);
  EXPECT_EQ(N.B().GetPixelFormat(), px1Bit);
  EXPECT_EQ(PixelsOf(N.B()), BI.Want);

  // IgnoreAlpha composites over the file's background.
  TPngLayout A;
  A.W = 2, A.H = 1, A.ColorType = PNG_COLOR_TYPE_RGB_ALPHA, A.Bkgd = true;
  A.Background.red = 0, A.Background.green = 0, A.Background.blue = 255;
  // Two red pixels as R, G, B, A: the first fully transparent, the second opaque. Over a blue
  // background the first must turn blue and the second stay red.
  const Bytes Rows = {255, 0, 0, 0, 255, 0, 0, 255};
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted;
  std::unique_ptr<TPxMask> Mask;
  ReadDirect(EncodePng(A, Rows), B, P, Aborted, Mask, true);
  // With alpha ignored the pixels are already blended, so no mask is handed out.
  EXPECT_FALSE(Mask);
  EXPECT_EQ(B.GetPixelRGB24(0, 0), PxBGR(0, 0, 255));
  EXPECT_EQ(B.GetPixelRGB24(1, 0), PxBGR(255, 0, 0));
  // The file's own background is also reported back through the parameters.
  EXPECT_EQ(P.PNG_BACKGROUND, PxBGR(0, 0, 255));
  // Without a bKGD: PNG_BACKGROUND.
  A.Bkgd = false;
  TIOParamsVals Q;
  // Here the parameter is an input: the caller's green takes the place of the missing chunk.
  Q.PNG_BACKGROUND = PxBGR(0, 255, 0);
  ReadDirect(EncodePng(A, Rows), B, Q, Aborted, Mask, true);
  EXPECT_EQ(B.GetPixelRGB24(0, 0), PxBGR(0, 255, 0));
}

TEST(PngRead, ChunksTextsAndResolution) {
  TPngLayout S;
  S.Gamma = 0.45455;
  // Pixels per metre times 0.0254 gives dpi: 2835 is 72.009 and 3937 is 99.9998, so the reader
  // must round; truncation would make the second 99.
  S.Phys = true, S.PpmX = 2835, S.PpmY = 3937;
  S.Bkgd = true;
  // tEXt holds Latin-1, so é is the single byte E9, whereas iTXt below holds UTF-8. Both must
  // arrive as the same kind of Unicode string.
  S.Texts = {{"Title", "caf\xE9"}};
  S.ZTexts = {{"Comment", QByteArray(200, 'z')}};
  S.ITexts = {{"Author", "\xC3\x9Cn\xC3\xAF \xE2\x9C\x93"}};
  const TPngImage I = Make(S, 5);
  TEngine E;
  E.Load(EncodePng(I.Layout, I.Rows), ioPNG);
  // The gamma and background chunks must not alter the stored colours in an ordinary read.
  EXPECT_EQ(PixelsOf(E.B()), I.Want);
  EXPECT_EQ(E.P().DPIX, 72);
  EXPECT_EQ(E.P().DPIY, 100);
  ASSERT_EQ(E.P().PNG_TEXTKEYS.Count(), 3);
  EXPECT_EQ(E.P().PNG_TEXTKEYS[0], "Title");
  EXPECT_EQ(E.P().PNG_TEXTVALUES[0], QString::fromUtf8("café"));
  EXPECT_EQ(E.P().PNG_TEXTVALUES[1], QString(200, QLatin1Char('z')));
  EXPECT_EQ(E.P().PNG_TEXTVALUES[2], QString::fromUtf8("Ünï ✓"));
  // pHYs in another unit: the default resolution.
  S.PhysUnit = PNG_RESOLUTION_UNKNOWN;
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted;
  std::unique_ptr<TPxMask> Mask;
  ReadDirect(EncodePng(S, I.Rows), B, P, Aborted, Mask);
  EXPECT_EQ(P.DPIX, DefaultDPIX);
}

// Progress is counted per row of every Adam7 pass, over the full height each time: 7 passes of 10
// rows make 70 calls, ending at 100.
TEST(PngRead, InterlacedProgressReachesOneHundred) {
  TPngLayout S;
  S.W = 9, S.H = 10, S.ColorType = PNG_COLOR_TYPE_RGB_ALPHA, S.Interlace = true;
  const TPngImage I = Make(S, 2);
  int Calls = 0, Last = -1;
  TIOProgressState Progress;
  Progress.OnProgress = [&](QObject *, int Per) {
    ++Calls;
    Last = Per;
  };
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted;
  std::unique_ptr<TPxMask> Mask;
  ReadDirect(EncodePng(S, I.Rows), B, P, Aborted, Mask, false, &Progress);
  EXPECT_EQ(Calls, 7 * 10);
  EXPECT_EQ(Last, 100);
  ASSERT_TRUE(Mask);
  // The reader returns alpha as a separate mask, so a direct caller has to copy it into the bitmap
  // before comparing.
  B.GetAlphaChannel()->CopyFromMask(Mask.get());
  EXPECT_EQ(PixelsOf(B), I.Want);
}

// Damage that prevents decoding must raise the flag, while damage after the rows must leave the
// whole picture and no flag. Chunks with texts are also checked for being kept or passed over.
TEST(PngRead, BrokenFiles) {
  TPngLayout S;
  S.W = 12, S.H = 12;
  const TPngImage I = Make(S, 6);
  const QByteArray Good = EncodePng(S, I.Rows);
  // The search finds the type field; the chunk starts 4 bytes earlier with its length.
  const int IdatAt = Good.indexOf("IDAT") - 4;
  const int IendAt = Good.indexOf("IEND") - 4;
  QByteArray BadCrc = Good;
  // Signature 8, length 4, type 4 and 13 bytes of data put the IHDR CRC at offsets 29 to 32;
  // flipping one bit there breaks it.
  BadCrc[29] = char(BadCrc[29] ^ 1); // last byte of the IHDR CRC
  // A chunk whose head declares 2 GiB, followed by a hundred bytes of it.
  auto Declaring = [](const char *Type) {
    // Built as a valid chunk first, then only the length is replaced by 0x7FFFFFFF, the largest
    // PNG permits.
    QByteArray C = Chunk(Type, QByteArray(100, 'a'));
    C.replace(0, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    return C;
  };
  // Inserts a well-formed chunk just ahead of the first IDAT, so the reader meets it before any
  // rows.
  auto Before = [&](const char *Type, const QByteArray &Data) {
    return Good.left(IdatAt) + Chunk(Type, Data) + Good.mid(IdatAt);
  };
  // Exactly the cap in size. The 4 bytes of Key, including the NUL that ends the keyword, push the
  // tEXt chunk over it.
  const QByteArray Long(int(PngAncillaryChunkMax), 'x');
  const QByteArray Key("Big\0", 4);
  // One byte over the cap once inflated, yet tiny when compressed, so the limit has to be applied
  // to the output and not merely to the chunk's size.
  const QByteArray Zeros(int(PngAncillaryChunkMax) + 1, '\0');
  // compressBound gives the worst-case size that compress2 needs as room; DeflatedSize then
  // returns the real size and the buffer is cut to it.
  QByteArray Deflated(int(compressBound(uLong(Zeros.size()))), '\0');
  uLongf DeflatedSize = uLongf(Deflated.size());
  compress2(reinterpret_cast<Bytef *>(Deflated.data()), &DeflatedSize,
            reinterpret_cast<const Bytef *>(Zeros.constData()), uLong(Zeros.size()), 9);
  Deflated.resize(int(DeflatedSize));
  // Aborts is the expected flag. Texts, the number of text entries that must be kept, is checked
  // only in cases that do not abort.
  struct TCase {
    const char *Name;
    QByteArray Data;
    bool Aborts;
    int Texts = 0;
  };
  // The size limits in numbers: 16000 x 16000 RGB needs 768 MB of rows, and deflate shrinks by
  // about 1032 to 1 at best, so some 744 KB of data would be required. Even at 1 bit the 32 MB of
  // rows need about 31 KB, far more than this 12 x 12 file holds.
  const std::vector<TCase> Cases = {
      {"bad signature", QByteArray("\x89PNX\r\n\x1A\n", 8) + Good.mid(8), true},
      {"bad CRC", BadCrc, true},
      {"RGB of 4 bits", Signature + Ihdr(4, 4, 4, 2) + Good.mid(IdatAt), true},
      {"colour type 5", Signature + Ihdr(4, 4, 8, 5) + Good.mid(IdatAt), true},
      {"no IDAT", Good.left(IdatAt) + Good.mid(IendAt), true},
      {"no IEND", Good.left(IendAt), false},
      {"huge IHDR", Signature + Ihdr(1000000, 1000000, 8, 2) + Chunk("IEND", {}), true},
      {"empty", QByteArray(), true},
      // Before the rows the file cannot go on past a chunk longer than the rest of it.
      {"tEXt of 2 GiB", Good.left(IdatAt) + Declaring("tEXt") + Good.mid(IdatAt), true},
      {"iCCP of 2 GiB", Good.left(IdatAt) + Declaring("iCCP") + Good.mid(IdatAt), true},
      {"unknown chunk of 2 GiB", Good.left(IdatAt) + Declaring("prVt") + Good.mid(IdatAt), true},
      {"iTXt of 2 GiB after the rows", Good.left(IendAt) + Declaring("iTXt") + Good.mid(IendAt), false},
      {"zTXt of 2 GiB after the rows", Good.left(IendAt) + Declaring("zTXt") + Good.mid(IendAt), false},
      // Chunks the file holds: read up to the cap, passed over above it.
      {"tEXt above the cap", Before("tEXt", Key + Long), false},
      {"tEXt of 1 MiB", Before("tEXt", Key + Long.left(1 << 20)), false, 1},
      {"zTXt inflating past the cap", Before("zTXt", QByteArray("Z\0\0", 3) + Deflated), false},
      // Past the pixel cap, and more than the rest of the file holds at deflate's best.
      {"100000 x 100000", Signature + Ihdr(100000, 100000, 8, 2) + Good.mid(IdatAt), true},
      {"16000 x 16000", Signature + Ihdr(16000, 16000, 8, 2) + Good.mid(IdatAt), true},
      {"16000 x 16000 of 1 bit", Signature + Ihdr(16000, 16000, 1, 0) + Good.mid(IdatAt), true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPxBitmap B;
    TIOParamsVals P;
    std::atomic<bool> Aborted;
    std::unique_ptr<TPxMask> Mask;
    ReadDirect(C.Data, B, P, Aborted, Mask);
    EXPECT_EQ(Aborted, C.Aborts);
    if (!C.Aborts) {
      EXPECT_EQ(PixelsOf(B), I.Want);
      EXPECT_EQ(P.PNG_TEXTKEYS.Count(), C.Texts);
    }
  }
  // Cut short: quietly the rows decoded so far.
  for (int N = 0; N < Good.size(); N += 5) {
    TPxBitmap B;
    TIOParamsVals P;
    std::atomic<bool> Aborted;
    std::unique_ptr<TPxMask> Mask;
    ReadDirect(Good.left(N), B, P, Aborted, Mask);
    // Past the length and type of the first IDAT a cut must not raise the flag. Shorter prefixes
    // are still read, but their flag is left unchecked.
    if (N > IdatAt + 8) {
      EXPECT_FALSE(Aborted) << N;
    }
  }
}

TEST(PngRead, ImageDataInOneLargeChunk) {
  // A single IDAT larger than the ancillary cap: image data is never held to it.
  const int W = 1800, H = 1800;
  // Each row is a filter byte plus 3 * 1800 colour bytes, 5401 in all. The zero fill leaves every
  // filter byte at 0, no filter, so the pixel bytes stand as they are.
  QByteArray Raw((3 * W + 1) * H, '\0');
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < 3 * W; ++X)
      Raw[(3 * W + 1) * Y + 1 + X] = char((X * 7 + Y * 13) >> 2);
  QByteArray Stored(int(compressBound(uLong(Raw.size()))), '\0');
  uLongf Size = uLongf(Stored.size());
  // Level 0 stores without compressing, which keeps the chunk at about 9.7 MB.
  compress2(reinterpret_cast<Bytef *>(Stored.data()), &Size, reinterpret_cast<const Bytef *>(Raw.constData()),
            uLong(Raw.size()), 0);
  Stored.resize(int(Size));
  // Guards the premise: if the cap grew beyond this chunk, the test would no longer show anything.
  ASSERT_GT(Stored.size(), PngAncillaryChunkMax);
  TPxBitmap B;
  TIOParamsVals P;
  std::atomic<bool> Aborted;
  std::unique_ptr<TPxMask> Mask;
  ReadDirect(Signature + Ihdr(W, H, 8, 2) + Chunk("IDAT", Stored) + Chunk("IEND", {}), B, P, Aborted, Mask);
  EXPECT_FALSE(Aborted);
  ASSERT_EQ(B.GetWidth(), W);
  ASSERT_EQ(B.GetHeight(), H);
  // The last pixel proves that the data was read to its end. Its red byte has X = 5397 and Y =
  // 1799: (37779 + 23387) >> 2 = 15291, which is 187 in 8 bits; green and blue are 189 and 191.
  EXPECT_EQ(B.GetPixelAsRGB(W - 1, H - 1), PxBGR(uint8_t((3 * (W - 1) * 7 + (H - 1) * 13) >> 2),
                                                  uint8_t(((3 * (W - 1) + 1) * 7 + (H - 1) * 13) >> 2),
                                                  uint8_t(((3 * (W - 1) + 2) * 7 + (H - 1) * 13) >> 2)));
}

TEST(PngWrite, FilesAsPlainLibpngSeesThem) {
  // A 6x4 image with four colours and a partly transparent alpha channel.
  auto Source = [](TPxBitmap &B, bool WithAlpha) {
    // The colours run in diagonals, so pixel (0, 0) is red and (1, 0) green. With alpha, that
    // green pixel is the fully transparent one.
    B.Allocate(6, 4, pxRGB24);
    const TPxPixelBGR24 C[4] = {PxBGR(255, 0, 0), PxBGR(0, 200, 0), PxBGR(10, 20, 30), PxBGR(255, 255, 255)};
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < 6; ++X)
        *B.GetPixelRGB24Address(X, Y) = C[(X + Y) % 4];
    if (WithAlpha)
      B.GetAlphaChannel()->SetPixel8(1, 0, 0);
  };
  {
    SCOPED_TRACE("RGB");
    TEngine E;
    Source(E.B(), false);
    E.P().SAMPLESPERPIXEL = 3;
    // 72 dpi divided by 0.0254 is 2834.6 pixels per metre, rounded to the 2835 expected below.
    E.P().DPIX = E.P().DPIY = 72;
    E.P().PNG_BACKGROUND = PxBGR(1, 2, 3);
    E.P().PNG_TEXTKEYS.Add("Title");
    E.P().PNG_TEXTVALUES.Add(QString::fromUtf8("café"));
    E.P().PNG_TEXTKEYS.Add("Author");
    E.P().PNG_TEXTVALUES.Add(QString::fromUtf8("Ünï ✓"));
    // PNG requires a keyword, so this entry must be dropped, leaving two texts.
    E.P().PNG_TEXTKEYS.Add("");
    E.P().PNG_TEXTVALUES.Add("no key");
    const TPngRead R = DecodePng(E.Save(ioPNG));
    ASSERT_FALSE(E.IO.AbortFlag());
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(R.Depth, 8);
    EXPECT_EQ(R.Rows[3], 0); // pixel 1: green, as R, G, B
    EXPECT_EQ(R.Rows[4], 200);
    EXPECT_TRUE(R.HasPhys);
    EXPECT_EQ(R.PpmX, 2835u);
    EXPECT_TRUE(R.HasBkgd);
    EXPECT_EQ(R.Background.red, 1);
    EXPECT_EQ(R.Background.blue, 3);
    ASSERT_EQ(R.Texts.size(), 2u);
    // Text that fits Latin-1 is written as tEXt; the check mark in the second does not fit, so
    // that one becomes iTXt in UTF-8.
    EXPECT_EQ(R.Texts[0].second, "caf\xE9");
    EXPECT_EQ(R.TextCompression[0], PNG_TEXT_COMPRESSION_NONE);
    EXPECT_EQ(R.Texts[1].second, "\xC3\x9Cn\xC3\xAF \xE2\x9C\x93");
    EXPECT_EQ(R.TextCompression[1], PNG_ITXT_COMPRESSION_NONE);
  }
  {
    SCOPED_TRACE("RGBA, interlaced");
    TEngine E;
    Source(E.B(), true);
    E.P().SAMPLESPERPIXEL = 4;
    E.P().PNG_INTERLACED = true;
    const QByteArray Png = E.Save(ioPNG);
    const TPngRead R = DecodePng(Png);
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(R.Interlace, PNG_INTERLACE_ADAM7);
    // Four bytes per pixel put the alpha of pixel 1 at 1 * 4 + 3 = 7; offset 3 is that of pixel 0.
    EXPECT_EQ(R.Rows[7], 0);
    EXPECT_EQ(R.Rows[3], 255);
    TEngine Back;
    Back.Load(Png, ioPNG);
    EXPECT_EQ(PixelsOf(Back.B()), PixelsOf(E.B()));
  }
  {
    SCOPED_TRACE("palette with transparent entry 0");
    TEngine E;
    Source(E.B(), true);
    E.P().SAMPLESPERPIXEL = 1;
    E.P().BITSPERSAMPLE = 8;
    E.P().PNG_BACKGROUND = PxBGR(9, 9, 9);
    const TPngRead R = DecodePng(E.Save(ioPNG));
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_PALETTE);
    // Entry 0 is reserved for transparent pixels and carries the background colour. A transparency
    // list of one entry is enough, as PNG treats the entries after it as opaque.
    ASSERT_EQ(R.Palette.size(), 256u);
    EXPECT_EQ(R.Palette[0].red, 9);
    ASSERT_EQ(R.TrnsAlpha.size(), 1u);
    EXPECT_EQ(R.TrnsAlpha[0], 0);
    EXPECT_EQ(R.Rows[1], 0);
    // An opaque pixel must not land on entry 0, or it would vanish.
    EXPECT_NE(R.Rows[0], 0);
    const png_color P0 = R.Palette[R.Rows[0]];
    EXPECT_EQ(P0.red, 255);
    EXPECT_EQ(P0.green, 0);
    EXPECT_TRUE(R.HasBkgd);
    EXPECT_EQ(R.Background.index, 0); // a background the image lacks: entry 0 holds it
    // A background the image holds: its opaque entry, past the transparent one.
    E.P().PNG_BACKGROUND = PxBGR(10, 20, 30);
    const TPngRead R2 = DecodePng(E.Save(ioPNG));
    ASSERT_TRUE(R2.HasBkgd);
    // Pointing at entry 0 would still give the right colour but name the transparent entry.
    ASSERT_GE(R2.Background.index, 1);
    const png_color B = R2.Palette[R2.Background.index];
    EXPECT_EQ(B.red, 10);
    EXPECT_EQ(B.blue, 30);
  }
  {
    SCOPED_TRACE("many colours: the background's own entry, else the quantizer's");
    TEngine E;
    // 24 x 16 gives 384 distinct colours, more than the 256 a palette can hold, so the quantizer
    // has to merge some.
    E.B().Allocate(24, 16, pxRGB24);
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 24; ++X)
        *E.B().GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 10 + 3), uint8_t(Y * 15 + 3), uint8_t((X + Y) * 5 + 3));
    E.P().SAMPLESPERPIXEL = 1;
    E.P().BITSPERSAMPLE = 8;
    // At X = 5, Y = 5: 5 * 10 + 3 = 53, 5 * 15 + 3 = 78 and 10 * 5 + 3 = 53. The background must
    // get the same index as that pixel, read from row 5 below.
    E.P().PNG_BACKGROUND = PxBGR(53, 78, 53); // pixel (5, 5)
    const TPngRead R = DecodePng(E.Save(ioPNG));
    ASSERT_EQ(R.ColorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_TRUE(R.HasBkgd);
    EXPECT_EQ(R.Background.index, R.Rows[5 * R.Stride + 5]);
  }
  {
    SCOPED_TRACE("grey through the quantizer");
    TEngine E;
    E.B().Allocate(4, 2, pxRGB24);
    for (int X = 0; X < 4; ++X)
      *E.B().GetPixelRGB24Address(X, 1) = PxBGR(uint8_t(X * 60), uint8_t(X * 60), uint8_t(X * 60));
    E.P().SAMPLESPERPIXEL = 1;
    E.P().BITSPERSAMPLE = 4; // becomes 8
    E.P().PNG_BACKGROUND = PxBGR(255, 0, 0);
    const TPngRead R = DecodePng(E.Save(ioPNG));
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(R.Depth, 8);
    // Row 1, pixel 3: 3 * 60 = 180, unchanged by the quantizer.
    EXPECT_EQ(R.Rows[R.Stride + 3], 180);
    EXPECT_EQ(R.Background.gray, PixelToGray(0xFF0000));
    // The writer puts the depth it really used back into the parameters.
    EXPECT_EQ(E.P().BITSPERSAMPLE, 8);
  }
  {
    SCOPED_TRACE("1 bit");
    TEngine E;
    E.B().Allocate(10, 2, pxRGB24);
    E.B().Fill(0xFFFFFF);
    *E.B().GetPixelRGB24Address(0, 0) = PxBGR(0, 0, 80);
    E.P().SAMPLESPERPIXEL = 1;
    E.P().BITSPERSAMPLE = 1;
    const TPngRead R = DecodePng(E.Save(ioPNG));
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(R.Depth, 1);
    // Pixel 0 is the top bit, so one dark pixel followed by seven white ones is 0111 1111.
    EXPECT_EQ(R.Rows[0], 0x7F); // the darker colour is 0
    // Ten pixels leave two bits in the second byte; the other six are padding and are masked out.
    EXPECT_EQ(R.Rows[1] & 0xC0, 0xC0);
  }
  {
    SCOPED_TRACE("1-bit bitmap with 3 samples");
    TEngine E;
    E.B().Allocate(9, 3, px1Bit);
    E.B().SetPixel1Bit(2, 1, true);
    E.P().SAMPLESPERPIXEL = 3;
    const TPngRead R = DecodePng(E.Save(ioPNG));
    EXPECT_EQ(R.ColorType, PNG_COLOR_TYPE_RGB);
    // Pixel (2, 1) starts at 2 * 3 = 6 within row 1; offset 3 is its black neighbour.
    EXPECT_EQ(R.Rows[R.Stride + 6], 255);
    EXPECT_EQ(R.Rows[R.Stride + 3], 0);
    // The wider samples are made for the file alone; the source bitmap must not be converted.
    EXPECT_EQ(E.B().GetPixelFormat(), px1Bit);
  }
}

TEST(PngWrite, FilterAndLevel) {
  // The filter byte of every row and the size of the compressed data.
  auto RowFilters = [](const QByteArray &Png) {
    QByteArray Z;
    int P = 8;
    while (P + 8 <= Png.size()) {
      const int L = (uint8_t(Png[P]) << 24) | (uint8_t(Png[P + 1]) << 16) | (uint8_t(Png[P + 2]) << 8) |
                    uint8_t(Png[P + 3]);
      // The IDAT chunks together form one zlib stream, so they are joined before inflating.
      if (Png.mid(P + 4, 4) == "IDAT")
        Z += Png.mid(P + 8, L);
      // 12 is the length, type and CRC around the L bytes of data.
      P += 12 + L;
    }
    QByteArray Raw(1 << 16, '\0');
    uLongf N = uLongf(Raw.size());
    uncompress(reinterpret_cast<Bytef *>(Raw.data()), &N, reinterpret_cast<const Bytef *>(Z.constData()),
               uLong(Z.size()));
    Raw.truncate(int(N));
    return std::make_pair(Raw, Z.size());
  };
  TEngine E;
  E.B().Allocate(30, 20, pxRGB24);
  E.B().Fill(0x336699);
  E.P().SAMPLESPERPIXEL = 3;
  for (int Filter : {0, 1, 2}) {
    E.P().PNG_FILTER = uint8_t(Filter);
    const auto [Raw, Size] = RowFilters(E.Save(ioPNG));
    // 30 pixels of 3 bytes plus the filter byte make 91 bytes a row, for 20 rows.
    ASSERT_EQ(Raw.size(), 20 * 91);
    for (int Y = 0; Y < 20; ++Y)
      EXPECT_EQ(int(Raw[Y * 91]), Filter == 0 ? 0 : Filter == 1 ? 1 : 4) << Filter;
  }
  // Filter and image are the same for both levels, so the sizes differ by compression alone.
  E.P().PNG_FILTER = 0;
  E.P().PNG_COMPRESSION = 0;
  const int Stored = RowFilters(E.Save(ioPNG)).second;
  E.P().PNG_COMPRESSION = 9;
  const int Packed = RowFilters(E.Save(ioPNG)).second;
  EXPECT_GE(Stored, 20 * 91);
  EXPECT_LT(Packed, 200);
}

TEST(PngWrite, ShortWriteSetsTheFlag) {
  // A stream that is full at 40 bytes. With 33 held, a write of 25 takes min(25, 40 - 33) = 7 and
  // returns that short count, which the writer must notice.
  class TFull : public TMemoryStream {
  public:
    int64_t Write(const void *Buffer, int64_t Count) override {
      return TMemoryStream::Write(Buffer, std::min<int64_t>(Count, std::max<int64_t>(0, 40 - Size())));
    }
  };
  TPxBitmap B(20, 20, pxRGB24);
  TIOParamsVals P;
  P.SAMPLESPERPIXEL = 3;
  std::atomic<bool> Aborted{false};
  TIOProgressState Progress;
  Progress.Aborting = &Aborted;
  TFull S;
  WritePNGStream(&S, &B, P, Progress, nullptr);
  EXPECT_TRUE(Aborted);
}

// The probe looks from the current position and puts it back. From position 5 only 5 bytes remain,
// fewer than a signature, and the answer must be no.
TEST(PngProbe, Signature) {
  TMemoryStream S;
  S.WriteBuffer("xx\x89PNG\r\n\x1A\n", 10);
  S.SetPosition(2);
  EXPECT_TRUE(IsPNGStream(&S));
  EXPECT_EQ(S.Position(), 2);
  S.SetPosition(0);
  EXPECT_FALSE(IsPNGStream(&S));
  S.SetPosition(5);
  EXPECT_FALSE(IsPNGStream(&S));
}

TEST(CodecStorage, FileStoredBitmapsReceiveEveryRow) {
  // Rows of a file-stored bitmap are mapped one at a time: interlaced passes must accumulate.
  TPngLayout S;
  S.W = 21, S.H = 13, S.ColorType = PNG_COLOR_TYPE_RGB_ALPHA, S.Interlace = true;
  const TPngImage I = Make(S, 12);
  for (int Type : {PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_RGB}) {
    TPngLayout T = S;
    T.ColorType = Type;
    // RGB has three samples per pixel instead of four, so the RGBA rows cannot be reused and a new
    // image is drawn.
    const TPngImage J = Type == S.ColorType ? I : Make(T, 13);
    TPxBitmap B;
    // A threshold of 0 sends even this small bitmap to a temporary file, which the Location check
    // confirms.
    B.SetFileThreshold(0);
    TIOParamsVals P;
    std::atomic<bool> Aborted;
    std::unique_ptr<TPxMask> Mask;
    ReadDirect(EncodePng(J.Layout, J.Rows), B, P, Aborted, Mask);
    ASSERT_EQ(B.Location(), pxTempFile);
    if (Mask)
      B.GetAlphaChannel()->CopyFromMask(Mask.get());
    EXPECT_EQ(PixelsOf(B), J.Want);
  }
  TJpegFields JS;
  JS.W = 30, JS.H = 20;
  const QByteArray Jpeg = EncodeJpeg(JS, Pattern(30, 20, 3));
  TPxBitmap B;
  B.SetFileThreshold(0);
  TIOParamsVals P;
  std::atomic<bool> Aborted{false};
  TIOProgressState Progress;
  Progress.Aborting = &Aborted;
  TMemoryStream M;
  M.WriteBuffer(Jpeg.constData(), Jpeg.size());
  M.SetPosition(0);
  ReadJpegStream(&M, nullptr, &B, P, Progress, false, false, true, false, true);
  ASSERT_EQ(B.Location(), pxTempFile);
  // Plain libjpeg decoding of the same bytes is the reference, since lossy data cannot be compared
  // with the source pattern.
  EXPECT_EQ(RGBOf(B), DecodeJpeg(Jpeg, 1, JCS_RGB).Px);
}
