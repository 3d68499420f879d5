// The e-mail window in a started main window: attachment preparation, validation, names, the
// send and copy runs with a fake mail program, and the preview.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MainWinTestUtils.h"
#include "SheetFixtures.h"
#include "TestUtils.h"
#include "TransparentPalette.h"
#include "settings/ProgramSettings.h"
#include "browser/CopyMoveFolder.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/MessageWithNoMorebox.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "tools/email/EMailImagePreview.h"
#include "tools/email/EmailAttachment.h"
#include "tools/email/EmailImagesWindow.h"
#include "tools/email/EmailNames.h"

using namespace twtest;
using namespace sheettest;

namespace {

QString StubPath() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/EmailZipEXE.bin"));
}

QSize ImageSize(const QString &File) {
  TImgIO IO;
  IO.ParamsFromFile(File);
  return {IO.IOParams()->WIDTH, IO.IOParams()->HEIGHT};
}

bool WriteExifJpeg(const QString &File, int W, int H) {
  TPxBitmap B(W, H, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  TIOParamsVals &P = *IO.IOParams();
  P.JPEG_QUALITY = 90;
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "Tallow Camera";
  P.EXIF_EXIFVERSION = "0220";
  IO.SaveToFile(File);
  return !IO.AbortFlag();
}

class EmailWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Messages << Msg;
      return int(mrOk);
    });
    Win = StartMainWin({}, [](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.StartUpFolder = QStringLiteral("0");
    });
    Fr = Win->MainFrame();
    ASSERT_NE(Fr, nullptr);
    OldPath = qgetenv("PATH");
    const QByteArray Script = "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$TW_FAKE_OUT\"\n"
                              "exit 0\n";
    WriteFile(Fake.file(QStringLiteral("bin/xdg-email")), Script);
    QFile::setPermissions(Fake.file(QStringLiteral("bin/xdg-email")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(Fake.file(QStringLiteral("bin"))) + ':' + OldPath);
    qputenv("TW_FAKE_OUT", QFile::encodeName(Fake.file(QStringLiteral("args"))));
  }
  void TearDown() override {
    qputenv("PATH", OldPath);
    Win.reset();
    TMessager::SetAnswerHook(nullptr);
  }
  std::unique_ptr<TEmailImagesWindow> Open(const QStringList &Files, const QString &Folder = {}) {
    Fr->Rooms().Nav().SetOpenFolder(Folder.isEmpty() ? Src.path() + u'/' : Folder);
    auto W = std::make_unique<TEmailImagesWindow>(*Fr, Win.get());
    W->StubPath = StubPath();
    W->WorkFolder = Work.path() + QStringLiteral("/Email/");
    W->AddFiles(Files);
    if (!Files.isEmpty())
      W->ImgMView1->SetSelectedImage(0);
    W->FormShow();
    return W;
  }
  QStringList MailedArgs() {
    QStringList L;
    for (const QByteArray &A : ReadFile(Fake.file(QStringLiteral("args"))).split('\0'))
      L << QString::fromUtf8(A);
    if (!L.isEmpty())
      L.removeLast();
    return L;
  }
  QStringList WorkFiles(const TEmailImagesWindow &W) const {
    return QDir(W.WorkFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  TProgramSettings &Settings() { return *Win->ProgramSettings(); }

  TempDir Src, Work, Fake;
  QStringList Messages;
  QByteArray OldPath;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
};

} // namespace

TEST_F(EmailWindowTest, PreparedAttachmentsFitTheBoxOrientedLikeTheImage) {
  TImgView Work;
  TAttachmentBuilder B(*Fr, Work);
  TBorderOptions Frame20;
  Frame20.BorderShadow = false;
  Frame20.Frame1 = true;
  Frame20.F1W = 10;
  const struct {
    int W, H;
    bool Border;
    int ExpectW, ExpectH;
  } Cases[] = {{4000, 3000, false, 640, 480}, {3000, 4000, false, 480, 640}, {300, 200, false, 640, 426},
               {400, 300, true, 633, 480},    {300, 400, true, 480, 633}};
  TAttachmentNamer Namer(Src.path() + QStringLiteral("/out/"));
  QDir().mkpath(Src.path() + QStringLiteral("/out"));
  int N = 0;
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.W * 10000 + C.H);
    const QString File = Src.file(QStringLiteral("in%1.jpg").arg(N++));
    ASSERT_TRUE(MakeSolid(File, C.W, C.H, qRgb(200, 30, 30)));
    TAttachmentOptions O;
    O.Border = C.Border;
    O.BorderOptions = Frame20;
    const QString T = B.Prepare(0, File, O, Namer);
    ASSERT_FALSE(T.isEmpty());
    if (C.Border) {
      EXPECT_EQ(B.GrowthX, 20);
    }
    EXPECT_EQ(ImageSize(T), QSize(C.ExpectW, C.ExpectH));
    EXPECT_TRUE(Work.IsEmpty());
  }
}

