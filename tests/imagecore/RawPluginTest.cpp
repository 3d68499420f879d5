// The RAW plug-in on LibRaw through the host, against LibRaw's own command-line tools on DNGs
// built here (raw-identify, dcraw_emu, simple_dcraw from libraw-bin).

#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "../formats/DngFixture.h"
#include "RawTestUtils.h"
#include "TestUtils.h"
#include "formats/plugins/ExtIOPlugin.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"

namespace {

// Loads generated DNGs through TImgIO and holds the size, pixels and preview against what the
// tools give for the same file. The format registry is state shared by the whole process, so the
// fixture swaps the built-in ioRAW entry for the plug-in before a test and puts it back
// afterwards. The tools leave their output files beside the DNG in the fixture's temporary
// directory, where the tests pick them up.
class RawPluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping here also skips the test body, but TearDown still runs, with ioRAW registered and
    // Builtin unset.
    if (QStandardPaths::findExecutable("dcraw_emu").isEmpty())
      GTEST_SKIP() << "libraw-bin is not installed";
    // As the viewer does: the built-in type 20 gives its suffixes up to the plug-in.
    Builtin = *FindFormatEntryByType(ioRAW);
    // The entry was copied by value first, so TearDown can register it again after this removes
    // it.
    UnregisterFileFormat(ioRAW);
    Type = AddExtIOPlugin(rawtest::RawPluginPath());
    ASSERT_EQ(Type, 4096);
  }
  void TearDown() override {
    UnloadExtIOPlugins();
    // The check keeps a skipped test from registering an unset Builtin over the entry that is
    // still in place.
    if (!FindFormatEntryByType(ioRAW))
      RegisterFileFormat(Builtin);
  }

  TPxFileFormatEntry Builtin;

  // A DNG of the default mosaic with a small (W x H) JPEG preview.
  QString WriteDng(const QString &Name, int PreviewW = 16, int PreviewH = 12, int W = 96, int H = 64) {
    dngfix::TDngFields S;
    S.Width = W, S.Height = H;
    S.PreviewJpeg = rawtest::JpegBytes(PreviewW, PreviewH);
    S.PreviewWidth = PreviewW, S.PreviewHeight = PreviewH;
    const QString Path = Dir.file(Name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a path.
    EXPECT_TRUE(twtest::WriteFile(Path, dngfix::BuildDng(S)));
    return Path;
  }

  int Type = 0;
  twtest::TempDir Dir;
};

} // namespace

TEST_F(RawPluginTest, RegistersOneThreadSafeFormat) {
  const TPxFileFormatEntry *E = FindFormatEntryByType(Type);
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->FullName, "Camera RAW");
  EXPECT_TRUE(E->ReadFunction && E->TestFunction);
  EXPECT_FALSE(E->WriteFunction);
  EXPECT_FALSE(FindExtIOPlugin(Type)->Lock);
  // Entry addresses are compared, so a suffix must lead to the plug-in's own entry and not to
  // another one that claims it.
  for (const char *S : {"dng", "crw", "cr2", "nef", "arw"})
    EXPECT_EQ(FindFormatEntryByExt(S), FindFormatEntryByType(Type)) << S;
}

