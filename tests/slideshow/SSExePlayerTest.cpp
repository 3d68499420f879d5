// The slideshow player run as the built program: alone in an empty folder, offscreen, with an
// empty HOME.

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "controls/SlideText.h"
#include "controls/SSExeFile.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "slideshow/SSExeBuilder.h"

using namespace twtest;

namespace {

// A one-colour picture saved in the format its extension names.
void WriteSolidImage(const QString &File, int W, int H, TPxPixelBGR24 Colour, int Orientation = 0) {
  TPxBitmap Bmp(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *Bmp.GetPixelRGB24Address(X, Y) = Colour;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  IO.IOParams()->JPEG_QUALITY = 95;
  if (Orientation) {
    IO.IOParams()->EXIF_HASEXIF = true;
    IO.IOParams()->SetEXIFOrientation(Orientation);
  }
  IO.SaveToFile(File);
}

struct TRun {
  int Code = -1;
  QString Out, Err;
};

TRun RunPlayer(const QString &Program, const QStringList &Args, const QString &Home) {
  QProcess P;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QT_QPA_PLATFORM", "offscreen");
  Env.insert("HOME", Home);
  Env.insert("ASAN_OPTIONS", "detect_leaks=0");
  for (const char *Name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    Env.remove(Name);
  P.setProcessEnvironment(Env);
  P.setWorkingDirectory(QFileInfo(Program).path());
  P.start(Program, Args);
  TRun R;
  if (!P.waitForFinished(120000)) {
    P.kill();
    P.waitForFinished();
    return R;
  }
  R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -2;
  R.Out = QString::fromLocal8Bit(P.readAllStandardOutput());
  R.Err = QString::fromLocal8Bit(P.readAllStandardError());
  return R;
}

bool Near(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) <= 12 && std::abs(qGreen(A) - qGreen(B)) <= 12 && std::abs(qBlue(A) - qBlue(B)) <= 12;
}

class SSExePlayer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir;
    QDir().mkpath(Dir->file("src"));
    QDir().mkpath(Dir->file("run"));
    QDir().mkpath(Dir->file("home"));
    WriteSolidImage(Dir->file("src/first.jpg"), 200, 100, {20, 40, 220}); // red
    QImage Png(30, 60, QImage::Format_RGB32);
    Png.fill(qRgb(0, 200, 0));
    Png.save(Dir->file("src/second.png"), "PNG");
    WriteSolidImage(Dir->file("src/turned.jpg"), 80, 40, {200, 30, 30}, 6);
    TSSExeBuildJob Job;
    Job.StubFile = QStringLiteral(TW_PLAYER_FILE);
    Job.Target = Dir->file("run/My Show");
    Job.Images = {Dir->file("src/first.jpg"), Dir->file("src/second.png"), Dir->file("src/turned.jpg")};
    Job.Resize = false;
    Job.StartupPage = false;
    Built = TSSExeBuilder().Build(Job).Status == TSSExeBuildStatus::Ok;
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static TempDir *Dir;
  static bool Built;
};

TempDir *SSExePlayer::Dir = nullptr;
bool SSExePlayer::Built = false;


// A centred caption block on a plain key colour, drawn without shadow or rounding.
void SetCaption(TProgramSettings &Settings, const QString &Text) {
  Settings.SS_UseText = true;
  Settings.SS_Text = Text;
  Settings.SS_TextPosition = 3; // centre
  Settings.SS_TextX = Settings.SS_TextY = 0;
  Settings.SS_TextShadow = false;
  Settings.SS_TextBackground = true;
  Settings.SS_TextBackgroundColor = RGB(7, 77, 177); // an old key colour stays visible
  Settings.SS_TextRound = false;
  Settings.SS_TextSize = 30;
  Settings.SS_TextTrans = 100;
}

// The first slide of a show built from Images, as the player draws it (null on a failure).
QImage FirstSlide(const QString &Target, const QStringList &Images, TProgramSettings &Settings,
                  const QString &Home) {
  TSSExeBuildJob Job;
  Job.StubFile = QStringLiteral(TW_PLAYER_FILE);
  Job.Target = Target;
  Job.Images = Images;
  Job.Resize = false;
  Job.StartupPage = false;
  Job.Settings = &Settings;
  if (TSSExeBuilder().Build(Job).Status != TSSExeBuildStatus::Ok) {
    ADD_FAILURE() << "the show was not built";
    return {};
  }
  const QString Shot = QFileInfo(Target).dir().filePath(QStringLiteral("shot.png"));
  const TRun R = RunPlayer(Target, {"--first-slide", Shot}, Home);
  EXPECT_EQ(R.Code, 0) << R.Err.toStdString();
  return R.Code == 0 ? QImage(Shot) : QImage();
}

// The bounds of the pixels near the caption's key colour (empty when none).
QRect KeyColourBounds(const QImage &I) {
  QRect R;
  for (int Y = 0; Y < I.height(); ++Y)
    for (int X = 0; X < I.width(); ++X)
      if (Near(I.pixel(X, Y), qRgb(7, 77, 177)))
        R |= QRect(X, Y, 1, 1);
  return R;
}

} // namespace

