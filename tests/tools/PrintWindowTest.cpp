// The print window: its units and fields, the jobs it prints to a PDF file (checked with
// pdfinfo and pdftoppm), the failures it reports, and the frame's print command that fills it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "MainWinTestUtils.h"
#include "ViewerProbe.h"
#include "TestUtils.h"
#include "TiffPages.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "controls/FileListView.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/base/Timer.h"
#include "tools/print/PrintWindow.h"

using namespace twtest;

namespace {

// A W x H image of one colour saved as File (the type by the extension) at Dpi.
void MakeFlat(const QString &File, int W, int H, QRgb Colour, int Dpi = 300) {
  // The function returns void because it uses ASSERT_FALSE. A failed save ends only this helper,
  // marks the test as failed and lets the caller go on.
  TPxBitmap B(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
      P->r = uint8_t(qRed(Colour));
      P->g = uint8_t(qGreen(Colour));
      P->b = uint8_t(qBlue(Colour));
    }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  // The resolution has to be set before the save to reach the file. The normal size test depends
  // on it: 600 pixels at 300 DPI print 2 inches wide.
  IO.IOParams()->DPIX = IO.IOParams()->DPIY = Dpi;
  IO.SaveToFile(File);
  ASSERT_FALSE(IO.AbortFlag()) << File.toStdString();
}

// A three-page TIFF: red, green, blue pages.
void MakeThreePageTiffFile(const QString &File) {
  // The page number indexes this array directly, so the pages must be counted from 0 and there can
  // be no more of them than colours.
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  twtest::WriteTiffPages(File, 40, 30, 3, [&Colours](TPxBitmap &B, int Page) {
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 40; ++X) {
        TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
        P->r = uint8_t(qRed(Colours[Page]));
        P->g = uint8_t(qGreen(Colours[Page]));
        P->b = uint8_t(qBlue(Colours[Page]));
      }
  });
}

// A program that does not start, runs longer than a minute or exits with an error gives an empty
// string, so the callers then see a missing value or no pages and their checks fail.
QString Run(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitCode() != 0)
    return QString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

// pdfinfo's value of Key ("Pages", "Title", "Page size"), empty when missing.
QString PdfInfo(const QString &File, const QString &Key) {
  // The colon is part of the match, so a key fits only the whole name: "Page" would not match the
  // "Pages:" line. One more character than the key is cut off to drop that colon.
  for (const QString &Line : Run(QStringLiteral("pdfinfo"), {File}).split(u'\n'))
    if (Line.startsWith(Key + u':'))
      return Line.mid(Key.size() + 1).trimmed();
  return QString();
}

// Every page of File rendered at Dpi.
QList<QImage> PdfPages(const QString &File, int Dpi, const QString &Folder) {
  // pdftoppm appends the page number, padded with zeros to equal length, so sorting by name gives
  // the page order. Folder must hold no page images from an earlier run, since they would be
  // listed along with the new ones.
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), File,
                                   Folder + QStringLiteral("/page")});
  QList<QImage> Pages;
  const QStringList Names = QDir(Folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  for (const QString &N : Names)
    Pages << QImage(Folder + u'/' + N).convertToFormat(QImage::Format_RGB32);
  return Pages;
}

// The colour of a page's pixel, rounded to the nearest of pure red, green, blue, white.
char ColourAt(const QImage &I, int X, int Y) {
  // The order of the tests matters: white also passes the red test, so it is tried first. A colour
  // with no channel above 200, such as mid grey, gives '?' and so matches none of the expected
  // letters.
  const QRgb C = I.pixel(X, Y);
  if (qRed(C) > 200 && qGreen(C) > 200 && qBlue(C) > 200)
    return 'w';
  if (qRed(C) > 200)
    return 'r';
  if (qGreen(C) > 200)
    return 'g';
  return qBlue(C) > 200 ? 'b' : '?';
}

