// The GIF loaders show a frame as the animation shows it: giflib-made animations loaded frame by
// frame through the engine against ImageMagick's coalesced frames, the pixel format kept where
// no colour is lost, the canvas guard, and the one walk over the file.

#include <gtest/gtest.h>

#include <atomic>

#include <QFile>

#include "GifFixture.h"
#include "OracleFixture.h"
#include "TestUtils.h"
#include "formats/gif/giflzw.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

using namespace giffix;
using oracle::TPicture;

namespace {

TFrameLayout Frame(int L, int T, int W, int H, int Disposal, int Transparent, int Colours, bool Local,
                   int Seed) {
  TFrameLayout F;
  F.Left = L, F.Top = T, F.W = W, F.H = H;
  F.Gce = true, F.Disposal = Disposal, F.Transparent = Transparent, F.Delay = 2;
  if (Local)
    F.Local = giffix::Colours(Colours, Seed);
  F.Pixels = Indexes(W, H, Colours, Seed);
  return F;
}

// A 12 x 8 screen: a disposal 2 frame, disposal 3 after 2 and after 3, a frame past the screen's
// corner, one wider than the screen, disposal 3 after 1, and a frame drawn where one was cleared.
TGifLayout Edges() {
  TGifLayout G;
  G.W = 12, G.H = 8;
  G.Global = Colours(8, 4);
  G.Background = 5;
  G.Frames = {Frame(0, 0, 12, 8, 0, 2, 8, false, 1),  Frame(3, 2, 5, 4, 2, 1, 4, true, 2),
              Frame(1, 1, 6, 5, 3, -1, 4, true, 3),   Frame(8, 5, 6, 4, 3, 0, 8, false, 4),
              Frame(2, 0, 16, 3, 1, -1, 16, true, 5), Frame(0, 0, 4, 4, 3, 3, 8, false, 6),
              Frame(6, 4, 3, 3, 2, -1, 8, false, 7),  Frame(5, 3, 4, 4, 0, 1, 8, false, 8)};
  return G;
}

// ImageMagick carries a frame's disposal over to following frames without a graphic control
// block (which have none); give every frame one for the comparison.
TGifLayout WithControlBlocks(TGifLayout G) {
  for (TFrameLayout &F : G.Frames)
    F.Gce = true;
  return G;
}

QString Save(const twtest::TempDir &Dir, const QString &Name, const TGifLayout &G) {
  const QString Path = Dir.file(Name);
  EXPECT_TRUE(twtest::WriteFile(Path, EncodeGif(G)));
  return Path;
}

struct TLoaded {
  TPicture Picture;
  TPxPixelFormatId Format = pxNoFormat;
  bool Aborted = false;
  int Result = 0;
  int ImageIndex = 0, ImageCount = 0;
};

TLoaded Load(const QString &Path, int Index, bool Native = false) {
  TImgIO IO;
  IO.IOParams()->SetImageIndex(Index);
  IO.IOParams()->NativePixelFormat = Native;
  TLoaded L;
  L.Result = IO.LoadFromFileGIF(Path);
  L.Aborted = IO.AbortFlag();
  L.Format = IO.WorkBitmap()->GetPixelFormat();
  L.Picture = oracle::FromBitmap(*IO.WorkBitmap());
  L.ImageIndex = IO.IOParams()->GIF_IMAGEINDEX;
  L.ImageCount = IO.IOParams()->GIF_IMAGECOUNT;
  return L;
}

// ImageMagick's coalesced frames (cut to the logical screen), through files beside Path.
std::vector<TPicture> Coalesce(const QString &Path) {
  oracle::Tool(oracle::Convert, {Path, "-coalesce", "-depth", "8", Path + "-%d.pam"});
  std::vector<TPicture> Frames;
  for (int K = 0; QFile::exists(Path + QString("-%1.pam").arg(K)); ++K)
    Frames.push_back(oracle::ParsePNM(twtest::ReadFile(Path + QString("-%1.pam").arg(K))));
  return Frames;
}

// Over Expected's area: alpha equal, and colour equal where a pixel shows.
void ExpectShownAlike(const TPicture &Ours, const TPicture &Expected, const std::string &What) {
  ASSERT_GE(Ours.W, Expected.W) << What;
  ASSERT_GE(Ours.H, Expected.H) << What;
  int Bad = 0;
  for (int Y = 0; Y < Expected.H; ++Y)
    for (int X = 0; X < Expected.W; ++X) {
      const uint8_t *A = Ours.At(X, Y), *B = Expected.At(X, Y);
      const bool Same = A[3] == B[3] && (A[3] == 0 || (A[0] == B[0] && A[1] == B[1] && A[2] == B[2]));
      if (!Same && ++Bad <= 5)
        ADD_FAILURE() << What << " at " << X << "," << Y << ": ours " << int(A[0]) << "," << int(A[1]) << ","
                      << int(A[2]) << " alpha " << int(A[3]) << ", expected " << int(B[0]) << "," << int(B[1])
                      << "," << int(B[2]) << " alpha " << int(B[3]);
    }
  EXPECT_EQ(Bad, 0) << What;
}

TRgb ColourAt(const TDecodedFrame &F, int X, int Y) {
  return F.Table[F.Pixels[size_t(Y) * size_t(F.W) + size_t(X)]];
}

std::atomic<int> Decodes{0};
void CountingDecoder(TStream *Stream, int Height, int Width, uint8_t *Pixels, bool Interlaced) {
  ++Decodes;
  GIFLZWDecode(Stream, Height, Width, Pixels, Interlaced);
}

// Counts the moves back into the header (a walk started again), after the header was read.
class TCountingStream : public TMemoryStream {
public:
  explicit TCountingStream(int64_t HeaderEnd) : FHeaderEnd(HeaderEnd) {}
  int64_t Seek(int64_t Offset, int Origin) override {
    const int64_t Before = TMemoryStream::Seek(0, soCurrent);
    const int64_t After = TMemoryStream::Seek(Offset, Origin);
    if (Before > FHeaderEnd && After < FHeaderEnd)
      ++Restarts;
    return After;
  }
  int Restarts = 0;

private:
  int64_t FHeaderEnd;
};

} // namespace

