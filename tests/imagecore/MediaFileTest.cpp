// The I/O engine's media files (open, frames, close) over FFmpeg and over a fake reader, and
// the image count of any file.

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "TestUtils.h"
#include "TestVideos.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "formats/pcx/pcxfilter.h"
#include "imagecore/ImgIODefs.h"
#include "platform/MediaReader.h"
#include "platform/base/Stream.h"

namespace {

// A reader that cannot be positioned by frame when ByTime (its frame duration is its time
// duration); it records the positions asked for.
class TFakeMedia : public TMediaReader {
public:
  TFakeMedia(int64_t Duration, bool ByTime, QSize Size, int *Closes, std::vector<int64_t> *Asked)
      : FDuration(Duration), FByTime(ByTime), FSize(Size), FCloses(Closes), FAsked(Asked) {}
  bool Open(const QString &) override { return true; }
  void Close() override { ++*FCloses; }
  int64_t FrameCount() override { return FDuration / 400000; }
  int64_t TimeScale() override { return 1; }
  int64_t TimeRate() override { return 25; }
  int64_t Duration() override { return FDuration; }
  int64_t DurationFrames() override { return FByTime ? FDuration : FDuration / 400000; }
  int64_t AverageFrameDuration() override { return 400000; }
  QSize FrameSize() override { return FSize; }
  QImage Frame(int64_t Index) override {
    FAsked->push_back(Index);
    return Picture();
  }
  QImage FrameAtTime(int64_t Time) override {
    FAsked->push_back(-Time);
    return Picture();
  }

private:
  QImage Picture() const {
    QImage I(FSize.width(), FSize.height(), QImage::Format_RGB32);
    I.fill(qRgb(10, 20, 30));
    return I;
  }
  int64_t FDuration;
  bool FByTime;
  QSize FSize;
  int *FCloses;
  std::vector<int64_t> *FAsked;
};

struct TFakeInstall {
  TFakeInstall(int64_t Duration, bool ByTime, QSize Size = QSize(8, 6)) {
    SetMediaReaderFactory([=, this] { return std::make_unique<TFakeMedia>(Duration, ByTime, Size, &Closes, &Asked); });
  }
  ~TFakeInstall() { SetMediaReaderFactory({}); }
  int Closes = 0;
  std::vector<int64_t> Asked;
};

} // namespace

// A real AVI: the count is ffprobe's, frame k is ffmpeg's, the delay times the count is the
// duration; a WMV (no stored count) is read by time.
TEST(MediaFile, FramesOfRealVideos) {
  twtest::TempDir Dir;
  const QString Avi = Dir.file(QStringLiteral("clip.avi"));
  const QString Wmv = Dir.file(QStringLiteral("clip.wmv"));
  ASSERT_TRUE(twtest::MakeTestVideo(Avi, QStringLiteral("mpeg4")));
  ASSERT_TRUE(twtest::MakeTestVideo(Wmv, QStringLiteral("wmv2")));
  for (const QString &File : {Avi, Wmv}) {
    SCOPED_TRACE(File.toStdString());
    TImgIO IO;
    const int Oracle = twtest::ProbeFrameCount(File);
    const int Count = IO.OpenMediaFile(File);
    ASSERT_FALSE(IO.AbortFlag());
    EXPECT_TRUE(IO.IsMediaFileOpen());
    if (File == Avi) {
      EXPECT_EQ(Count, Oracle);
    } else {
      EXPECT_LE(std::abs(Count - Oracle), 1);
    }
    const TIOParamsVals &P = *IO.IOParams();
    EXPECT_EQ(P.MEDIAFILE_FRAMECOUNT, Count);
    EXPECT_EQ(P.FILETYPE, 0);
    EXPECT_EQ(P.FILENAME, File);
    EXPECT_EQ(P.WIDTH, 320);
    EXPECT_EQ(P.HEIGHT, 240);
    IO.LoadFromMediaFile(10);
    ASSERT_FALSE(IO.AbortFlag());
    EXPECT_EQ(P.MEDIAFILE_FRAMEDELAYTIME, 4);
    EXPECT_LE(std::abs(Count * P.MEDIAFILE_FRAMEDELAYTIME / 100.0 - twtest::ProbeDuration(File)), 0.04);
    TPxBitmap *B = IO.WorkBitmap();
    ASSERT_EQ(B->GetWidth(), 320);
    ASSERT_EQ(B->GetPixelFormat(), pxRGB24);
    const QByteArray Rgb = twtest::OracleFrameRgb(File, 10);
    ASSERT_EQ(Rgb.size(), 320 * 240 * 3);
    double Sum = 0;
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 320; ++X) {
        const TPxPixelBGR24 Px = B->GetPixelRGB24(X, Y);
        const uchar *O = reinterpret_cast<const uchar *>(Rgb.constData()) + (Y * 320 + X) * 3;
        Sum += std::abs(Px.r - O[0]) + std::abs(Px.g - O[1]) + std::abs(Px.b - O[2]);
      }
    EXPECT_LT(Sum / Rgb.size(), 1.0);
    IO.CloseMediaFile();
    EXPECT_FALSE(IO.IsMediaFileOpen());
  }
  // LoadFromFile on ".avi" gives the first frame.
  TImgIO IO;
  IO.LoadFromFile(Avi);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 320);
}

