// Showing a file: the failed-load states, exact paths, the minimised preview, the alpha rules,
// the declared-size cap and the locked-file wait.

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalServer>

#include <zlib.h>

#include "ViewerFixture.h"
#include "viewer/Viewer.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

using namespace viewertest;

namespace {

class ShowImageTest : public TViewerTest {};

// The first marker of Kind in a JPEG file's bytes, -1 when none.
qsizetype FindMarker(const QByteArray &Data, uint8_t Kind) {
  for (qsizetype I = 2; I + 1 < Data.size(); ++I)
    if (uint8_t(Data[I]) == 0xFF && uint8_t(Data[I + 1]) == Kind)
      return I;
  return -1;
}

void PutU16BE(QByteArray &Data, qsizetype At, uint16_t V) {
  Data[At] = char(V >> 8);
  Data[At + 1] = char(V);
}

void PutU32BE(QByteArray &Data, qsizetype At, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    Data[At + I] = char(V >> (24 - 8 * I));
}

void PutU16LE(QByteArray &Data, qsizetype At, uint16_t V) {
  Data[At] = char(V);
  Data[At + 1] = char(V >> 8);
}

void PutU32LE(QByteArray &Data, qsizetype At, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    Data[At + I] = char(V >> (8 * I));
}

// BGRA rows whose left half is half transparent.
QByteArray BgraRows(int W, int H) {
  QByteArray Rows;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      for (const int V : {X * 16, Y * 30, 200, X < W / 2 ? 128 : 255})
        Rows += char(V);
  return Rows;
}

// A 32-bit BMP (BI_RGB, the fourth byte alpha) and a 32-bit TGA with 8 alpha bits.
QByteArray Bmp32(int W, int H) {
  QByteArray D(54, '\0');
  D[0] = 'B';
  D[1] = 'M';
  PutU32LE(D, 2, uint32_t(54 + W * H * 4));
  PutU32LE(D, 10, 54);
  PutU32LE(D, 14, 40);
  PutU32LE(D, 18, uint32_t(W));
  PutU32LE(D, 22, uint32_t(H));
  PutU16LE(D, 26, 1);
  PutU16LE(D, 28, 32);
  return D + BgraRows(W, H);
}

QByteArray Tga32(int W, int H) {
  QByteArray D(18, '\0');
  D[2] = 2; // true colour
  PutU16LE(D, 12, uint16_t(W));
  PutU16LE(D, 14, uint16_t(H));
  D[16] = 32;
  D[17] = 8; // alpha bits
  return D + BgraRows(W, H);
}

} // namespace

TEST_F(ShowImageTest, BadFilesGiveTheFailedStateAndTheNextGoodFileShows) {
  Start();
  MakeImage(Dir.file("good.jpg"), 64, 48);
  MakeImage(Dir.file("good.png"), 40, 30);
  QFile(Dir.file("zero.jpg")).open(QIODevice::WriteOnly);
  MakeImage(Dir.file("cut.jpg"), 64, 48);
  Truncate(Dir.file("cut.jpg"), 20);
  twtest::WriteFile(Dir.file("noise.png"), QByteArray(300, 'x'));
  // A socket file cannot be opened even by root: the failed open of an unreadable file.
  QLocalServer Socket;
  ASSERT_TRUE(Socket.listen(Dir.file("socket.jpg")));

  struct TCase {
    const char *File;
    const char *Size;
    bool CurrentKept; // CurrentFile names the file afterwards
  } const Cases[] = {
      {"missing.jpg", "empty", false}, {"zero.jpg", "empty", true},   {"cut.jpg", "empty", true},
      {"noise.png", "empty", true},    {"socket.jpg", "empty", true}, {"good.png", "40x30", true},
  };
  for (const TCase &C : Cases) {
    Show(Dir.file("good.jpg"));
    ASSERT_EQ(SizeOf(Fr->Img), "64x48");
    QElapsedTimer T;
    T.start();
    Show(Dir.file(C.File));
    EXPECT_LT(T.elapsed(), 900) << C.File; // no wait for a lock that is not there
    EXPECT_EQ(SizeOf(Fr->Img), C.Size) << C.File;
    EXPECT_EQ(Fr->GetCurrentFile(), C.CurrentKept ? Dir.file(C.File) : QString()) << C.File;
    if (QString(C.Size) == "empty") {
      EXPECT_EQ(Fr->GetInfoFileType(), 0) << C.File;
      EXPECT_FALSE(Fr->Rooms().View().IsLoading()) << C.File;
    }
  }
  EXPECT_FALSE(IsFileLocked(Dir.file("socket.jpg")));
}

