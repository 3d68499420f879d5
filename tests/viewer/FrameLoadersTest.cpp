// The frame's own loaders: animated GIFs playing in GifPic in place of Img, Photoshop files
// through the picture reader, and every format of the image engine opened by ShowImageFile.

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QFile>
#include <QSet>

#include "GifFrames.h"
#include "viewer/Viewer.h"
#include "ViewerFixture.h"
#include "controls/GifPicture.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"
#include "platform/base/Thread.h"
#include "platform/base/Timer.h"

using namespace viewertest;

namespace {

class FrameLoadersTest : public TViewerTest {};

const TPxPixelBGR24 *const FrameColours = GifFrameColours;

// A GIF of Frames frames of 8 x 6 in red, green, blue, 50 ms apart.
void MakeGif(const QString &FileName, int Frames) {
  ASSERT_TRUE(WriteSolidGifFile(FileName, {.Frames = Frames, .Delay = 5}));
}

// A Photoshop file of W x H, 8-bit RGB planes, raw: pixel (x, y) is (x * 10, y * 20, 200).
QByteArray Psd(int W, int H) {
  QByteArray D("8BPS", 4);
  auto U16 = [&](int V) { D += char(V >> 8), D += char(V); };
  auto U32 = [&](uint32_t V) { U16(int(V >> 16)), U16(int(V & 0xFFFF)); };
  U16(1);
  D += QByteArray(6, '\0');
  U16(3);
  U32(uint32_t(H));
  U32(uint32_t(W));
  U16(8);
  U16(3);
  U32(0); // colour mode data
  U32(0); // image resources
  U32(0); // layers and masks
  U16(0); // raw
  for (int C = 0; C < 3; ++C)
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        D += char(C == 0 ? X * 10 : C == 1 ? Y * 20 : 200);
  return D;
}

void WriteFile(const QString &FileName, const QByteArray &Data) {
  QFile F(FileName);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Data);
}

// Runs the painters' synchronised calls and the event loop until Done, at most five seconds.
bool Serve(const std::function<bool()> &Done) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Done()) {
    TThread::CheckSynchronize();
    QApplication::processEvents();
    if (std::chrono::steady_clock::now() > End)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

QRgb Centre(const TGifPicture *Pic) {
  const QImage &B = Pic->BackBuffer();
  return B.pixel(B.width() / 2, B.height() / 2);
}

TEST_F(FrameLoadersTest, AnimatedGifPlaysInGifPicAndAStillImageTakesItsPlace) {
  const QString Anim = Dir.path() + "/anim.gif", Still = Dir.path() + "/still.png";
  MakeGif(Anim, 3);
  MakeImage(Still, 40, 30);
  Start();
  Fr->Rooms().View().GetGifPic()->resize(60, 40);
  Show(Anim, 0, Still);
  EXPECT_FALSE(Fr->Rooms().View().GetGifPic()->isHidden());
  EXPECT_TRUE(Fr->Img.isHidden());
  EXPECT_FALSE(Fr->Rooms().View().IsEditableImageShown());
  EXPECT_EQ(Fr->GetInfoFileType(), 2);
  ASSERT_NE(Fr->Rooms().View().GetGifPic()->Picture(), nullptr);
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture()->Count(), 3);
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture()->DrawOptions(), GIFPreviewDrawOptions);
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->property("Hint").toString(), Anim);
  // No preload after an animation.
  EXPECT_TRUE(Fr->Rooms().View().GetPreloadRequestFile().isEmpty());
  EXPECT_FALSE(Fr->Rooms().View().GetCacheTimer()->Enabled());

  // It plays: the centre takes every frame's colour in turn.
  Fr->Rooms().View().GetGifPic()->grab(); // the first paint starts the painter
  QSet<QRgb> Seen;
  EXPECT_TRUE(Serve([&] {
    Seen.insert(Centre(Fr->Rooms().View().GetGifPic()) & 0xFFFFFF);
    return Seen.contains(0xFF0000) && Seen.contains(0x00FF00) && Seen.contains(0x0000FF);
  }));

  // A still image afterwards leaves no animation behind.
  Show(Still);
  EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->isHidden());
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture(), nullptr);
  EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->property("Hint").toString().isEmpty());
  EXPECT_FALSE(Fr->Img.isHidden());
  EXPECT_TRUE(Fr->Rooms().View().IsEditableImageShown());
  EXPECT_EQ(SizeOf(Fr->Img), "40x30");
}

TEST_F(FrameLoadersTest, SingleFrameGifStaysStill) {
  const QString One = Dir.path() + "/one.gif";
  MakeGif(One, 1);
  Start();
  Show(One);
  EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->isHidden());
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture(), nullptr);
  EXPECT_FALSE(Fr->Img.isHidden());
  EXPECT_TRUE(Fr->Rooms().View().IsEditableImageShown());
  EXPECT_EQ(SizeOf(Fr->Img), "8x6");
}

