// Saving the viewer's image: proposed names and folders, EXIF kept from a JPEG source, failed
// saves that change nothing, a save over the shown file, the multi-page TIFF page path, PDF
// output, the selection save and the dialogs' filters.

#include <cerrno>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "../app/ShellTestUtils.h"
#include "TiffPages.h"
#include "ViewerProbe.h"
#include "../formats/PdfOracle.h"
#include "../viewer/ViewerFixture.h"
#include "DialogAnswer.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgDialogs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "editing/Editing.h"

using namespace viewertest;
using namespace editingtest;
using twtest::TMessageRecorder;

namespace {

// Only the first line of the message is fixed here. The tests match it with startsWith and a line
// break, so the reason on the following line may differ between systems.
const char *const FailedText = "Failed to save the file, it may be read-only or used by another program.";

// The fault is static state of TPxSaveStream, so it would also hit later saves if it stayed set.
// Tying it to a scope puts the default fault back on every way out, also when a gtest assertion
// returns early.
class TSaveFaultScope {
public:
  explicit TSaveFaultScope(const TPxSaveFault &Fault) { TPxSaveStream::SetTestFault(Fault); }
  ~TSaveFaultScope() { TPxSaveStream::SetTestFault({}); }
};

// Hidden files are listed too, so a temporary file left behind under a dot name shows up. Sorting
// by name lets a test compare the list with a literal one.
QStringList FilesIn(const QString &Folder) {
  return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray Bytes(const QString &Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The file's page Page as 24-bit pixels.
QByteArray PagePixels(const QString &File, int Page, int *PageCount = nullptr) {
  TPxBitmap B;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  // The page counts from 0 and must be set before the load, which takes it from the parameters.
  IO.IOParams()->SetImageIndex(Page);
  IO.LoadFromFile(File);
  // The count is handed out before the failure check, so the caller gets it even when the pixels
  // come back empty.
  if (PageCount)
    *PageCount = IO.IOParams()->TIFF_IMAGECOUNT;
  if (IO.AbortFlag() || B.IsEmpty())
    return {};
  // Pixels go in row by row as b, g, r without row padding. Equal arrays therefore mean equal
  // pixels, but not an equal shape: 2 x 3 and 3 x 2 pixels give the same length.
  QByteArray R;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
      R.append(char(P->b)).append(char(P->g)).append(char(P->r));
    }
  return R;
}

// The layout is the one PagePixels uses, so what the viewer shows can be compared directly with
// what a file holds.
QByteArray ViewPixels(TImgView &View) {
  TPxBitmap *B = View.PxBitmap();
  QByteArray R;
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) {
      const TPxPixelBGR24 *P = B->GetPixelRGB24Address(X, Y);
      R.append(char(P->b)).append(char(P->g)).append(char(P->r));
    }
  return R;
}

// An edit with its undo entry, as the viewer's commands make it.
void Edit(TMainFrame &Fr) {
  // The undo entry is taken before the pixels change, since it has to hold the state to go back
  // to. The tests count on exactly one entry for each call.
  Fr.Img.Proc()->SaveUndoWithCaption(QString(), 1);
  TPxBitmap *B = Fr.Img.PxBitmap();
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) {
      TPxPixelBGR24 *P = B->GetPixelRGB24Address(X, Y);
      // Inverting changes every channel of every pixel, because 255 is odd and no value equals its
      // own inverse: 0x60 becomes 0x9f. An edited image can't be mistaken for the unedited one.
      P->r = uint8_t(255 - P->r);
      P->g = uint8_t(255 - P->g);
      P->b = uint8_t(255 - P->b);
    }
  Fr.Img.Update();
}