// Runs each test against a real main window and printer object, with hooks in place of message
// boxes and the output file question. A test usually writes pictures into Dir, calls Open for a
// print window, sets its fields, calls Printed and then examines the PDF at Out and the texts in
// Messages. The hooks are static and capture the fixture, so TearDown has to remove them.
class PrintWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each message is answered with OK at once, so no box can block the test, and is kept as
    // "type:text". Tests compare against this form, with the number of the message type in front.
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons) {
      Messages << QStringLiteral("%1:%2").arg(int(Type)).arg(Msg);
      return int(mrOk);
    });
    Win = StartMainWin({}, [](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.StartUpFolder = QStringLiteral("0");
    });
    Fr = Win->MainFrame();
    ASSERT_NE(Fr, nullptr);
    // The last printer in the list is taken, and the tests rely on it writing a PDF to the path
    // the hook gives.
    Printer()->SetPrinterIndex(int(Printer()->Printers().size()) - 1);
    // The expected sizes rest on this paper: Letter is 8.5 x 11 inches, or 612 x 792 points, and
    // reads 792 x 612 in landscape. The printer's own margins are zero, so only the window's
    // margin fields move the picture.
    Printer()->Device()->setPageSize(QPageSize(QPageSize::Letter));
    Printer()->Device()->setPageMargins(QMarginsF(0, 0, 0, 0));
    // The hook reads Out when it is called, not now, so assigning Out on the next line is early
    // enough.
    TPrinter::SetOutputFileHook([this] { return Out; });
    Out = Dir.file(QStringLiteral("out.pdf"));
  }
  void TearDown() override {
    TPrinter::SetOutputFileHook(nullptr);
    TPrinter::SetTestFaults({});
    // The main window goes while the answer hook is still set, so a message raised during its
    // closing would be answered as well.
    Win.reset();
    TMessager::SetAnswerHook(nullptr);
  }
  TProgramSettings &Settings() { return *Win->ProgramSettings(); }
  // A window listing Files (page counts given), shown and activated as the frame would.
  std::unique_ptr<TPrintWindow> Open(const QList<std::pair<QString, int>> &Files) {
    // The window is given pointers to the frame and the main window. The caller owns it through
    // the returned pointer and must let it go before TearDown destroys those two, which a local
    // variable in the test body does.
    auto W = std::make_unique<TPrintWindow>(Fr, Win.get());
    for (const auto &[F, Pages] : Files)
      W->AddImage(F, nullptr, Pages);
    W->ImgMView1->SetSelectedImage(0);
    W->FormShow();
    W->FormActivate();
    return W;
  }
  // PrintImages returns nothing to judge by here, so success is read from the dialog result:
  // Accepted means the job went through and the window closed itself.
  bool Printed(TPrintWindow &W) {
    W.PrintImages();
    return W.result() == QDialog::Accepted;
  }

  // Rendered pages go into a folder of their own, so they do not mix with the source pictures in
  // Dir.
  TempDir Dir, Pages;
  QString Out;
  QStringList Messages;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
};

} // namespace

TEST_F(PrintWindowTest, CopiesPrintTheListInTurn) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  MakeFlat(Dir.file("b.png"), 60, 40, qRgb(0, 0, 255));
  auto W = Open({{Dir.file("a.png"), 1}, {Dir.file("b.png"), 1}});
  // Edit8 holds the number of copies: 3 copies of 2 pictures make the 6 pages expected below.
  W->Edit8->SetText(QStringLiteral("3"));
  ASSERT_TRUE(Printed(*W));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
  EXPECT_EQ(PdfInfo(Out, QStringLiteral("Pages")), QStringLiteral("6"));
  EXPECT_EQ(PdfInfo(Out, QStringLiteral("Title")), QStringLiteral("Tallowick Image Viewer - 2 Image(s)"));
  // The centre colour of each page is joined into one string, which shows the order at a glance.
  // Whole sets are repeated, rbrbrb, and not each picture three times, which would read rrrbbb.
  QString Order;
  for (const QImage &P : PdfPages(Out, 20, Pages.path()))
    Order += ColourAt(P, P.width() / 2, P.height() / 2);
  EXPECT_EQ(Order, QStringLiteral("rbrbrb"));
  // Fit to page, landscape by default.
  EXPECT_EQ(PdfInfo(Out, QStringLiteral("Page size")).left(11), QStringLiteral("792 x 612 p"));
}

