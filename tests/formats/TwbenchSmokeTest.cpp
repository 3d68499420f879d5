// twbench on generated files: its output, its exit codes and clean failures where no codec
// exists yet; JPEG and PNG decode to the pixels libjpeg and libpng see.

#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "imagecore/ImageFileTypes.h"
#include "imagecore/PxBitmap.h"
#include "TestUtils.h"
#include "TiffFixture.h"
#include "imagecore/Resample.h"

namespace {

// What a finished run leaves behind. Code stays at -1 when the process did not exit normally, so a
// crash can't be mistaken for the codes 0, 1 and 2 that the tests expect.
struct TRun {
  int Code = -1;
  QByteArray Out, Err;
};

// Beside the test executables' folder: <build>/bin/twbench.
QString Twbench() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/twbench");
}

// PAM bytes of W x H RGB pixels.
QByteArray Pam(int W, int H, const QByteArray &Rgb) {
  // Tests compare this header byte for byte with the tool's file, so the field order and line ends
  // must match exactly. Rgb is appended as given: its length is not checked against W * H * 3.
  return QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n")
             .arg(W)
             .arg(H)
             .toLatin1() +
         Rgb;
}

// Blocks until the tool ends, for at most 60 seconds, then collects both streams. Each test first
// checks that the executable exists and skips itself otherwise.
TRun RunTwbench(const QStringList &Args) {
  QProcess P;
  P.start(Twbench(), Args);
  P.waitForFinished(60000);
  // QProcess gives a meaningful exit code only after a normal exit, hence the -1 for a crash.
  return TRun{P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, P.readAllStandardOutput(),
              P.readAllStandardError()};
}

} // namespace

// Walks info, decode and convert through success and failure. The exit codes form a contract: 0
// for success, 1 for a file that can't be loaded or saved, 2 for a wrong command line.
TEST(Twbench, Commands) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  tifffix::TBuilder B;
  // 3 x 2 pixels of 3 samples make 18 bytes. They are all different, so a swapped channel, pixel
  // or row shows up in the comparison below.
  const QByteArray Pixels("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12", 18);
  // Tag 271 is the TIFF Make field. Its line break is there to test how info prints a value that
  // would otherwise spread over two lines.
  twtest::WriteFile(Dir.file("photo.tif"),
                    B.Build({tifffix::SimplePage(B, 3, 2, 2, 3, Pixels, {B.Ascii(271, "Line\nBreak")})}));

  TRun R = RunTwbench({"info", Dir.file("photo.tif")});
  EXPECT_EQ(R.Code, 0) << R.Err.constData();
  const QList<QByteArray> Lines = R.Out.split('\n');
  EXPECT_EQ(Lines.value(0), "DETECTED=1 (TIFF Bitmap)");
  EXPECT_TRUE(Lines.contains("WIDTH=3"));
  EXPECT_TRUE(Lines.contains("HEIGHT=2"));
  EXPECT_TRUE(Lines.contains("FILETYPESTR=TIFF Bitmap (TIF) Uncompressed"));
  // In the output this is a backslash and an n, not a real line break, so each key keeps to one
  // line and splitting at '\n' stays valid.
  EXPECT_TRUE(Lines.contains("EXIF_MAKE=Line\\nBreak"));
  EXPECT_TRUE(R.Err.contains("params:"));

  R = RunTwbench({"decode", Dir.file("photo.tif"), Dir.file("out.pam")});
  EXPECT_EQ(R.Code, 0) << R.Err.constData();
  EXPECT_EQ(twtest::ReadFile(Dir.file("out.pam")),
            QByteArray("P7\nWIDTH 3\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n") + Pixels);

  // A broken PNG does not load; a format without a writer is not saved.
  twtest::WriteFile(Dir.file("a.png"), QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(20, '\0'));
  // The file has the eight signature bytes of a PNG and then 20 zeros, so it begins like a PNG but
  // has no valid header chunk. The failed load must not leave a target file.
  R = RunTwbench({"decode", Dir.file("a.png"), Dir.file("a.pam")});
  EXPECT_EQ(R.Code, 1);
  EXPECT_TRUE(R.Err.contains("cannot load"));
  EXPECT_FALSE(QFile::exists(Dir.file("a.pam")));
  // The same TIFF was decoded above, so this failure comes from the saving side.
  R = RunTwbench({"convert", Dir.file("photo.tif"), Dir.file("b.wmf")});
  EXPECT_EQ(R.Code, 1);
  EXPECT_TRUE(R.Err.contains("cannot save"));
  EXPECT_FALSE(QFile::exists(Dir.file("b.wmf")));
  R = RunTwbench({"info", Dir.file("missing.jpg")});
  EXPECT_EQ(R.Code, 1);

  // No command, a missing file name, a missing target and an unknown command.
  for (const QStringList &Bad :
       {QStringList{}, QStringList{"info"}, QStringList{"decode", "x"}, QStringList{"what", "a"}})
    EXPECT_EQ(RunTwbench(Bad).Code, 2);
}