TEST_F(ShowImageTest, PathsCompareExactly) {
  Start();
  MakeImage(Dir.file("a.jpg"), 30, 20);
  MakeImage(Dir.file("A.jpg"), 20, 30);
  Show(Dir.file("a.jpg"));
  EXPECT_EQ(SizeOf(Fr->Img), "30x20");
  Show(Dir.file("A.jpg")); // another file, not the shown one
  EXPECT_EQ(SizeOf(Fr->Img), "20x30");
  Fr->Img.Clear();
  Show(Dir.file("A.jpg")); // the same file again: nothing happens
  EXPECT_EQ(SizeOf(Fr->Img), "empty");
}

TEST_F(ShowImageTest, MinimisedPreviewRecordsWithoutDecoding) {
  Start();
  MakeImage(Dir.file("a.jpg"), 30, 20);
  Fr->PreviewSwitch->SetRolled(false);
  ASSERT_TRUE(Fr->PreviewIsMinimized());
  Show(Dir.file("a.jpg"));
  EXPECT_EQ(Fr->GetCurrentFile(), Dir.file("a.jpg"));
  EXPECT_EQ(Fr->Rooms().View().GetInfoFileSize(), QFileInfo(Dir.file("a.jpg")).size());
  EXPECT_FALSE(Fr->Rooms().View().IsImageDecoded());
  EXPECT_EQ(SizeOf(Fr->Img), "empty");
  // Expanding the preview decodes it.
  Fr->PreviewSwitch->SetRolled(true);
  EXPECT_TRUE(Fr->Rooms().View().IsImageDecoded());
  EXPECT_EQ(SizeOf(Fr->Img), "30x20");
}

TEST_F(ShowImageTest, AlphaRulesByFileType) {
  Start();
  struct TCase {
    const char *File;
    bool ViewerKeeps;     // the viewer's own rule
    bool OtherWindowKeeps; // LoadFileIntoView's rule
  } const Cases[] = {{"a.png", true, true}, {"a.bmp", false, false}, {"a.tga", false, false}, {"a.tif", true, true}};
  for (const TCase &C : Cases) {
    if (QString(C.File).endsWith(".png") || QString(C.File).endsWith(".tif"))
      MakeImage(Dir.file(C.File), 16, 8, true);
    else
      ASSERT_TRUE(twtest::WriteFile(Dir.file(C.File), QString(C.File).endsWith(".bmp") ? Bmp32(16, 8) : Tga32(16, 8)));
    TImgView Probe;
    Probe.IO()->LoadFromFile(Dir.file(C.File));
    if (!Probe.PxBitmap()->HasAlphaChannel()) {
      ADD_FAILURE() << C.File << ": the writer kept no alpha, the rule cannot be seen";
      continue;
    }
    Show(Dir.file(C.File));
    EXPECT_EQ(Fr->Img.PxBitmap()->HasAlphaChannel(), C.ViewerKeeps) << C.File;
    TImgView Other;
    Fr->LoadFileIntoView(Dir.file(C.File), &Other, 0);
    EXPECT_EQ(Other.PxBitmap()->HasAlphaChannel(), C.OtherWindowKeeps) << C.File;
  }
}

// A file its reader refuses shows the reader's reason in the image status bar and as the
// information's type; the next good file clears it.
TEST_F(ShowImageTest, ARefusedFileSaysWhy) {
  Start();
  // A TIFF header of version 43 (BigTIFF) with a page behind it.
  QByteArray Big("II\x2B\0\x08\0\0\0", 8);
  Big += QByteArray("\x01\0\0\x01\x04\0\x01\0\0\0\x02\0\0\0\0\0\0\0", 18);
  ASSERT_TRUE(twtest::WriteFile(Dir.file("big.tif"), Big));
  for (int Known : {0, ioTIFF}) {
    Fr->Rooms().View().SetForceReload(true);
    Show(Dir.file("big.tif"), Known);
    EXPECT_EQ(SizeOf(Fr->Img), "empty");
    EXPECT_FALSE(Fr->Rooms().View().GetImageStatusBar()->isHidden());
    EXPECT_TRUE(Fr->Rooms().View().GetImageStatusText()->text().contains("BigTIFF files are not supported"))
        << Fr->Rooms().View().GetImageStatusText()->text().toStdString();
    EXPECT_TRUE(Fr->Rooms().View().GetInfoTypeText().contains("BigTIFF files are not supported")) << Fr->Rooms().View().GetInfoTypeText().toStdString();
  }
  MakeImage(Dir.file("fine.jpg"), 16, 16);
  Show(Dir.file("fine.jpg"));
  EXPECT_TRUE(Fr->Rooms().View().GetImageStatusBar()->isHidden());
  EXPECT_FALSE(Fr->Rooms().View().GetInfoTypeText().contains("BigTIFF"));
}

