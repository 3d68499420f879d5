// The contact sheet after its runs: the preview draws the page its page box shows, printed pages
// take the sheet's own orientation (read back by pdfinfo), and the save dialogs of the contact
// sheet and the multi-page builder carry their title.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "TestUtils.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/multipage/MultipageBuilder.h"

using namespace twtest;
using namespace sheettest;

namespace {

// Answers every question with OK; the save dialogs take Target and their titles are kept.
struct TRunAnswers {
  QStringList Titles;
  explicit TRunAnswers(const QString &Target) {
    TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
    TImgFileDialog::SetTestHook([this, Target](TImgFileDialog &D) {
      Titles << D.Title;
      D.FileName = Target;
      return true;
    });
  }
  ~TRunAnswers() {
    TImgFileDialog::SetTestHook(nullptr);
    TMessager::SetAnswerHook(nullptr);
  }
};

// True when some pixel of B lies within 24 of C in every channel.
bool ShowsColour(TPxBitmap *B, QRgb C) {
  for (int Y = 0; Y < B->GetHeight(); Y += 3)
    for (int X = 0; X < B->GetWidth(); X += 3) {
      const TPxPixelBGR24 P = B->GetPixelAsRGB(X, Y);
      if (Near(qRgb(P.r, P.g, P.b), C, 24))
        return true;
    }
  return false;
}

// "W H" of the first page of Pdf in points.
QSize PdfPageSize(const QString &Pdf) {
  const QRegularExpressionMatch M =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
          .match(RunTool(QStringLiteral("pdfinfo"), {Pdf}));
  return M.hasMatch() ? QSize(qRound(M.captured(1).toDouble()), qRound(M.captured(2).toDouble())) : QSize();
}

} // namespace

TEST(SheetAfterRuns, PreviewFollowsThePageBoxAfterCreate) {
  TempDir Dir;
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255), qRgb(255, 220, 0)};
  for (int I = 0; I < 4; ++I)
    ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("p%1.png").arg(I)), 200, 150, Colours[I]));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.ThumbCols->setValue(1);
  W.ThumbRows->setValue(1);
  W.UpdateCounts();
  W.show();
  W.Pages->setCurrentWidget(W.Page3);
  if (!W.ChkLoadThumbnails->isChecked())
    W.ChkLoadThumbnails->click(); // as the user ticks it
  QTRY_VERIFY_WITH_TIMEOUT(ShowsColour(W.ImgPreview->PxBitmap(), Colours[0]), 30000);
  EXPECT_EQ(W.PageList->currentText(), "1 / 4");

  if (!W.ChkCreate->isChecked())
    W.ChkCreate->click();
  W.Output_Format->setCurrentIndex(0); // PDF
  const QString Pdf = Dir.file(QStringLiteral("sheet.pdf"));
  QStringList Shown; // what the page box and the preview show while the run's message is up
  {
    TRunAnswers Answers(Pdf);
    TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
      Shown << W.PageList->currentText() + (ShowsColour(W.ImgPreview->PxBitmap(), Colours[3]) ? " gold" : "");
      return int(mrOk);
    });
    QTest::mouseClick(W.BntOK, Qt::LeftButton);
    EXPECT_EQ(Answers.Titles, QStringList{"Save As ..."});
  }
  ASSERT_TRUE(QFileInfo(Pdf).isFile());
  EXPECT_EQ(Shown.value(0), "4 / 4 gold");
  EXPECT_EQ(W.PageList->currentText(), "4 / 4");
  EXPECT_TRUE(ShowsColour(W.ImgPreview->PxBitmap(), Colours[3]));
  EXPECT_FALSE(ShowsColour(W.ImgPreview->PxBitmap(), Colours[0]));
}

TEST(SheetAfterRuns, PrintedPagesTakeTheSheetsOrientation) {
  TempDir Dir;
  ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("p.png")), 200, 150, qRgb(0, 120, 0)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.UpdateCounts();
  if (!W.ChkPrint->isChecked())
    W.ChkPrint->click(); // as the user ticks it
  TPrinter *P = Printer();
  P->SetPrinterIndex(int(P->Printers().indexOf(QString::fromLatin1(TPrinter::PdfPrinterName))));
  const struct {
    int Width, Height;
    TPrinterOrientation Before;
    bool Portrait;
  } Sheets[] = {{1275, 1650, poLandscape, true}, {1650, 1275, poPortrait, false}};
  for (const auto &S : Sheets) {
    SCOPED_TRACE(S.Portrait ? "portrait sheet" : "landscape sheet");
    W.SheetWidth->setValue(S.Width);
    W.SheetHeight->setValue(S.Height);
    P->SetOrientation(S.Before); // as the print window left it
    const QString Pdf =
        Dir.file(S.Portrait ? QStringLiteral("portrait.pdf") : QStringLiteral("landscape.pdf"));
    TPrinter::SetOutputFileHook([Pdf] { return Pdf; });
    TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
    W.BntOK->click();
    TMessager::SetAnswerHook(nullptr);
    TPrinter::SetOutputFileHook(nullptr);
    const QSize Page = PdfPageSize(Pdf);
    ASSERT_FALSE(Page.isEmpty()) << RunTool(QStringLiteral("pdfinfo"), {Pdf}).toStdString();
    EXPECT_EQ(Page.height() > Page.width(), S.Portrait) << Page.width() << " x " << Page.height();
    EXPECT_EQ(P->Orientation(), S.Before); // the printer's own setting is back
  }
}

TEST(SheetAfterRuns, MultiPageAndStripSaveDialogsAreTitled) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(255, 0, 0)));
  for (bool Strip : {false, true}) {
    SCOPED_TRACE(Strip ? "strip" : "multi-page");
    TMultipageBuilder W(nullptr, Strip);
    ASSERT_TRUE(W.AddFiles({A, A}));
    TRunAnswers Answers(Dir.file(Strip ? QStringLiteral("strip.jpg") : QStringLiteral("pages.tif")));
    W.BntCreate->click();
    EXPECT_EQ(Answers.Titles, QStringList{"Save As ..."});
  }
}
