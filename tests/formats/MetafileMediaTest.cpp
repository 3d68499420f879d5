// Metafile import over byte-built WMF and EMF files (a slow converter off the window's thread),
// the video calls over a fake media reader, and the DPI equalisation of loaded and acquired
// images.

#include <atomic>
#include <thread>
#include <utility>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include "JobProbe.h"
#include "TestUtils.h"
#include "formats/pcx/pcxfilter.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/MediaReader.h"
#include "platform/base/Stream.h"
#include "platform/Metafile.h"

namespace {

void W16(QByteArray &B, int V) {
  B += char(V & 255);
  B += char((V >> 8) & 255);
}
void W32(QByteArray &B, int64_t V) {
  W16(B, int(V & 0xFFFF));
  W16(B, int((V >> 16) & 0xFFFF));
}

// A placeable WMF of Width x Height units at PerInch units per inch with red rectangles from the
// top-left corner to (X1, Y1) and from (X2, Y2) to the bottom-right corner (libwmf maps the
// drawing's own bounds onto the picture).
QByteArray Wmf(int Width, int Height, int PerInch, int X1, int Y1, int X2, int Y2) {
  QByteArray P;
  W32(P, 0x9AC6CDD7);
  W16(P, 0);
  W16(P, 0);
  W16(P, 0);
  W16(P, Width);
  W16(P, Height);
  W16(P, PerInch);
  W32(P, 0);
  int Sum = 0;
  for (int I = 0; I < 20; I += 2)
    Sum ^= uint8_t(P[I]) | uint8_t(P[I + 1]) << 8;
  W16(P, Sum);
  QByteArray R;
  auto Rec = [&R](int Function, std::initializer_list<int> Words) {
    W32(R, 3 + int(Words.size()));
    W16(R, Function);
    for (int W : Words)
      W16(R, W);
  };
  Rec(0x020B, {0, 0});               // SetWindowOrg
  Rec(0x020C, {Height, Width});      // SetWindowExt
  Rec(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid, red
  Rec(0x012D, {0});                  // SelectObject
  Rec(0x041B, {Y1, X1, 0, 0});       // Rectangle
  Rec(0x041B, {Height, Width, Y2, X2});
  Rec(0x0000, {});                   // EOF
  QByteArray H;
  W16(H, 1);
  W16(H, 9);
  W16(H, 0x0300);
  W32(H, (18 + R.size()) / 2);
  W16(H, 1);
  W32(H, 7);
  W16(H, 0);
  return P + H + R;
}

// An EMF whose frame is FrameW x FrameH hundredths of a millimetre, drawn in device pixels,
// with a red rectangle.
QByteArray Emf(int FrameW, int FrameH, int PixW, int PixH, int X1, int Y1, int X2, int Y2) {
  QByteArray R;
  auto Rec = [&R](int Type, std::initializer_list<int64_t> Values) {
    W32(R, Type);
    W32(R, 8 + 4 * int64_t(Values.size()));
    for (int64_t V : Values)
      W32(R, V);
  };
  Rec(39, {1, 0, 0x000000FF, 0}); // CreateBrushIndirect: solid, red
  Rec(37, {1});                   // SelectObject
  Rec(43, {X1, Y1, X2, Y2});      // Rectangle
  Rec(14, {0, 16, 20});           // EOF
  QByteArray H;
  W32(H, 1);
  W32(H, 88);
  for (int64_t V : {0, 0, PixW - 1, PixH - 1, 0, 0, FrameW, FrameH})
    W32(H, V);
  W32(H, 0x464D4520);
  W32(H, 0x10000);
  W32(H, 88 + R.size());
  W32(H, 5);
  W16(H, 2);
  W16(H, 0);
  for (int64_t V : {0, 0, 0, PixW, PixH, PixW * 254 / 960, PixH * 254 / 960})
    W32(H, V);
  return H + R;
}

class FakeVideo : public TMediaReader {
public:
  explicit FakeVideo(int *Closes, int64_t Rate = 30000, int64_t Scale = 1001)
      : FCloses(Closes), FRate(Rate), FScale(Scale) {}
  bool Open(const QString &FileName) override { return FileName.endsWith(QLatin1String(".avi")); }
  void Close() override { ++*FCloses; }
  int64_t FrameCount() override { return 5; }
  int64_t TimeScale() override { return FScale; }
  int64_t TimeRate() override { return FRate; }
  int64_t Duration() override { return 5 * 333667; }
  int64_t DurationFrames() override { return 5; }
  int64_t AverageFrameDuration() override { return 333667; }
  QSize FrameSize() override { return QSize(8, 6); }
  QImage Frame(int64_t Index) override {
    QImage I(8, 6, QImage::Format_RGB32);
    I.fill(qRgb(int(Index) * 40, 100, 200));
    return I;
  }

private:
  int *FCloses;
  int64_t FRate, FScale;
};

} // namespace

TEST(Metafile, HeaderSizes) {
  const TMetafile::THeader P = TMetafile::ReadHeader(Wmf(20000, 10000, 96, 0, 0, 1, 1));
  EXPECT_TRUE(P.Valid && P.Placeable && !P.Enhanced);
  EXPECT_EQ(P.Width, 20000);
  EXPECT_EQ(P.Height, 10000);
  const TMetafile::THeader E = TMetafile::ReadHeader(Emf(2540, 1270, 96, 48, 0, 0, 1, 1));
  EXPECT_TRUE(E.Valid && E.Enhanced);
  EXPECT_EQ(E.Width, 96);
  EXPECT_EQ(E.Height, 48);
  // Lying and broken headers: sizes stay bounded, nothing else is trusted.
  EXPECT_LE(TMetafile::ReadHeader(Emf(2000000000, -2000000000, 1, 1, 0, 0, 1, 1)).Width, 1 << 20);
  EXPECT_FALSE(TMetafile::ReadHeader(Wmf(10, 10, 0, 0, 0, 1, 1)).Valid); // no units per inch
  EXPECT_FALSE(TMetafile::ReadHeader(QByteArray("\xD7\xCD\xC6\x9A", 4)).Valid);
  EXPECT_FALSE(TMetafile::ReadHeader(QByteArray()).Valid);

  const struct {
    int MW, MH, W, H, OW, OH;
    bool Ok;
  } Sizes[] = {{20000, 10000, -1, -1, 16000, 8000, true}, {200, 100, -1, 300, 600, 300, true},
               {200, 100, 50, -1, 50, 25, true},         {200, 100, 7, 9, 7, 9, true},
               {0, 100, -1, -1, 0, 0, false},            {100, 0, 10, -1, 0, 0, false},
               {0, 0, -1, 300, 0, 0, false}};
  for (const auto &S : Sizes) {
    int W = 0, H = 0;
    EXPECT_EQ(MetafileImportSize(S.MW, S.MH, S.W, S.H, W, H), S.Ok) << S.MW << " " << S.W;
    if (S.Ok) {
      EXPECT_EQ(W, S.OW);
      EXPECT_EQ(H, S.OH);
    }
  }
}

TEST(Metafile, ImportDrawsAndKeysAlpha) {
  twtest::TempDir Dir;
  const QString W = Dir.file(QStringLiteral("a.wmf")), E = Dir.file(QStringLiteral("a.emf"));
  ASSERT_TRUE(twtest::WriteFile(W, Wmf(200, 100, 96, 50, 25, 150, 75)));
  ASSERT_TRUE(twtest::WriteFile(E, Emf(5080, 2540, 192, 96, 48, 24, 144, 72)));
  TImgIO IO;
  IO.SetBackground(0x00FFFFFF);
  IO.LoadFromFile(W);
  ASSERT_FALSE(IO.AbortFlag());
  TPxBitmap *B = IO.WorkBitmap();
  EXPECT_EQ(B->GetWidth(), 200);
  EXPECT_EQ(B->GetHeight(), 100);
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioWMF);
  EXPECT_TRUE((B->GetPixelRGB24(25, 12) == TPxPixelBGR24{0, 0, 255}));
  EXPECT_TRUE((B->GetPixelRGB24(175, 25) == TPxPixelBGR24{255, 255, 255}));
  ASSERT_TRUE(B->HasAlphaChannel());
  EXPECT_EQ(B->GetAlpha(25, 12), 255);
  EXPECT_EQ(B->GetAlpha(175, 88), 255);
  EXPECT_EQ(B->GetAlpha(175, 25), 0);
  EXPECT_FALSE(B->GetAlphaChannel()->Full());