TEST(GifComposition, EveryFrameEqualsImageMagickCoalesce) {
  twtest::TempDir Dir;
  const struct {
    const char *Name;
    TGifLayout Layout;
  } Cases[] = {
      {"animation.gif", WithControlBlocks(Animation())}, {"edges.gif", Edges()}, {"one.gif", [] {
                                                                                    TGifLayout G = Edges();
                                                                                    G.Frames.resize(1);
                                                                                    return G;
                                                                                  }()}};
  for (const auto &C : Cases) {
    const QString Path = Save(Dir, C.Name, C.Layout);
    const std::vector<TPicture> Expected = Coalesce(Path);
    ASSERT_EQ(Expected.size(), C.Layout.Frames.size()) << C.Name;
    int Widest = C.Layout.W;
    for (size_t K = 0; K < Expected.size(); ++K) {
      const std::string What = std::string(C.Name) + " frame " + std::to_string(K);
      const TLoaded L = Load(Path, int(K));
      ASSERT_FALSE(L.Aborted) << What;
      EXPECT_EQ(L.Result, int(Expected.size())) << What;
      EXPECT_EQ(L.ImageIndex, int(K)) << What;
      // The canvas widens to a frame wider than the screen and stays so.
      Widest = std::max(Widest, C.Layout.Frames[K].W);
      EXPECT_EQ(L.Picture.W, Widest) << What;
      EXPECT_EQ(L.Picture.H, C.Layout.H) << What;
      ExpectShownAlike(L.Picture, Expected[K], What);
    }
  }
}

TEST(GifComposition, EdgesBeyondWhatImageMagickShows) {
  twtest::TempDir Dir;
  const TGifLayout G = Edges();
  const QString Path = Save(Dir, "edges.gif", G);
  const TDecodedGif D = DecodeGif(EncodeGif(G));
  const TPxPixelBGR24 Back = PxBGR(G.Global[5].R, G.Global[5].G, G.Global[5].B);

  // Frame 1 (disposal 2) is cleared to the background, transparent, before frame 2: where frame
  // 2 does not reach, its rectangle shows nothing.
  const TLoaded Two = Load(Path, 2);
  for (int X = 7; X < 8; ++X)
    for (int Y = 2; Y < 6; ++Y) {
      const uint8_t *P = Two.Picture.At(X, Y);
      EXPECT_EQ(P[3], 0) << X << "," << Y;
      EXPECT_EQ(PxBGR(P[0], P[1], P[2]), Back) << X << "," << Y;
    }

  // The columns frame 4 adds past the screen hold its pixels; below it the canvas is empty.
  const TLoaded Four = Load(Path, 4);
  ASSERT_EQ(Four.Picture.W, 16);
  for (int X = 12; X < 16; ++X)
    for (int Y = 0; Y < 8; ++Y) {
      const uint8_t *P = Four.Picture.At(X, Y);
      if (Y < 3) {
        const TRgb C = ColourAt(D.Frames[4], X - 2, Y);
        EXPECT_EQ(P[3], 255) << X << "," << Y;
        EXPECT_TRUE(P[0] == C.R && P[1] == C.G && P[2] == C.B) << X << "," << Y;
      } else {
        EXPECT_EQ(P[3], 0) << X << "," << Y;
      }
    }
}