TEST_F(FrameLoadersTest, ReloadFollowsTheHintAndClearEmptiesIt) {
  const QString Anim = Dir.path() + "/anim.gif";
  MakeGif(Anim, 2);
  Start();
  Show(Anim);
  const TGIFImage *First = Fr->Rooms().View().GetGifPic()->Picture();
  ASSERT_NE(First, nullptr);
  Fr->ReloadGifPicture();
  const TGIFImage *Second = Fr->Rooms().View().GetGifPic()->Picture();
  ASSERT_NE(Second, nullptr);
  EXPECT_NE(Second, First); // loaded again
  // A file gone since: nothing reloaded, the picture kept.
  QFile::remove(Anim);
  Fr->ReloadGifPicture();
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture(), Second);
  Fr->Rooms().View().ClearGifPicture();
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture(), nullptr);
  EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->property("Hint").toString().isEmpty());
  // An unreadable file leaves GifPic empty rather than playing the file before.
  Fr->Rooms().View().LoadGifAnimation(Anim);
  EXPECT_EQ(Fr->Rooms().View().GetGifPic()->Picture(), nullptr);
}

TEST_F(FrameLoadersTest, PsdOpensThroughThePictureReader) {
  const QString File = Dir.path() + "/layers.psd";
  WriteFile(File, Psd(12, 5));
  Start();
  Show(File);
  ASSERT_EQ(SizeOf(Fr->Img), "12x5");
  EXPECT_EQ(Fr->GetInfoFileType(), 19);
  EXPECT_EQ(Fr->Rooms().View().GetInfoTypeText(), "PSD");
  const TPxPixelBGR24 *P = Fr->Img.PxBitmap()->GetPixelRGB24Address(3, 2);
  EXPECT_EQ(P->r, 30);
  EXPECT_EQ(P->g, 40);
  EXPECT_EQ(P->b, 200);

  // Other windows' loads and the I/O object itself.
  TImgView Other;
  Fr->LoadFileIntoView(File, &Other, 0);
  EXPECT_EQ(SizeOf(Other), "12x5");
  TImgIO IO;
  int W = -1, H = -1;
  EXPECT_TRUE(Fr->Rooms().View().LoadPSDIntoIO(File, &IO, W, H));
  EXPECT_EQ(W, 12);
  EXPECT_EQ(H, 5);
  EXPECT_EQ(IO.IOParams()->FILETYPE, 19);
}

TEST_F(FrameLoadersTest, BrokenPsdFailsCleanly) {
  const QString Cut = Dir.path() + "/cut.psd", NotPsd = Dir.path() + "/not.psd";
  WriteFile(Cut, Psd(12, 5).left(60));
  WriteFile(NotPsd, QByteArray(200, 'x'));
  Start();
  for (const QString &File : {Cut, NotPsd}) {
    Show(File);
    EXPECT_EQ(SizeOf(Fr->Img), "empty") << File.toStdString();
    EXPECT_EQ(Fr->GetInfoFileType(), 0);
    TImgIO IO;
    int W = -1, H = -1;
    EXPECT_FALSE(Fr->Rooms().View().LoadPSDIntoIO(File, &IO, W, H));
    EXPECT_EQ(W, 0);
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_TRUE(IO.WorkBitmap()->IsEmpty());
  }
  int W = -1, H = -1;
  TImgIO IO;
  EXPECT_FALSE(Fr->Rooms().View().LoadPSDIntoIO(Dir.path() + "/missing.psd", &IO, W, H));
}

TEST_F(FrameLoadersTest, ViewerOpensEveryFormatOfTheEngine) {
  struct TCase {
    const char *Name;
    int Type;
    const char *Size; // the icon writer's default is one 64 x 64 entry
  } Cases[] = {{"a.bmp", ioBMP, "20x14"}, {"a.ico", ioICO, "64x64"},   {"a.cur", ioCUR, "64x64"},
               {"a.ppm", ioPXM, "20x14"}, {"a.pgm", ioPXM, "20x14"},   {"a.pcx", ioPCX, "20x14"},
               {"a.dcx", ioDCX, "20x14"}, {"a.tga", ioTGA, "20x14"},   {"a.jp2", ioJP2, "20x14"},
               {"a.j2k", ioJ2K, "20x14"}, {"a.wbmp", ioWBMP, "20x14"}, {"a.psd", 19, "20x14"}};
  for (const TCase &C : Cases) {
    const QString File = Dir.path() + '/' + C.Name;
    if (QString(C.Name).endsWith(".psd")) {
      WriteFile(File, Psd(20, 14));
    } else if (QString(C.Name).endsWith(".cur")) {
      // An icon file whose kind says cursor.
      MakeImage(Dir.path() + "/cur.ico", 20, 14);
      QFile F(Dir.path() + "/cur.ico");
      ASSERT_TRUE(F.open(QIODevice::ReadOnly));
      QByteArray D = F.readAll();
      D[2] = 2;
      WriteFile(File, D);
    } else {
      MakeImage(File, 20, 14);
    }
  }
  Start();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Show(Dir.path() + '/' + C.Name);
    EXPECT_EQ(SizeOf(Fr->Img), C.Size);
    EXPECT_EQ(Fr->GetInfoFileType(), C.Type);
    // The engine's DCX is also type 19: only the viewer's own PSD is called "PSD".
    EXPECT_EQ(Fr->Rooms().View().GetInfoTypeText() == "PSD", C.Type == 19 && QString(C.Name).endsWith(".psd"));
    EXPECT_FALSE(Fr->Img.isHidden());
    EXPECT_TRUE(Fr->Rooms().View().GetGifPic()->isHidden());
  }
}

} // namespace