// A palette PNG with a transparency chunk (a clear background, a half-transparent red box)
// becomes an attachment on white, as batch convert makes it: white around a pink box, with
// resize and the border on or off.
TEST_F(EmailWindowTest, TransparentPaletteAttachmentsLieOnWhite) {
  const QString File = Src.file(QStringLiteral("alpha.png"));
  ASSERT_TRUE(WriteTransparentPalettePng(File));

  // Through the window as a user copies the attachments to a folder, resize and border on.
  auto W = Open({File});
  ClickToCheck(W->ChkResize, true);
  ClickToCheck(W->ChkBorder, true);
  ClickToCheck(W->ChkZip, false);
  TempDir Target;
  {
    TModalForms Forms(mrOk, [&](QDialog *D) {
      if (auto *Dlg = qobject_cast<TCopyMoveFolder *>(D))
        Dlg->ChosenFolder = Target.path();
    });
    W->BntCopyToClick();
  }
  const QStringList Made = QDir(Target.path()).entryList(QDir::Files);
  ASSERT_EQ(Made.size(), 1) << Made.join(u' ').toStdString();
  const QImage Out(Target.path() + u'/' + Made[0]);
  ASSERT_FALSE(Out.isNull());
  // Inside the border: left of the box, and the box's middle.
  const QColor Around = Out.pixelColor(Out.width() / 4, Out.height() / 2);
  const QColor Box = Out.pixelColor(Out.width() / 2, Out.height() / 2);
  EXPECT_GE(std::min({Around.red(), Around.green(), Around.blue()}), 245) << Around.name().toStdString();
  EXPECT_GE(Box.red(), 245) << Box.name().toStdString();
  EXPECT_NEAR(Box.green(), 127, 12) << Box.name().toStdString();
  EXPECT_NEAR(Box.blue(), 127, 12) << Box.name().toStdString();
}

TEST_F(EmailWindowTest, AttachmentNamesMetadataAndCopies) {
  EXPECT_EQ(MaskedName(QStringLiteral("A##B#C"), 7), QStringLiteral("A07B#C"));
  EXPECT_EQ(MaskedName(QStringLiteral("Trip_###"), 3), QStringLiteral("Trip_003"));
  EXPECT_EQ(MaskedName(QStringLiteral("#"), 1234), QStringLiteral("1234"));
  EXPECT_EQ(MaskedName(QStringLiteral("x#") + QString(150, u'y'), 1).size(), 102);
  EXPECT_EQ(SafeAttachmentName(QStringLiteral("-a b#c;(1).jpg")), QStringLiteral("_a b_c_(1).jpg"));

  QDir().mkpath(Src.path() + QStringLiteral("/one"));
  QDir().mkpath(Src.path() + QStringLiteral("/two"));
  const QString One = Src.file(QStringLiteral("one/IMG_0001.jpg")), Two = Src.file(QStringLiteral("two/IMG_0001.jpg"));
  ASSERT_TRUE(WriteExifJpeg(One, 80, 60));
  ASSERT_TRUE(MakeSolid(Two, 80, 60, qRgb(0, 0, 255)));
  const QString Movie = Src.file(QStringLiteral("clip.MOV"));
  ASSERT_TRUE(WriteFile(Movie, QByteArray(3000, 'm')));
  const QString Out = Work.path() + u'/';
  TImgView View;
  TAttachmentBuilder B(*Fr, View);
  TAttachmentNamer Namer(Out);
  TAttachmentOptions O;
  O.Width = 40;
  O.Height = 30;
  // Two sources with one name give two attachments; EXIF kept or dropped.
  const QString T1 = B.Prepare(0, One, O, Namer), T2 = B.Prepare(1, Two, O, Namer);
  EXPECT_EQ(T1, Out + QStringLiteral("IMG_0001.jpg"));
  EXPECT_EQ(T2, Out + QStringLiteral("IMG_0001_2.jpg"));
  TImgIO Read;
  Read.ParamsFromFile(T1);
  EXPECT_TRUE(Read.IOParams()->EXIF_HASEXIF);
  EXPECT_EQ(Read.IOParams()->EXIF_MAKE, QStringLiteral("Tallow Camera"));
  O.Exif = false;
  const QString T3 = B.Prepare(0, One, O, Namer);
  Read.ParamsFromFile(T3);
  EXPECT_FALSE(Read.IOParams()->EXIF_HASEXIF);
  // A video is copied unchanged under the mask's name with its own extension.
  O.Rename = true;
  O.Mask = QStringLiteral("A##B#C");
  O.StartNo = 7;
  const QString TM = B.Prepare(0, Movie, O, Namer);
  EXPECT_EQ(TM, Out + QStringLiteral("A07B_C.MOV"));
  EXPECT_EQ(ReadFile(TM), ReadFile(Movie));
  EXPECT_EQ(B.Prepare(2, Two, O, Namer), Out + QStringLiteral("A09B_C.jpg"));
  // Resize and rename off: copies, the sources stay.
  O.Resize = O.Rename = false;
  const QString TC = B.Prepare(0, Two, O, Namer);
  EXPECT_EQ(TC, Out + QStringLiteral("IMG_0001_4.jpg"));
  EXPECT_EQ(ReadFile(TC), ReadFile(Two));
  EXPECT_TRUE(B.Prepare(0, Src.file(QStringLiteral("missing.jpg")), O, Namer).isEmpty());
}