TEST(GifComposition, IndexOutsideTheFramesShowsTheLastOne) {
  twtest::TempDir Dir;
  TGifLayout G = Edges();
  G.Frames.resize(3);
  const QString Path = Save(Dir, "three.gif", G);
  const TLoaded Last = Load(Path, 2);
  ASSERT_FALSE(Last.Aborted);
  for (int Index : {5, -1}) {
    const TLoaded L = Load(Path, Index);
    ASSERT_FALSE(L.Aborted) << Index;
    EXPECT_EQ(L.Result, 3);
    EXPECT_EQ(L.ImageIndex, Index);
    EXPECT_EQ(L.ImageCount, 3);
    oracle::ExpectClose(L.Picture, Last.Picture, 0, true, "last frame");
  }
}

// With the native format asked, a composed frame stays paletted (or 1-bit) only when its table
// holds every colour on the canvas; it shows the same pixels as the 24-bit load either way.
TEST(GifComposition, PixelFormatKeptWhereNoColourIsLost) {
  twtest::TempDir Dir;
  const TTable BlackWhite = {{0, 0, 0}, {255, 255, 255}};
  TGifLayout Shared; // every frame on the global table
  Shared.W = 10, Shared.H = 6;
  Shared.Global = Colours(4, 9);
  Shared.Background = 1;
  Shared.Frames = {Frame(0, 0, 10, 6, 1, -1, 4, false, 1), Frame(2, 1, 4, 3, 2, 0, 4, false, 2),
                   Frame(1, 2, 5, 3, 1, 3, 4, false, 3)};
  TGifLayout Local = Shared; // the last frame's table lacks the colours before it
  Local.Frames[2].Local = Colours(4, 30);
  TGifLayout Mono = Shared; // black and white throughout, a column left open
  Mono.Global = BlackWhite;
  Mono.Background = 0;
  Mono.Frames = {Frame(1, 0, 9, 6, 1, 1, 2, false, 1), Frame(2, 1, 4, 3, 1, 0, 2, false, 2)};
  TGifLayout MonoAfterColour = Mono; // a 1-bit frame over a coloured one
  MonoAfterColour.Frames[0].Local = Colours(2, 40);
  const struct {
    const char *Name;
    TGifLayout Layout;
    TPxPixelFormatId Native, Rgb;
  } Cases[] = {{"shared", Shared, px8Palette, pxRGB24},
               {"local", Local, pxRGB24, pxRGB24},
               {"mono", Mono, px1Bit, px1Bit},
               {"mono after colour", MonoAfterColour, pxRGB24, pxRGB24}};
  for (const auto &C : Cases) {
    const QString Path = Save(Dir, QString(C.Name) + ".gif", C.Layout);
    const int Last = int(C.Layout.Frames.size()) - 1;
    const TLoaded Native = Load(Path, Last, true), Rgb = Load(Path, Last);
    ASSERT_FALSE(Native.Aborted) << C.Name;
    EXPECT_EQ(Native.Format, C.Native) << C.Name;
    EXPECT_EQ(Rgb.Format, C.Rgb) << C.Name;
    oracle::ExpectClose(Native.Picture, Rgb.Picture, 0, true, C.Name);
    ExpectShownAlike(Rgb.Picture, Coalesce(Path)[size_t(Last)], C.Name);
  }
}