TEST_F(ShowImageTest, HugeDeclaredSizesAreRefusedBeforeAllocating) {
  Start();
  // A small JPEG and PNG whose headers are made to declare 30000 x 30000.
  MakeImage(Dir.file("huge.jpg"), 16, 16);
  QByteArray Jpeg = twtest::ReadFile(Dir.file("huge.jpg"));
  const qsizetype Sof = FindMarker(Jpeg, 0xC0);
  ASSERT_GT(Sof, 0);
  PutU16BE(Jpeg, Sof + 5, 30000);
  PutU16BE(Jpeg, Sof + 7, 30000);
  ASSERT_TRUE(twtest::WriteFile(Dir.file("huge.jpg"), Jpeg));
  MakeImage(Dir.file("huge.png"), 16, 16);
  QByteArray Png = twtest::ReadFile(Dir.file("huge.png"));
  PutU32BE(Png, 16, 30000);
  PutU32BE(Png, 20, 30000);
  PutU32BE(Png, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(Png.constData() + 12), 17)));
  ASSERT_TRUE(twtest::WriteFile(Dir.file("huge.png"), Png));

  for (const char *File : {"huge.jpg", "huge.png"}) {
    for (int Known : {0, 1}) {
      Fr->Rooms().View().SetForceReload(true);
      Show(Dir.file(File), Known ? (QString(File).endsWith("jpg") ? ioJPEG : ioPNG) : 0);
      EXPECT_EQ(SizeOf(Fr->Img), "empty") << File;
      EXPECT_EQ(Fr->GetReducedFromWidth(), 0) << File;
      EXPECT_FALSE(Fr->Rooms().View().GetJPEGLoadTimer()->Enabled()) << File;
      EXPECT_TRUE(Fr->Rooms().View().GetImageStatusText()->text().contains("30,000 x 30,000")) << Fr->Rooms().View().GetImageStatusText()->text().toStdString();
      EXPECT_FALSE(Fr->Rooms().View().GetImageStatusBar()->isHidden()) << File;
    }
  }
  MakeImage(Dir.file("fine.jpg"), 16, 16);
  Show(Dir.file("fine.jpg"));
  EXPECT_TRUE(Fr->Rooms().View().GetImageStatusBar()->isHidden());
}

// A damaged JPEG shows what was decoded and says it is damaged; an empty one says it is empty.
TEST_F(ShowImageTest, ADamagedJpegShowsWhatWasReadAndSaysSo) {
  Start();
  MakeImage(Dir.file("cut.jpg"), 64, 48);
  Truncate(Dir.file("cut.jpg"), QFileInfo(Dir.file("cut.jpg")).size() * 6 / 10);
  QFile(Dir.file("zero.jpg")).open(QIODevice::WriteOnly);
  MakeImage(Dir.file("fine.jpg"), 16, 16);
  const struct {
    const char *File, *Size, *Says;
  } Cases[] = {
      {"cut.jpg", "64x48", "The file is damaged: the file ends early."},
      {"fine.jpg", "16x16", ""}, // the note goes with the damaged file
      {"zero.jpg", "empty", "the file is empty"},
      {"fine.jpg", "16x16", ""},
  };
  for (const auto &C : Cases) {
    Show(Dir.file(C.File));
    EXPECT_EQ(SizeOf(Fr->Img), C.Size) << C.File;
    const QString Text = Fr->Rooms().View().GetImageStatusText()->text();
    EXPECT_EQ(Fr->Rooms().View().GetImageStatusBar()->isHidden(), *C.Says == 0) << C.File;
    EXPECT_TRUE(Text.contains(C.Says)) << C.File << ": " << Text.toStdString();
    // Full screen's name line says the damage too.
    const QString Line = Fr->Rooms().Info().OverlayCaptionText();
    EXPECT_EQ(Line.contains(QStringLiteral("The file is damaged: the file ends early.")),
              QString(C.Says).contains(QStringLiteral("damaged")))
        << C.File << ": " << Line.toStdString();
    // A long note wraps in the space it has: it never widens the pane that holds the picture.
    EXPECT_LE(Fr->Rooms().View().GetImageStatusText()->minimumSizeHint().width(), 120) << C.File;
  }
}
