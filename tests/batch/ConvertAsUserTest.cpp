// A conversion started with the convert page's own button: a failure names the system's reason
// and its box stops the run, the kept date is the source's to the nanosecond (and the source list
// shows the second ls shows), the overwrite question's buttons, and what the template box keeps.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "ConvertFixture.h"
#include "CutCells.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertDialog.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchRenameTab.h"
#include "batch/ConvertRowsModel.h"
#include "batch/InputListModel.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "imagecore/PxSaveStream.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// The convert page of a batch window holding Files, converting into Out.
struct TConvertPage {
  TBatchConvert Window{nullptr, nullptr};
  TBatchConvertTab *Page;
  TConvertPage(const QStringList &Files, const QString &Out) {
    Window.BuildConvertTab();
    Page = Window.ConvertTab;
    Page->InputList->AddPaths(nullptr, Files);
    if (!Page->ChkSaveInSameFolder->isChecked())
      Page->ChkSaveInSameFolder->click(); // as the user ticks it
    Page->OutputFolder->setText(Out);
  }
  // JPEG outputs under the sources' own names, asking before an existing one is replaced.
  void ToJpegKeepingNamesAndAsking() {
    Page->OutputFormat->setCurrentIndex(bofJPEG);
    if (Page->ChkRename->isChecked())
      Page->ChkRename->click();
    if (!Page->BntAsk->isChecked())
      Page->BntAsk->click();
  }
};

// Presses Done in the run's dialog once its run is complete (a cancelled run closes itself);
// Information then holds what the rows said.
class TPressDone {
  static int NamesWidth(const TBatchConvertDialog &D) {
    return D.ListView->columnWidth(TConvertRowsModel::colInput) + D.ListView->columnWidth(TConvertRowsModel::colOutput);
  }

public:
  TPressDone() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto *D = qobject_cast<TBatchConvertDialog *>(QApplication::activeModalWidget());
      if (!D || !D->Finished)
        return;
      for (int I = 0; I < D->Rows->rowCount(); ++I)
        Information << D->Rows->Text(I, TConvertRowsModel::colInformation);
      Cut = CutCells(*D->ListView, TConvertRowsModel::colInformation);
      NamesCut = CutCells(*D->ListView, TConvertRowsModel::colInput) +
                 CutCells(*D->ListView, TConvertRowsModel::colOutput);
      for (const int Column : {TConvertRowsModel::colInput, TConvertRowsModel::colOutput})
        PathEndsShown += DrawnFromItsEnd(*D->ListView, D->Rows->index(0, Column), 60);
      // A wider window gives the file names back the room they lent.
      const int Names = NamesWidth(*D);
      D->resize(D->width() + 700, D->height());
      QCoreApplication::processEvents();
      NamesWiden = NamesWidth(*D) - Names;
      NamesFirst = Names;
      WideCut = CutCells(*D->ListView, TConvertRowsModel::colInformation);
      WideNamesCut = CutCells(*D->ListView, TConvertRowsModel::colInput) +
                     CutCells(*D->ListView, TConvertRowsModel::colOutput);
      D->BntCancel->click();
    });
    FTimer.start(20);
  }
  // The run's window at its first size: the Information and file name cells cut short; how much
  // wider the file name columns are in a window 700 pixels wider, and the cells cut short there.
  QStringList Information, Cut, NamesCut, WideCut, WideNamesCut;
  int NamesWiden = 0, NamesFirst = 0, PathEndsShown = 0;

private:
  QTimer FTimer;
};

// The page's Start clicked with every box answered OK: the boxes' texts, and the Information
// column of the run's window.
struct TRunSaid {
  QStringList Boxes, Information, Cut, NamesCut, WideCut, WideNamesCut;
  int NamesWiden = 0, NamesFirst = 0, PathEndsShown = 0;
};
TRunSaid StartAnsweringOk(TConvertPage &P) {
  TRunSaid Said;
  TMessager::SetAnswerHook([&Said](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Said.Boxes << Text;
    return int(mrOk);
  });
  TPressDone Done;
  P.Page->BntStart->click();
  TMessager::SetAnswerHook(nullptr);
  Said.Information = Done.Information;
  Said.Cut = Done.Cut;
  Said.NamesCut = Done.NamesCut;
  Said.WideCut = Done.WideCut;
  Said.WideNamesCut = Done.WideNamesCut;
  Said.NamesWiden = Done.NamesWiden;
  Said.NamesFirst = Done.NamesFirst;
  Said.PathEndsShown = Done.PathEndsShown;
  return Said;
}

} // namespace

