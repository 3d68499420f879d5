// The viewer's camera-RAW loaders on DNGs built here, through the real plug-in and developer
// (build/bin) or fake developers: view sizes, the first stage, the developer's command line and
// failures, the EXIF group, the thumbnail row.

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "../formats/DngFixture.h"
#include "viewer/Viewer.h"
#include "../imagecore/RawTestUtils.h"
#include "JobProbe.h"
#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "thumbdb/ThumbMaker.h"
#include "formats/media/RawLoaders.h"

using namespace viewertest;

namespace {

QString BinFolder() {
  return QCoreApplication::applicationDirPath() + "/../bin";
}

class RawLoaderTest : public TViewerTest {
protected:
  // A DNG of W x H with a preview of PW x PH (none when 0).
  QString MakeDng(const QString &Name, int W, int H, int PW, int PH) {
    dngfix::TDngFields S;
    S.Width = W, S.Height = H;
    if (PW > 0) {
      S.PreviewJpeg = rawtest::JpegBytes(PW, PH);
      S.PreviewWidth = PW, S.PreviewHeight = PH;
    }
    const QString Path = Dir.file(Name);
    EXPECT_TRUE(twtest::WriteFile(Path, dngfix::BuildDng(S)));
    return Path;
  }
  void StartRaw(int ViewSize, const QString &Helpers = BinFolder()) {
    Start([&](TProgramSettings &S) {
      S.CanonRawViewSize = ViewSize;
      S.RawShowRawTips = true;
    });
    Fr->Rooms().View().RawHelperFolder = Helpers;
    Fr->Rooms().View().TempFolder = Dir.file("tmp");
    QDir().mkpath(Fr->Rooms().View().TempFolder);
    ASSERT_TRUE(Fr->RegisterRawPlugin());
  }
  // A helper folder with the real plug-in and Script as the developer.
  QString FakeDeveloper(const QByteArray &Script) {
    const QString Folder = Dir.file("helpers");
    QDir().mkpath(Folder);
    QFile::link(BinFolder() + "/zuvodede01.so", Folder + "/zuvodede01.so");
    const QString Tool = Folder + "/twplugin03";
    EXPECT_TRUE(twtest::WriteFile(Tool, "#!/bin/sh\n" + Script));
    QFile::setPermissions(Tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Folder;
  }
  bool TempFolderEmpty() { return QDir(Dir.file("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(); }
};

} // namespace

TEST(RawDeveloperArguments, CommandLineFollowsTheSettings) {
  struct {
    double Bright;
    bool Camera, Auto, Quick, Half;
    const char *Expected;
  } Cases[] = {
      {1.0, false, false, true, false, "-T -q 0 /t/TWPX357.raw"},
      {1.25, false, false, true, false, "-T -b 1.25 -q 0 /t/TWPX357.raw"},
      {0.5, true, true, false, true, "-T -w -a -b 0.50 -q 3 -h /t/TWPX357.raw"},
  };
  for (const auto &C : Cases) {
    TRawOptions O;
    O.Bright = C.Bright, O.CameraWhite = C.Camera, O.AutoWhite = C.Auto, O.Quick = C.Quick;
    EXPECT_EQ(RawDeveloperArguments(O, C.Half, "/t/TWPX357.raw").join(' '), C.Expected);
  }
}

TEST(RawExif, CopyAndMergeWithTheDevelopedImage) {
  TIOParamsVals Raw, Dev, Target;
  Raw.EXIF_HASEXIF = true;
  Raw.EXIF_MAKE = "Canon";
  Raw.EXIF_FNUMBER = 0;
  Raw.EXIF_FLASH = 0;
  Raw.EXIF_FOCALLENGTH = 50;
  Raw.EXIF_DATETIMEORIGINAL = "";
  Raw.EXIF_SOFTWARE = "made by dcraw";
  Raw.EXIF_USERCOMMENT = "note";
  Dev.EXIF_HASEXIF = true;
  Dev.EXIF_FNUMBER = 4;
  Dev.EXIF_FLASH = 1;
  Dev.EXIF_FOCALLENGTH = 85;
  Dev.EXIF_DATETIMEORIGINAL = "2021:05:06 07:08:09";
  Target.WIDTH = 33;
  MergeDevelopedExif(Raw, Dev, Target);
  EXPECT_EQ(Target.EXIF_MAKE, "Canon");
  EXPECT_DOUBLE_EQ(Target.EXIF_FNUMBER, 4);     // missing: taken
  EXPECT_EQ(Target.EXIF_FLASH, 1);
  EXPECT_DOUBLE_EQ(Target.EXIF_FOCALLENGTH, 50); // present: kept
  EXPECT_EQ(Target.EXIF_DATETIMEORIGINAL, "2021:05:06 07:08:09");
  EXPECT_EQ(Target.EXIF_USERCOMMENT, "note");
  EXPECT_TRUE(Target.EXIF_SOFTWARE.isEmpty()); // "dcraw" in any case
  EXPECT_EQ(Target.WIDTH, 33);
  // Only the RAW file has EXIF: all its parameters, the developed size kept.
  TIOParamsVals Raw2, NoExif, Target2;
  Raw2.EXIF_HASEXIF = true;
  Raw2.EXIF_MODEL = "EOS";
  Raw2.WIDTH = 9;
  Target2.WIDTH = 40;
  MergeDevelopedExif(Raw2, NoExif, Target2);
  EXPECT_EQ(Target2.EXIF_MODEL, "EOS");
  EXPECT_EQ(Target2.WIDTH, 40);
}

TEST_F(RawLoaderTest, ViewSizesOfTheViewer) {
  if (!QFile::exists(BinFolder() + "/twplugin03"))
    GTEST_SKIP();
  int Notices = 0;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Notices += Text.contains("first time that you are viewing a RAW image");
    return int(mrOk);
  });
  const QString Dng = MakeDng("a.dng", 400, 300, 400, 300);
  StartRaw(0);
  // Size 0: the embedded preview reduced (a quarter: the 100 x 70 preview is no larger than a
  // quarter of it), the full preview as the second stage.
  Show(Dng);
  EXPECT_EQ(SizeOf(Fr->Img), "100x75");
  EXPECT_EQ(Fr->Img.IO()->IOParams()->FILETYPE, 25);
  EXPECT_FALSE(Fr->Rooms().View().IsRawFullSize());
  Fr->FlushDelayedImageUpdates(false);
  EXPECT_EQ(SizeOf(Fr->Img), "400x300");
  // Sizes 1 and 2: developed at half and full size.
  Settings().CanonRawViewSize = 1;
  Fr->ShowImageFile(Dng, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
  EXPECT_EQ(SizeOf(Fr->Img), "200x150");
  Settings().CanonRawViewSize = 2;
  Fr->ShowImageFile(Dng, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
  EXPECT_EQ(SizeOf(Fr->Img), "400x300");
  EXPECT_TRUE(Fr->Rooms().View().IsRawFullSize());
  EXPECT_EQ(Notices, 1);
  EXPECT_FALSE(Settings().RawShowRawTips);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(RawLoaderTest, FailingDevelopersFallBackToThePlugin) {
  const QString Dng = MakeDng("b.dng", 96, 64, 16, 12);
  struct {
    const char *Name;
    QByteArray Script;
  } Cases[] = {
      {"crash", "kill -SEGV $$\n"},
      {"hang", "exec sleep 30\n"},
      {"half tiff", "f=\"$(echo \"$*\" | sed 's/.* //')\"; printf 'II*\\0\\10\\0\\0\\0' > \"${f%.raw}.tiff\"; exit 1\n"},
      {"nothing", "exit 0\n"},
      {"garbage tiff", "f=\"$(echo \"$*\" | sed 's/.* //')\"; printf 'II*\\0\\10\\0\\0\\0junk' > \"${f%.raw}.tiff\"; exit 0\n"},
  };
  bool Started = false;
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Helpers = FakeDeveloper(C.Script);
    if (!Started) {
      StartRaw(2, Helpers);
      Started = true;
    }
    Fr->Rooms().View().RawDeveloperTimeout = 500;
    Fr->ShowImageFile(Dng, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
    EXPECT_EQ(SizeOf(Fr->Img), "96x64"); // the plug-in developed it
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(RawLoaderTest, ASleepingDeveloperLeavesTheWindowPaintingAndCancelEndsIt) {
  const QString Dng = MakeDng("s.dng", 96, 64, 16, 12);
  const QString PidFile = Dir.file("developer.pid");
  StartRaw(2, FakeDeveloper("echo $$ > '" + PidFile.toUtf8() + "'\nexec sleep 60\n"));
  Fr->Rooms().View().RawDeveloperTimeout = 20000;
  twtest::TJobProbe Probe;
  Fr->ShowImageFile(Dng, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
  // The wait served the window: paints went on and the progress window offered Cancel.
  EXPECT_TRUE(Probe.WindowSeen());
  EXPECT_GT(Probe.Paints(), 0);
  // Cancel ended the developer; the plug-in read the file as after a failed run.
  const pid_t Pid = pid_t(QString::fromLatin1(twtest::ReadFile(PidFile)).trimmed().toInt());
  ASSERT_GT(Pid, 0);
  EXPECT_NE(::kill(Pid, 0), 0);
  EXPECT_EQ(SizeOf(Fr->Img), "96x64");
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(RawLoaderTest, DeveloperWritesWhatDcrawEmuWrites) {
  if (QStandardPaths::findExecutable("dcraw_emu").isEmpty())
    GTEST_SKIP();
  const QString Dng = MakeDng("c.dng", 96, 64, 16, 12);
  QFile::copy(Dng, Dir.file("c.raw"));
  ASSERT_FALSE(rawtest::Run(BinFolder() + "/twplugin03", {"-T", "-b", "1.25", "-q", "0", "-h", Dir.file("c.raw")}).isNull());
  ASSERT_FALSE(rawtest::Run("dcraw_emu", {"-T", "-b", "1.25", "-q", "0", "-h", Dng}).isNull());
  TImgIO Ours, Theirs;
  Ours.LoadFromFile(Dir.file("c.tiff"));
  Theirs.LoadFromFile(Dng + ".tiff");
  ASSERT_FALSE(Ours.AbortFlag());
  ASSERT_FALSE(Theirs.AbortFlag());
  EXPECT_EQ(Ours.WorkBitmap()->GetWidth(), 48);
  EXPECT_TRUE(rawtest::RgbOf(*Ours.WorkBitmap()) == rawtest::RgbOf(*Theirs.WorkBitmap()));
  // Bad input: a message and exit 1, no TIFF.
  ASSERT_TRUE(twtest::WriteFile(Dir.file("d.raw"), "not a raw file"));
  EXPECT_TRUE(rawtest::Run(BinFolder() + "/twplugin03", {"-T", Dir.file("d.raw")}).isNull());
  EXPECT_FALSE(QFile::exists(Dir.file("d.tiff")));
}

TEST_F(RawLoaderTest, Cr2ThePluginCannotReadShowsItsTiff) {
  StartRaw(0);
  MakeImage(Dir.file("plain.tif"), 40, 30);
  QFile::rename(Dir.file("plain.tif"), Dir.file("x.cr2"));
  TImgIO IO;
  int W = 0, H = 0;
  EXPECT_TRUE(LoadRawIntoIO(Dir.file("x.cr2"), &IO, TRawOptions(), W, H));
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 40);
  EXPECT_EQ(W, 40);
  EXPECT_EQ(H, 30);
  // Another RAW extension has no such fallback.
  QFile::copy(Dir.file("x.cr2"), Dir.file("x.nef"));
  LoadRawIntoIO(Dir.file("x.nef"), &IO, TRawOptions(), W, H);
  EXPECT_LE(IO.WorkBitmap()->GetWidth(), 1);
  // The viewer's CR2 loader at size 0 reads the TIFF too.
  Fr->Rooms().View().LoadCr2File(&Fr->Img, Dir.file("x.cr2"));
  EXPECT_EQ(SizeOf(Fr->Img), "40x30");
}

TEST_F(RawLoaderTest, ThumbnailsOfRawFiles) {
  StartRaw(0);
  struct {
    const char *Name;
    int PW, PH, Type, ThumbWidth;
  } Cases[] = {{"p.dng", 160, 120, 25, 120}, {"n.nef", 0, 0, 21, 80}, {"o.orf", 40, 30, 23, 40}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = MakeDng(C.Name, 160, 120, C.PW, C.PH);
    TThumbMaker Maker;
    const TMadeThumb Made = Maker.MakeThumbnail(Path);
    EXPECT_EQ(Made.ImageType, C.Type);
    EXPECT_EQ(Made.Width, 160);
    EXPECT_EQ(Made.Height, 120);
    // The preview (scaled to the cell), else the image developed at half size.
    EXPECT_EQ(Maker.ThumbWorkBitmap->GetWidth(), C.ThumbWidth);
  }
  // Unreadable: the bad-image picture, type 0.
  ASSERT_TRUE(twtest::WriteFile(Dir.file("bad.dng"), QByteArray(3000, 'x')));
  TThumbMaker Maker;
  EXPECT_EQ(Maker.MakeThumbnail(Dir.file("bad.dng")).ImageType, 0);
}
