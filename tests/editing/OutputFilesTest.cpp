// Every kind of file the program writes, read back by outside tools: the resolution it carries,
// its mode under the user's umask (a replaced file keeping its own), and libtiff reading each
// TIFF without a warning. The card download, the batch run, the e-mail archives and the screen
// capture are reached through their windows' buttons.

#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>
#include <QTest>

#include "../tools/SheetFixtures.h"
#include "../viewer/ViewerFixture.h"
#include "DialogAnswer.h"
#include "MainWinTestUtils.h"
#include "batch/BatchConvertDialog.h"
#include "batch/ConvertFile.h"
#include "browser/CopyMoveFolder.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "platform/RemovableVolumes.h"
#include "platform/CameraSource.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/download/DownloadDialog.h"
#include "tools/download/DownloadMemoryCard.h"
#include "tools/email/EmailImagesWindow.h"
#include "controls/ImgMView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/base/DateTime.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/SheetEngine.h"
#include "tools/contactsheet/SheetOutput.h"
#include "tools/multipage/MultipageWriter.h"
#include "tools/print/PrintWindow.h"
#include "editing/Editing.h"

using namespace viewertest;
using namespace editingtest;

namespace {

struct TToolRun {
  int Code = -1;
  QString Out, Err;
};

TToolRun RunTool(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Program, Args);
  TToolRun R;
  if (!P.waitForFinished(60000))
    return R;
  R.Code = P.exitCode();
  R.Out = QString::fromUtf8(P.readAllStandardOutput());
  R.Err = QString::fromUtf8(P.readAllStandardError());
  return R;
}

// The resolution a reader finds: pdfimages' x-ppi and y-ppi of a PDF's first image, identify's
// density of an image's first page.
QString ResolutionOf(const QString &File) {
  if (File.endsWith(QLatin1String(".pdf"))) {
    const QStringList Lines =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), File}).Out.split(u'\n');
    const QStringList F = Lines.value(2).simplified().split(u' ');
    return F.size() > 13 ? F[12] + u' ' + F[13] + QStringLiteral(" ppi") : QStringLiteral("no image");
  }
  return RunTool(QStringLiteral("identify"),
                 {QStringLiteral("-format"), QStringLiteral("%x %y %U"), File + "[0]"})
      .Out.trimmed();
}

mode_t ModeOf(const QString &File) {
  struct stat St {};
  return ::stat(QFile::encodeName(File).constData(), &St) == 0 ? (St.st_mode & 07777) : 0;
}

// The process's umask for the lifetime of the object.
class TUmask {
public:
  explicit TUmask(mode_t Mask) : FOld(::umask(Mask)) {}
  ~TUmask() { ::umask(FOld); }

private:
  mode_t FOld;
};

class OutputFilesTest : public TViewerTest {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
    Start();
    // A 628 x 314 photo at 314 pixels per inch: 2 x 1 inches.
    Photo = Dir.file("photo.jpg");
    TPxBitmap B(628, 314, pxRGB24);
    B.Fill(double(0x4080C0));
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.IOParams()->SetDpi(314);
    IO.SaveToFileJpeg(Photo);
    ASSERT_FALSE(IO.AbortFlag());
    Show(Photo);
  }
  void TearDown() override {
    TPrinter::SetOutputFileHook(nullptr);
    Win.reset();
    TMessager::SetAnswerHook(nullptr);
  }

