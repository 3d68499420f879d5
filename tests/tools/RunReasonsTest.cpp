// Every run started with its window's button says why a file failed or was skipped, in plain
// words: the batch conversion's rows and boxes, the e-mail run's boxes, the multi-page file's and
// the contact sheet's boxes, over one table of bad inputs and targets.

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "MainWinTestUtils.h"
#include "SheetFixtures.h"
#include "TestUtils.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertDialog.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchTypes.h"
#include "batch/ConvertRowsModel.h"
#include "batch/InputListModel.h"
#include "browser/CopyMoveFolder.h"
#include "browser/MainFrame.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "platform/Messager.h"
#include "settings/ProgramSettings.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/email/EmailImagesWindow.h"
#include "tools/multipage/MultipageBuilder.h"

using namespace twtest;
using namespace sheettest;

namespace {

// What a run said: the boxes and, for the batch, its rows.
struct TSaid {
  // Boxes holds the message texts in the order they came up; Rows is filled by the batch
  // conversion alone, from the information column of its finished dialog.
  QStringList Boxes, Rows;
  QStringList All() const { return Boxes + Rows; }
};

// Records every box; an overwrite question is answered No, any other question Yes.
class TRecordBoxes {
public:
  // The hook keeps a reference to Said, so Said must outlive this object. The test declares it
  // first, in the outer scope.
  explicit TRecordBoxes(TSaid &Said) {
    TMessager::SetAnswerHook([&Said](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
      Said.Boxes << Text;
      // The match is case-sensitive: "verwrite" catches both "Overwrite" and "overwrite". A
      // question with "exist" anywhere in it is also answered No, so a run never replaces a file
      // that the case put there.
      if (Type == mtConfirmation)
        return Text.contains(QLatin1String("verwrite")) || Text.contains(QLatin1String("exist")) ? int(mrNo)
                                                                                                : int(mrYes);
      return int(mrOk);
    });
  }
  // Without this, a box shown after the run would write into a TSaid that may be gone.
  ~TRecordBoxes() { TMessager::SetAnswerHook(nullptr); }
};

// Fills the page as a user would, then presses Start. The result rows exist only in the progress
// dialog, so a timer reads them while that dialog is still open and then closes it.
void BatchConvert(TMainFrame *, const QStringList &Files, const QString &Out, TSaid &Said) {
  TBatchConvert Window{nullptr, nullptr};
  Window.BuildConvertTab();
  TBatchConvertTab *Page = Window.ConvertTab;
  Page->InputList->AddPaths(nullptr, Files);
  // click() toggles, so the state is tested first: the box ends up checked whatever the saved
  // default was, and its click handlers run only when it changes.
  if (!Page->ChkSaveInSameFolder->isChecked())
    Page->ChkSaveInSameFolder->click();
  Page->OutputFolder->setText(Out);
  // The enum value doubles as the list index. With JPEG as the output, x.png becomes x.jpg, which
  // is what makes the existing-target and one-name cases collide.
  Page->OutputFormat->setCurrentIndex(bofJPEG);
  if (Page->ChkRename->isChecked())
    Page->ChkRename->click();
  if (!Page->BntAsk->isChecked())
    Page->BntAsk->click();
  // The timer fires only while an event loop runs, which here means during the Start click at the
  // end. It is therefore set up and started before that click.
  QTimer Done;
  QObject::connect(&Done, &QTimer::timeout, [&Said] {
    auto *D = qobject_cast<TBatchConvertDialog *>(QApplication::activeModalWidget());
    // No modal window, a different one such as a message box, or a run still going: wait for the
    // next tick.
    if (!D || !D->Finished)
      return;
    // The rows are copied before the dialog is closed, since its model need not survive it.
    for (int I = 0; I < D->Rows->rowCount(); ++I)
      Said.Rows << D->Rows->Text(I, TConvertRowsModel::colInformation);
    D->BntCancel->click();
  });
  Done.start(20);
  Page->BntStart->click();
}

// The unnamed TSaid keeps the signature that the case table calls through. What this run says
// reaches the test through the message hook only.
void Email(TMainFrame *Fr, const QStringList &Files, const QString &Out, TSaid &) {
  TEmailImagesWindow W(*Fr, nullptr);
  QDir().mkpath(Out + QStringLiteral("/work"));
  W.WorkFolder = Out + QStringLiteral("/work/Email/");
  W.AddFiles(Files);
  W.FormShow();
  ClickToCheck(W.ChkBorder, false);
  // Answers the folder dialog with Out. It has to stay alive across the click below, which opens
  // that dialog.
  TModalForms Forms(mrOk, [&](QDialog *D) {
    if (auto *Dlg = qobject_cast<TCopyMoveFolder *>(D))
      Dlg->ChosenFolder = Out;
  });
  W.BntCopyTo->click();
}

// Differs from Strip in the constructor flag and the output name.
void MultiPage(TMainFrame *Fr, const QStringList &Files, const QString &Out, TSaid &) {
  TMultipageBuilder W(Fr, false);
  W.AddFiles(Files);
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    D.FileName = Out + QStringLiteral("/pages.pdf");
    return true;
  });
  W.BntCreate->click();
  // The hook refers to Out, which belongs to the caller, and it is global, so it must not outlast
  // this run.
  TImgFileDialog::SetTestHook(nullptr);
}