// A refused file says why; a Photoshop file is named as one, under any name.
TEST(Twbench, RefusalsSayWhyAndPhotoshopIsNamed) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  tifffix::TBuilder B;
  QByteArray Big = B.Build({tifffix::SimplePage(B, 2, 1, 1, 1, QByteArray(2, 'x'))});
  // Turns the little-endian version 42 (2A 00) into 43 (2B 00), the BigTIFF mark, and leaves the
  // rest alone. The length is explicit because the second byte is zero and would end the literal.
  Big.replace(2, 2, QByteArray("\x2B\0", 2)); // version 43
  twtest::WriteFile(Dir.file("big.tif"), Big);
  TRun R = RunTwbench({"decode", Dir.file("big.tif"), Dir.file("big.pam")});
  EXPECT_EQ(R.Code, 1);
  EXPECT_TRUE(R.Err.contains("cannot load " + Dir.file("big.tif").toUtf8() + ": BigTIFF files are not supported"))
      << R.Err.constData();

  // Builds a minimal 2 x 2 Photoshop file with 3 channels of 8 bits, differing between calls only
  // in the colour mode.
  auto Psd = [](int Mode) {
    // 25 bytes: signature, version, six reserved bytes, channels, height, width, depth and the
    // high byte of the big-endian mode. The count must be exact, as the next byte added is the
    // mode's low byte.
    const QByteArray Head("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\2\0\0\0\2\0\x08\0", 25);
    // The 12 zeros are three empty sections, each just a 4-byte length. Two zero bytes then select
    // raw data, and 2 * 2 * 3 = 12 sample bytes follow.
    return Head + char(Mode) + QByteArray(12, '\0') + QByteArray("\0\0", 2) + QByteArray(12, 'z');
  };
  // The same bytes under two suffixes: with .bin only the content can give the type away. Mode 3
  // is RGB.
  for (const char *Name : {"layers.psd", "layers.bin"}) {
    twtest::WriteFile(Dir.file(Name), Psd(3));
    R = RunTwbench({"info", Dir.file(Name)});
    EXPECT_EQ(R.Code, 0) << R.Err.constData();
    EXPECT_EQ(R.Out.split('\n').value(0), "DETECTED=19 (PSD)") << Name;
    EXPECT_TRUE(R.Out.contains("WIDTH=2")) << Name;
    EXPECT_TRUE(R.Out.contains("\nFILETYPESTR=Photoshop (PSD)\n")) << R.Out.constData();
  }
  twtest::WriteFile(Dir.file("deep.psd"), Psd(5)); // colour mode 5 has no colour scheme
  R = RunTwbench({"decode", Dir.file("deep.psd"), Dir.file("deep.pam")});
  EXPECT_EQ(R.Code, 1);
  EXPECT_TRUE(R.Err.contains("not a readable Photoshop file")) << R.Err.constData();
}