TEST(GifComposition, CanvasAboveThePixelLimitFails) {
  twtest::TempDir Dir;
  TGifLayout G;
  G.W = 16385, G.H = 16385;
  G.Global = Colours(4);
  G.Frames = {Frame(0, 0, 2, 2, 1, -1, 4, false, 1), Frame(1, 1, 2, 2, 1, -1, 4, false, 2)};
  // Bytes enough that the frames could cover the screen: the canvas is the screen.
  QByteArray Big = EncodeGif(G);
  Big.append(QByteArray(100 * 1024, '\0'));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("two.gif"), Big));
  EXPECT_TRUE(Load(Dir.file("two.gif"), 1).Aborted);
  EXPECT_TRUE(Load(Dir.file("two.gif"), 0).Aborted);
  // A screen the file's bytes could never cover is cut to the frames' union.
  G.W = G.H = 65535;
  const TLoaded Cut = Load(Save(Dir, "cut.gif", G), 1);
  EXPECT_FALSE(Cut.Aborted);
  EXPECT_EQ(Cut.Picture.W, 3);
  EXPECT_EQ(Cut.Picture.H, 3);
  // One frame needs no canvas: it loads at its own size.
  G.Frames.resize(1);
  const TLoaded One = Load(Save(Dir, "one.gif", G), 0);
  EXPECT_FALSE(One.Aborted);
  EXPECT_EQ(One.Picture.W, 2);
}

// Frames that together hold more than twice what the file's bytes can encode are refused: 40
// frames of 2000 x 1000 whose data ends at once, each alone within the bytes after it.
TEST(GifComposition, FramesBeyondWhatTheBytesEncodeFail) {
  twtest::TempDir Dir;
  QByteArray F = QByteArray::fromHex("47494638396101000100800000000000ffffff");
  for (int I = 0; I < 40; ++I)
    F += QByteArray::fromHex("2c00000000d007e8030002012c00");
  F += ';' + QByteArray(1000, '\0');
  ASSERT_TRUE(twtest::WriteFile(Dir.file("many.gif"), F));
  EXPECT_FALSE(Load(Dir.file("many.gif"), 0).Aborted);
  EXPECT_TRUE(Load(Dir.file("many.gif"), 39).Aborted);
}

// Frame k costs k + 1 decodes in one walk over the file (after one that only finds where the
// frames lie).
TEST(GifComposition, OneWalkDecodesUpToTheWantedFrame) {
  const TGifLayout G = Animation();
  const QByteArray File = EncodeGif(G);
  for (int K : {0, 3, 6, 9}) {
    TCountingStream S(13 + 3 * int64_t(G.Global.size()));
    S.WriteBuffer(File.constData(), File.size());
    S.SetPosition(0);
    S.Restarts = 0;
    TImgIO IO;
    IO.IOParams()->SetImageIndex(K);
    IO.IOParams()->GIF_LZWDECODER = CountingDecoder;
    Decodes = 0;
    EXPECT_EQ(IO.LoadFromStreamGIF(&S), 7);
    EXPECT_FALSE(IO.AbortFlag());
    EXPECT_EQ(Decodes, std::min(K, 6) + 1) << "frame " << K;
    EXPECT_EQ(S.Restarts, 1) << "frame " << K;
  }
}

// The engine's background after a GIF load: the screen's background colour (the reader ends
// with GIF_TRANSPARENT off, transparency living in the alpha channel), by the stream and file
// loaders, whatever frame is shown.
TEST(GifComposition, LoadSetsTheEngineBackground) {
  twtest::TempDir Dir;
  for (int Background : {5, 3}) {
    TGifLayout G = Edges();
    G.Background = Background;
    const QString Path = Save(Dir, QStringLiteral("bg%1.gif").arg(Background), G);
    const TRgb Want = G.Global[size_t(Background)];
    for (int Index : {0, 2}) {
      for (bool FromStream : {false, true}) {
        TImgIO IO;
        IO.SetBackground(0x123456);
        IO.IOParams()->SetImageIndex(Index);
        if (FromStream) {
          TMemoryStream S;
          const QByteArray Bytes = twtest::ReadFile(Path);
          S.WriteBuffer(Bytes.constData(), Bytes.size());
          S.SetPosition(0);
          IO.LoadFromStreamGIF(&S);
        } else {
          IO.LoadFromFileGIF(Path);
        }
        ASSERT_FALSE(IO.AbortFlag());
        EXPECT_EQ(IO.Background(), TColor(Want.R | (Want.G << 8) | (Want.B << 16)))
            << "background " << Background << ", frame " << Index << (FromStream ? " stream" : " file");
      }
    }
  }
}
