// The DPI dialog: the print size, values kept in memory for an image without a file, the file
// writer patching JPEG density in place and re-saving lossless formats only, the minimum of 10
// and the unsaved-changes question before anything is written.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>

#include "../formats/ExifFixture.h"
#include "ViewerProbe.h"
#include "../formats/TiffFixture.h"
#include "EditDialogFixture.h"
#include "ViewerFixture.h"
#include "browser/LosslessJpeg.h"
#include "editing/SetDPI.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"

using namespace editdialogtest;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so a caller
// comparing two reads should first make sure that one of them has bytes.
QByteArray ReadAll(const QString &File) {
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, not the test that called it. The file is closed when F goes
// out of scope, so the data is on disk before a caller shows the file.
void WriteAll(const QString &File, const QByteArray &Data) {
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Data);
}

class SetDPITest : public EditDialogTest {
protected:
  // Checks that the viewer took File as its current file, because SetDpi works on whatever the
  // viewer shows and has no path of its own.
  void ShowFile(const QString &File) {
    Fr->ShowImageFile(File, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
    ASSERT_EQ(Fr->GetCurrentFile(), File);
  }
  // OK with X and Y DPI on the shown file.
  void SetDpi(int X, int Y) {
    TSetDPI D(*Fr, nullptr);
    // The dialog is not run with exec, so its handlers are called by hand. FormShow loads the
    // image's present values and therefore has to come before the boxes are set.
    D.FormShow();
    D.XDPI->setValue(X);
    D.YDPI->setValue(Y);
    D.BntOKClick();
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
  }
  QTemporaryDir Dir;
};

} // namespace

TEST(SetDPICalcTest, PrintSizeInBothUnits) {
  EXPECT_EQ(PrintSizeText(3000, 2000, 300, 300, 1), "10.00 x 6.67");
  EXPECT_EQ(PrintSizeText(3000, 2000, 300, 300, 2.54), "25.40 x 16.93");
  EXPECT_EQ(PrintSizeText(3000, 2000, 300, 150, 1), "10.00 x 13.33");
  EXPECT_EQ(PrintSizeText(300000, 10, 10, 10, 1), "30,000.00 x 1.00");
}

TEST_F(SetDPITest, WithoutAFileTheValuesStayInMemoryAndMayDiffer) {
  ShowPattern(3000, 2000);
  // Without a current file OK has nothing to write and can only change the IOParams in memory.
  TViewerProbe::CurrentFile(Fr->Rooms().View()).clear();
  Fr->Img.IO()->IOParams()->SetDpiX(300);
  Fr->Img.IO()->IOParams()->SetDpiY(300);
  TSetDPI D(*Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(D.PS1->text(), "10.00 x 6.67");
  EXPECT_EQ(D.PS2->text(), "25.40 x 16.93");
  // Changing one box updates both labels at once: the height becomes 2000 / 150 = 13.33 inches or
  // 33.87 cm, and the width stays.
  D.YDPI->setValue(150);
  EXPECT_EQ(D.PS1->text(), "10.00 x 13.33");
  EXPECT_EQ(D.PS2->text(), "25.40 x 33.87");
  // 5 is accepted here because no file is involved; with a file the same input is raised to 10.
  D.XDPI->setValue(5);
  EXPECT_EQ(D.XDPI->value(), 5);
  // Taken after the boxes were changed and just before OK, so the comparison at the end covers
  // what OK itself does to the viewer.
  const TViewerState Before = State();
  D.BntOKClick();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 5);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 150);
  EXPECT_EQ(State(), Before);
}

TEST_F(SetDPITest, JpegDensityIsPatchedInPlaceWithItsTime) {
  codecfix::TJpegFields J;
  J.W = 40, J.H = 30;
  const QByteArray Jfif = codecfix::EncodeJpeg(J, codecfix::Pattern(40, 30, 3, 5));
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Cases[] = {{"jfif", Jfif}, {"exif", exiffix::JpegWithExif(exiffix::TExifFields())}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Dir.filePath(QString::fromLatin1(C.Name) + ".jpg");
    WriteAll(File, C.Bytes);
    TFileStamp Old = ReadFileStamp(File);
    // Moves the file time back one day (86400 seconds), so a write that leaves the current time on
    // the file can't pass for one that restores the old time.
    Old.Sec -= 86400;
    ASSERT_TRUE(WriteFileStamp(File, Old));
    ShowFile(File);
    SetDpi(200, 150);
    const QByteArray After = ReadAll(File);
    ASSERT_EQ(After.size(), C.Bytes.size());
    // FF DA is JPEG's start-of-scan marker; from there on the compressed image data follows, which
    // a change of density must not touch.
    const int Sos = C.Bytes.indexOf("\xFF\xDA");
    ASSERT_GT(Sos, 0);
    EXPECT_EQ(After.mid(Sos), C.Bytes.mid(Sos)); // the scan untouched
    int Changed = 0;
    // The sizes were asserted equal above, so indexing both arrays up to Sos stays in range.
    for (int I = 0; I < Sos; ++I)
      Changed += After[I] != C.Bytes[I];
    EXPECT_LE(Changed, 12); // density fields only
    const TFileStamp New = ReadFileStamp(File);
    EXPECT_EQ(New.Sec, Old.Sec);
    EXPECT_EQ(New.NSec, Old.NSec);
    EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 200);
    EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 150);
  }
}