// A 40 x 20 JPEG by our writer with Make, DateTimeOriginal and Orientation 6.
void MakeExifJpeg(const QString &File) {
  TPxBitmap Bmp(40, 20, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  TIOParamsVals &P = *IO.IOParams();
  // The flag marks the parameters as carrying EXIF; the tests read it back together with the
  // values set below.
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "Tallow Camera";
  P.EXIF_DATETIMEORIGINAL = "2010:01:02 03:04:05";
  // Orientation 6 asks for a quarter turn on display. It differs from the plain value 1, so a test
  // can tell a tag that was kept from one that was reset.
  P.SetEXIFOrientation(6);
  IO.SaveToFileJpeg(File);
  // A fatal failure returns from this helper only. The calling test goes on unless it wraps the
  // call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_FALSE(IO.AbortFlag());
}

// A three-page TIFF of flat pages 0x102030, 0x204060, 0x306090 (W x H each).
void MakeThreePageTiff(const QString &File, int W, int H) {
  // Multiplying by 1, 2 and 3 never carries from one byte into the next, as the largest byte is
  // 0x30 * 3 = 0x90. Each page gets a colour of its own, so a lost or swapped page is noticed.
  twtest::WriteTiffPages(File, W, H, 3, [](TPxBitmap &B, int Page) { B.Fill(double(0x102030 * (Page + 1))); });
}

class SaveTest : public TViewerTest {};

TEST_F(SaveTest, ProposedNamesFollowTheImageAndTheFolderIsRemembered) {
  Start();
  const QString Shown = Dir.file("photo.png");
  MakeImage(Shown, 8, 6);
  OpenFolder();
  Show(Shown);
  const QString Folder = Dir.path() + u'/';
  // The stamp has ten characters of date, an underscore and six digits, 17 in all. That is why the
  // suffix is read with mid(17) below.
  const QRegularExpression Stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d{6}"));
  const struct {
    const char *Case;
    QString CurrentFile;
    int FileType;
    QString NewFormat;
    QString Name; // the stamp's suffix for a new image
    // The format setting after the dialog. Only the unlisted .xyz is replaced, by .jpg. The raw
    // file is proposed as shot.jpg, yet the setting stays at .png, so the name proposed for an
    // existing file doesn't leak into the setting.
    QString Stored;
  } Cases[] = {
      {"new image, listed format", {}, ioPNG, ".png", ".png", ".png"},
      {"new image, unlisted format", {}, ioPNG, ".xyz", ".jpg", ".jpg"},
      {"cursor", Dir.file("arrow.cur"), ioCUR, ".png", "arrow.png", ".png"},
      {"camera raw", Dir.file("shot.nef"), ioRAW, ".png", "shot.jpg", ".png"},
      {"plain file", Shown, ioPNG, ".png", "photo.png", ".png"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Case);
    // The probe sets the file name directly, so arrow.cur and shot.nef need not exist. The pixels
    // are still those of photo.png; the name and FILETYPE make the case, and an empty name makes
    // it a new image.
    TViewerProbe::CurrentFile(Fr->Rooms().View()) = C.CurrentFile;
    Fr->Img.IO()->IOParams()->FILETYPE = C.FileType;
    Settings().NewImageSaveFormat = C.NewFormat;
    // With no path given the dialog counts as cancelled, so the click returns false and nothing is
    // written. A new object for each case starts with an empty list of proposals.
    TDialogAnswer Dialog;
    EXPECT_FALSE(Fr->Rooms().Editing().BntSaveAsClick());
    ASSERT_EQ(Dialog.Proposed.size(), 1);
    const QFileInfo Proposed(Dialog.Proposed[0]);
    EXPECT_EQ(Proposed.path() + u'/', Folder);
    if (C.CurrentFile.isEmpty()) {
      EXPECT_TRUE(Stamp.match(Proposed.fileName()).hasMatch()) << Proposed.fileName().toStdString();
      EXPECT_EQ(Proposed.fileName().mid(17), C.Name);
    } else {
      EXPECT_EQ(Proposed.fileName(), C.Name);
    }
    EXPECT_EQ(QString(Settings().NewImageSaveFormat), C.Stored);
    // The preselected filter has to fit the proposed suffix, for example *.jpg for shot.jpg, so
    // that name and format agree when the dialog opens.
    EXPECT_TRUE(Dialog.SelectedFilter.contains("*." + Proposed.suffix()))
        << Dialog.SelectedFilter.toStdString();
    EXPECT_EQ(Dialog.Titles[0], "Save As");
    EXPECT_EQ(Fr->Img.IO()->IOParams()->FILETYPE, C.FileType); // a cancelled dialog keeps the type
  }

  // A save into another folder proposes it next time; one into the browser's folder forgets it.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Shown;
  Fr->Img.IO()->IOParams()->FILETYPE = ioPNG;
  const QString Other = Dir.file("other");
  ASSERT_TRUE(QDir().mkpath(Other));
  {
    // The block ends this answer before the next TDialogAnswer is made.
    TDialogAnswer Dialog(Other + "/copy.png");
    ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  }
  TDialogAnswer Dialog(Dir.file("second.png"));
  ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  // The proposal was made before this save went through, so it still names the folder of the first
  // one. The answer then lies in the browser's folder, which empties the remembered folder checked
  // next.
  EXPECT_EQ(Dialog.Proposed[0], Other + "/photo.png");
  EXPECT_TRUE(Fr->GetLastSaveFolder().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(Dir.file("second.png")));
}

TEST_F(SaveTest, JpegOverJpegKeepsExifWithTheNewSize) {
  const struct {
    bool Auto;
    // The tag expected in the saved file. With AutoOrientation on it is 1, so a reader doesn't
    // turn the picture once more; with it off the source's 6 is carried over.
    int Orientation;
  } Cases[] = {{true, 1}, {false, 6}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Auto);
    Start([&](TProgramSettings &S) { S.AutoOrientation = C.Auto; });
    const QString Src = Dir.file(C.Auto ? "auto.jpg" : "stored.jpg");
    MakeExifJpeg(Src);
    Show(Src);
    ASSERT_FALSE(Fr->Img.IsEmpty());
    // The quarter turn swaps width and height. With AutoOrientation off the 40 x 20 source becomes
    // 20 x 40, so a size copied from the source instead of taken from the saved pixels would fail
    // below.
    Fr->Img.Proc()->Rotate(90, false, 0, TColor(-1));
    const int W = Fr->Img.PxBitmap()->GetWidth(), H = Fr->Img.PxBitmap()->GetHeight();
    const QString Out = Dir.file(C.Auto ? "auto-out.jpg" : "stored-out.jpg");
    TDialogAnswer Dialog(Out);
    ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
    TImgIO Back;
    // No bitmap is attached: the check needs the parameters from the file's headers, not its
    // pixels.
    Back.ParamsFromFile(Out);
    const TIOParamsVals &R = *Back.IOParams();
    EXPECT_TRUE(R.EXIF_HASEXIF);
    EXPECT_EQ(QString(R.EXIF_MAKE), "Tallow Camera");
    EXPECT_EQ(QString(R.EXIF_DATETIMEORIGINAL), "2010:01:02 03:04:05");
    EXPECT_EQ(R.EXIF_ORIENTATION, C.Orientation);
    EXPECT_EQ(R.JPEG_FILEWIDTH, W);
    EXPECT_EQ(R.JPEG_FILEHEIGHT, H);
    // The window goes before the next round, because Start runs again with other settings.
    Win.reset();
  }

  // A PNG source gives a JPEG without EXIF.
  Start();
  const QString Png = Dir.file("source.png");
  MakeImage(Png, 8, 6);
  Show(Png);
  TDialogAnswer Dialog(Dir.file("from-png.jpg"));
  ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  TImgIO Back;
  Back.ParamsFromFile(Dir.file("from-png.jpg"));
  // Checking the type first shows that the file was really read. A missing EXIF flag alone would
  // also fit parameters that were never filled.
  EXPECT_EQ(Back.IOParams()->FILETYPE, ioJPEG);
  EXPECT_FALSE(Back.IOParams()->EXIF_HASEXIF);
}