  IO.ImportMetafile(W, -1, 50, false); // 2:1 at height 50
  EXPECT_EQ(B->GetWidth(), 100);
  EXPECT_EQ(B->GetHeight(), 50);
  EXPECT_FALSE(B->HasAlphaChannel());

  IO.LoadFromFile(E);
  ASSERT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioEMF);
  EXPECT_EQ(B->GetWidth(), 192);
  EXPECT_EQ(B->GetHeight(), 96);
  EXPECT_EQ(B->GetAlpha(2, 2), 0);
  EXPECT_EQ(B->GetAlpha(96, 48), 255);

  // Size 0 does nothing; empty, truncated and foreign files fail cleanly.
  IO.ImportMetafile(W, 0, 10, true);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(B->GetWidth(), 192);
  const QByteArray Good = Wmf(200, 100, 96, 50, 25, 150, 75);
  for (const QByteArray &Bad : {QByteArray(), Good.left(30), Good.left(22), QByteArray(64, 'x')}) {
    ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("bad.wmf")), Bad));
    IO.LoadFromFile(Dir.file(QStringLiteral("bad.wmf")));
    EXPECT_TRUE(IO.AbortFlag()) << Bad.size();
  }

  // A relative name starting with "-" is a file, not a converter option.
  const QString Cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Dir.path()));
  ASSERT_TRUE(twtest::WriteFile(QStringLiteral("-o.wmf"), Good));
  IO.ImportMetafile(QStringLiteral("-o.wmf"), -1, -1, false);
  QDir::setCurrent(Cwd);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(B->GetWidth(), 200);
}