// Both headers of a JPEG carry the values, so every reader finds them: a JFIF header saying "no
// units" (or another density) beside an EXIF block no longer hides the new resolution.
TEST_F(SetDPITest, JpegWithExifAndJfifGetsTheValuesInBoth) {
  const struct {
    const char *Name;
    int Unit, Density;
  } Cases[] = {{"no_units", 0, 1}, {"jfif_72_dpi", 1, 72}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    codecfix::TJpegFields J;
    J.W = 40, J.H = 30;
    J.DensityUnit = C.Unit;
    J.DensityX = J.DensityY = C.Density;
    const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(40, 30, 3, 5));
    const QString File = Dir.filePath(QString::fromLatin1(C.Name) + ".jpg");
    // 0xE1 is APP1, the segment that carries EXIF, so the file ends up with a JFIF header and an
    // EXIF block that disagree until the dialog writes both.
    WriteAll(File, codecfix::Splice(Jpeg, codecfix::Segment(0xE1, exiffix::ExifApp1(exiffix::TExifFields())),
                                    true));
    ShowFile(File);
    SetDpi(300, 200);
    EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 300);
    EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 200);
    // ImageMagick's identify serves as an independent reader of the file. It has to be on the
    // path: if it can't be started, waitForFinished returns false and the assertion fails.
    QProcess Identify;
    Identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%x %y %U"), File});
    ASSERT_TRUE(Identify.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(Identify.readAllStandardOutput()).trimmed(), "300 200 PixelsPerInch");
  }
}

TEST_F(SetDPITest, PngIsSavedAgainLosslesslyAndOtherFormatsAreRefused) {
  const QString Png = Dir.filePath("a.png");
  viewertest::MakeImage(Png, 30, 20);
  ShowFile(Png);
  const QByteArray Pixels = PixelsOf(Bitmap());
  SetDpi(120, 240);
  // Shown a second time so that the pixels and the DPI come from the saved file and not from the
  // image still in memory.
  ShowFile(Png);
  EXPECT_EQ(PixelsOf(Bitmap()), Pixels);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 120);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIY, 240);

  // Two pages of a TIFF, an icon, a GIF and a JPEG 2000 file stay byte for byte.
  tifffix::TBuilder B(true);
  const QByteArray Page(16 * 16, '\x40');
  WriteAll(Dir.filePath("pages.tif"),
           B.Build({tifffix::SimplePage(B, 16, 16, 1, 1, Page), tifffix::SimplePage(B, 16, 16, 1, 1, Page)}));
  for (const char *Ext : {"ico", "gif", "jp2"})
    viewertest::MakeImage(Dir.filePath(QStringLiteral("b.%1").arg(Ext)), 16, 16);
  for (const char *Name : {"pages.tif", "b.ico", "b.gif", "b.jp2"}) {
    SCOPED_TRACE(Name);
    const QString File = Dir.filePath(QString::fromLatin1(Name));
    const QByteArray Bytes = ReadAll(File);
    // Without this check two failed reads would compare as equal below.
    ASSERT_FALSE(Bytes.isEmpty());
    ShowFile(File);
    Messages.clear();
    // SetDpi also expects the dialog to be accepted, so a refused format still closes the dialog;
    // the refusal shows only in the message and the unchanged bytes.
    SetDpi(300, 300);
    EXPECT_EQ(ReadAll(File), Bytes);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Cannot set new DPI for this file: ")) << Messages[0].toStdString();
  }
}

TEST_F(SetDPITest, TheMinimumIsTenAndUnsavedEditsAreAskedAboutFirst) {
  const QString File = Dir.filePath("c.png");
  viewertest::MakeImage(File, 30, 20);
  ShowFile(File);
  const QByteArray Bytes = ReadAll(File);
  // The undo entry alone makes the image count as edited, with no pixel changed.
  Fr->Img.Proc()->SaveUndoWithCaption("Edit", 1); // an unsaved edit
  Fr->Settings().RemindChanges = true;
  // The hook captures Answer by reference, so the second click on OK gets a different reply
  // without a new hook.
  int Answer = int(mrCancel);
  QStringList Asked;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Asked << Msg;
    return Answer;
  });
  TSetDPI D(*Fr, nullptr);
  D.FormShow();
  D.XDPI->setValue(5);
  // For an image with a file the box has a minimum of 10, and the spin box clamps 5 to it.
  EXPECT_EQ(D.XDPI->value(), 10);
  D.BntOKClick();
  EXPECT_EQ(Asked.size(), 1);
  EXPECT_EQ(D.result(), 0); // still open
  EXPECT_EQ(ReadAll(File), Bytes);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  // Cancel kept the dialog open and the file as it was. No lets OK go on: the dialog closes and
  // the DPI of 10 reaches the file.
  Answer = int(mrNo);
  D.BntOKClick();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_NE(ReadAll(File), Bytes);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->DPIX, 10);
}