TEST_F(PrintWindowTest, MultiPageFilesPrintEveryPageOrTheCurrentOnly) {
  MakeThreePageTiffFile(Dir.file("three.tif"));
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(0, 0, 255));
  for (const bool CurrentOnly : {false, true}) {
    SCOPED_TRACE(CurrentOnly);
    // Without this the second pass could be judged by the PDF that the first one left.
    QFile::remove(Out);
    auto W = Open({{Dir.file("three.tif"), 3}, {Dir.file("a.png"), 1}});
    // isHidden asks about the check box itself, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_FALSE(W->ChkPrintCurrentPage->isHidden());
    W->ChkPrintCurrentPage->setChecked(CurrentOnly);
    ASSERT_TRUE(Printed(*W));
    QString Order;
    // A new folder for each pass: the first renders four pages, and the leftovers would otherwise
    // be counted with the single page of the second.
    TempDir Render;
    for (const QImage &P : PdfPages(Out, 20, Render.path()))
      Order += ColourAt(P, P.width() / 2, P.height() / 2);
    // With the box checked the job is one page, the current page of the selected picture, which
    // Open set to the first. The blue picture is left out too. Unchecked, the three TIFF pages
    // come first and the blue one last.
    EXPECT_EQ(Order, CurrentOnly ? QStringLiteral("r") : QStringLiteral("rgbb"));
  }
}

TEST_F(PrintWindowTest, NormalSizeIsPlacedWithinARasterPixel) {
  // 600 x 300 pixels at 300 DPI: 2 x 1 inches, centred inside 1-inch margins of a portrait page.
  MakeFlat(Dir.file("a.png"), 600, 300, qRgb(255, 0, 0));
  auto W = Open({{Dir.file("a.png"), 1}});
  for (TPrintEdit *E : {W->Edit1, W->Edit2, W->Edit3, W->Edit4})
    E->SetText(QStringLiteral("1"));
  W->ComboBox1->setCurrentIndex(0);
  W->RadPortrait->setChecked(true);
  ASSERT_TRUE(Printed(*W));
  // At 100 DPI one pixel is 0.01 inch, so the 8.5 x 11 page is 850 x 1100 and the inches below can
  // be read straight off as pixels.
  const QList<QImage> P = PdfPages(Out, 100, Pages.path());
  ASSERT_EQ(P.size(), 1);
  ASSERT_EQ(P[0].size(), QSize(850, 1100));
  // Grows into the smallest rectangle around all red pixels. It starts as a null rectangle, which
  // leaves the first united pixel unchanged. The expected left edge is (8.5 - 2) / 2 = 3.25
  // inches, or 325, and the top is (11 - 1) / 2 = 5 inches, or 500.
  QRect Red;
  for (int Y = 0; Y < P[0].height(); ++Y)
    for (int X = 0; X < P[0].width(); ++X)
      if (ColourAt(P[0], X, Y) == 'r')
        Red |= QRect(X, Y, 1, 1);
  // (8.5 - 2) / 2 and (11 - 1) / 2 inches from the corner.
  EXPECT_NEAR(Red.left(), 325, 1);
  EXPECT_NEAR(Red.top(), 500, 1);
  EXPECT_NEAR(Red.width(), 200, 1);
  EXPECT_NEAR(Red.height(), 100, 1);
}

TEST_F(PrintWindowTest, AspectBoxShortensTheSpecifiedSize) {
  MakeFlat(Dir.file("wide.png"), 3000, 1000, qRgb(255, 0, 0));
  auto W = Open({{Dir.file("wide.png"), 1}});
  // Index 3 is the size typed by the user. It makes Edit5 and Edit6 count, and they are hidden
  // again under index 1 below.
  W->ComboBox1->setCurrentIndex(3);
  W->Edit5->SetText(QStringLiteral("6"));
  W->Edit6->SetText(QStringLiteral("4"));
  W->ChkAspectRatio->setChecked(true);
  // The picture is 3 : 1, so within 6 x 4 the width is the limit and the height drops to 6 / 3 =
  // 2.
  const TIOPrintLayout L = W->CurrentLayout();
  EXPECT_EQ(L.Size, 3);
  EXPECT_DOUBLE_EQ(L.Width, 6);
  EXPECT_DOUBLE_EQ(L.Height, 2);
  EXPECT_FALSE(W->Edit5->isHidden());
  W->ComboBox1->setCurrentIndex(1);
  EXPECT_TRUE(W->Edit5->isHidden());
}

