// The FFmpeg media reader against ffprobe's counts and ffmpeg's own decoded frames.

#include <cmath>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "TestUtils.h"
#include "TestVideos.h"
#include "platform/MediaReader.h"

namespace {

// Mean and largest difference of an RGB888 image from ffmpeg's rgb24 bytes of the same frame.
struct TFrameDiff {
  double Mean = 1e9;
  int Max = 255;
};
TFrameDiff Compare(const QImage &Image, const QByteArray &Rgb) {
  TFrameDiff D;
  if (Image.format() != QImage::Format_RGB888 || Rgb.size() != qsizetype(Image.width()) * Image.height() * 3)
    return D;
  int64_t Sum = 0;
  D.Max = 0;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const uchar *A = Image.constScanLine(Y);
    const uchar *B = reinterpret_cast<const uchar *>(Rgb.constData()) + qsizetype(Y) * Image.width() * 3;
    for (int X = 0; X < Image.width() * 3; ++X) {
      const int Diff = std::abs(int(A[X]) - int(B[X]));
      Sum += Diff;
      D.Max = std::max(D.Max, Diff);
    }
  }
  D.Mean = double(Sum) / double(Rgb.size());
  return D;
}

struct TVideoCase {
  const char *Name;
  const char *Codec;
  bool CountStored; // the container stores the frame count (else within one frame)
};

const TVideoCase VideoCases[] = {
    {"mpeg4.avi", "mpeg4", true}, {"mjpeg.avi", "mjpeg", true}, {"clip.mpg", "mpeg1video", false},
    {"clip.wmv", "wmv2", false},  {"clip.mov", "mpeg4", true},
};

} // namespace

// Counts, duration and frames (read out of order) as FFmpeg's tools give them. Frames are
// compared with a tolerance of a mean difference under 1 and no channel off by more than 8:
// the same decoder output, converted to RGB by the same scaler.
TEST(MediaReaderFFmpeg, CountsAndFramesMatchFFmpeg) {
  twtest::TempDir Dir;
  for (const TVideoCase &C : VideoCases) {
    SCOPED_TRACE(C.Name);
    const QString Path = Dir.file(QString::fromLatin1(C.Name));
    ASSERT_TRUE(twtest::MakeTestVideo(Path, QString::fromLatin1(C.Codec)));
    const int Oracle = twtest::ProbeFrameCount(Path);
    ASSERT_GT(Oracle, 40);
    std::unique_ptr<TMediaReader> R = CreateFFmpegMediaReader();
    ASSERT_TRUE(R->Open(Path));
    EXPECT_EQ(R->FrameSize(), QSize(320, 240));
    EXPECT_EQ(R->AverageFrameDuration(), 400000);
    const int64_t Count = R->FrameCount();
    if (C.CountStored) {
      EXPECT_EQ(Count, Oracle);
      EXPECT_EQ(R->DurationFrames(), Oracle);
    } else {
      EXPECT_LE(std::abs(Count - Oracle), 1);
      EXPECT_EQ(R->DurationFrames(), R->Duration()); // positioned by time
    }
    EXPECT_LE(std::abs(R->Duration() / 1e7 - twtest::ProbeDuration(Path)), 0.04);
    const QList<int> Read{37, 7, 0, Oracle - 1, Oracle / 5};
    const QMap<int, QByteArray> Frames = twtest::OracleFramesRgb(Path, Read, QSize(320, 240));
    for (const int K : Read) {
      SCOPED_TRACE(K);
      const QImage Image = C.CountStored ? R->Frame(K) : R->FrameAtTime(int64_t(K) * R->AverageFrameDuration());
      ASSERT_FALSE(Image.isNull());
      const TFrameDiff D = Compare(Image, Frames.value(K));
      EXPECT_LT(D.Mean, 1.0);
      EXPECT_LE(D.Max, 8);
    }
    EXPECT_TRUE(R->Frame(-1).isNull());
    if (C.CountStored) {
      EXPECT_TRUE(R->Frame(Oracle).isNull());
    }
    R->Close();
    EXPECT_TRUE(R->Frame(0).isNull());
  }
}