// Each case is turned into dcraw_emu switches and into IOParams fields, and both results must
// match byte for byte. The last case, for example, runs with -h -q 3 -w -W -b 1.25 -g 2 4.5.
TEST_F(RawPluginTest, DevelopsAsDcrawEmu) {
  const QString Dng = WriteDng("x.dng");
  struct {
    bool Half, Quick, CameraWB, AutoWB, FourColor, AutoBright;
    double Bright, Gamma;
  } Cases[] = {
      {false, true, false, false, false, false, 1.0, 0.4},  {true, true, false, false, false, false, 1.0, 0.4},
      {false, false, false, false, false, false, 1.0, 0.4}, {false, true, true, false, false, false, 1.0, 0.4},
      {false, true, false, true, false, false, 1.0, 0.4},   {false, true, false, false, true, false, 1.0, 0.4},
      {false, true, false, false, false, true, 1.5, 0.4},   {true, false, true, false, false, false, 1.25, 0.5},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Half << C.Quick << C.CameraWB << C.AutoWB << C.FourColor << C.AutoBright
                                    << " " << C.Bright << " " << C.Gamma);
    QStringList Args;
    if (C.Half)
      Args << "-h";
    // Quality 0 is bilinear interpolation, 3 is AHD.
    Args << "-q" << (C.Quick ? "0" : "3");
    if (C.CameraWB)
      Args << "-w";
    if (C.AutoWB)
      Args << "-a";
    if (C.FourColor)
      Args << "-f";
    // The sense is inverted: the tool brightens automatically unless -W is given.
    if (!C.AutoBright)
      Args << "-W";
    // The tool wants the reciprocal of our gamma: 0.4 is passed as 2.5 and 0.5 as 2. The 4.5 is
    // the toe slope.
    Args << "-b" << QString::number(C.Bright) << "-g" << QString::number(1 / C.Gamma) << "4.5" << Dng;
    // All cases develop the same DNG, so without this a run that wrote nothing would be compared
    // with the previous case's output.
    QFile::remove(Dng + ".ppm");
    ASSERT_FALSE(rawtest::Run("dcraw_emu", Args).isNull());
    int W = 0, H = 0;
    QByteArray Expected;
    ASSERT_TRUE(rawtest::ParsePpm(twtest::ReadFile(Dng + ".ppm"), W, H, Expected));

    TImgIO IO;
    TIOParamsVals *P = IO.IOParams();
    P->RAW_HALFSIZE = C.Half;
    P->RAW_QUICKINTERPOLATE = C.Quick;
    P->RAW_USECAMERAWB = C.CameraWB;
    P->RAW_USEAUTOWB = C.AutoWB;
    P->RAW_FOURCOLORRGB = C.FourColor;
    P->RAW_AUTOADJUSTCOLORS = C.AutoBright;
    P->RAW_BRIGHT = C.Bright;
    P->RAW_GAMMA = C.Gamma;
    IO.LoadFromFile(Dng);
    ASSERT_FALSE(IO.AbortFlag());
    ASSERT_EQ(IO.WorkBitmap()->GetWidth(), W);
    ASSERT_EQ(IO.WorkBitmap()->GetHeight(), H);
    const QByteArray Ours = rawtest::RgbOf(*IO.WorkBitmap());
    int Differ = 0, Max = 0;
    for (int I = 0; I < Ours.size() && I < Expected.size(); ++I)
      if (Ours[I] != Expected[I]) {
        ++Differ;
        // The casts through uint8_t matter where char is signed: 255 against 0 would otherwise
        // count as a difference of 1.
        Max = std::max(Max, std::abs(int(uint8_t(Ours[I])) - int(uint8_t(Expected[I]))));
      }
    EXPECT_EQ(Differ, 0) << "largest difference " << Max;
    EXPECT_EQ(P->RAW_CAMERA, "Tallowick Test DNG");
  }
}

TEST_F(RawPluginTest, SizesAsRawIdentify) {
  const QString Dng = WriteDng("s.dng", 16, 12, 120, 80);
  const QByteArray Info = rawtest::Run("raw-identify", {"-v", Dng});
  // A failed tool gives a null array, in which indexOf also returns -1, so the next assertion
  // covers both a failed run and a missing line.
  const int At = Info.indexOf("Output size:");
  ASSERT_GE(At, 0) << Info.constData();
  int W = 0, H = 0;
  ASSERT_EQ(std::sscanf(Info.constData() + At, "Output size: %d x %d", &W, &H), 2);
  TImgIO Load;
  Load.LoadFromFile(Dng);
  ASSERT_FALSE(Load.AbortFlag());
  EXPECT_EQ(Load.IOParams()->WIDTH, W);
  EXPECT_EQ(Load.IOParams()->HEIGHT, H);
  EXPECT_EQ(Load.WorkBitmap()->GetWidth(), W);
}