TEST(Metafile, ASlowConverterLeavesTheWindowPaintingAndCancelFailsTheLoad) {
  twtest::TempDir Dir;
  const QString W = Dir.file(QStringLiteral("slow.wmf"));
  ASSERT_TRUE(twtest::WriteFile(W, Wmf(200, 100, 96, 50, 25, 150, 75)));
  const QString Fake = Dir.file(QStringLiteral("wmf2svg"));
  ASSERT_TRUE(twtest::WriteFile(Fake, "#!/bin/sh\nexec sleep 60\n"));
  QFile::setPermissions(Fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray Path = qgetenv("PATH");
  qputenv("PATH", Dir.path().toUtf8() + ":" + Path);
  TMetafile M;
  bool Loaded = true;
  {
    twtest::TJobProbe Probe;
    Loaded = M.LoadFromFile(W);
    EXPECT_TRUE(Probe.WindowSeen());
    EXPECT_GT(Probe.Paints(), 0);
  }
  qputenv("PATH", Path);
  EXPECT_FALSE(Loaded);
  EXPECT_TRUE(M.Empty());
  EXPECT_TRUE(M.Error().startsWith("Cannot convert the metafile")) << M.Error().toStdString();
}

// The converter's wait ends at its limit whoever waits: the window's thread and a worker, for a
// converter that never exits and one that fails at once (the engine then says why). The same
// without an application object: tests/noapp.
TEST(Metafile, ConverterWaitEndsOnEveryThread) {
  twtest::TempDir Dir;
  const QString W = Dir.file(QStringLiteral("picture.wmf"));
  ASSERT_TRUE(twtest::WriteFile(W, Wmf(200, 100, 96, 50, 25, 150, 75)));
  const QString Fake = Dir.file(QStringLiteral("wmf2svg"));
  const QByteArray Path = qgetenv("PATH");
  qputenv("PATH", Dir.path().toUtf8() + ":" + Path);
  const int Limit = TMetafile::ConvertTimeoutMs;
  TMetafile::ConvertTimeoutMs = 300;
  for (const char *Script : {"#!/bin/sh\nexec sleep 120\n", "#!/bin/sh\nexit 3\n"}) {
    ASSERT_TRUE(twtest::WriteFile(Fake, Script));
    QFile::setPermissions(Fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (bool Worker : {false, true}) {
      QElapsedTimer T;
      T.start();
      TPxBitmap B;
      bool Aborted = false;
      QString Why;
      auto Load = [&] {
        TImgIO IO;
        IO.SetAttachedPxBitmap(&B);
        IO.LoadFromFile(W);
        Aborted = IO.AbortFlag();
        Why = IO.LastError();
        IO.SetAttachedPxBitmap(nullptr);
      };
      if (Worker)
        std::thread(Load).join();
      else
        Load();
      // Far below the two minutes the converter would sleep.
      EXPECT_LT(T.elapsed(), 30000) << Script << Worker;
      EXPECT_TRUE(Aborted) << Script << Worker;
      EXPECT_TRUE(Why.startsWith("Cannot convert the metafile")) << Why.toStdString();
    }
  }
  TMetafile::ConvertTimeoutMs = Limit;
  qputenv("PATH", Path);
}

TEST(VideoFrames, OverTheMediaReader) {
  TImgIO IO;
  EXPECT_EQ(IO.OpenAVIFile(QStringLiteral("clip.avi")), 0); // the FFmpeg reader: no such file
  EXPECT_TRUE(IO.AbortFlag());
  int Closes = 0;
  SetMediaReaderFactory([&Closes] { return std::make_unique<FakeVideo>(&Closes); });
  EXPECT_EQ(IO.OpenAVIFile(QStringLiteral("clip.avi")), 5);
  EXPECT_EQ(IO.IOParams()->AVI_FRAMECOUNT, 5);
  IO.LoadFromAVI(2);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->AVI_FRAMEDELAY, 33); // round(1000 x 1001 / 30000)
  EXPECT_EQ(IO.IOParams()->WIDTH, 8);
  EXPECT_TRUE((IO.WorkBitmap()->GetPixelRGB24(1, 1) == TPxPixelBGR24{200, 100, 80}));
  for (int Frame : {-1, 5}) {
    IO.LoadFromAVI(Frame);
    EXPECT_TRUE((IO.WorkBitmap()->GetPixelRGB24(1, 1) == TPxPixelBGR24{200, 100, 80})) << Frame;
  }
  EXPECT_EQ(IO.OpenAVIFile(QStringLiteral("other.avi")), 5); // closes the first
  EXPECT_EQ(Closes, 1);
  EXPECT_EQ(IO.OpenAVIFile(QStringLiteral("not-a-video.txt")), 0);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(Closes, 2);
  IO.LoadFromFile(QStringLiteral("clip.avi")); // frame 0, then closed
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioAVI);
  EXPECT_EQ(IO.IOParams()->FILENAME, QStringLiteral("clip.avi"));
  EXPECT_TRUE((IO.WorkBitmap()->GetPixelRGB24(1, 1) == TPxPixelBGR24{200, 100, 0}));
  EXPECT_EQ(Closes, 3);
  // The frame delay rounds halves to even: 62.5 ms at 16 frames a second, 187.5 at 16 / 3.
  const struct {
    int64_t Rate, Scale;
    int Delay;
  } Delays[] = {{16, 1, 62}, {16, 3, 188}};
  for (const auto &D : Delays) {
    SetMediaReaderFactory([&Closes, D] { return std::make_unique<FakeVideo>(&Closes, D.Rate, D.Scale); });
    ASSERT_EQ(IO.OpenAVIFile(QStringLiteral("clip.avi")), 5);
    IO.LoadFromAVI(0);
    EXPECT_EQ(IO.IOParams()->AVI_FRAMEDELAY, D.Delay) << D.Rate << "/" << D.Scale;
  }
  IO.CloseAVIFile();
  SetMediaReaderFactory({});
}

