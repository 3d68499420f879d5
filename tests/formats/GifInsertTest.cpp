// Whole-file operations of the GIF unit: frame insertion, the frame count with a frame left out,
// the header rewrite with the looping extension, and the engine's InsertToFileGIF.

#include <gtest/gtest.h>

#include <atomic>

#include "GifFixture.h"
#include "TestUtils.h"
#include "formats/gif/giffilter.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Exceptions.h"

using namespace giffix;

namespace {

// Three 6 x 5 frames on a 10 x 10 screen, with or without control extensions.
QByteArray ThreeFrames(bool Gce) {
  TGifLayout S;
  S.W = S.H = 10;
  S.Global = Colours(8, 1);
  for (int I = 0; I < 3; ++I) {
    TFrameLayout F;
    F.Left = I, F.Top = I, F.W = 6, F.H = 5;
    F.Pixels = Indexes(6, 5, 8, I + 1);
    F.Gce = Gce, F.Delay = 10 + I, F.Disposal = 1;
    S.Frames.push_back(F);
  }
  return EncodeGif(S);
}

// A 5 x 4 picture of many colours.
void Picture(TPxBitmap &B) {
  B.Allocate(5, 4, pxRGB24);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 5; ++X)
      *B.GetPixelRGB24Address(X, Y) = PxBGR(uint8_t(X * 50), uint8_t(Y * 60), uint8_t(X * Y * 9));
}

struct TInsert {
  QByteArray File;
  int Result = 0;
  bool Aborted = false;
};

TInsert Insert(const QByteArray &File, TPxBitmap &B, int Index, int Bits = 8) {
  TMemoryStream S;
  S.WriteBuffer(File.constData(), File.size());
  S.SetPosition(0);
  TIOParamsVals P;
  P.SetImageIndex(Index);
  P.BITSPERSAMPLE = Bits;
  P.GIF_XPOS = 4;
  TInsert R;
  std::atomic<bool> Aborted{false};
  TIOProgressState Pr;
  Pr.Aborting = &Aborted;
  R.Result = InsertGIFFrameInStream(&S, &B, P, Pr);
  R.Aborted = Aborted;
  R.File = StreamBytes(S);
  return R;
}

void ExpectPicture(const TDecodedFrame &F, TPxBitmap &B) {
  ASSERT_EQ(F.W, 5);
  EXPECT_EQ(F.Left, 4);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 5; ++X) {
      const TPxPixelBGR24 C = B.GetPixelRGB24(X, Y);
      ASSERT_EQ(F.Table[F.Pixels[size_t(Y * 5 + X)]], (TRgb{C.r, C.g, C.b})) << X << "," << Y;
    }
}

const uint8_t Loop0[19] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                           'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};

} // namespace

TEST(GifInsert, InsertsBeforeBetweenAndAfterFrames) {
  TPxBitmap B;
  Picture(B);
  for (bool Gce : {false, true}) {
    const QByteArray File = ThreeFrames(Gce);
    const TDecodedGif Old = DecodeGif(File);
    for (int Index : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "control extensions " << Gce << ", index " << Index);
      const TInsert R = Insert(File, B, Index);
      EXPECT_FALSE(R.Aborted);
      EXPECT_EQ(R.Result, 4);
      EXPECT_TRUE(R.File.startsWith("GIF89a"));
      const TDecodedGif New = DecodeGif(R.File);
      ASSERT_EQ(New.Frames.size(), 4u);
      ExpectPicture(New.Frames[size_t(Index)], B);
      for (int I = 0, J = 0; I < 4; ++I) {
        if (I == Index)
          continue;
        EXPECT_EQ(New.Frames[size_t(I)].Pixels, Old.Frames[size_t(J)].Pixels);
        EXPECT_EQ(New.Frames[size_t(I)].HasGcb, Gce);
        if (Gce) {
          EXPECT_EQ(New.Frames[size_t(I)].Gcb.DelayTime, 10 + J);
        }
        ++J;
      }
    }
    // Past the count: nothing inserted, a failure, the stream as it was.
    const TInsert Past = Insert(File, B, 4);
    EXPECT_TRUE(Past.Aborted);
    EXPECT_EQ(Past.Result, 3);
    EXPECT_EQ(Past.File, File);
  }
  // One bit per sample for a picture of many colours keeps its colours (8 bits).
  const TInsert Many = Insert(ThreeFrames(false), B, 3, 1);
  ExpectPicture(DecodeGif(Many.File).Frames[3], B);
  // No GIF, and a GIF whose image data is cut: nothing changes.
  const TInsert NoGif = Insert("not a gif at all", B, 0);
  EXPECT_EQ(NoGif.Result, 0);
  EXPECT_EQ(NoGif.File, "not a gif at all");
  const QByteArray Cut = ThreeFrames(false).chopped(30);
  const TInsert Truncated = Insert(Cut, B, 0);
  EXPECT_TRUE(Truncated.Aborted);
  EXPECT_EQ(Truncated.File, Cut);
}