TEST(Twbench, JpegAndPngDecodeToTheReferencePixels) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  const QByteArray Header("P7\nWIDTH 23\nHEIGHT 17\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n");
  codecfix::TJpegFields J;
  // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
  // used.
  J.W = 23, J.H = 17;
  const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(23, 17, 3));
  // JPEG is lossy, so the expected pixels are libjpeg's own full-size decode and not the pattern
  // that was encoded.
  const codecfix::Bytes Ref = codecfix::DecodeJpeg(Jpeg, 1, JCS_RGB).Px;
  const QByteArray RefBytes(reinterpret_cast<const char *>(Ref.data()), int(Ref.size()));
  twtest::WriteFile(Dir.file("photo.jpg"), Jpeg);
  TRun R = RunTwbench({"decode", Dir.file("photo.jpg"), Dir.file("j.pam")});
  EXPECT_EQ(R.Code, 0) << R.Err.constData();
  EXPECT_EQ(twtest::ReadFile(Dir.file("j.pam")), Header + RefBytes);

  codecfix::TPngLayout P;
  P.W = 23, P.H = 17;
  // PNG is lossless, so here the encoded rows themselves are the reference.
  const codecfix::Bytes Rows = codecfix::Pattern(23, 17, 3, 5);
  twtest::WriteFile(Dir.file("art.png"), codecfix::EncodePng(P, Rows));
  R = RunTwbench({"decode", Dir.file("art.png"), Dir.file("p.pam")});
  EXPECT_EQ(R.Code, 0) << R.Err.constData();
  EXPECT_EQ(twtest::ReadFile(Dir.file("p.pam")),
            Header + QByteArray(reinterpret_cast<const char *>(Rows.data()), int(Rows.size())));

  // JPEG to PNG keeps the decoded pixels exactly.
  R = RunTwbench({"convert", Dir.file("photo.jpg"), Dir.file("out.png")});
  EXPECT_EQ(R.Code, 0) << R.Err.constData();
  const codecfix::TPngRead Out = codecfix::DecodePng(twtest::ReadFile(Dir.file("out.png")));
  // Three bytes per pixel are needed for the rows to be comparable with Ref.
  EXPECT_EQ(Out.ColorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(Out.Rows, Ref);
}

TEST(Twbench, ReducedDecodesAndFit) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  codecfix::TJpegFields J;
  J.W = 45, J.H = 33;
  const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(45, 33, 3));
  twtest::WriteFile(Dir.file("photo.jpg"), Jpeg);
  auto Bytes = [](const codecfix::TDecoded &D) {
    return QByteArray(reinterpret_cast<const char *>(D.Px.data()), int(D.Px.size()));
  };
  for (int Scale : {1, 2, 4, 8}) {
    // libjpeg rounds reduced sizes up: 45 x 33 becomes 23 x 17 at 1/2, 12 x 9 at 1/4 and 6 x 5 at
    // 1/8. The expected header takes its size from the reference for that reason.
    const codecfix::TDecoded Ref = codecfix::DecodeJpeg(Jpeg, Scale, JCS_RGB);
    const TRun R = RunTwbench({"decode", Dir.file("photo.jpg"), Dir.file("s.pam"), QString::number(Scale)});
    EXPECT_EQ(R.Code, 0) << R.Err.constData();
    EXPECT_EQ(twtest::ReadFile(Dir.file("s.pam")), Pam(Ref.W, Ref.H, Bytes(Ref))) << Scale;
  }

  // 10 wide keeps the ratio at 10 x 7: 1/4 (12 x 9) is the smallest decode at or above it; a box
  // of 40 x 7 gives the same size, as its height limits.
  const codecfix::TDecoded Quarter = codecfix::DecodeJpeg(Jpeg, 4, JCS_EXT_BGR);
  ASSERT_EQ(Quarter.W, 12);
  TPxBitmap S, D;
  S.Allocate(Quarter.W, Quarter.H, pxRGB24);
  for (int Y = 0; Y < Quarter.H; ++Y)
    std::memcpy(S.GetScanline(Y), Quarter.Px.data() + size_t(Y) * Quarter.W * 3, size_t(Quarter.W) * 3);
  D.Allocate(10, 7, pxRGB24);
  // The expected picture is made in this process with the same filter from the same 1/4 decode. A
  // fit that started from another scale would give different pixels.
  ResampleRGB24(&S, &D, rfLanczos3);
  QByteArray Rgb;
  for (int Y = 0; Y < 7; ++Y)
    for (int X = 0; X < 10; ++X) {
      // Back from BGR to the RGB order of a PAM file.
      const TPxPixelBGR24 P = D.GetPixelRGB24(X, Y);
      Rgb.append(char(P.r)).append(char(P.g)).append(char(P.b));
    }
  // -1 leaves the height free: 33 * 10 / 45 = 7.3, so 7. In the 40 x 7 box the height limits: 45 *
  // 7 / 33 = 9.5, so 10 wide.
  for (const QStringList &Box : {QStringList{"10", "-1"}, QStringList{"40", "7"}}) {
    const TRun R = RunTwbench({"fit", Dir.file("photo.jpg"), Box[0], Box[1], "lanczos3", Dir.file("f.pam")});
    EXPECT_EQ(R.Code, 0) << R.Err.constData();
    EXPECT_EQ(twtest::ReadFile(Dir.file("f.pam")), Pam(10, 7, Rgb)) << Box.join(' ').toStdString();
  }

  // A scale outside 1, 2, 4 and 8, a box with both sides free, and a width of zero are all command
  // line errors.
  for (const QStringList &Bad :
       {QStringList{"decode", Dir.file("photo.jpg"), Dir.file("x.pam"), "3"},
        QStringList{"fit", Dir.file("photo.jpg"), "-1", "-1", "hermite", Dir.file("x.pam")},
        QStringList{"fit", Dir.file("photo.jpg"), "0", "5", "hermite", Dir.file("x.pam")}})
    EXPECT_EQ(RunTwbench(Bad).Code, 2) << Bad.join(' ').toStdString();
  // The arguments are well formed here, so the missing file gives 1 and not 2.
  EXPECT_EQ(RunTwbench({"fit", Dir.file("missing.jpg"), "5", "5", "hermite", Dir.file("x.pam")}).Code, 1);
  EXPECT_FALSE(QFile::exists(Dir.file("x.pam")));
}