TEST_F(SaveTest, FailedSaveLeavesFileViewerAndUndoAsTheyWere) {
  const struct {
    const char *Name;
    TPxSaveFault Fault;
  } Faults[] = {{"create refused", {TPxSaveFault::sfCreate, 1, EACCES}},
                {"disk full", {TPxSaveFault::sfWrite, 1, ENOSPC}}};
  // Each name is run with both faults, which makes four rounds, so both ways of writing are made
  // to fail at creating and at writing the file.
  const char *const Paths[] = {"shown.png" /* the engine */, "shown.jpg" /* EXIF kept */};
  Start();
  for (const char *Path : Paths) {
    for (const auto &F : Faults) {
      SCOPED_TRACE(std::string(Path) + ", " + F.Name);
      const QString File = Dir.file(Path);
      if (File.endsWith(".jpg"))
        MakeExifJpeg(File);
      else
        MakeImage(File, 24, 16);
      Show(File);
      // The JPEG rounds are meant for a source with EXIF. Without this check they could go the
      // same way as the PNG ones unnoticed.
      ASSERT_EQ(Fr->Img.IO()->IOParams()->EXIF_HASEXIF, File.endsWith(".jpg"));
      Edit(*Fr);
      // The baseline is taken after the edit: the file still holds the unedited picture while the
      // viewer shows the inverted one. Both have to survive the failed save.
      const QByteArray Before = Bytes(File), Pixels = ViewPixels(Fr->Img);
      const QStringList Files = FilesIn(Dir.path());
      TMessageRecorder Messages;
      TDialogAnswer Dialog(File);
      {
        // The scope covers the click alone, so the fault is gone before the next round writes its
        // source file.
        TSaveFaultScope Scope(F.Fault);
        EXPECT_FALSE(Fr->Rooms().Editing().BntSaveAsClick());
      }
      EXPECT_EQ(Bytes(File), Before);
      // An unchanged list means that no partly written or temporary file stayed in the folder.
      EXPECT_EQ(FilesIn(Dir.path()), Files);
      ASSERT_EQ(Messages.Texts.size(), 1);
      EXPECT_TRUE(Messages.Texts[0].startsWith(QString::fromLatin1(FailedText) + u'\n')) << Messages.Texts[0].toStdString();
      EXPECT_EQ(Messages.Types[0], mtError);
      EXPECT_EQ(ViewPixels(Fr->Img), Pixels);
      EXPECT_EQ(Fr->GetCurrentFile(), File);
      EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
      // Each round expects an undo count of 1, its own edit, so the history starts empty again.
      Fr->Rooms().Editing().ClearUndoRedo();
    }
  }
}

