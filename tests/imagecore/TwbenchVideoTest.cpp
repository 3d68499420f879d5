// twbench loads videos as the viewer does: the still at frame count div 5 through the media
// reader; a file that is no readable video exits 1 with the reason.
#include <cstdlib>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "TestVideos.h"
#include "TwbenchTestUtils.h"

namespace {

TEST(TwbenchVideo, DecodesTheStillOfEachVideoKind) {
  twtest::TempDir Dir;
  for (const auto &[Name, Codec] : {std::pair{"clip.avi", "mpeg4"}, std::pair{"clip.MPG", "mpeg1video"},
                                    std::pair{"clip.wmv", "wmv2"}}) {
    SCOPED_TRACE(Name);
    const QString Path = Dir.file(QString::fromLatin1(Name));
    ASSERT_TRUE(twtest::MakeTestVideo(Path, QString::fromLatin1(Codec)));
    QByteArray Err;
    ASSERT_EQ(RunTwbench({"load", Path}, &Err), 0) << Err.data();
    ASSERT_EQ(RunTwbench({"decode", Path, Dir.file("still.pam")}, &Err), 0) << Err.data();
    const QByteArray Pam = twtest::ReadFile(Dir.file("still.pam"));
    const QByteArray Header("P7\nWIDTH 320\nHEIGHT 240\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n");
    ASSERT_TRUE(Pam.startsWith(Header));
    // Frame 50 div 5 as ffmpeg decodes it (same decoder and scaler: a mean under 1).
    const QByteArray Oracle = twtest::OracleFrameRgb(Path, twtest::ProbeFrameCount(Path) / 5);
    const QByteArray Pixels = Pam.mid(Header.size());
    ASSERT_EQ(Pixels.size(), Oracle.size());
    int64_t Sum = 0;
    for (qsizetype I = 0; I < Pixels.size(); ++I)
      Sum += std::abs(int(uchar(Pixels[I])) - int(uchar(Oracle[I])));
    EXPECT_LT(double(Sum) / double(Pixels.size()), 1.0);
  }
}

TEST(TwbenchVideo, MalformedVideosExitOneWithTheReason) {
  twtest::TempDir Dir;
  const QString Good = Dir.file("good.avi");
  ASSERT_TRUE(twtest::MakeTestVideo(Good, "mpeg4"));
  const QByteArray Bytes = twtest::ReadFile(Good);
  QByteArray Random(20000, Qt::Uninitialized);
  for (qsizetype I = 0; I < Random.size(); ++I)
    Random[I] = char((I * 2654435761u) >> 13);
  for (const auto &[Name, Data] : {std::pair{"random.avi", Random}, std::pair{"cut.avi", Bytes.left(2048)},
                                   std::pair{"empty.mpg", QByteArray()}}) {
    SCOPED_TRACE(Name);
    const QString Path = Dir.file(QString::fromLatin1(Name));
    ASSERT_TRUE(twtest::WriteFile(Path, Data));
    QByteArray Err;
    EXPECT_EQ(RunTwbench({"decode", Path, Dir.file("x.pam")}, &Err), 1);
    EXPECT_TRUE(Err.contains("no video frame the media reader can read")) << Err.data();
    EXPECT_FALSE(QFile::exists(Dir.file("x.pam")));
  }
}

// FFmpeg comes with the media module, which only a video loads (the dynamic loader's list of the
// files it opens tells); libgphoto2 and Qt Multimedia come with theirs, which no load needs.
TEST(TwbenchVideo, OnlyAVideoLoadsTheMediaModule) {
  twtest::TempDir Dir;
  ASSERT_TRUE(twtest::MakeTestVideo(Dir.file("clip.avi"), "mpeg4"));
  ASSERT_TRUE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", Dir.file("clip.avi"), "-frames:v", "1",
                                           Dir.file("still.png")}) == 0);
  for (const auto &[Name, Loads] : {std::pair{"still.png", false}, std::pair{"clip.avi", true}}) {
    SCOPED_TRACE(Name);
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("LD_DEBUG", "files");
    P.setProcessEnvironment(Env);
    P.start(Twbench(), {"load", Dir.file(QString::fromLatin1(Name))});
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitCode(), 0);
    const QByteArray Trace = P.readAllStandardError();
    EXPECT_EQ(Trace.contains("twmedia.so"), Loads);
    EXPECT_EQ(Trace.contains("libavcodec"), Loads);
    // Cameras and players are no part of a load either.
    for (const char *Lib : {"twcamera.so", "libgphoto2", "twplayer.so", "libQt6Multimedia"})
      EXPECT_FALSE(Trace.contains(Lib)) << Lib;
  }
}

} // namespace