// convert between each format of the BMP, icon, PNM, PCX, Targa and JPEG 2000 units and
// JPEG/PNG, lossless ones back to the same pixels; PSD and CUR as sources.
TEST(Twbench, ConvertsTheOtherFormats) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  // Runs ImageMagick from a fixed path to make the source files, so this test needs it installed
  // there.
  auto Magick = [](const QStringList &A) {
    QProcess Proc;
    Proc.start(QStringLiteral("/usr/bin/convert"), A);
    Proc.waitForFinished(60000);
    return Proc.exitCode();
  };
  // The plasma picture is random and differs from run to run, so pixels can only be compared with
  // a reference taken in the same run.
  ASSERT_EQ(Magick({"-size", "37x29", "plasma:fractal", "-depth", "8", Dir.file("src.jpg")}), 0);
  ASSERT_EQ(Magick({Dir.file("src.jpg"), "-depth", "8", Dir.file("src.psd")}), 0);
  ASSERT_EQ(Magick({Dir.file("src.jpg"), Dir.file("src.cur")}), 0);
  // Pixels as the engine loads them, in this process.
  auto Pixels = [](const QString &File) {
    TImgIO IO;
    TPxBitmap B;
    IO.SetAttachedPxBitmap(&B);
    IO.LoadFromFileAuto(File);
    EXPECT_FALSE(IO.AbortFlag()) << File.toStdString();
    QByteArray P;
    for (int Y = 0; Y < B.GetHeight(); ++Y)
      for (int X = 0; X < B.GetWidth(); ++X) {
        const TPxPixelBGR24 C = B.GetPixelAsRGB(X, Y);
        P += char(C.r), P += char(C.g), P += char(C.b);
      }
    return P;
  };
  // Taken after the JPEG has been decoded, so its loss is already in the reference and any further
  // difference comes from the conversions.
  const QByteArray Reference = Pixels(Dir.file("src.jpg"));
  ASSERT_FALSE(Reference.isEmpty());
  // Where Lossless is false only the two conversions must succeed; the pixels are not compared.
  // WBMP, for one, holds just one bit per pixel.
  const struct {
    const char *Suffix;
    bool Lossless;
  } Formats[] = {{"bmp", true}, {"ico", false}, {"ppm", true}, {"pcx", true},  {"dcx", true},
                 {"tga", true}, {"jp2", true},  {"j2k", true}, {"wbmp", false}};
  for (const auto &F : Formats) {
    const QString Mid = Dir.file(QString("mid.") + F.Suffix);
    const QString Back = Dir.file(QString("back-%1.png").arg(F.Suffix));
    ASSERT_EQ(RunTwbench({"convert", Dir.file("src.jpg"), Mid}).Code, 0) << F.Suffix;
    ASSERT_EQ(RunTwbench({"convert", Mid, Back}).Code, 0) << F.Suffix;
    if (F.Lossless) {
      EXPECT_EQ(Pixels(Back), Reference) << F.Suffix;
    }
  }
  ASSERT_EQ(RunTwbench({"convert", Dir.file("src.cur"), Dir.file("c.png")}).Code, 0);
  ASSERT_EQ(RunTwbench({"convert", Dir.file("src.psd"), Dir.file("p.png")}).Code, 0);
  // Only the amount is checked, 37 * 29 * 3 = 3219 bytes, since ImageMagick did its own decode of
  // the JPEG when it wrote the PSD.
  EXPECT_EQ(Pixels(Dir.file("p.png")).size(), Reference.size());
  const TRun L = RunTwbench({"load", Dir.file("src.psd")});
  EXPECT_EQ(L.Code, 0);
  EXPECT_TRUE(L.Err.contains("load:"));
  // Outside the engine's registry, a PSD still has its type and size.
  const TRun I = RunTwbench({"info", Dir.file("src.psd")});
  EXPECT_EQ(I.Code, 0);
  EXPECT_TRUE(I.Out.contains("DETECTED=19 (PSD)\n")) << I.Out.toStdString();
  EXPECT_TRUE(I.Out.contains("\nWIDTH=37\n")) << I.Out.toStdString();
  EXPECT_TRUE(I.Out.contains("\nHEIGHT=29\n")) << I.Out.toStdString();
}