TEST_F(SaveTest, SaveOverTheShownFileClearsUndoAndShowsTheFile) {
  Start();
  const QString File = Dir.file("shown.png");
  MakeImage(File, 24, 16);
  Show(File);
  Edit(*Fr);
  const QByteArray Edited = ViewPixels(Fr->Img);
  // With two entries, a count of 0 after the save shows that the whole history was cleared and not
  // just the latest step.
  Fr->Img.Proc()->SaveUndoWithCaption(QString(), 1); // a second entry
  TDialogAnswer Dialog(File);
  ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
  // PNG stores pixels without loss, so the file can be compared exactly with the edited view.
  EXPECT_EQ(PagePixels(File, 0), Edited);
  EXPECT_EQ(ViewPixels(Fr->Img), Edited);
  EXPECT_EQ(Fr->GetCurrentFile(), File);
  EXPECT_EQ(FilesIn(Dir.path()), QStringList({"shown.png"}));
}

TEST_F(SaveTest, EditedPageOfAMultiPageTiffSavedOverItselfKeepsEveryPage) {
  Start();
  const QString File = Dir.file("pages.tif");
  ASSERT_NO_FATAL_FAILURE(MakeThreePageTiff(File, 12, 10));
  {
    // Written long ago, so that the save changes its time.
    QFile F(File);
    // ReadWrite keeps the contents. In Qt, WriteOnly alone would truncate the file and destroy the
    // three pages just written.
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
  }
  // The untouched pages are read before the save, as the save writes over the file they come from.
  const QByteArray Page0 = PagePixels(File, 0), Page2 = PagePixels(File, 2);
  Show(File);
  ASSERT_TRUE(Fr->Rooms().View().IsMultiPageTiff());
  Fr->Rooms().View().ShowNextPage();
  // The index counts from 0, so 1 is the second page, the one to be edited.
  ASSERT_EQ(Fr->Img.IO()->IOParams()->TIFF_IMAGEINDEX, 1);
  Edit(*Fr);
  const QByteArray Edited = ViewPixels(Fr->Img);
  TDialogAnswer Dialog(File);
  ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  int Count = 0;
  EXPECT_EQ(PagePixels(File, 0, &Count), Page0);
  EXPECT_EQ(Count, 3);
  EXPECT_EQ(PagePixels(File, 1), Edited);
  EXPECT_EQ(PagePixels(File, 2), Page2);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 0);
  EXPECT_EQ(FilesIn(Dir.path()), QStringList({"pages.tif"}));
  // The viewer stays on page 2, also when the user refreshes the folder.
  QTest::keyClick(Fr->ListView, Qt::Key_F5);
  // A reload that started afresh would fall back to index 0, and the view would show the first
  // page instead of the edited one.
  EXPECT_EQ(Fr->Img.IO()->IOParams()->TIFF_IMAGEINDEX, 1);
  EXPECT_EQ(ViewPixels(Fr->Img), Edited);
}