// Only local files in the listed containers open: pictures, playlists, concat scripts, text
// and random bytes named as videos do not, nor a video over the pixel limit. A name with a
// colon is a file name, not a protocol.
TEST(MediaReaderFFmpeg, RefusesWhatIsNotALocalVideo) {
  twtest::TempDir Dir;
  const QString Video = Dir.file(QStringLiteral("a:b.avi"));
  ASSERT_TRUE(twtest::MakeTestVideo(Video, QStringLiteral("mpeg4"), QStringLiteral("testsrc"), QStringLiteral("0.4")));
  QImage Png(16, 16, QImage::Format_RGB32);
  Png.fill(Qt::red);
  ASSERT_TRUE(Png.save(Dir.file(QStringLiteral("picture.avi")), "PNG"));
  QByteArray Random(4096, '\0');
  for (int I = 0; I < Random.size(); ++I)
    Random[I] = char((I * 7919 + 13) % 251);
  const QByteArray Url = "file:" + QFile::encodeName(Video);
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Bad[] = {
      {"empty.avi", QByteArray()},
      {"text.avi", "just some words\n"},
      {"random.avi", Random},
      {"list.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + Url + "\n#EXT-X-ENDLIST\n"},
      {"concat.avi", "ffconcat version 1.0\nfile '" + QFile::encodeName(Video) + "'\n"},
      {"sdp.avi", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=video 5004 RTP/AVP 96\n"},
  };
  for (const auto &B : Bad) {
    if (B.Bytes.size()) {
      ASSERT_TRUE(twtest::WriteFile(Dir.file(QString::fromLatin1(B.Name)), B.Bytes));
    }
  }
  std::unique_ptr<TMediaReader> R = CreateFFmpegMediaReader();
  for (const auto &B : Bad) {
    EXPECT_FALSE(R->Open(Dir.file(QString::fromLatin1(B.Name)))) << B.Name;
    EXPECT_EQ(R->FrameCount(), 0) << B.Name;
  }
  EXPECT_FALSE(R->Open(Dir.file(QStringLiteral("picture.avi"))));
  EXPECT_FALSE(R->Open(Dir.path()));
  EXPECT_FALSE(R->Open(QString()));
  EXPECT_FALSE(R->Open(QString::fromLatin1(Url)));
  ASSERT_TRUE(R->Open(Video));
  EXPECT_EQ(R->FrameCount(), 10);
  R->MaxPixels = 320 * 240 - 1;
  EXPECT_FALSE(R->Open(Video));
  R->MaxPixels = 320 * 240;
  EXPECT_TRUE(R->Open(Video));
}

// A video cut short opens or not, and whatever it gives is a whole frame.
TEST(MediaReaderFFmpeg, TruncatedVideos) {
  twtest::TempDir Dir;
  for (const char *Codec : {"mpeg4", "mpeg1video"}) {
    const QString Path = Dir.file(QStringLiteral("whole.") + (QLatin1String(Codec) == QLatin1String("mpeg4") ? "avi" : "mpg"));
    ASSERT_TRUE(twtest::MakeTestVideo(Path, QString::fromLatin1(Codec)));
    const QByteArray Whole = twtest::ReadFile(Path);
    for (const int Sixteenths : {1, 5, 8, 15}) {
      SCOPED_TRACE(Sixteenths);
      const QString Cut = Dir.file(QStringLiteral("cut%1.").arg(Sixteenths) + QFileInfo(Path).suffix());
      ASSERT_TRUE(twtest::WriteFile(Cut, Whole.left(Whole.size() * Sixteenths / 16)));
      std::unique_ptr<TMediaReader> R = CreateFFmpegMediaReader();
      if (!R->Open(Cut))
        continue;
      const int64_t Count = R->FrameCount();
      for (const int64_t K : {int64_t(0), Count / 5, Count - 1}) {
        const QImage Image = R->Frame(K);
        if (!Image.isNull()) {
          EXPECT_EQ(Image.size(), QSize(320, 240));
        }
      }
    }
  }
}