void Strip(TMainFrame *Fr, const QStringList &Files, const QString &Out, TSaid &) {
  TMultipageBuilder W(Fr, true);
  W.AddFiles(Files);
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    D.FileName = Out + QStringLiteral("/strip.jpg");
    return true;
  });
  W.BntCreate->click();
  TImgFileDialog::SetTestHook(nullptr);
}

// Works on the folder of the first file rather than on the list, so whatever lies in that folder
// is taken in.
void ContactSheet(TMainFrame *, const QStringList &Files, const QString &Out, TSaid &) {
  TContactSheet W(nullptr, nullptr, QFileInfo(Files[0]).path());
  W.AddPath(QFileInfo(Files[0]).path());
  W.UpdateCounts();
  W.Output_Format->setCurrentIndex(1);
  if (!W.ChkSaveInSameFolder->isChecked())
    W.ChkSaveInSameFolder->click();
  W.show();
  W.Pages->setCurrentWidget(W.Page2);
  W.OutputFolder->setText(Out);
  W.BntOK->click();
}

using TRun = std::function<void(TMainFrame *, const QStringList &, const QString &, TSaid &)>;

// A reason in plain words: after "Failed"/"Skipped" a colon and the reason, or the reason on the
// next line ("Failed to create x.pdf." then why); no unformatted library pattern.
void ExpectPlain(const QString &Text) {
  SCOPED_TRACE(Text.toStdString());
  EXPECT_FALSE(Text.contains(QLatin1String("=?")));
  EXPECT_FALSE(Text.contains(QLatin1String("JPEG datastream contains no image")));
  const QStringList Lines = Text.split(u'\n');
  for (int I = 0; I < Lines.size(); ++I) {
    // Trimmed, so that an indented "Failed" line within a longer box is checked too.
    const QString L = Lines[I].trimmed();
    if (!L.startsWith(QLatin1String("Failed")) && !L.startsWith(QLatin1String("Skipped")))
      continue;
    const int Colon = int(L.indexOf(u':'));
    // "Skipped: the existing file is kept" has its colon at 7, leaving a reason of 25 characters.
    // Without a colon the next line counts; value() gives an empty string past the end, so a
    // closing "Failed to create x.pdf." fails the check below instead of reading out of range.
    const QString Why = Colon > 0 ? L.mid(Colon + 1).trimmed() : Lines.value(I + 1).trimmed();
    EXPECT_GT(Why.size(), 3) << "no reason after " << L.toStdString();
  }
}