TEST(ConvertAsUser, AFailureNamesTheSystemsReasonAndItsCancelStopsTheRun) {
  const struct {
    int Answer;
    int Boxes; // failure boxes shown
  } Cases[] = {{mrCancel, 1}, {mrOk, 3}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Answer);
    TempDir D;
    QDir().mkpath(D.file("src"));
    QStringList Files;
    for (const char *N : {"a.png", "b.png", "c.png"}) {
      Files << D.file(QStringLiteral("src/") + QLatin1String(N));
      WriteImage(Files.back(), 20, 10);
    }
    const QByteArray Before = ReadFile(Files[0]);
    QDir().mkpath(D.file("out"));
    TConvertPage P(Files, D.file("out"));
    P.Page->OutputFormat->setCurrentIndex(bofPNG);
    // The output folder is on a medium mounted read-only.
    TPxSaveStream::SetTestFault({TPxSaveFault::sfCreate, 1, EROFS});
    QStringList Boxes;
    TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
      if (Type == mtError) {
        Boxes << Text;
        EXPECT_EQ(Buttons, MsgButtons({mbOK, mbCancel}));
        return C.Answer;
      }
      return int(mrOk);
    });
    {
      TPressDone Done;
      P.Page->BntStart->click();
    }
    TPxSaveStream::SetTestFault({});
    TMessager::SetAnswerHook(nullptr);
    ASSERT_EQ(Boxes.size(), C.Boxes);
    EXPECT_EQ(Boxes[0], QStringLiteral("Failed: Read-only file system\n\n") + Files[0] + QStringLiteral(" -> ") +
                            D.file("out/a.png") + QStringLiteral("\n"));
    // Nothing is lost and nothing is left behind.
    EXPECT_EQ(ReadFile(Files[0]), Before);
    EXPECT_EQ(FilesIn(D.file("out")), QStringList());
  }
}

// An overwrite question comes after the rows before it are final, so the user sees what was
// written before answering.
TEST(ConvertAsUser, TheRowsBeforeAnOverwriteQuestionAreFinal) {
  TempDir D;
  QDir().mkpath(D.file("src"));
  QDir().mkpath(D.file("out"));
  QStringList Files;
  for (const char *Name : {"a", "b", "c", "d", "e", "f"}) {
    Files << D.file(QStringLiteral("src/%1.jpg").arg(QLatin1String(Name)));
    WriteImage(Files.last(), 400, 300);
  }
  WriteImage(D.file("out/f.jpg"), 10, 10);
  TConvertPage P(Files, D.file("out"));
  P.ToJpegKeepingNamesAndAsking();
  QStringList Before;
  TMessager::SetAnswerHook([&](const QString &, TMsgDlgType Type, TMsgDlgButtons) {
    if (Type == mtConfirmation)
      for (QWidget *W : QApplication::topLevelWidgets())
        if (auto *Run = qobject_cast<TBatchConvertDialog *>(W); Run && Run->isVisible())
          for (int I = 0; I < Run->Rows->rowCount(); ++I)
            Before << Run->Rows->Text(I, TConvertRowsModel::colInformation);
    return Type == mtConfirmation ? int(mrNo) : int(mrOk);
  });
  TPressDone Done;
  P.Page->BntStart->click();
  TMessager::SetAnswerHook(nullptr);
  // Five rows done and f.jpg's own row in work when it is asked about.
  ASSERT_EQ(Before.size(), 6) << Before.join(u'|').toStdString();
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Before[I], QStringLiteral("OK")) << I;
  ASSERT_EQ(Done.Information.size(), 6);
  EXPECT_TRUE(Done.Information[5].startsWith(QStringLiteral("Skipped: "))) << Done.Information[5].toStdString();
}