TEST(GifInsert, LoopAndScreen) {
  twtest::TempDir Dir;
  const QString Name = Dir.file("a.gif");
  const QByteArray Plain = ThreeFrames(false);
  ASSERT_TRUE(twtest::WriteFile(Name, Plain));
  ASSERT_TRUE(SetGIFLoopAndScreen(Name, 0, 30, 20));
  const QByteArray Looped = twtest::ReadFile(Name);
  const QByteArray Ext(reinterpret_cast<const char *>(Loop0), 19);
  // Header 13 bytes and a table of 8 entries, then the extension, then the rest unchanged.
  EXPECT_EQ(Looped.left(10), QByteArray("GIF89a\x1E\x00\x14\x00", 10));
  EXPECT_EQ(Looped.mid(13 + 24, 19), Ext);
  EXPECT_EQ(Looped.mid(13 + 24 + 19), Plain.mid(13 + 24));
  EXPECT_EQ(DecodeGif(Looped).Frames.size(), 3u);

  // The extension right after the table is replaced, not repeated.
  ASSERT_TRUE(SetGIFLoopAndScreen(Name, 5, 30, 20));
  const QByteArray Again = twtest::ReadFile(Name);
  EXPECT_EQ(Again.size(), Looped.size());
  EXPECT_EQ(Again.mid(13 + 24 + 16, 2), QByteArray("\x05\x00", 2));
  // One elsewhere stays, and a new one comes first.
  TGifLayout S;
  S.W = S.H = 4;
  S.Global = Colours(2);
  TFrameLayout F;
  F.W = F.H = 4, F.Pixels = Indexes(4, 4, 2), F.Comments = {"before"}, F.Loop = 3;
  S.Frames = {F};
  ASSERT_TRUE(twtest::WriteFile(Name, EncodeGif(S)));
  ASSERT_TRUE(SetGIFLoopAndScreen(Name, 0, 4, 4));
  EXPECT_EQ(twtest::ReadFile(Name).count("NETSCAPE2.0"), 2);

  // No GIF: false and untouched.
  ASSERT_TRUE(twtest::WriteFile(Name, "plain text"));
  EXPECT_FALSE(SetGIFLoopAndScreen(Name, 0, 4, 4));
  EXPECT_EQ(twtest::ReadFile(Name), "plain text");
  EXPECT_FALSE(SetGIFLoopAndScreen(Dir.file("missing.gif"), 0, 4, 4));
}

TEST(GifInsert, FrameCountLeavingOneOut) {
  twtest::TempDir Dir;
  const QString Name = Dir.file("a.gif");
  const QByteArray File = ThreeFrames(true);
  ASSERT_TRUE(twtest::WriteFile(Name, File));
  EXPECT_EQ(GIFFrameCountSkipping(Name, -1, false), 3);
  EXPECT_EQ(GIFFrameCountSkipping(Name, 1, false), 2);
  EXPECT_EQ(twtest::ReadFile(Name), File);
  EXPECT_EQ(GIFFrameCountSkipping(Name, 1, true), 2);
  const TDecodedGif Old = DecodeGif(File), New = DecodeGif(twtest::ReadFile(Name));
  ASSERT_EQ(New.Frames.size(), 2u);
  EXPECT_EQ(New.Frames[1].Pixels, Old.Frames[2].Pixels);
  EXPECT_EQ(New.Frames[1].Gcb.DelayTime, 12);
  // A file cut inside an image counts the images before it.
  ASSERT_TRUE(twtest::WriteFile(Name, File.chopped(10)));
  EXPECT_EQ(GIFFrameCountSkipping(Name, -1, false), 2);
  ASSERT_TRUE(twtest::WriteFile(Name, "no gif"));
  EXPECT_EQ(GIFFrameCountSkipping(Name, -1, false), 0);
  EXPECT_EQ(GIFFrameCountOfFile(Dir.file("missing.gif")), 0);
}

TEST(GifInsert, ThroughTheEngine) {
  twtest::TempDir Dir;
  const QString Name = Dir.file("a.gif");
  const QByteArray File = ThreeFrames(false);
  ASSERT_TRUE(twtest::WriteFile(Name, File));
  TImgIO IO;
  Picture(*IO.WorkBitmap());
  TIOParamsVals &P = *IO.IOParams();
  P.SetImageIndex(3);
  P.GIF_WINWIDTH = P.GIF_WINHEIGHT = 10;
  P.GIF_XPOS = 8;
  EXPECT_EQ(IO.InsertToFileGIF(Name), 4);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(P.GIF_WINWIDTH, 13); // widened to hold the frame at x 8
  EXPECT_EQ(P.GIF_WINHEIGHT, 10);
  const QByteArray New = twtest::ReadFile(Name);
  EXPECT_EQ(New.mid(6, 4), QByteArray("\x0D\x00\x0A\x00", 4));
  EXPECT_EQ(New.mid(13 + 24, 19), QByteArray(reinterpret_cast<const char *>(Loop0), 19));
  EXPECT_EQ(DecodeGif(New).Frames.size(), 4u);

  // An index past the frames fails and leaves the file as it was.
  P.SetImageIndex(9);
  EXPECT_EQ(IO.InsertToFileGIF(Name), 4);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Name), New);
  EXPECT_THROW(IO.InsertToFileGIF(Dir.file("missing.gif")), EFOpenError);
  EXPECT_TRUE(IO.AbortFlag());
}