TEST(EqualizeDpi, ShorterSideRescaled) {
  for (const bool Filtered : {true, false}) {
    TPxBitmap B(1000, 500, px8Gray);
    for (int Y = 0; Y < 500; ++Y)
      for (int X = 0; X < 1000; ++X)
        B.SetPixel8(X, Y, uint8_t(Y < 250 ? 10 : 240));
    TIOParamsVals P;
    P.DPIX = 300;
    P.DPIY = 150;
    P.WIDTH = 1000;
    P.HEIGHT = 500;
    std::unique_ptr<TPxBitmap> R = EqualizeBitmapDPI(&B, P, Filtered);
    ASSERT_TRUE(R);
    EXPECT_EQ(R->GetWidth(), 1000);
    EXPECT_EQ(R->GetHeight(), 1000);
    EXPECT_EQ(R->GetPixelFormat(), Filtered ? pxRGB24 : px8Gray);
    EXPECT_EQ(P.DPIX, 300);
    EXPECT_EQ(P.DPIY, 300);
    EXPECT_EQ(P.HEIGHT, 1000);
    EXPECT_EQ(R->GetPixelAsRGB(10, 100).g, 10);
    EXPECT_EQ(R->GetPixelAsRGB(10, 900).g, 240);
  }
  // Equal or missing DPI, and a ratio that would pass the pixel limit, change nothing.
  TPxBitmap B(4000, 1000, pxRGB24);
  TIOParamsVals P;
  P.DPIX = 200;
  P.DPIY = 200;
  EXPECT_FALSE(EqualizeBitmapDPI(&B, P, true));
  P.DPIY = 0;
  EXPECT_FALSE(EqualizeBitmapDPI(&B, P, true));
  P.DPIX = 60000;
  P.DPIY = 2;
  EXPECT_FALSE(EqualizeBitmapDPI(&B, P, false));
  EXPECT_EQ(P.DPIY, 2);

  // In place on the engine's bitmap, alpha scaled along.
  TImgIO IO;
  IO.WorkBitmap()->Allocate(40, 20, pxRGB24);
  IO.WorkBitmap()->GetAlphaChannel()->SetPixel8(0, 19, 7);
  IO.IOParams()->DPIX = 100;
  IO.IOParams()->DPIY = 50;
  IO.EqualizeDPI();
  EXPECT_EQ(IO.WorkBitmap()->GetHeight(), 40);
  ASSERT_TRUE(IO.WorkBitmap()->HasAlphaChannel());
  EXPECT_EQ(IO.WorkBitmap()->GetAlpha(0, 39), 7);
  EXPECT_EQ(IO.IOParams()->DPIY, 100);

  // The new side rounds halves to even: 5 rows at 200 dpi become 2.5, so 2, at 100 dpi; 7 become 4.
  for (const auto &[Rows, Want] : {std::pair{5, 2}, std::pair{7, 4}}) {
    TPxBitmap S(1000, Rows, pxRGB24);
    TIOParamsVals Q;
    Q.DPIX = 100;
    Q.DPIY = 200;
    Q.WIDTH = 1000;
    Q.HEIGHT = Rows;
    std::unique_ptr<TPxBitmap> R = EqualizeBitmapDPI(&S, Q, false);
    ASSERT_TRUE(R);
    EXPECT_EQ(R->GetHeight(), Want) << Rows;
    EXPECT_EQ(Q.HEIGHT, Want) << Rows;
  }
}