// The seek step, the frame delay, the edge cases of opening and loading.
TEST(MediaFile, SeekStepDelayAndEdgeCases) {
  {
    TFakeInstall Fake(10 * 400000 + 5, true);
    TImgIO IO;
    EXPECT_EQ(IO.OpenMediaFile(QStringLiteral("v.mpg")), 10); // duration div frame duration
    IO.LoadFromMediaFile(3);
    EXPECT_EQ(Fake.Asked, std::vector<int64_t>{-3 * 400000}); // by multiples of the frame time
    EXPECT_EQ(IO.IOParams()->MEDIAFILE_FRAMEDELAYTIME, 4);
    EXPECT_EQ(IO.IOParams()->IMAGEINDEX, 3);
    IO.LoadFromMediaFile(10); // past the last frame
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_EQ(Fake.Asked.size(), 1u);
    EXPECT_EQ(IO.OpenMediaFile(QStringLiteral("w.mpg")), 10); // the first is closed
    EXPECT_EQ(Fake.Closes, 1);
  }
  {
    TFakeInstall Fake(7 * 400000, false);
    TImgIO IO;
    EXPECT_EQ(IO.OpenMediaFile(QStringLiteral("v.avi")), 7);
    IO.LoadFromMediaFile(6);
    EXPECT_EQ(Fake.Asked, std::vector<int64_t>{6});
    EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 8);
  }
  {
    // Empty, shorter than a frame, or frames over the pixel limit: 0, nothing read.
    for (const auto &[Duration, Size, StaysOpen] :
         {std::tuple{int64_t(0), QSize(8, 6), true}, std::tuple{int64_t(399999), QSize(8, 6), true},
          std::tuple{int64_t(4000000), QSize(65535, 65535), false}}) {
      TFakeInstall Fake(Duration, true, Size);
      TImgIO IO;
      IO.WorkBitmap()->Allocate(3, 3, pxRGB24);
      EXPECT_EQ(IO.OpenMediaFile(QStringLiteral("v.avi")), 0);
      EXPECT_TRUE(IO.AbortFlag());
      EXPECT_EQ(IO.IsMediaFileOpen(), StaysOpen);
      IO.LoadFromMediaFile(0);
      EXPECT_TRUE(Fake.Asked.empty());
      EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 3);
    }
  }
  // Without an open file nothing changes.
  TImgIO IO;
  IO.WorkBitmap()->Allocate(3, 3, pxRGB24);
  IO.SetAbortFlag(false);
  IO.LoadFromMediaFile(0);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 3);
  EXPECT_EQ(IO.OpenMediaFile(QStringLiteral("/no/such/file.avi")), 0);
  EXPECT_FALSE(IO.IsMediaFileOpen());
}