class RunReasons : public ::testing::Test {
protected:
  void SetUp() override {
    // Boxes shown while the window starts are answered OK, so none waits for a user. The hook is
    // removed afterwards to leave the place to each run's recorder.
    TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
    Win = StartMainWin({}, [](TProgramSettings &S) {
      S.LaunchMode = 0;
      S.StartUpFolder = QStringLiteral("0");
    });
    Fr = Win->MainFrame();
    TMessager::SetAnswerHook(nullptr);
  }
  void TearDown() override { Win.reset(); }
  std::unique_ptr<TMainWin> Win;
  // Borrowed from Win, and valid only until TearDown releases it.
  TMainFrame *Fr = nullptr;
};

} // namespace

// Runs every case against the same main window but with folders of its own. A case passes when at
// least one text tells of a failure or skip, every text is plain, and the fixed wording, if given,
// occurs.
TEST_F(RunReasons, EveryFailureOrSkipOfARunNamesItsReason) {
  enum TInput { Good, TwoOneName, Text, Empty, Truncated, GoodAndUnreadable };
  const struct {
    const char *Case;
    // Only a label for the trace; Start decides what is run.
    const char *Run;
    TRun Start;
    TInput Input;
    bool TargetUnderAFile = false; // the output folder cannot be made (ENOTDIR)
    bool TargetExists = false;     // the output is there already (the question is answered No)
    // Left empty, only the general checks apply.
    const char *Expected = "";     // a fixed wording the run's texts hold
  } Cases[] = {
      {"read-only target", "batch convert", BatchConvert, Good, true, false, "does NOT exist"},
      {"existing target", "batch convert", BatchConvert, Good, false, true, "Skipped: the existing file is kept"},
      {"two inputs, one output name", "batch convert", BatchConvert, TwoOneName, false, false,
       "Skipped: the existing file is kept"},
      {"a text file named .jpg", "batch convert", BatchConvert, Text, false, false, "Unknown format"},
      {"an empty file", "batch convert", BatchConvert, Empty, false, false, "Unknown format: the file is empty"},
      // Needs the JPEG reader to give a damaged file's reason in plain words ("the file ends early").
      {"a truncated JPEG", "batch convert", BatchConvert, Truncated, false, false, ""},
      {"a text file named .jpg", "e-mail", Email, Text, false, false, "No files found.\n\nt.jpg: "},
      {"an empty file", "e-mail", Email, Empty, false, false, "No files found.\n\ne.jpg: "},
      {"read-only target", "multi-page", MultiPage, Good, true, false, ""},
      {"a text file named .jpg", "multi-page", MultiPage, Text, false, false, "none of the pictures could be read"},
      {"an empty file", "multi-page", MultiPage, Empty, false, false, "none of the pictures could be read\n\n"
                                                                      "1 file(s) could not be read and were left out:\n"
                                                                      "e.jpg: the file is empty"},
      {"a picture, a text file named .jpg, an empty file", "multi-page", MultiPage, GoodAndUnreadable, false, false,
       "File has been created successfully!\n\n2 file(s) could not be read and were left out:\nt.jpg: "},
      {"a picture, a text file named .jpg, an empty file", "image strip", Strip, GoodAndUnreadable, false, false,
       "2 file(s) could not be read and were left out:\nt.jpg: "},
      {"a text file named .jpg", "image strip", Strip, Text, false, false, "none of the pictures could be read"},
      {"read-only target", "contact sheet", ContactSheet, Good, true, false, "does NOT exist"},
  };
  // The temporary folder is new for each case, so no output of an earlier one can cause a
  // collision.
  for (const auto &C : Cases) {
    SCOPED_TRACE(std::string(C.Run) + ": " + C.Case);
    TempDir D;
    const QString Src = D.file(QStringLiteral("src"));
    QDir().mkpath(Src);
    QStringList Files;
    switch (C.Input) {
    case Good:
      Files << Src + QStringLiteral("/x.png");
      ASSERT_TRUE(MakeSolid(Files[0], 40, 30, qRgb(0, 90, 200)));
      break;
    case TwoOneName:
      // Both become x.jpg in the output folder: the second meets the first one's result, the
      // question is answered No, and it is skipped.
      Files << Src + QStringLiteral("/x.jpg") << Src + QStringLiteral("/x.png");
      ASSERT_TRUE(MakeSolid(Files[0], 40, 30, qRgb(0, 90, 200)));
      ASSERT_TRUE(MakeSolid(Files[1], 30, 20, qRgb(200, 90, 0)));
      break;
    case Text:
      Files << Src + QStringLiteral("/t.jpg");
      ASSERT_TRUE(WriteFile(Files[0], QByteArray("just some words, no picture\n")));
      break;
    case Empty:
      Files << Src + QStringLiteral("/e.jpg");
      ASSERT_TRUE(WriteFile(Files[0], QByteArray()));
      break;
    case GoodAndUnreadable:
      Files << Src + QStringLiteral("/x.png") << Src + QStringLiteral("/t.jpg") << Src + QStringLiteral("/e.jpg");
      ASSERT_TRUE(MakeSolid(Files[0], 40, 30, qRgb(0, 90, 200)));
      ASSERT_TRUE(WriteFile(Files[1], QByteArray("just some words, no picture\n")));
      ASSERT_TRUE(WriteFile(Files[2], QByteArray()));
      break;
    case Truncated: {
      Files << Src + QStringLiteral("/cut.jpg");
      ASSERT_TRUE(MakeSolid(Files[0], 400, 300, qRgb(30, 140, 60)));
      const QByteArray Whole = ReadFile(Files[0]);
      // The first third keeps the start of the JPEG, so the file still looks like one but its
      // picture data breaks off.
      ASSERT_TRUE(WriteFile(Files[0], Whole.left(Whole.size() / 3)));
      break;
    }
    }
    QString Out = D.file(QStringLiteral("out"));
    if (C.TargetUnderAFile) {
      // A path below a regular file cannot be created by any user, whereas a folder without write
      // permission would not stop root.
      ASSERT_TRUE(WriteFile(D.file(QStringLiteral("plain")), QByteArray("x")));
      Out = D.file(QStringLiteral("plain/out"));
    } else {
      QDir().mkpath(Out);
    }
    if (C.TargetExists) {
      // The name x.png converts to, so the conversion finds it taken.
      ASSERT_TRUE(MakeSolid(Out + QStringLiteral("/x.jpg"), 10, 10, qRgb(1, 2, 3)));
    }
    TSaid Said;
    {
      // The inner scope removes the hook as soon as the run returns, while Said stays readable for
      // the checks.
      TRecordBoxes Record(Said);
      C.Start(Fr, Files, Out, Said);
    }
    const QStringList All = Said.All();
    // The separator keeps texts apart, so an expected wording with line breaks has to come from a
    // single box or row.
    const QString Told = All.join(QStringLiteral("\n---\n"));
    SCOPED_TRACE(Told.toStdString());
    // Something said why, and everything said is plain.
    const bool Failure = std::any_of(All.begin(), All.end(), [](const QString &T) {
      return T.contains(QLatin1String("Failed")) || T.contains(QLatin1String("Skipped")) ||
             T.contains(QLatin1String("Unknown format")) || T.contains(QLatin1String("cannot")) ||
             T.contains(QLatin1String("could not")) || T.contains(QLatin1String("does NOT exist")) ||
             T.contains(QLatin1String("No files found")) || T.contains(QLatin1String("is damaged"));
    });
    EXPECT_TRUE(Failure);
    for (const QString &T : All)
      ExpectPlain(T);
    if (*C.Expected) {
      EXPECT_TRUE(Told.contains(QString::fromUtf8(C.Expected)));
    }
  }
}
