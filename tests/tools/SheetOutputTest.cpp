// The contact sheet's PDF and image outputs, checked with pdfinfo, pdftoppm and the files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "TestUtils.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/DateTime.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/SheetEngine.h"
#include "tools/contactsheet/SheetOutput.h"

using namespace twtest;
using namespace sheettest;

namespace {

// Solid-colour pictures in Dir, a 2 x 2 sheet of 1275 x 1650 without texts.
struct TSheetFixture {
  // The order of these members matters: E is built from *O, so O comes first, and both are
  // destroyed before the folder with their pictures.
  TempDir Dir;
  std::unique_ptr<TCSOptions> O = TCSOptions::CreateDefault(QString());
  TSheetEngine E{*O};
  TSheetFixture(int Files) {
    O->ThumbCols = O->ThumbRows = 2;
    O->HeaderCenter.clear();
    O->CaptionText.clear();
    O->ThumbShadow = false;
    O->BorderShape = 0;
    const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(250, 250, 0)};
    for (int I = 0; I < Files; ++I) {
      const QString Name = QStringLiteral("p%1.jpg").arg(I, 2, 10, QChar(u'0'));
      MakeSolid(Dir.file(Name), 120, 90, Colours[I % 4]);
      E.Items.push_back({Name, Dir.path() + u'/'});
    }
    E.ComputeLayout(Now());
  }
};

} // namespace

// Six pictures at four a page give two pages. At 96 pixels to the inch the sheet's 1275 x 1650
// pixels are 956.25 x 1237.5 points, which the file states as 956 x 1238.
TEST(SheetOutput, PdfPagesAndColours) {
  TSheetFixture F(6);
  const QString Pdf = F.Dir.file(QStringLiteral("out.pdf"));
  const TSheetRun R = WriteSheetPDF(F.E, Pdf, 90, 150);
  ASSERT_TRUE(R.Succeeded());
  EXPECT_EQ(R.PagesWritten, 2);
  const QString Info = RunTool(QStringLiteral("pdfinfo"), {Pdf});
  EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << Info.toStdString();
  EXPECT_TRUE(Info.contains(QStringLiteral("956 x 1238 pts"))) << Info.toStdString();
  // Page 1 at 96 dpi: the pixels of the sheet; the cells' colours where the grid puts them.
  const QString Png = F.Dir.file(QStringLiteral("page"));
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   QStringLiteral("-png"), Pdf, Png});
  // pdftoppm adds the page number to the name it is given.
  QImage Page(Png + QStringLiteral("-1.png"));
  ASSERT_FALSE(Page.isNull());
  // One pixel of play is needed because of the whole points: 956 points come back as 1274.67
  // pixels.
  ASSERT_NEAR(Page.width(), 1275, 1);
  ASSERT_NEAR(Page.height(), 1650, 1);
  const int CellW = F.E.FCellWidth, CellH = F.E.FCellHeight;
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(250, 250, 0)};
  for (int I = 0; I < 4; ++I) {
    // The middle of each cell, slightly raised. The tolerance of 24 allows for the JPEG pictures
    // and the scaling on the way.
    const int X = F.E.FOriginX + CellW * (I % 2) + CellW / 2, Y = F.E.FOriginY + CellH * (I / 2) + CellH / 2 - 5;
    EXPECT_TRUE(Near(Page.pixel(X, Y), Colours[I], 24)) << I;
  }
  EXPECT_TRUE(Near(Page.pixel(5, 5), qRgb(255, 255, 255), 4));
}

// Covers two ways a run can end early. A cancelled run still leaves a valid file with the pages
// completed so far, while a failed write must not touch the file already there.
TEST(SheetOutput, PdfCancelKeepsPagesDoneAndFailureKeepsOldFile) {
  TSheetFixture F(9); // 3 pages
  const QString Pdf = F.Dir.file(QStringLiteral("out.pdf"));
  int Steps = 0;
  F.E.OnStep = [&] { ++Steps; };
  // Each page has four positions, so the count reaches 4 at the end of page 1 and the run stops
  // within page 2.
  F.E.Cancelled = [&] { return Steps >= 4; }; // the first page, then stop
  const TSheetRun R = WriteSheetPDF(F.E, Pdf, 90, 150);
  EXPECT_TRUE(R.Cancelled);
  EXPECT_FALSE(R.Succeeded());
  EXPECT_EQ(R.PagesWritten, 1);
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

  // A failing write leaves the old file as it was and no temporary file.
  F.E.Cancelled = {};
  const QByteArray Old = ReadFile(Pdf);
  // Makes the commit of the file fail with error 28, which Linux words as "No space left on
  // device". The fault is static and would hit later saves too, so it is taken back right after
  // the run, before any check.
  TPxSaveStream::SetTestFault({TPxSaveFault::sfCommit, 1, 28});
  const TSheetRun Failed = WriteSheetPDF(F.E, Pdf, 90, 150);
  TPxSaveStream::SetTestFault({});
  EXPECT_FALSE(Failed.Succeeded());
  EXPECT_FALSE(Failed.FailedPages.isEmpty());
  EXPECT_EQ(Failed.Why, QStringLiteral("No space left on device")); // the box's reason
  EXPECT_EQ(ReadFile(Pdf), Old);
  // The filter matches .pdf anywhere in a name, so a leftover such as out.pdf.tmp would be counted
  // as well.
  EXPECT_EQ(QDir(F.Dir.path()).entryList(QDir::Files).filter(QStringLiteral(".pdf")).size(), 1);
}

// The target names are worked out first and then handed to the writer, one per page. $P becomes
// the name of the folder holding the pictures, here the temporary folder itself.
TEST(SheetOutput, ImagePages) {
  TSheetFixture F(9);
  F.O->Filename = QStringLiteral("$P_##");
  const QString Folder = F.Dir.path() + QStringLiteral("/out/");
  // The target folder is created here; the second half of the test shows that a page aimed at a
  // missing folder fails.
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QStringList Targets = SheetImageTargets(F.E, Folder, F.O->Filename, 4);
  const QString Parent = QFileInfo(F.Dir.path()).fileName();
  ASSERT_EQ(Targets, QStringList({Folder + Parent + QStringLiteral("_01.png"), Folder + Parent + QStringLiteral("_02.png"),
                                  Folder + Parent + QStringLiteral("_03.png")}));
  QStringList Shown;
  const TSheetRun R = WriteSheetImages(F.E, Targets, 4, 90, 150, [&](int, const QString &N) { Shown << N; });
  EXPECT_TRUE(R.Succeeded());
  EXPECT_EQ(R.PagesWritten, 3);
  EXPECT_EQ(Shown.size(), 3);
  for (const QString &T : Targets) {
    const QImage I(T);
    EXPECT_EQ(I.size(), QSize(1275, 1650)) << T.toStdString();
  }
  // A page that cannot be written is named; the others are written.
  TempDir Other;
  QStringList Broken = Targets;
  Broken[1] = Other.path() + QStringLiteral("/missing/x.png");
  const TSheetRun B = WriteSheetImages(F.E, Broken, 4, 90, 150);
  EXPECT_EQ(B.PagesWritten, 2);
  // A failed page is listed by its bare file name, without the folder, and Why carries the
  // system's text.
  EXPECT_EQ(B.FailedPages, QStringList{QStringLiteral("x.png")});
  EXPECT_EQ(B.Why, QStringLiteral("No such file or directory"));
}