TEST_F(EmailWindowTest, ValidationOrderNamesAndReset) {
  auto Empty = Open({});
  Empty->SWidth->setValue(2);
  Empty->SQuality->setValue(5);
  ClickToCheck(Empty->ChkRename, true);
  Empty->SMask->setText(QStringLiteral("a/b"));
  ClickToCheck(Empty->ChkZip, true);
  Empty->ZipFilename->setText(QStringLiteral(" "));
  const QString A = Src.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 20, 10, qRgb(1, 2, 3)));
  Empty->AddFiles({A});
  const std::function<void()> Fixes[] = {[&] { Empty->SWidth->setValue(640); },
                                         [&] { Empty->SQuality->setValue(85); },
                                         [&] { Empty->SMask->setText(QStringLiteral("a#/b")); },
                                         [&] { Empty->SMask->setText(QStringLiteral("a#b")); },
                                         [&] { Empty->ZipFilename->setText(QStringLiteral("x*.zip")); }};
  auto W0 = Open({});
  EXPECT_FALSE(W0->ValidateRun());
  const QStringList Expected = {QStringLiteral("No images are in the list."), QStringLiteral("New Size is invalid."),
                                QStringLiteral("Quality value is invalid. It must be between 10 - 100."),
                                QStringLiteral("At least one # in the Mask String."),
                                QStringLiteral("\"\\\" or \"/\" or \"*\" cannot be used in the Mask String."),
                                QStringLiteral("Compressed file name cannot be empty."),
                                QStringLiteral("\"\\\" or \"/\" or \"*\" cannot be used in the Mask String.")};
  for (const auto &Fix : Fixes) {
    EXPECT_FALSE(Empty->ValidateRun());
    Fix();
  }
  EXPECT_FALSE(Empty->ValidateRun());
  Empty->ZipFilename->setText(QStringLiteral("x.zip"));
  EXPECT_TRUE(Empty->ValidateRun());
  EXPECT_EQ(Messages, Expected);

  // Names from the browser's folder; a root gives the bare number and the date.
  QDir().mkpath(Src.file(QStringLiteral("Trip")));
  Settings().EmailZipSelfExtract = true;
  Fr->Rooms().Nav().SetOpenFolder(Src.file(QStringLiteral("Trip/")));
  auto Trip = std::make_unique<TEmailImagesWindow>(*Fr, Win.get());
  EXPECT_EQ(Trip->SMask->text(), QStringLiteral("Trip_###"));
  EXPECT_EQ(Trip->ZipFilename->text(), QStringLiteral("Trip.run"));
  // Before the window is shown the type leaves the name alone; afterwards it swaps the extension.
  Trip->ZipTypeList->setCurrentIndex(0);
  EXPECT_EQ(Trip->ZipFilename->text(), QStringLiteral("Trip.run"));
  Trip->StubPath = StubPath();
  Trip->FormShow();
  Trip->ZipFilename->setText(QStringLiteral("x.zip"));
  Trip->ZipTypeList->setCurrentIndex(1);
  EXPECT_EQ(Trip->ZipFilename->text(), QStringLiteral("x.run"));
  Trip->ZipTypeList->setCurrentIndex(0);
  EXPECT_EQ(Trip->ZipFilename->text(), QStringLiteral("x.zip"));
  // The types and their help in this system's words: a zip opens in any archive tool, the other
  // type is a Linux program.
  EXPECT_EQ(Trip->ZipTypeList->itemText(0), QStringLiteral("ZIP"));
  EXPECT_EQ(Trip->ZipTypeList->itemText(1), QStringLiteral("Self-extracting (Linux)"));
  Messages.clear();
  QTest::mouseClick(Trip->BntZipHelp, Qt::LeftButton);
  EXPECT_EQ(Messages, QStringList{QStringLiteral(
                          "ZIP format requires an archive tool or a file manager that opens zip files to extract "
                          "the images from the compressed file.\n\nSelf-extracting (Linux) format is a program "
                          "that extracts the images itself when run on Linux, and therefore it does NOT require a "
                          "decompressor.")});
  Trip->SWidth->setValue(5);
  ClickToCheck(Trip->ChkResize, false);
  ClickToCheck(Trip->ChkZip, true);
  Trip->ZipTypeList->setCurrentIndex(1);
  Trip->BntResetClick();
  EXPECT_TRUE(Trip->ChkResize->isChecked());
  EXPECT_EQ(Trip->SWidth->value(), 640);
  EXPECT_EQ(Trip->SMask->text(), QStringLiteral("Trip_###"));
  EXPECT_EQ(Trip->ZipFilename->text(), QStringLiteral("Trip.zip"));
  EXPECT_EQ(Trip->ZipTypeList->currentIndex(), 0);
  EXPECT_FALSE(Trip->ChkZip->isChecked());
  Fr->Rooms().Nav().SetOpenFolder(QStringLiteral("/"));
  TEmailImagesWindow Root(*Fr, Win.get());
  EXPECT_EQ(Root.SMask->text(), QStringLiteral("###"));
  EXPECT_EQ(Root.DefaultArchiveName(), QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")));
  // Standard sizes.
  Root.StandardSize->setCurrentIndex(16); // "1920 x 1080"
  Root.StandardSizeChange();
  EXPECT_EQ(Root.SWidth->value(), 1920);
  EXPECT_EQ(Root.SHeight->value(), 1080);
  EXPECT_EQ(Root.StandardSize->currentIndex(), 0);
}