TEST_F(SSExePlayer, ListsEveryImageWithItsUprightSize) {
  ASSERT_TRUE(Built);
  const TRun R = RunPlayer(Dir->file("run/My Show"), {"--list"}, Dir->file("home"));
  EXPECT_EQ(R.Code, 0) << R.Err.toStdString();
  EXPECT_EQ(R.Out, "first.jpg\t200x100\nsecond.png\t30x60\nturned.jpg\t40x80\n");
}

TEST_F(SSExePlayer, FirstSlideShowsTheFirstPictureFittedOnTheBackground) {
  ASSERT_TRUE(Built);
  const QString Shot = Dir->file("home/first.png");
  const TRun R = RunPlayer(Dir->file("run/My Show"), {"--first-slide", Shot}, Dir->file("home"));
  ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
  const QImage I(Shot);
  // 200 x 100 stretched to the screen's width, centred on black.
  const int W = I.width(), H = I.height(), Top = (H - W / 2) / 2;
  ASSERT_GE(H, W / 2 + 20);
  EXPECT_TRUE(Near(I.pixel(W / 2, H / 2), qRgb(220, 40, 20)));
  EXPECT_TRUE(Near(I.pixel(3, Top + 5), qRgb(220, 40, 20)));
  EXPECT_TRUE(Near(I.pixel(W / 2, Top - 5), qRgb(0, 0, 0)));
  EXPECT_TRUE(Near(I.pixel(W / 2, H - Top + 5), qRgb(0, 0, 0)));
}

TEST_F(SSExePlayer, DamagedProgramsExitWithAMessage) {
  ASSERT_TRUE(Built);
  const QByteArray Good = ReadFile(Dir->file("run/My Show"));
  const int S = int(QFileInfo(QStringLiteral(TW_PLAYER_FILE)).size());
  QByteArray Zeroed = Good;
  Zeroed.replace(S, Good.size() - S - 8, QByteArray(Good.size() - S - 8, '\0'));
  QByteArray Marker = Good, PastEnd = Good;
  Marker.replace(Good.size() - 4, 4, "XXXX");
  PastEnd.replace(Good.size() - 8, 8, MakeSSExeTrailer(uint32_t(Good.size())));
  const std::pair<const char *, QByteArray> Cases[] = {{"cut", Good.left(Good.size() - 1)},
                                                       {"marker", Marker},
                                                       {"pastend", PastEnd},
                                                       {"zeroed", Zeroed},
                                                       {"vadi.db", ReadFile(QStringLiteral(TW_PLAYER_FILE))}};
  for (const auto &[Name, Bytes] : Cases) {
    TempDir Run;
    const QString File = Run.file(QString::fromLatin1(Name));
    ASSERT_TRUE(WriteFile(File, Bytes));
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const TRun R = RunPlayer(File, {"--list"}, Dir->file("home"));
    EXPECT_GT(R.Code, 0) << Name;
    EXPECT_TRUE(R.Err.contains("slide show")) << Name << ": " << R.Err.toStdString();
  }
}