// A progressive JPEG cut short loads what could be read and says why it is not whole.
TEST(Twbench, ATruncatedProgressiveJpegLoadsWithItsReason) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  QImage Source(200, 150, QImage::Format_RGB32);
  for (int Y = 0; Y < Source.height(); ++Y)
    for (int X = 0; X < Source.width(); ++X)
      Source.setPixel(X, Y, qRgb(X, Y, (X * Y) & 255));
  ASSERT_TRUE(Source.save(Dir.file("a.png")));
  // Progressive matters: its scans refine the whole picture step by step, so the first part of the
  // file can already hold a coarse version of all rows.
  ASSERT_EQ(RunTwbench({"convert", "-set", "JPEG_PROGRESSIVE=1", Dir.file("a.png"), Dir.file("p.jpg")}).Code, 0);
  QFile F(Dir.file("p.jpg"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Whole = F.readAll();
  QFile Cut(Dir.file("cut.jpg"));
  ASSERT_TRUE(Cut.open(QIODevice::WriteOnly));
  // Keeping the first third drops the later data and the end marker.
  Cut.write(Whole.left(Whole.size() / 3));
  // Closing flushes the buffered bytes, so the other process sees the whole cut file.
  Cut.close();
  const TRun L = RunTwbench({"load", Dir.file("cut.jpg")});
  // Damage that still leaves a picture counts as success, with the reason in the output, unlike
  // the broken PNG that gives 1.
  EXPECT_EQ(L.Code, 0);
  EXPECT_TRUE(L.Out.contains("is damaged: the file ends early")) << L.Out.toStdString() << L.Err.toStdString();
  EXPECT_FALSE((L.Out + L.Err).contains("=?"));
}

// The browser's scan lists one file of every listed type, the newer names among them.
TEST(Twbench, ScanListsEveryImageFileType) {
  if (!QFile::exists(Twbench()))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  twtest::TempDir Dir;
  // One byte of content is no valid image of any type, so the files can be listed only by their
  // names.
  for (const TImageFileType &T : ImageFileTypes())
    ASSERT_TRUE(twtest::WriteFile(Dir.file(QStringLiteral("f.") + QLatin1String(T.Ext)), "x"));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("notes.txt"), "x"));
  const TRun R = RunTwbench({"scan", Dir.path()});
  ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
  // One line per listed file: an equal count also shows that notes.txt was left out.
  EXPECT_EQ(R.Out.count('\n'), qsizetype(ImageFileTypes().size()));
  // The tab ends the name, so a longer name with the same beginning does not match.
  for (const char *Name : {"f.jfif", "f.pgm", "f.pbm", "f.wbmp", "f.dcx"})
    EXPECT_TRUE(R.Out.contains(QByteArray(Name) + '\t')) << Name;
}