TEST_F(RawPluginTest, ThumbnailFlagGivesTheEmbeddedPreview) {
  // 48 x 32 is exactly half of the default 96 x 64, the smallest preview that the half-size read
  // below still accepts.
  const QString Dng = WriteDng("p.dng", 48, 32);
  ASSERT_FALSE(rawtest::Run("simple_dcraw", {"-e", Dng}).isNull());
  TImgIO Jpeg;
  Jpeg.LoadFromFile(Dng + ".thumb.jpg");
  ASSERT_FALSE(Jpeg.AbortFlag());
  TImgIO IO;
  IO.IOParams()->SetGetThumbnail(true);
  IO.LoadFromFile(Dng);
  ASSERT_FALSE(IO.AbortFlag());
  ASSERT_EQ(IO.WorkBitmap()->GetWidth(), 48);
  ASSERT_EQ(IO.WorkBitmap()->GetHeight(), 32);
  EXPECT_TRUE(rawtest::RgbOf(*IO.WorkBitmap()) == rawtest::RgbOf(*Jpeg.WorkBitmap()));
  // A half-size read takes a preview of at least half the image, else develops at half size.
  TImgIO Half;
  Half.IOParams()->RAW_HALFSIZE = true;
  Half.LoadFromFile(Dng);
  EXPECT_EQ(Half.WorkBitmap()->GetWidth(), 48);
  // The width can't tell the two paths apart, since the preview and the developed half are both 48
  // wide. JPEG_FILEWIDTH does: 48 when the preview was taken, 0 when the image was developed.
  EXPECT_EQ(Half.IOParams()->JPEG_FILEWIDTH, 48);
  const QString Small = WriteDng("q.dng", 16, 12);
  TImgIO Half2;
  Half2.IOParams()->RAW_HALFSIZE = true;
  Half2.LoadFromFile(Small);
  EXPECT_EQ(Half2.WorkBitmap()->GetWidth(), 48); // 96 / 2, developed
  EXPECT_EQ(Half2.IOParams()->JPEG_FILEWIDTH, 0);
}

TEST_F(RawPluginTest, MalformedFilesFailCleanly) {
  dngfix::TDngFields S;
  S.PreviewJpeg = rawtest::JpegBytes(16, 12);
  S.PreviewWidth = 16, S.PreviewHeight = 12;
  const QByteArray Good = dngfix::BuildDng(S);
  QByteArray Random(4000, '\0');
  // The unsigned product wraps, so the bytes look random but are the same on every run; I = 1
  // gives 187.
  for (int I = 0; I < Random.size(); ++I)
    Random[I] = char((I * 2654435761u) >> 13);
  QList<QByteArray> Bad = {QByteArray(), Random};
  // Cuts the good file at 1/16 to 15/16 of its length, which makes 17 bad files with the empty and
  // the random one.
  for (int I = 1; I < 16; ++I)
    Bad << Good.left(Good.size() * I / 16);
  int Case = 0;
  for (const QByteArray &B : Bad) {
    SCOPED_TRACE(Case);
    // The trace above took Case before this increment, so its number matches the file name.
    const QString Path = Dir.file(QStringLiteral("bad%1.dng").arg(Case++));
    ASSERT_TRUE(twtest::WriteFile(Path, B));
    for (bool Thumb : {false, true}) {
      TImgIO IO;
      IO.IOParams()->SetGetThumbnail(Thumb);
      IO.LoadFromFile(Path);
      // Either a whole image or the failed state; never a crash.
      if (!IO.AbortFlag()) {
        EXPECT_GT(IO.WorkBitmap()->GetWidth(), 1);
      }
    }
  }
}
