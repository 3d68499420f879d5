// The printer over QPrinter: the PDF printer's jobs, written whole or not at all, and canvases
// on a paint device.
#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"

namespace {

// pdfinfo's "Pages:" of a file, -1 when it cannot be read.
int PdfPages(const QString &File) {
  QProcess P;
  P.start(QStringLiteral("pdfinfo"), {File});
  if (!P.waitForFinished(30000) || P.exitCode() != 0)
    return -1;
  for (const QByteArray &Line : P.readAllStandardOutput().split('\n'))
    if (Line.startsWith("Pages:"))
      return Line.mid(6).trimmed().toInt();
  return -1;
}

// A PDF printer writing Out.
void UsePdf(TPrinter &P, const QString &Out) {
  P.SetPrinterIndex(int(P.Printers().size()) - 1);
  P.OutputFileName = Out;
}

// One job of Pages pages, each with a black square; false when a step raised.
bool PrintPages(TPrinter &P, int Pages) {
  try {
    P.BeginDoc();
    for (int I = 0; I < Pages; ++I) {
      if (I > 0)
        P.NewPage();
      P.Canvas()->Brush().Color = clBlack;
      P.Canvas()->FillRect(TRect(0, 0, 300, 300));
    }
    P.EndDoc();
    return true;
  } catch (const EPrinterError &) {
    return false;
  }
}

class PrinterTest : public ::testing::Test {
protected:
  void TearDown() override { TPrinter::SetTestFaults({}); }
  twtest::TempDir Dir;
};

} // namespace

TEST_F(PrinterTest, PdfPrinterIsListedLastAndWritesTheJob) {
  TPrinter P;
  ASSERT_EQ(P.Printers().last(), QStringLiteral("Print to PDF File"));
  UsePdf(P, Dir.file(QStringLiteral("out.pdf")));
  EXPECT_TRUE(P.IsPdfPrinter());
  EXPECT_EQ(P.DPIX(), 300);
  P.SetOrientation(poLandscape);
  EXPECT_GT(P.PageWidth(), P.PageHeight());
  ASSERT_TRUE(PrintPages(P, 3));
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(PdfPages(Dir.file(QStringLiteral("out.pdf"))), 3);
  // Nothing but the document is left in the folder.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PrinterTest, AFailingStepLeavesNoDocumentAndTheOldFileWhole) {
  const struct {
    const char *Name;
    TPrinterFaults Faults;
  } Cases[] = {{"begin", {true, 0, false}}, {"second new page", {false, 2, false}}, {"end", {false, 0, true}}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Out = Dir.file(QStringLiteral("old.pdf"));
    ASSERT_TRUE(twtest::WriteFile(Out, "old"));
    TPrinter P;
    UsePdf(P, Out);
    TPrinter::SetTestFaults(C.Faults);
    EXPECT_FALSE(PrintPages(P, 4));
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(twtest::ReadFile(Out), QByteArray("old"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The printer works again afterwards.
    TPrinter::SetTestFaults({});
    EXPECT_TRUE(PrintPages(P, 1));
    EXPECT_EQ(PdfPages(Out), 1);
  }
}

TEST_F(PrinterTest, AbortLeavesNothing) {
  TPrinter P;
  UsePdf(P, Dir.file(QStringLiteral("a.pdf")));
  P.BeginDoc();
  P.NewPage();
  P.Abort();
  EXPECT_FALSE(P.Printing());
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PrinterTest, OutputFileComesFromTheHook) {
  TPrinter P;
  UsePdf(P, QString());
  // Without a hook and without a screen the dialog answers Cancel.
  EXPECT_FALSE(P.ChooseOutputFile(nullptr));
  TPrinter::SetOutputFileHook([this] { return Dir.file(QStringLiteral("chosen")); });
  EXPECT_TRUE(P.ChooseOutputFile(nullptr));
  TPrinter::SetOutputFileHook(nullptr);
  EXPECT_EQ(P.OutputFileName, Dir.file(QStringLiteral("chosen.pdf")));
}

TEST(CanvasDevice, ResolutionAndSizeOfImagesAndDevices) {
  QImage Img(40, 30, QImage::Format_RGB32);
  Img.setDotsPerMeterX(11811); // 300 DPI
  Img.setDotsPerMeterY(0);
  TCanvas C(&Img);
  EXPECT_EQ(C.PixelsPerInchX(), 300);
  EXPECT_EQ(C.PixelsPerInchY(), 96);
  EXPECT_EQ(C.PixelWidth(), 40);
  // Drawing on a device canvas works; pixel reads are for images only.
  QImage Target(20, 10, QImage::Format_RGB32);
  Target.fill(Qt::white);
  TCanvas D(static_cast<QPaintDevice *>(&Target));
  EXPECT_EQ(D.Image(), nullptr);
  EXPECT_EQ(D.PixelHeight(), 10);
  D.Brush().Color = clBlack;
  D.FillRect(TRect(0, 0, 5, 5));
  D.EndPaint();
  EXPECT_EQ(Target.pixel(4, 4), qRgb(0, 0, 0));
  EXPECT_EQ(D.GetPixel(4, 4), TColor(-1));
}