TEST(VideoFrames, QueuedCallsRunOnIOThreads) {
  twtest::TempDir Dir;
  const QString W = Dir.file(QStringLiteral("a.wmf"));
  ASSERT_TRUE(twtest::WriteFile(W, Wmf(200, 100, 96, 50, 25, 150, 75)));
  int Closes = 0;
  SetMediaReaderFactory([&Closes] { return std::make_unique<FakeVideo>(&Closes); });
  TPxBitmap Target(4, 4, pxRGB24);
  {
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Target);
    IO.SetAsynchronous(true);
    IO.ImportMetafile(W, 40, 20, false); // shape 9
    IO.WaitThreads(false);
    EXPECT_FALSE(IO.AbortFlag());
    EXPECT_EQ(Target.GetWidth(), 40);
    ASSERT_EQ(IO.OpenAVIFile(QStringLiteral("clip.avi")), 5);
    IO.LoadFromAVI(3); // shape 8
    IO.CloseAVIFile(); // waits for the frame load before releasing the video
    EXPECT_EQ(Target.GetWidth(), 8);
    EXPECT_TRUE((Target.GetPixelRGB24(0, 0) == TPxPixelBGR24{200, 100, 120}));
    // Queued PDF and PostScript saves write their files.
    Target.Allocate(10, 10, pxRGB24);
    IO.IOParams()->PDF_COMPRESSION = 0;
    IO.SaveToFile(Dir.file(QStringLiteral("q.pdf")));
    IO.WaitThreads(false); // one thread at a time on the component's bitmap
    IO.SaveToFile(Dir.file(QStringLiteral("q.ps")));
    IO.WaitThreads(false);
    EXPECT_TRUE(twtest::ReadFile(Dir.file(QStringLiteral("q.pdf"))).startsWith("%PDF-1.4"));
    EXPECT_TRUE(twtest::ReadFile(Dir.file(QStringLiteral("q.ps"))).startsWith("%!PS-Adobe-3.0"));
    // Inserts are queued too (shape 2): -1 at once, the page or frame there once the thread ends.
    IO.SaveToFile(Dir.file(QStringLiteral("q.tif")));
    IO.WaitThreads(false);
    IO.SaveToFile(Dir.file(QStringLiteral("q.gif")));
    IO.WaitThreads(false);
    IO.IOParams()->SetImageIndex(1);
    EXPECT_EQ(IO.InsertToFileTIFF(Dir.file(QStringLiteral("q.tif"))), -1);
    IO.WaitThreads(false);
    EXPECT_EQ(IO.InsertToFileGIF(Dir.file(QStringLiteral("q.gif"))), -1);
    IO.WaitThreads(false);
    EXPECT_FALSE(IO.AbortFlag());
    EXPECT_EQ(TIFFPageCountOfFile(Dir.file(QStringLiteral("q.tif"))), 2);
    EXPECT_EQ(GIFFrameCountOfFile(Dir.file(QStringLiteral("q.gif"))), 2);
  }
  {
    // A component with its own bitmap runs them on the calling thread, asynchronous or not.
    TImgIO IO;
    IO.SetAsynchronous(true);
    IO.WorkBitmap()->Allocate(10, 10, pxRGB24);
    IO.IOParams()->SetImageIndex(2);
    EXPECT_EQ(IO.InsertToFileTIFF(Dir.file(QStringLiteral("q.tif"))), 3);
    EXPECT_EQ(IO.InsertToFileGIF(Dir.file(QStringLiteral("q.gif"))), 3);
  }
  SetMediaReaderFactory({});
}