// The stored text drawn over the slide as the program's slideshow draws it: variables expanded
// from the stored record, "($T)" counting the order, the block placed on the fitted picture.
TEST_F(SSExePlayer, FirstSlideDrawsTheStoredTextOverThePicture) {
  ASSERT_TRUE(Built);
  TProgramSettings Settings;
  SetCaption(Settings, QStringLiteral("($C1)\r\n($T)"));
  TempDir Run;
  const QImage I = FirstSlide(Run.file("Text Show"), {Dir->file("src/first.jpg"), Dir->file("src/second.png")},
                              Settings, Dir->file("home"));
  ASSERT_FALSE(I.isNull());
  // The box is the only part of that colour: its bounds are the block's.
  const QRect Box = KeyColourBounds(I);
  const int Left = Box.left(), Right = Box.isEmpty() ? -1 : Box.right(), Top = Box.top(), Bottom = Box.bottom();
  ASSERT_GE(Right, 0) << "no text box drawn";
  // The same block made here: "first.jpg" and its place in the order of two.
  const int W = I.width(), H = I.height();
  const QImage Block = RenderSlideTextBlock({QStringLiteral("first.jpg"), QStringLiteral("[1/2]")},
                                            SlideTextStyleFromSettings(Settings), W);
  EXPECT_NEAR(Right - Left + 1, Block.width(), 2);
  EXPECT_NEAR(Bottom - Top + 1, Block.height(), 2);
  // Centred on the picture (200 x 100 stretched to the width, centred).
  EXPECT_NEAR(Left, W / 2 - Block.width() / 2, 2);
  const int PictureTop = (H - W / 2) / 2;
  EXPECT_NEAR(Top, PictureTop + W / 4 - Block.height() / 2, 2);
  // Off the block the picture is untouched.
  EXPECT_TRUE(Near(I.pixel(3, PictureTop + 5), qRgb(220, 40, 20)));
}

// A caption variable reads the stored TIFF's own tags: an exposure bias the file does not hold
// prints nothing (not "0 EV").
TEST_F(SSExePlayer, CaptionOfATiffWithoutAnExposureBiasShowsNoBias) {
  if (QStandardPaths::findExecutable("exiftool").isEmpty())
    GTEST_SKIP() << "exiftool writes the tags";
  TempDir Run;
  WriteSolidImage(Run.file("plain.tif"), 200, 100, {20, 40, 220});
  ASSERT_TRUE(ReadFile(Run.file("plain.tif")).startsWith("II") || ReadFile(Run.file("plain.tif")).startsWith("MM"));
  QProcess Tool;
  Tool.start("exiftool", {"-q", "-overwrite_original", "-ExposureTime=1/100", Run.file("plain.tif")});
  ASSERT_TRUE(Tool.waitForFinished(30000) && Tool.exitCode() == 0) << Tool.readAllStandardError().toStdString();
  TProgramSettings Settings;
  SetCaption(Settings, QStringLiteral("[($L)]"));
  const QImage I = FirstSlide(Run.file("Tiff Show"), {Run.file("plain.tif")}, Settings, Dir->file("home"));
  ASSERT_FALSE(I.isNull());
  const QRect Box = KeyColourBounds(I);
  const int Left = Box.left(), Right = Box.isEmpty() ? -1 : Box.right();
  ASSERT_GE(Right, 0) << "no text box drawn";
  const TSlideTextStyle Style = SlideTextStyleFromSettings(Settings);
  EXPECT_NEAR(Right - Left + 1, RenderSlideTextBlock({QStringLiteral("[]")}, Style, I.width()).width(), 2);
}