TEST_F(PrintWindowTest, UnitsConvertShowAndStore) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  auto W = Open({{Dir.file("a.png"), 1}});
  EXPECT_EQ(W->Edit1->Text(), QStringLiteral("0.30"));
  // Changing the unit converts the values in the fields: 0.30 inch is 0.762 cm and shows as 0.76,
  // while 6 x 4 inches become 15.24 x 10.16.
  W->ComboBox2->setCurrentIndex(1);
  EXPECT_EQ(W->UnitKind, 3);
  EXPECT_EQ(W->Edit1->Text(), QStringLiteral("0.76"));
  EXPECT_EQ(W->Edit5->Text(), QStringLiteral("15.24"));
  EXPECT_EQ(W->Edit6->Text(), QStringLiteral("10.16"));
  EXPECT_EQ(W->Label7->text(), QStringLiteral("cm"));
  EXPECT_TRUE(W->MarginsFrame->title().endsWith(QStringLiteral(" (cm) ")));
  ASSERT_TRUE(Printed(*W));
  // Settings hold thousandths of the unit, taken from the rounded text: 0.76 gives 760 and not
  // 762. Printing is what stores them here, together with the unit.
  EXPECT_EQ(Settings().Print_Top, 760);
  EXPECT_EQ(Settings().Print_CustomedWidth, 15240);
  EXPECT_EQ(Settings().Print_CustomedHeight, 10160);
  EXPECT_EQ(Settings().Print_Unit, 1);
  EXPECT_EQ(Settings().DefaultUnit, 1);

  // Inch settings open in the program-wide centimetres: converted and stored so.
  Settings().Print_Unit = 0;
  // 1000 thousandths of an inch are 1 inch, or 2.54 cm. DefaultUnit is still 1 from the first
  // window, so opening the second one converts the value and writes back 2540 without anything
  // being printed.
  Settings().Print_Left = 1000;
  auto W2 = Open({{Dir.file("a.png"), 1}});
  EXPECT_EQ(W2->ComboBox2->currentIndex(), 1);
  EXPECT_EQ(W2->Edit2->Text(), QStringLiteral("2.54"));
  EXPECT_EQ(Settings().Print_Left, 2540);
  EXPECT_EQ(Settings().Print_Unit, 1);
}

TEST_F(PrintWindowTest, FieldsStepAndLimit) {
  auto W = Open({});
  // One step is 0.01 for the margins and gamma and 1 for the copies. Each row sets its own text
  // first, so rows that share a field do not affect each other.
  const struct {
    TPrintEdit *Edit;
    const char *Text;
    int Steps;
    const char *Expected;
  } Cases[] = {
      {W->Edit1, "0,5", 1, "0.51"},  // either decimal separator
      {W->Edit2, "abc", 1, "0.01"},  // unreadable counts 0
      {W->Edit3, "0.00", -1, "0.00"}, // not below 0
      {W->Edit7, "0.01", -1, "0.01"}, // gamma not below 0.01
      {W->Edit7, "1", 2, "1.02"},
      {W->Edit8, "500", 1, "500"},   // copies 1 to 500
      {W->Edit8, "1", -1, "1"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    C.Edit->SetText(QString::fromLatin1(C.Text));
    C.Edit->stepBy(C.Steps);
    EXPECT_EQ(C.Edit->Text(), QString::fromLatin1(C.Expected));
  }
  for (const auto &[Typed, Shown] : {std::pair{"0", "1"}, std::pair{"900", "500"}, std::pair{"x", "1"}}) {
    W->Edit8->SetText(QString::fromLatin1(Typed));
    // Typed text is not limited while it is entered. Reading the count limits it to 1 to 500 and
    // writes the corrected number back into the field, with unreadable text becoming 1.
    W->Copies();
    EXPECT_EQ(W->Edit8->Text(), QString::fromLatin1(Shown));
  }
  // Printing an empty list says so.
  W->PrintImages();
  EXPECT_EQ(Messages, QStringList{QStringLiteral("%1:No image is listed in the list.").arg(int(mtInformation))});
}

TEST_F(PrintWindowTest, CancelOrAPrinterFailureLeavesNoDocumentAndTheWindowOpen) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  MakeFlat(Dir.file("b.png"), 60, 40, qRgb(0, 0, 255));
  for (const bool Cancel : {true, false}) {
    SCOPED_TRACE(Cancel);
    // The fixture outlives both passes, so messages from the first would spoil the count of the
    // second.
    Messages.clear();
    auto W = Open({{Dir.file("a.png"), 1}, {Dir.file("b.png"), 1}});
    // The cancel comes from inside the progress callback, when the job is already running. The
    // lambda holds W by reference, which is fine as W lives until the end of the pass.
    if (Cancel)
      W->OnPrintProgress = [&W](int) { W->ProgressDialog->cancel(); };
    else
      TPrinter::SetTestFaults({false, 1, false}); // the new page for the second image
    EXPECT_FALSE(Printed(*W));
    // The fault is static and would otherwise reach later jobs.
    TPrinter::SetTestFaults({});
    EXPECT_NE(W->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(Out));
    // Hidden files are listed too, so a partial PDF under another name would also be found.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden).size(), 0);
    // A cancel is the user's own choice and stays silent, while a printer failure is reported
    // exactly once.
    EXPECT_EQ(Messages.size(), Cancel ? 0 : 1);
    if (!Cancel) {
      EXPECT_TRUE(Messages.value(0).startsWith(QString::number(int(mtError)) + QStringLiteral(":Printing failed.")));
    }
  }
}