public:
  void SaveAs(const QString &Target) {
    TDialogAnswer Dialog(Target);
    Fr->Rooms().Editing().BntSaveAsClick();
  }
  void MultiPage(const QString &Target) {
    WriteMultipageFile({{Photo, 1}, {Photo, 1}}, TMultipageOptions{}, Target, {});
  }
  // A 2 x 2 sheet of 1275 x 1650 pixels at 150 dpi.
  void Sheet(const QString &Target, bool Pdf) {
    std::unique_ptr<TCSOptions> O = TCSOptions::CreateDefault(QString());
    O->ThumbCols = O->ThumbRows = 2;
    TSheetEngine E(*O);
    E.Items.push_back({QStringLiteral("photo.jpg"), Dir.path() + u'/'});
    E.ComputeLayout(Now());
    if (Pdf)
      WriteSheetPDF(E, Target, 90, 150);
    else
      WriteSheetImages(E, {Target}, 1, 90, 150);
  }
  // The card's one photo downloaded into Target's folder under its own name (Target's), through
  // the window's Download and the dialog's Start; an existing file is replaced.
  void Download(const QString &Target) {
    const QString Card = Dir.file(QStringLiteral("card"));
    QDir(Card + QStringLiteral("/DCIM/100")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Card + QStringLiteral("/DCIM/100")));
    ASSERT_TRUE(QFile::copy(Photo, Card + QStringLiteral("/DCIM/100/") + QFileInfo(Target).fileName()));
    TProgramSettings &S = Settings();
    S.MCSubFolder = 7;
    S.MCLoation = QFileInfo(Target).path();
    S.MCShowNewFiles = false;
    TDownloadMemoryCard W(nullptr, &S, QString());
    W.Volumes = std::make_unique<TRemovableVolumes>(
        [Card] { return QList<TMountedVolume>{{Card, QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("CARD")}}; },
        QStringLiteral("/nonexistent"));
    W.Camera.reset();
    W.FormShow();
    W.RunDialog = [](TDownloadMemoryCard &Win) {
      TDownloadDialog D(Win, nullptr);
      D.AskDuplicate = [](const TMCOject &, const QString &) { return 2; };
      D.show(); // the list is filled once the dialog is up
      EXPECT_TRUE(QTest::qWaitFor([&] { return D.ListView->rowCount() > 0; }, 60000));
      QTest::mouseClick(D.BntDownload, Qt::LeftButton);
      return D.Done;
    };
    QTest::mouseClick(W.BntStart, Qt::LeftButton);
  }
  // The photo converted by the batch run into Target's format and folder (as PNG, or as a
  // three-page TIFF from a three-page source), through the run's dialog.
  void Batch(const QString &Target) {
    auto Settings = std::make_unique<TResizerSettings>();
    TConvertChoices C;
    C.Settings = Settings.get();
    C.AskBeforeOverwrite = false;
    C.KeepDate = false;
    C.OutputFolder = QFileInfo(Target).path();
    TInputNode Root;
    QString Source = Photo;
    if (Target.endsWith(QLatin1String(".tif"))) {
      C.OutputFormat = bofTIFF;
      Source = Dir.file(QStringLiteral("pages-src.tif"));
      if (!QFileInfo::exists(Source))
        WriteMultipageFile({{Photo, 1}, {Photo, 1}, {Photo, 1}}, TMultipageOptions{}, Source, {});
    } else {
      C.OutputFormat = bofPNG;
    }
    C.UseRename = true;
    C.Template = QFileInfo(Target).completeBaseName();
    TMyFileObject E;
    E.Path = Source;
    E.Name = QFileInfo(Source).fileName();
    Root.Add(E);
    // The run's dialog closes itself with Done once the run is over.
    QTimer Done;
    QObject::connect(&Done, &QTimer::timeout, [] {
      if (auto *D = qobject_cast<TBatchConvertDialog *>(QApplication::activeModalWidget()))
        if (D->Finished)
          QTest::mouseClick(D->BntCancel, Qt::LeftButton);
    });
    Done.start(20);
    RunConvertDialog(nullptr, Root, C, TConvertTexts{});
  }
  // The e-mail window's Copy to Folder: a zip archive, or a self-extracting program for a
  // ".run" target.
  void Email(const QString &Target) {
    TEmailImagesWindow W(*Fr, Win.get());
    W.StubPath = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/EmailZipEXE.bin"));
    QDir().mkpath(Dir.file(QStringLiteral("work")));
    W.WorkFolder = Dir.file(QStringLiteral("work/Email/"));
    W.AddFiles({Photo});
    W.FormShow();
    if (!W.ChkZip->isChecked())
      W.ChkZip->click(); // as the user ticks it
    W.ZipTypeList->setCurrentIndex(Target.endsWith(QLatin1String(".zip")) ? 0 : 1);
    W.ZipFilename->setText(QFileInfo(Target).fileName());
    const QString Folder = QFileInfo(Target).path();
    twtest::TModalForms Forms(mrOk, [&](QDialog *D) {
      if (auto *Dlg = qobject_cast<TCopyMoveFolder *>(D))
        Dlg->ChosenFolder = Folder;
    });
    QTest::mouseClick(W.BntCopyTo, Qt::LeftButton);
  }
  // The whole (fake) screen captured into a file.
  void Capture(const QString &Target) {
    screencapture::SetScreenSource([] {
      return QList<TScreenGrabber::TScreen>{{QRect(0, 0, 64, 48), [] {
                                               QImage I(64, 48, QImage::Format_RGB32);
                                               I.fill(Qt::darkCyan);
                                               return I;
                                             }}};
    });
    Settings().ScreenCaptureDestionation = 2;
    TDialogAnswer Dialog(Target);
    Fr->CapturetheEntireScreenMenuClick();
    screencapture::SetScreenSource(nullptr);
  }
  void Print(const QString &Target) {
    TPrinter *P = Printer();
    P->SetPrinterIndex(int(P->Printers().size()) - 1);
    P->Device()->setPageSize(QPageSize(QPageSize::Letter));
    TPrinter::SetOutputFileHook([Target] { return Target; });
    TPrintWindow W(Fr, Win.get());
    W.AddImage(Photo, nullptr, 1);
    W.ImgMView1->SetSelectedImage(0);
    W.FormShow();
    W.FormActivate();
    W.PrintImages();
  }

  QString Photo;
};

} // namespace