// x.jpg and x.png to JPEG without rename: x.png's output is the one the run just wrote, asked
// about like any existing file; a kept output's row says why it was skipped.
TEST(ConvertAsUser, AnOutputTheRunWroteIsAskedAboutAndASkipSaysWhy) {
  for (const int Answer : {int(mrYes), int(mrNo)}) {
    SCOPED_TRACE(Answer);
    TempDir D;
    QDir().mkpath(D.file("src"));
    QDir().mkpath(D.file("out"));
    const QStringList Files{D.file("src/x.jpg"), D.file("src/x.png")};
    WriteImage(Files[0], 20, 10);
    WriteImage(Files[1], 30, 15);
    TConvertPage P(Files, D.file("out"));
    P.ToJpegKeepingNamesAndAsking();
    QStringList Questions;
    TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
      if (Type == mtConfirmation)
        Questions << Text;
      return Type == mtConfirmation ? Answer : int(mrOk);
    });
    TPressDone Done;
    P.Page->BntStart->click();
    TMessager::SetAnswerHook(nullptr);
    EXPECT_EQ(Questions, QStringList{QStringLiteral("\"%1\" already exists, overwrite?").arg(D.file("out/x.jpg"))});
    ASSERT_EQ(Done.Information.size(), 2);
    EXPECT_EQ(Done.Information[0], QStringLiteral("OK"));
    if (Answer == mrYes) {
      EXPECT_EQ(Done.Information[1], QStringLiteral("Replaced"));
      EXPECT_EQ(QImage(D.file("out/x.jpg")).width(), 30);
    } else {
      EXPECT_TRUE(Done.Information[1].startsWith(QStringLiteral("Skipped: "))) << Done.Information[1].toStdString();
      EXPECT_EQ(QImage(D.file("out/x.jpg")).width(), 20);
    }
  }
}

// Files that hold no picture are of unknown format: a row each and no box to stop the run.
TEST(ConvertAsUser, AFileThatIsNoPictureIsUnknownWithoutABox) {
  TempDir D;
  QDir().mkpath(D.file("src"));
  QDir().mkpath(D.file("out"));
  const QStringList Files{D.file("src/t.jpg"), D.file("src/e.jpg"), D.file("src/p.png")};
  ASSERT_TRUE(WriteFile(Files[0], "just some text, no picture\n"));
  ASSERT_TRUE(WriteFile(Files[1], ""));
  WriteImage(Files[2], 12, 8);
  TConvertPage P(Files, D.file("out"));
  P.Page->OutputFormat->setCurrentIndex(bofJPEG);
  const TRunSaid Said = StartAnsweringOk(P);
  EXPECT_EQ(Said.Boxes, QStringList());
  EXPECT_EQ(Said.Information,
            QStringList({"Unknown format", "Unknown format: the file is empty", "OK"}));
  EXPECT_EQ(FilesIn(D.file("out")), QStringList{"p.jpg"});
}

// A JPEG that ends early converts what could be read, and its row says so; a whole one reads OK.
// At the window's first size the file names (wider than their columns here) lend the reason
// room down to half their columns' width, and a path cut short keeps its file name in view; a
// wider window gives the room back and shows the reason whole.
TEST(ConvertAsUser, ADamagedFileConvertedInPartSaysSoInItsRow) {
  TempDir D;
  QDir().mkpath(D.file("src"));
  QDir().mkpath(D.file("out"));
  const QStringList Files{D.file("src/cut.jpg"), D.file("src/whole.jpg")};
  WriteImage(Files[0], 200, 160);
  WriteImage(Files[1], 20, 16);
  const QByteArray Whole = ReadFile(Files[0]);
  ASSERT_TRUE(WriteFile(Files[0], Whole.left(Whole.size() * 2 / 3)));
  TConvertPage P(Files, D.file("out"));
  P.Page->OutputFormat->setCurrentIndex(bofPNG);
  const TRunSaid Said = StartAnsweringOk(P);
  EXPECT_EQ(Said.Boxes, QStringList());
  EXPECT_EQ(Said.Information,
            QStringList({"OK: the file is damaged: the file ends early; the part that could be read is converted",
                         "OK"}));
  EXPECT_GT(Said.NamesWiden, 0);
  EXPECT_EQ(Said.PathEndsShown, 2);
  EXPECT_GE(2 * Said.NamesFirst, Said.NamesFirst + Said.NamesWiden);
  EXPECT_EQ(Said.WideCut, QStringList());
  EXPECT_EQ(QImage(D.file("out/cut.png")).size(), QSize(200, 160));
}

// A rename template whose names are no file names in the output folder fails each row with the
// rename page's reason and writes nothing, neither above the output folder nor below it.
TEST(ConvertAsUser, ATemplateNameThatLeavesTheOutputFolderFailsItsRow) {
  const struct {
    const char *Template;
    QStringList Names; // the names the rows refuse
  } Cases[] = {{"../esc#", {"../esc1.jpg", "../esc2.jpg"}}, {"sub/x#", {"sub/x1.jpg", "sub/x2.jpg"}}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Template);
    TempDir D;
    QDir().mkpath(D.file("src"));
    QDir().mkpath(D.file("out/sub"));
    const QStringList Files{D.file("src/a.png"), D.file("src/b.png")};
    for (const QString &F : Files)
      WriteImage(F, 12, 8);
    TConvertPage P(Files, D.file("out"));
    P.Page->OutputFormat->setCurrentIndex(bofJPEG);
    if (!P.Page->ChkRename->isChecked())
      P.Page->ChkRename->click(); // as the user ticks it
    P.Page->NameEdit->setEditText(QString::fromLatin1(C.Template));
    const TRunSaid Said = StartAnsweringOk(P);
    QStringList Rows;
    for (const QString &Name : C.Names)
      Rows << QStringLiteral("Failed: \"%1\" is not a valid file name").arg(Name);
    EXPECT_EQ(Said.Information, Rows);
    EXPECT_EQ(FilesIn(D.path()), QStringList());
    EXPECT_EQ(FilesIn(D.file("out")), QStringList());
    EXPECT_EQ(FilesIn(D.file("out/sub")), QStringList());
  }
}