TEST_F(PrintWindowTest, AnUnreadablePageIsSkippedAndNamed) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  // The data starts with the PNG signature but has no valid chunks after it, so the file looks
  // like a PNG and still cannot be decoded.
  ASSERT_TRUE(WriteFile(Dir.file("bad.png"), "\x89PNG\r\n\x1a\n broken"));
  auto W = Open({{Dir.file("bad.png"), 1}, {Dir.file("a.png"), 1}});
  ASSERT_TRUE(Printed(*W));
  // The unreadable picture comes first in the list, so a count of 1 also shows that no blank page
  // is left in its place. The job as a whole still succeeds.
  EXPECT_EQ(PdfInfo(Out, QStringLiteral("Pages")), QStringLiteral("1"));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(Dir.file("bad.png")));
}

TEST_F(PrintWindowTest, RemoveAndResetAndPreview) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  MakeFlat(Dir.file("b.png"), 60, 40, qRgb(0, 0, 255));
  auto W = Open({{Dir.file("a.png"), 1}, {Dir.file("b.png"), 1}});
  W->resize(830, 546);
  W->printpreview();
  EXPECT_FALSE(W->ImgView1->IsEmpty());
  // The preview is the page in landscape: wider than high.
  EXPECT_GT(W->ImgView1->PxBitmap()->GetWidth(), W->ImgView1->PxBitmap()->GetHeight());
  W->ImgMView1->SetSelectedImage(0);
  W->RemoveSelected();
  EXPECT_EQ(W->FileList, QStringList{Dir.file("b.png")});
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Print  -  1 image(s)"));
  // Margin, unit and position are all moved away from their defaults first, since the reset could
  // not be seen otherwise. Afterwards the margin must read 0.30 again, in inches.
  W->Edit1->SetText(QStringLiteral("2"));
  W->ComboBox2->setCurrentIndex(1);
  W->SpeedButton[0]->setChecked(true);
  W->BntResetClick();
  EXPECT_EQ(W->Edit1->Text(), QStringLiteral("0.30"));
  EXPECT_EQ(W->ComboBox2->currentIndex(), 0);
  EXPECT_EQ(W->PositionNumber(), 5);
  EXPECT_EQ(W->ComboBox1->currentIndex(), 1);
}

TEST_F(PrintWindowTest, PrintCommandListsTheSelectedFiles) {
  MakeFlat(Dir.file("a.png"), 60, 40, qRgb(255, 0, 0));
  MakeFlat(Dir.file("b.png"), 60, 40, qRgb(0, 0, 255));
  MakeThreePageTiffFile(Dir.file("c.tif"));
  Fr->Rooms().List().OpenFolder(TFolderID{SF_FILESYSTEMFOLDER, Dir.path() + u'/'});
  // With the view's draw timer off, no tick can come between selecting the rows and setting the
  // current file by hand.
  Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
  EXPECT_TRUE(Win->MenuItem("Print1")->isEnabled());
  for (int Row = 0; Row < 3; ++Row)
    Fr->ListView->SelectRow(Row, true);
  // The command needs a shown file or image.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.file("a.png");
  QStringList Files, Caption;
  QList<int> PageCounts;
  // The command opens the window modally, so it is examined from this callback while it is open.
  // What the checks need is copied out, because the window may be gone once trigger returns.
  TModalForms Forms(2, [&](QDialog *D) {
    auto *W = qobject_cast<TPrintWindow *>(D);
    ASSERT_NE(W, nullptr);
    Files = W->FileList;
    Caption << W->windowTitle();
    for (int I = 0; I < W->ImgMView1->ImageCount(); ++I)
      PageCounts << W->ImgMView1->ImagePageCount(I);
  });
  Win->MenuItem("Print1")->trigger();
  EXPECT_EQ(Forms.Shown, QStringList{"PrintWindow"});
  EXPECT_EQ(Files, (QStringList{Dir.file("a.png"), Dir.file("b.png"), Dir.file("c.tif")}));
  EXPECT_EQ(Caption, QStringList{"Print  -  3 image(s)"});
  // The test gives no page counts here, so the 3 for the TIFF must have been found by the command
  // itself.
  EXPECT_EQ(PageCounts, (QList<int>{1, 1, 3}));
}