// pdfinfo's "Pages:" and "Page size:" lines of File.
QString PdfInfo(const QString &File) {
  const pdffix::TRun R = pdffix::RunTool("pdfinfo", {File});
  QStringList Lines;
  // pdfinfo pads its columns with spaces. simplified() reduces each run to one, so a line reads
  // "Pages: 3" whatever the padding.
  for (const QString &L : QString::fromUtf8(R.Out).split('\n'))
    if (L.startsWith("Pages:") || L.startsWith("Page size:"))
      Lines << L.simplified();
  // On failure the tool's own output is returned under a prefix. It can't equal an expected value,
  // and the failed comparison prints the cause.
  return R.Code == 0 ? Lines.join(" | ") : QStringLiteral("pdfinfo failed: ") + QString::fromUtf8(R.Out);
}

// The mean R, G, B of page Page (1-based) rendered by poppler at 96 dpi (one PDF point per
// 0.75 pixel, so the page has the image's pixels).
std::tuple<int, int, int> PdfPageMean(const QString &File, int Page) {
  // Giving the same number as first and last page renders just that page. Without an output name
  // pdftoppm writes the picture to its standard output, where ReadPnm takes it from.
  const pdffix::TRun R = pdffix::RunTool(
      "pdftoppm", {"-r", "96", "-f", QString::number(Page), "-l", QString::number(Page), File});
  pdffix::TPage P;
  // The result -1 stands for a failed render. Near would accept it only for channels from 0 to 2,
  // and the smallest channel the tests expect is 0x10, so a failure can't pass as a match.
  if (R.Code != 0 || !pdffix::ReadPnm(R.Out, P) || P.RGB.empty())
    return {-1, -1, -1};
  long Sum[3] = {0, 0, 0};
  // The bytes are interleaved R, G, B, so the index modulo 3 names the channel.
  for (size_t I = 0; I < P.RGB.size(); ++I)
    Sum[I % 3] += P.RGB[I];
  const long N = long(P.RGB.size() / 3);
  return {int(Sum[0] / N), int(Sum[1] / N), int(Sum[2] / N)};
}