TEST_F(OutputFilesTest, ResolutionModeAndLibtiffOfEveryOutput) {
  const struct {
    const char *Case;
    const char *Name;
    std::function<void(OutputFilesTest &, const QString &)> Write;
    const char *Resolution; // empty: not the output's to say
    mode_t Mode = 0664; // under the umask 002

  } Cases[] = {
      {"Save As PDF: pages from the pixels at 96 dpi", "saved.pdf", &OutputFilesTest::SaveAs, "96 96 ppi"},
      {"Save As TIFF", "saved.tif", &OutputFilesTest::SaveAs, "314 314 PixelsPerInch"},
      {"Save As JPEG", "saved.jpg", &OutputFilesTest::SaveAs, "314 314 PixelsPerInch"},
      {"multi-page PDF: pages from the pixels at 96 dpi", "pages.pdf", &OutputFilesTest::MultiPage, "96 96 ppi"},
      {"multi-page TIFF", "pages.tif", &OutputFilesTest::MultiPage, "314 314 PixelsPerInch"},
      {"contact sheet PDF: pages from the pixels at 96 dpi", "sheet.pdf",
       [](OutputFilesTest &T, const QString &F) { T.Sheet(F, true); }, "96 96 ppi"},
      {"contact sheet JPEG: the sheet's resolution", "sheet.jpg",
       [](OutputFilesTest &T, const QString &F) { T.Sheet(F, false); }, "150 150 PixelsPerInch"},
      {"print to PDF", "printed.pdf", &OutputFilesTest::Print, ""},
      {"card download: the photo as it was", "IMG_0001.JPG", &OutputFilesTest::Download, ""},
      {"batch convert to PNG", "converted.png", &OutputFilesTest::Batch, ""},
      {"batch convert of three pages to one TIFF", "converted.tif", &OutputFilesTest::Batch, ""},
      {"e-mail zip archive copied to a folder", "pics.zip", &OutputFilesTest::Email, ""},
      {"e-mail self-extracting program copied to a folder: runnable", "pics.run", &OutputFilesTest::Email, "",
       0775},
      {"screen capture to a file", "capture.png", &OutputFilesTest::Capture, ""},
  };
  const TUmask Mask(002);
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Case);
    const QString File = Dir.file(C.Name);
    C.Write(*this, File);
    ASSERT_TRUE(QFile::exists(File));
    EXPECT_EQ(ModeOf(File), C.Mode);
    if (*C.Resolution) {
      EXPECT_EQ(ResolutionOf(File), QString::fromLatin1(C.Resolution));
    }
    if (File.endsWith(QLatin1String(".tif"))) {
      const TToolRun R = RunTool(QStringLiteral("tiffinfo"), {File});
      EXPECT_EQ(R.Code, 0);
      EXPECT_EQ(R.Err.toStdString(), "");
    }
    // Written again over itself, the file keeps the mode its owner gave it.
    ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0604), 0);
    C.Write(*this, File);
    EXPECT_EQ(ModeOf(File), 0604u);
  }
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tw-")),
            QStringList());
}