TEST_F(PrintWindowTest, AddAppendsTheChosenFilesSortedAndSetupKeepsTheOrientation) {
  MakeFlat(Dir.file("b.png"), 60, 40, qRgb(0, 0, 255));
  MakeThreePageTiffFile(Dir.file("a.tif"));
  QFile Bad(Dir.file("c.png"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("not an image");
  Bad.close();
  auto W = Open({});
  // Cancel adds nothing; the chosen files come in name order, an unreadable one without picture.
  bool Confirm = false;
  // The hook takes the place of the file dialog, and its return value stands for OK or Cancel.
  // Files is filled in both cases, so the first click proves that a cancelled choice is ignored.
  // Confirm is captured by reference, which lets one hook serve both clicks.
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    D.Files = {Dir.file("c.png"), Dir.file("b.png"), Dir.file("a.tif")};
    D.FileName = D.Files.first();
    return Confirm;
  });
  W->BntAdd->click();
  EXPECT_TRUE(W->FileList.isEmpty());
  Confirm = true;
  W->BntAdd->click();
  // Removed before the test ends, as the hook refers to local variables.
  TImgFileDialog::SetTestHook(nullptr);
  EXPECT_EQ(W->FileList, (QStringList{Dir.file("a.tif"), Dir.file("b.png"), Dir.file("c.png")}));
  ASSERT_EQ(W->ImgMView1->ImageCount(), 3);
  EXPECT_EQ(W->ImgMView1->ImagePageCount(0), 3);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Print  -  3 image(s)"));
  // Print Setup carries the window's orientation to the printer and back.
  for (QRadioButton *R : {W->RadLandscape, W->RadPortrait}) {
    R->setChecked(true);
    W->BntSetup->click();
    // The printer must have taken over the orientation chosen in the window, and the next check
    // makes sure the way back did not switch the buttons.
    EXPECT_EQ(Printer()->Orientation(), R == W->RadLandscape ? poLandscape : poPortrait);
    EXPECT_TRUE(R->isChecked());
  }
}

// A transparent picture prints on the paper: its clear half white, in the PDF and in the preview.
TEST_F(PrintWindowTest, TransparencyPrintsAsThePaper) {
  QImage Pic(60, 40, QImage::Format_ARGB32);
  // The clear pixels carry mid grey under zero alpha. If the alpha were ignored, that half would
  // print grey and ColourAt would return '?' instead of 'w'.
  Pic.fill(qRgba(128, 128, 128, 0));
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 30; X < 60; ++X)
      Pic.setPixel(X, Y, qRgba(255, 0, 0, 255));
  ASSERT_TRUE(Pic.save(Dir.file("clear.png")));
  auto W = Open({{Dir.file("clear.png"), 1}});
  // Prints through the window's button and not by a direct call, so the button's connection is
  // tested as well.
  QTest::mouseClick(W->Button1, Qt::LeftButton);
  ASSERT_EQ(W->result(), QDialog::Accepted) << Messages.join(u'\n').toStdString();
  const QList<QImage> P = PdfPages(Out, 50, Pages.path());
  ASSERT_EQ(P.size(), 1);
  // Fit to the landscape page: the picture's left half lies left of the centre.
  const int Mid = P[0].height() / 2;
  EXPECT_EQ(ColourAt(P[0], P[0].width() / 2 + P[0].width() / 8, Mid), 'r');
  EXPECT_EQ(ColourAt(P[0], P[0].width() / 2 - P[0].width() / 8, Mid), 'w');
  TPxBitmap *Preview = W->ImgView1->PxBitmap();
  // The pixels below are read as 24-bit BGR, so the format has to be certain before the address is
  // used.
  ASSERT_EQ(Preview->GetPixelFormat(), pxRGB24);
  // The same spot as in the PDF, an eighth of the width left of the centre, which is inside the
  // picture's clear half and not in the margin.
  const TPxPixelBGR24 *C = Preview->GetPixelRGB24Address(Preview->GetWidth() / 2 - Preview->GetWidth() / 8,
                                                         Preview->GetHeight() / 2);
  EXPECT_EQ(std::tuple(C->r, C->g, C->b), std::tuple(255, 255, 255));
}