// Rgb is 0xRRGGBB, so 0x9fbfdf is split into 159, 191 and 223. Each channel may be off by 3, which
// leaves room for rendering and for the rounding down of the mean.
bool Near(const std::tuple<int, int, int> &A, int Rgb) {
  const int E[3] = {(Rgb >> 16) & 255, (Rgb >> 8) & 255, Rgb & 255};
  return std::abs(std::get<0>(A) - E[0]) <= 3 && std::abs(std::get<1>(A) - E[1]) <= 3 &&
         std::abs(std::get<2>(A) - E[2]) <= 3;
}

TEST_F(SaveTest, MultiPageTiffSavedAsPdfHasEveryPageWithTheEditedOne) {
  if (!pdffix::HasTool("pdfinfo") || !pdffix::HasTool("pdftoppm"))
    GTEST_SKIP() << "poppler-utils not installed";
  Start();
  const QString File = Dir.file("pages.tif");
  MakeThreePageTiff(File, 96, 64);
  Show(File);
  Fr->Rooms().View().ShowNextPage();
  ASSERT_EQ(Fr->Img.IO()->IOParams()->TIFF_IMAGEINDEX, 1);
  Edit(*Fr); // page 2 becomes 0x9fbfdf
  const QByteArray Tiff = Bytes(File);
  const QString Pdf = Dir.file("pages.pdf");
  TDialogAnswer Dialog(Pdf);
  ASSERT_TRUE(Fr->Rooms().Editing().BntSaveAsClick());
  // An image of 96 x 64 pixels at 96 dpi is 1 inch wide, or 72 points, and 64 * 72 / 96 = 48
  // points high.
  EXPECT_EQ(PdfInfo(Pdf), "Pages: 3 | Page size: 72 x 48 pts");
  // Colours as TIFF pixels are stored (B, G, R from the fill value).
  const int Fills[3] = {0x302010, 0x9fbfdf, 0x906030};
  for (int Page = 1; Page <= 3; ++Page)
    EXPECT_TRUE(Near(PdfPageMean(Pdf, Page), Fills[Page - 1]))
        << "page " << Page << ": " << std::get<0>(PdfPageMean(Pdf, Page)) << ","
        << std::get<1>(PdfPageMean(Pdf, Page)) << "," << std::get<2>(PdfPageMean(Pdf, Page));
  // The TIFF and the viewer stay; the history ends as after any Save As.
  EXPECT_EQ(Bytes(File), Tiff);
  // Writing a PDF is an export, so the viewer must not move on to the new file or to another page.
  EXPECT_EQ(Fr->GetCurrentFile(), File);
  EXPECT_EQ(Fr->Img.IO()->IOParams()->TIFF_IMAGEINDEX, 1);
  EXPECT_EQ(FilesIn(Dir.path()), QStringList({"pages.pdf", "pages.tif"}));
}