TEST_F(EmailWindowTest, SendPacksAsProgramAsksAndHandsOver) {
  QStringList Files;
  for (int I = 0; I < 3; ++I) {
    Files << Src.file(QStringLiteral("p%1.png").arg(I));
    ASSERT_TRUE(MakeSolid(Files.back(), 120, 90, qRgb(40 * I, 90, 200)));
  }
  auto W = Open(Files);
  ClickToCheck(W->ChkBorder, false);
  ClickToCheck(W->ChkZip, true);
  W->ZipTypeList->setCurrentIndex(1);
  W->ZipFilename->setText(QStringLiteral("photos.run"));
  QString Question;
  {
    TModalForms Forms(mrOk, [&](QDialog *D) {
      if (auto *Box = qobject_cast<TMessageWithNoMorebox *>(D)) {
        Question = Box->Question->text();
        Box->Accepted = true;
      }
    });
    W->BntSendClick();
    EXPECT_EQ(Forms.Shown, QStringList{QStringLiteral("MessageWithNoMorebox")});
  }
  const QString Program = W->WorkFolder + QStringLiteral("photos.run");
  EXPECT_EQ(MailedArgs(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"), Program}));
  EXPECT_TRUE(Question.startsWith(QStringLiteral("3 image(s) (%1 KB) in the attachment")
                                      .arg(TEmailImagesWindow::KBFigure(QFileInfo(Program).size()))))
      << Question.toStdString();
  EXPECT_EQ(W->Tag, 1);
  // The attachments stay for the mail program, in a private folder.
  EXPECT_TRUE(WorkFiles(*W).contains(QStringLiteral("photos.zip")));
  EXPECT_TRUE(WorkFiles(*W).contains(QStringLiteral("photos.run")));
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(W->WorkFolder).constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);

  // Without the question; the next run empties what the last left.
  Settings().EmailAskConfirmation = false;
  ClickToCheck(W->ChkZip, false);
  QFile::remove(Fake.file(QStringLiteral("args")));
  {
    TModalForms Forms;
    W->BntSendClick();
    EXPECT_TRUE(Forms.Shown.isEmpty());
  }
  const QStringList Sent = MailedArgs();
  EXPECT_EQ(Sent.size(), 7);
  EXPECT_EQ(WorkFiles(*W), (QStringList{QStringLiteral("p0.jpg"), QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")}));
  EXPECT_EQ(ImageSize(W->WorkFolder + QStringLiteral("p1.jpg")), QSize(640, 480));

  // No sends nothing and leaves nothing.
  Settings().EmailAskConfirmation = true;
  QFile::remove(Fake.file(QStringLiteral("args")));
  W->Tag = 0;
  {
    TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *Box = qobject_cast<TMessageWithNoMorebox *>(D))
        Box->Accepted = false;
    });
    W->BntSendClick();
  }
  EXPECT_FALSE(QFileInfo::exists(Fake.file(QStringLiteral("args"))));
  EXPECT_TRUE(WorkFiles(*W).isEmpty());
  EXPECT_EQ(W->Tag, 0);
}

// A file that cannot be prepared is named with its reason, and the work folder's and the
// compressed file's failures say why.
TEST_F(EmailWindowTest, EveryFailureOfARunSaysWhy) {
  const QString Good = Src.file(QStringLiteral("good.png")), Text = Src.file(QStringLiteral("notes.jpg")),
                Empty = Src.file(QStringLiteral("empty.jpg"));
  ASSERT_TRUE(MakeSolid(Good, 60, 40, qRgb(10, 120, 10)));
  ASSERT_TRUE(WriteFile(Text, QByteArray("just some text, no picture\n")));
  ASSERT_TRUE(WriteFile(Empty, QByteArray()));
  Settings().EmailAskConfirmation = false;
  auto W = Open({Good, Text, Empty});
  ClickToCheck(W->ChkBorder, false);
  Messages.clear();
  {
    TModalForms Forms;
    W->BntSend->click();
  }
  // The good picture goes; the other two are named with their reasons.
  EXPECT_EQ(MailedArgs(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"),
                                       W->WorkFolder + QStringLiteral("good.jpg")}));
  ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
  const QStringList Lines = Messages[0].split(u'\n');
  EXPECT_EQ(Lines[0], QStringLiteral("2 image(s) could not be prepared and are left out:"));
  for (const QString &Name : {QStringLiteral("notes.jpg: "), QStringLiteral("empty.jpg: ")}) {
    const auto It = std::find_if(Lines.begin(), Lines.end(), [&](const QString &L) { return L.startsWith(Name); });
    ASSERT_NE(It, Lines.end()) << Name.toStdString();
    EXPECT_GT(It->size(), Name.size() + 3) << It->toStdString();
    EXPECT_FALSE(It->contains(QStringLiteral("=?"))) << It->toStdString();
  }

  // Nothing prepared: the reasons follow "No files to be sent.".
  Messages.clear();
  W->Tag = 0;
  W->ImgMView1->DeleteImage(0);
  W->BntSend->click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("No files to be sent.\n\nnotes.jpg: "))) << Messages[0].toStdString();

  // A compressed file whose stale name cannot be removed.
  Messages.clear();
  W->AddFiles({Good});
  ClickToCheck(W->ChkZip, true);
  W->ZipFilename->setText(QStringLiteral("set.zip"));
  ASSERT_TRUE(QDir().mkpath(W->WorkFolder + QStringLiteral("set.zip/inside")));
  W->BntSend->click();
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_TRUE(Messages.back().startsWith(QStringLiteral("Failed to create the compressed file.\n")))
      << Messages.back().toStdString();
  EXPECT_GT(Messages.back().split(u'\n').value(1).size(), 3) << Messages.back().toStdString();

  // A work folder that cannot be made: under a regular file.
  Messages.clear();
  ASSERT_TRUE(WriteFile(Work.file(QStringLiteral("plain")), QByteArray("x")));
  W->WorkFolder = Work.file(QStringLiteral("plain/Email/"));
  W->BntSend->click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0], QStringLiteral("Email Folder cannot be created.\nNot a directory"));
}