TEST(ConvertAsUser, KeptDateIsTheSourcesTimeAndTheSourceListShowsItsSecond) {
  TempDir D;
  QDir().mkpath(D.file("src"));
  const QString Source = D.file("src/photo.png");
  WriteImage(Source, 20, 10);
  // 45.70 s past the minute: the packed two-second date would say 44.
  const QDateTime At(QDate(2021, 6, 7), QTime(8, 9, 45));
  const struct timespec Times[2] = {{0, UTIME_OMIT}, {time_t(At.toSecsSinceEpoch()), 700000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Source).constData(), Times, 0), 0);
  QDir().mkpath(D.file("out"));
  TConvertPage P({Source}, D.file("out"));
  P.Page->OpenSourceFolder(D.file("src"));
  TFileListModel &Listed = *P.Page->ShellList->Model();
  ASSERT_EQ(Listed.Count(), 1);
  EXPECT_EQ(Listed.Texts(0).Date, QStringLiteral("2021-06-07 08:09:45"));

  P.Page->OutputFormat->setCurrentIndex(bofPNG);
  if (!P.Page->ChkKeepDataTime->isChecked())
    P.Page->ChkKeepDataTime->click(); // as the user ticks it
  {
    TPressDone Done;
    P.Page->BntStart->click();
  }
  struct stat Src {}, Out {};
  ASSERT_EQ(::stat(QFile::encodeName(Source).constData(), &Src), 0);
  ASSERT_EQ(::stat(QFile::encodeName(D.file("out/photo.png")).constData(), &Out), 0);
  EXPECT_EQ(Out.st_mtim.tv_sec, Src.st_mtim.tv_sec);
  EXPECT_EQ(Out.st_mtim.tv_nsec, Src.st_mtim.tv_nsec);
}

TEST(ConvertAsUser, TheOverwriteQuestionsButtonsReadNoToAllAndYesToAll) {
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  TempDir D;
  QDir().mkpath(D.file("src"));
  QDir().mkpath(D.file("out"));
  const QString Source = D.file("src/a.jpg");
  WriteImage(Source, 20, 10);
  WriteImage(D.file("out/a.jpg"), 8, 8);
  TConvertPage P({Source}, D.file("out"));
  if (!P.Page->BntAsk->isChecked())
    P.Page->BntAsk->click(); // as the user ticks it
  SetModalDialogsOffscreen(true);
  QStringList Captions;
  QTimer User;
  QObject::connect(&User, &QTimer::timeout, [&] {
    auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!Box || !Captions.isEmpty())
      return;
    for (QAbstractButton *B : Box->buttons())
      Captions << B->text().remove(u'&');
    Box->escapeButton()->click();
  });
  User.start(20);
  P.Page->BntStart->click();
  SetModalDialogsOffscreen(false);
  EXPECT_EQ(Captions, QStringList({"Yes", "No", "Cancel", "No to All", "Yes to All"}));
}

TEST(ConvertAsUser, TemplateBoxesKeepWhatWasTyped) {
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  Window.BuildRenameTab();
  for (QComboBox *Box : {Window.ConvertTab->NameEdit, Window.RenameTab->NameEdit}) {
    SCOPED_TRACE(Box->parent()->objectName().toStdString());
    Box->show();
    Box->setFocus();
    Box->lineEdit()->clear();
    QTest::keyClicks(Box->lineEdit(), QStringLiteral("Image###"));
    QTest::keyClick(Box->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(Box->currentText(), QStringLiteral("Image###"));
    // The offscreen platform gives no window the focus that Qt's inline completion waits for:
    // the box may not have the completer that completes into the text.
    EXPECT_FALSE(Box->completer() && Box->completer()->completionMode() == QCompleter::InlineCompletion);
    EXPECT_GT(Box->count(), 1); // the list still drops down
    Box->hide();
  }
}