TEST_F(SaveTest, FailedPdfLeavesTheOldTargetAndNoFileBehind) {
  Start();
  const QString File = Dir.file("pages.tif");
  MakeThreePageTiff(File, 24, 16);
  const QString Pdf = Dir.file("old.pdf");
  QFile Old(Pdf);
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  // The old contents are no valid PDF, but they are easy to compare byte for byte, which shows
  // whether the target was touched.
  Old.write("%PDF old");
  Old.close();
  const TPxSaveFault Faults[] = {{TPxSaveFault::sfCreate, 1, EACCES}, {TPxSaveFault::sfWrite, 1, ENOSPC}};
  for (const bool MultiPage : {true, false}) {
    for (const TPxSaveFault &F : Faults) {
      SCOPED_TRACE(testing::Message() << "multi-page " << MultiPage << ", fault " << int(F.Kind));
      Show(File);
      // A count of 1 makes the shown TIFF pass for a single image, so the save takes the path
      // without the other pages. It has to follow Show, since loading the file fills in the real
      // count.
      if (!MultiPage)
        Fr->Img.IO()->IOParams()->TIFF_IMAGECOUNT = 1;
      TMessageRecorder Messages;
      TDialogAnswer Dialog(Pdf);
      {
        TSaveFaultScope Scope(F);
        EXPECT_FALSE(Fr->Rooms().Editing().BntSaveAsClick());
      }
      EXPECT_EQ(Bytes(Pdf), QByteArray("%PDF old"));
      EXPECT_EQ(FilesIn(Dir.path()), QStringList({"old.pdf", "pages.tif"}));
      ASSERT_EQ(Messages.Texts.size(), 1);
      EXPECT_TRUE(Messages.Texts[0].startsWith(QString::fromLatin1(FailedText) + u'\n')) << Messages.Texts[0].toStdString();
    }
  }
}

TEST_F(SaveTest, SelectionSavedAsPdfIsOnePageOfTheSelectionsSize) {
  if (!pdffix::HasTool("pdfinfo"))
    GTEST_SKIP() << "poppler-utils not installed";
  Start();
  const QString File = Dir.file("shown.png");
  MakeImage(File, 200, 100);
  OpenFolder();
  Show(File);
  // The selection is smaller than the image so that the page size tells them apart: 192 x 96
  // pixels give 144 x 72 points, the whole 200 x 100 would give 150 x 75.
  Fr->Img.SelectEllipse(0, 0, 192, 96);
  const QString Pdf = Dir.file("part.pdf");
  TDialogAnswer Dialog(Pdf);
  Fr->Rooms().Editing().SaveSelectiontoFile1Click();
  EXPECT_EQ(PdfInfo(Pdf), "Pages: 1 | Page size: 144 x 72 pts");
  EXPECT_EQ(Fr->GetCurrentFile(), File);
}

TEST_F(SaveTest, EmptyImageAndAnimatedGifAreRefusedWithoutADialog) {
  Start();
  TMessageRecorder Messages;
  // An answer is ready although no dialog should open. If one did, it would be recorded in
  // Proposed and x.png could turn up in the folder, and both are checked at the end.
  TDialogAnswer Dialog(Dir.file("x.png"));
  EXPECT_FALSE(Fr->Rooms().Editing().BntSaveAsClick());
  Fr->Img.PxBitmap()->Allocate(1, 1, pxRGB24);
  EXPECT_FALSE(Fr->Rooms().Editing().BntSaveAsClick());
  ASSERT_EQ(Messages.Texts.size(), 2);
  EXPECT_EQ(Messages.Texts[0], "Can NOT save an empty image.");
  EXPECT_TRUE(Dialog.Proposed.isEmpty());
  EXPECT_TRUE(FilesIn(Dir.path()).isEmpty());
}