TEST_F(EmailWindowTest, CancelAndCopyLeaveTheWorkFolderEmpty) {
  QStringList Files;
  for (int I = 0; I < 4; ++I) {
    Files << Src.file(QStringLiteral("c%1.png").arg(I));
    ASSERT_TRUE(MakeSolid(Files.back(), 60, 40, qRgb(10, 60 * I, 10)));
  }
  auto W = Open(Files);
  ClickToCheck(W->ChkBorder, false);
  // Cancel while the first item is prepared.
  QTimer::singleShot(0, W->ProgressDialog, [&] { emit W->ProgressDialog->canceled(); });
  {
    TModalForms Forms;
    W->BntSendClick();
    EXPECT_TRUE(Forms.Shown.isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(Fake.file(QStringLiteral("args"))));
  EXPECT_TRUE(WorkFiles(*W).isEmpty());

  // Copy to Folder: the files land in the chosen folder, the window stays.
  TempDir Target;
  ClickToCheck(W->ChkZip, true);
  W->ZipFilename->setText(QStringLiteral("set.zip"));
  {
    TModalForms Forms(mrOk, [&](QDialog *D) {
      if (auto *Dlg = qobject_cast<TCopyMoveFolder *>(D))
        Dlg->ChosenFolder = Target.path();
    });
    W->BntCopyToClick();
    EXPECT_EQ(Forms.Shown, QStringList{QStringLiteral("CopyMoveFolder")});
  }
  EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files), QStringList{QStringLiteral("set.zip")});
  EXPECT_EQ(W->Tag, 0);
  EXPECT_TRUE(WorkFiles(*W).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Fake.file(QStringLiteral("args"))));
}