// Malformed videos: cut, random bytes, a claimed 65535 x 65535 frame. They give 0 or frames
// of an allowed size, never a crash.
TEST(MediaFile, MalformedVideos) {
  twtest::TempDir Dir;
  const QString Avi = Dir.file(QStringLiteral("clip.avi"));
  ASSERT_TRUE(twtest::MakeTestVideo(Avi, QStringLiteral("mjpeg"), QStringLiteral("testsrc"), QStringLiteral("1")));
  const QByteArray Whole = twtest::ReadFile(Avi);
  QByteArray Huge = Whole;
  // Every 32-bit 320 and 240 in the headers (avih, strh, strf) claims 65535.
  const int Movi = int(Huge.indexOf("movi"));
  for (int I = 0; I + 4 <= Movi; ++I) {
    const uint32_t V = uint8_t(Huge[I]) | uint8_t(Huge[I + 1]) << 8 | uint32_t(uint8_t(Huge[I + 2])) << 16 |
                       uint32_t(uint8_t(Huge[I + 3])) << 24;
    if (V == 320 || V == 240) {
      Huge[I] = char(0xFF);
      Huge[I + 1] = char(0xFF);
    }
  }
  QByteArray Random(20000, '\0');
  for (int I = 0; I < Random.size(); ++I)
    Random[I] = char((I * 2654435761u) >> 13);
  const QByteArray Cases[] = {Whole.left(Whole.size() / 2), Whole.left(300), Random, Huge, "RIFF\0\0\0\0AVI LIST"};
  for (const QByteArray &Bytes : Cases) {
    SCOPED_TRACE(Bytes.size());
    const QString File = Dir.file(QStringLiteral("bad.avi"));
    ASSERT_TRUE(twtest::WriteFile(File, Bytes));
    TImgIO IO;
    const int Count = IO.OpenMediaFile(File);
    if (Count > 0) {
      IO.LoadFromMediaFile(Count / 5);
      if (!IO.AbortFlag()) {
        EXPECT_LE(int64_t(IO.WorkBitmap()->GetWidth()) * IO.WorkBitmap()->GetHeight(), 320 * 240);
      }
    }
    IO.LoadFromFile(File);
    EXPECT_GE(GetFileImageCount(File), 0);
  }
}

// By the extension's format: TIFF and DCX pages, GIF frames, ICO images, 1 for other formats;
// AVI and unregistered extensions as videos (0 when not one).
TEST(MediaFile, ImageCountOfAnyFile) {
  twtest::TempDir Dir;
  TPxBitmap B(24, 16, pxRGB24);
  B.Fill(0x336699);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  for (int I = 0; I < 3; ++I) {
    if (I == 0) {
      IO.SaveToFile(Dir.file(QStringLiteral("p.tif")));
      IO.SaveToFile(Dir.file(QStringLiteral("p.gif")));
    } else {
      IO.IOParams()->SetImageIndex(I);
      IO.InsertToFileTIFF(Dir.file(QStringLiteral("p.tif")));
      IO.InsertToFileGIF(Dir.file(QStringLiteral("p.gif")));
    }
  }
  IO.IOParams()->ICO_SIZES[0] = {16, 16};
  IO.IOParams()->ICO_SIZES[1] = {32, 32};
  IO.IOParams()->ICO_BITCOUNT[0] = IO.IOParams()->ICO_BITCOUNT[1] = 24;
  IO.SaveToFile(Dir.file(QStringLiteral("i.ico")));
  IO.SaveToFile(Dir.file(QStringLiteral("one.png")));
  IO.SaveToFile(Dir.file(QStringLiteral("notvideo.vid"))); // a PNG with a foreign extension
  TMemoryStream Dcx;
  TIOProgressState Progress;
  for (int I = 0; I < 2; ++I) {
    IO.IOParams()->SetImageIndex(I);
    WriteDCXStream(&Dcx, &B, *IO.IOParams(), Progress);
  }
  ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("d.dcx")),
                                QByteArray(static_cast<const char *>(Dcx.Memory()), int(Dcx.Size()))));
  IO.SetAttachedPxBitmap(nullptr);
  ASSERT_TRUE(twtest::MakeTestVideo(Dir.file(QStringLiteral("v.avi")), QStringLiteral("mpeg4"),
                                    QStringLiteral("testsrc"), QStringLiteral("0.4")));
  ASSERT_TRUE(QFile::copy(Dir.file(QStringLiteral("v.avi")), Dir.file(QStringLiteral("v.vid"))));
  ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("t.txt")), "some text\n"));
  const struct {
    const char *Name;
    int Count;
  } Cases[] = {{"p.tif", 3}, {"p.gif", 3},     {"i.ico", 2},  {"d.dcx", 2},        {"one.png", 1},
               {"v.avi", 10}, {"v.vid", 10}, {"t.txt", 0}, {"notvideo.vid", 0}, {"missing.avi", 0}};
  for (const auto &C : Cases)
    EXPECT_EQ(GetFileImageCount(Dir.file(QString::fromLatin1(C.Name))), C.Count) << C.Name;
}