// Page k of a three-page TIFF and DCX file through LoadFromFile after SetImageIndex: each page
// has its own size and colour. (The engine's DCX save always starts a new file: the pages are
// gathered by the writer.)
TEST(FramesAndPages, PageOfAFileByImageIndex) {
  twtest::TempDir Dir;
  auto Page = [](TPxBitmap &B, int K) {
    B.Allocate(10 + K, 5 + K, pxRGB24);
    B.Fill(double(0xC85A00 | 40 * K)); // 0x00BBGGRR
  };
  const QString Tif = Dir.file(QStringLiteral("three.tif"));
  const QString Dcx = Dir.file(QStringLiteral("three.dcx"));
  TMemoryStream DcxData;
  {
    TImgIO IO;
    std::atomic<bool> Aborted = false;
    TIOProgressState Progress;
    Progress.Aborting = &Aborted;
    for (int K = 0; K < 3; ++K) {
      Page(*IO.WorkBitmap(), K);
      IO.IOParams()->SetImageIndex(K);
      if (K == 0)
        IO.SaveToFile(Tif);
      else
        EXPECT_EQ(IO.InsertToFileTIFF(Tif), K + 1);
      ASSERT_FALSE(IO.AbortFlag());
      WriteDCXStream(&DcxData, IO.WorkBitmap(), *IO.IOParams(), Progress);
      ASSERT_FALSE(Aborted);
    }
  }
  ASSERT_TRUE(twtest::WriteFile(Dcx, QByteArray(static_cast<const char *>(DcxData.Memory()), int(DcxData.Size()))));
  ASSERT_EQ(DCXPageCountOfFile(Dcx), 3);
  for (const QString &File : {Tif, Dcx})
    for (int K : {2, 0, 1}) {
      SCOPED_TRACE(File.toStdString() + " page " + std::to_string(K));
      TImgIO IO;
      IO.IOParams()->SetImageIndex(K);
      IO.LoadFromFile(File);
      ASSERT_FALSE(IO.AbortFlag());
      EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 10 + K);
      EXPECT_EQ(IO.WorkBitmap()->GetHeight(), 5 + K);
      EXPECT_EQ(IO.WorkBitmap()->GetPixelAsRGB(3, 2).r, 40 * K);
    }
}