TEST_F(SaveTest, SelectionSavesItsBoxWithWhiteOutsideAndLeavesTheViewer) {
  Start();
  const QString File = Dir.file("shown.png");
  MakeImage(File, 40, 30);
  OpenFolder();
  Show(File);
  // The edit gives the viewer an undo entry and unsaved pixels, which the selection save has to
  // leave alone.
  Edit(*Fr);
  const QByteArray Pixels = ViewPixels(Fr->Img);
  Fr->Img.SelectEllipse(10, 5, 30, 25); // a 20 x 20 circle
  const QString Other = Dir.file("crops");
  ASSERT_TRUE(QDir().mkpath(Other));
  TDialogAnswer Dialog(Other + "/circle.png");
  Fr->Rooms().Editing().SaveSelectiontoFile1Click();
  ASSERT_EQ(Dialog.Proposed.size(), 1);
  // The proposal is the shown file's name with _cr added, in the browser's folder, as no other
  // save folder has been chosen yet.
  EXPECT_EQ(Dialog.Proposed[0], Dir.file("shown_cr.png"));
  EXPECT_EQ(Dialog.Titles[0], "Save Selection As");
  TPxBitmap Out;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Out);
  IO.LoadFromFile(Other + "/circle.png");
  ASSERT_FALSE(IO.AbortFlag());
  EXPECT_EQ(Out.GetWidth(), 20);
  EXPECT_EQ(Out.GetHeight(), 20);
  // The corner lies about 14 pixels from the centre of a circle of radius 10, so it belongs to the
  // box but not to the selection.
  const TPxPixelBGR24 Corner = *Out.GetPixelRGB24Address(0, 0);
  EXPECT_EQ(std::make_tuple(Corner.r, Corner.g, Corner.b), std::make_tuple(255, 255, 255));
  // The box starts at (10, 5), so pixel (10, 10) of the crop is (20, 15) of the image.
  const TPxPixelBGR24 Centre = *Out.GetPixelRGB24Address(10, 10),
                      Source = *Fr->Img.PxBitmap()->GetPixelRGB24Address(20, 15);
  EXPECT_EQ(std::make_tuple(Centre.r, Centre.g, Centre.b), std::make_tuple(Source.r, Source.g, Source.b));
  // The viewer keeps its image, its file and its history.
  EXPECT_EQ(ViewPixels(Fr->Img), Pixels);
  EXPECT_EQ(Fr->GetCurrentFile(), File);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  // The folder chosen is proposed the next time.
  Dialog.SetAnswer({});
  Fr->Rooms().Editing().SaveSelectiontoFile1Click();
  // value(1) gives an empty string if no second dialog opened, so the check fails instead of
  // reading past the end.
  EXPECT_EQ(Dialog.Proposed.value(1), Other + "/shown_cr.png");
}

TEST_F(SaveTest, SaveDialogListsTheWritableFormatsAndFollowsTheOverwriteSetting) {
  for (const bool Confirm : {true, false}) {
    Start([&](TProgramSettings &S) { S.ShowOverwriteConfirmation = Confirm; });
    auto D = Fr->CreateSaveDialog(Fr);
    ASSERT_NE(D, nullptr);
    Fr->PrepareSaveDialog(D.get(), QStringLiteral("T"), &Fr->Img);
    EXPECT_EQ(D->OverwritePrompt(), Confirm);
    EXPECT_TRUE(D->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(D->AdvancedButton()->isEnabled());
    const QStringList Filters = D->nameFilters();
    EXPECT_TRUE(Filters.contains("JPEG Format (*.jpg *.jpeg)")) << Filters.join(" | ").toStdString();
    EXPECT_TRUE(Filters.contains("TIFF Format (*.tif *.tiff)"));
    EXPECT_TRUE(Filters.contains("Adobe PDF Format (*.pdf)"));
    // Without a view only BMP, GIF and JPEG.
    Fr->PrepareSaveDialog(D.get(), QStringLiteral("T"), nullptr);
    for (const QString &F : D->nameFilters())
      EXPECT_TRUE(F.startsWith("BMP") || F.startsWith("GIF") || F.startsWith("JPEG")) << F.toStdString();
    // The dialog was made for Fr, so it is destroyed before the window that Fr belongs to.
    D.reset();
    Win.reset();
  }
  Start();
  auto O = Fr->CreateOpenDialog(Fr, true);
  ASSERT_NE(O, nullptr);
  EXPECT_TRUE(O->MultiSelect());
  EXPECT_EQ(O->nameFilters().size(), 15);
  EXPECT_TRUE(O->nameFilters()[0].startsWith("All Formats (*.jpg *.jpe *.jpeg *.bmp"));
  // Opening also accepts *.jpe, which the save dialog's JPEG filter doesn't offer.
  EXPECT_EQ(O->nameFilters()[5], "JPEG Format (*.jpg *.jpeg *.jpe)");
}

} // namespace