TEST_F(EmailWindowTest, PreviewShowsTheAttachmentAndItsSize) {
  QStringList Files;
  for (int I = 0; I < 12; ++I) {
    Files << Src.file(QStringLiteral("f%1.png").arg(I, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(MakeSolid(Files.back(), 64, 48, qRgb(20 * I, 100, 50)));
  }
  auto W = Open(Files);
  ClickToCheck(W->ChkBorder, false);
  ClickToCheck(W->ChkRename, true);
  W->SMask->setText(QStringLiteral("Trip_###"));
  W->StartFromNO->setValue(1);
  W->ImgMView1->SetSelectedImage(2);
  {
    TEMailImagePreview P(*W);
    P.ShowCurrent();
    EXPECT_EQ(P.FilenameLabel->text(), QStringLiteral("Trip_003.png ( 3 / 12 )"));
    EXPECT_EQ(P.windowTitle(), QStringLiteral("Email Images Preview - Trip_003.png ( 3 / 12 )"));
    EXPECT_TRUE(P.FilesizeLabel->text().endsWith(QStringLiteral("KB ( 640 x 480 )"))) << P.FilesizeLabel->text().toStdString();
    // The figure is that of the file the send run writes for this item.
    Settings().EmailAskConfirmation = false;
    const int64_t Shown = P.ShownSize;
    W->BntSendClick();
    EXPECT_EQ(QFileInfo(W->WorkFolder + QStringLiteral("Trip_003.jpg")).size(), Shown);
    P.BntNextClick();
    EXPECT_TRUE(P.FilenameLabel->text().startsWith(QStringLiteral("Trip_004.png ( 4 / 12 )")));
  }
  // Removing the last remaining item empties the view.
  auto One = Open({Files[0]});
  TEMailImagePreview P(*One);
  P.ShowCurrent();
  P.BntRemoveClick();
  EXPECT_TRUE(P.FilenameLabel->text().isEmpty());
  EXPECT_TRUE(P.FilesizeLabel->text().isEmpty());
  EXPECT_EQ(P.windowTitle(), QStringLiteral("Email Images Preview"));
  EXPECT_TRUE(P.ImgView1->IsEmpty());
  // Closed maximised, it opens maximised.
  P.showMaximized();
  P.close();
  EXPECT_TRUE(Settings().EmailPreviewMaximum);
  TEMailImagePreview Again(*One);
  EXPECT_TRUE(Again.windowState() & Qt::WindowMaximized);
}
