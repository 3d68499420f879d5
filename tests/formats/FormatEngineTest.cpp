// The BMP, icon, PNM, WBMP, PCX, DCX, Targa and JPEG 2000 codecs through TImgIO: save, load,
// probe (headers only), writes that fall short, and saves stopped half-way that leave the old
// file whole.

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "imagecore/ImgIODefs.h"

using namespace oracle;

namespace {

const struct {
  int Type;
  const char *Suffix;
} Formats[] = {{ioBMP, "bmp"}, {ioICO, "ico"},  {ioPXM, "ppm"}, {ioWBMP, "wbmp"}, {ioPCX, "pcx"},
               {ioDCX, "dcx"}, {ioTGA, "tga"},  {ioJP2, "jp2"}, {ioJ2K, "j2k"}};

} // namespace

TEST(FormatEngine, SaveLoadProbeAndShortWrites) {
  twtest::TempDir Dir;
  TPxBitmap Src;
  ToBitmap(Pattern(70, 50), Src);
  for (const auto &F : Formats) {
    SCOPED_TRACE(F.Suffix);
    const QString File = Dir.file(QString("a.") + F.Suffix);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Src);
    IO.SaveToFile(File);
    ASSERT_FALSE(IO.AbortFlag());

    bool Aborted = true;
    const TPicture Back = EngineLoad(File, &Aborted);
    EXPECT_FALSE(Aborted);
    EXPECT_GT(Back.W, 0);

    // The probe reads the headers only: the type, the size, and no pixels.
    TImgIO Probe;
    TPxBitmap Empty;
    Probe.SetAttachedPxBitmap(&Empty);
    Probe.ParamsFromFileFormat(File, F.Type);
    EXPECT_FALSE(Probe.AbortFlag());
    EXPECT_EQ(Probe.IOParams()->WIDTH, Back.W);
    EXPECT_EQ(Probe.IOParams()->HEIGHT, Back.H);
    EXPECT_TRUE(Empty.IsEmpty());

    // A stream that refuses writes after N bytes makes the writer fail.
    const int64_t Size = twtest::ReadFile(File).size();
    for (int64_t Limit : {int64_t(0), int64_t(5), int64_t(40), Size / 2, Size - 1}) {
      TFailingStream S(Limit);
      IO.SaveToStreamFormat(&S, F.Type);
      EXPECT_TRUE(IO.AbortFlag()) << "limit " << Limit;
    }
  }
}

TEST(FormatEngine, StoppedSaveKeepsTheOldFile) {
  twtest::TempDir Dir;
  TPxBitmap Old, New;
  ToBitmap(Pattern(40, 30, false, 1), Old);
  ToBitmap(Pattern(40, 30, false, 2), New);
  for (const auto &F : Formats) {
    if (F.Type == ioICO) // one image per size: no rows to stop between
      continue;
    SCOPED_TRACE(F.Suffix);
    const QString File = Dir.file(QString("keep.") + F.Suffix);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Old);
    IO.SaveToFile(File);
    ASSERT_FALSE(IO.AbortFlag());
    const QByteArray Before = twtest::ReadFile(File);
    IO.SetAttachedPxBitmap(&New);
    IO.OnProgress = [&](QObject *, int Percent) {
      if (Percent >= 50 && Percent < 100)
        IO.SetAbortFlag(true);
    };
    IO.SaveToFile(File);
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_EQ(twtest::ReadFile(File), Before);
  }
}

// Every reader, handed an empty file or a text file under its suffix, says why in plain words,
// and the same words whichever reader it is.
TEST(FormatEngine, EmptyAndForeignFilesSayWhy) {
  twtest::TempDir Dir;
  const struct {
    const char *Suffix;
    const char *Foreign; // the reason for a text file under the suffix
  } Cases[] = {
      {"png", "not a PNG file"}, {"bmp", "not a BMP file"}, {"gif", "not a GIF file"},
      {"tif", "not a TIFF file"}, {"jpg", "not a JPEG file"}, {"pcx", "not a PCX file"},
      {"ico", "not an ICO file"}, {"cur", "not a CUR file"}, {"dcx", "not a DCX file"},
      {"ppm", "not a PNM file"}, {"jp2", "not a JPEG 2000 file"}, {"j2k", "not a JPEG 2000 file"},
      {"tga", nullptr}, {"wbmp", nullptr},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Suffix);
    const QString Empty = Dir.file(QString("empty.") + C.Suffix), Text = Dir.file(QString("text.") + C.Suffix);
    ASSERT_TRUE(twtest::WriteFile(Empty, QByteArray()));
    ASSERT_TRUE(twtest::WriteFile(Text, QByteArray("just some words, no picture at all\n").repeated(8)));
    TPxBitmap B;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.LoadFromFile(Empty);
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_EQ(IO.LastError().toStdString(), "the file is empty");
    IO.LoadFromFile(Text);
    EXPECT_TRUE(IO.AbortFlag());
    if (C.Foreign)
      EXPECT_EQ(IO.LastError().toStdString(), C.Foreign);
    else
      EXPECT_FALSE(IO.LastError().isEmpty());
  }
}
