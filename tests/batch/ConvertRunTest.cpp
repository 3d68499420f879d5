// The conversion walk (numbering, folders, cancel, outputs named twice) and the progress
// dialog (rows, totals, remaining time, Done).

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "FakeLogind.h"
#include "PrivateBus.h"
#include "ConvertFixture.h"
#include "TestUtils.h"
#include "batch/BatchConvertDialog.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile.h"
#include "batch/ConvertRowsModel.h"
#include "batch/ConvertRun.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"

using namespace twtest;

namespace {

// Records the targets the walk asks for, writing nothing.
class TFakeConverter : public TBatchConverter {
public:
  using TBatchConverter::TBatchConverter;
  // Takes the place of the real conversion, so the paths in the input list need not exist. It
  // notes the source's bare name and the target exactly as the walk passed it, and reports success
  // unless the run is cancelled. It reports no rows, so rows seen with this converter come from
  // the walk.
  bool ConvertFile(const QString &Source, const QString &Target) override {
    if (IsCancelled())
      return false;
    Calls << QFileInfo(Source).fileName() + " -> " + Target;
    return true;
  }
  QStringList Calls;
};

// The folder flag is passed in and not read from the disk, so a tree under a made-up "/in" works
// as long as nothing opens its files.
TMyFileObject Entry(const QString &Path, bool Folder) {
  TMyFileObject E;
  E.Path = Path;
  E.Name = QFileInfo(Path).fileName();
  E.IsFolder = Folder;
  return E;
}

// Folders A and B with three files each.
void AddFolders(TInputNode &Root, const QString &Base) {
  for (const QString Folder : {"A", "B"}) {
    TInputNode *F = Root.Add(Entry(Base + "/" + Folder, true));
    for (int I = 1; I <= 3; ++I)
      F->Add(Entry(Base + "/" + Folder + "/" + Folder.toLower() + QString::number(I) + ".png", false));
  }
}

} // namespace

// The same two folders walked with three settings. With the folder structure on, the number
// restarts in B unless ContinueSN is set. In the flat case ContinueSN is off and the numbers still
// run from 001 to 006, because the files land in one folder and restarting would name two of them
// alike.
TEST(ConvertRun, NumberingAcrossFolders) {
  auto Settings = NewSettings();
  struct TCase {
    const char *Name;
    bool Structure, Continue;
    QStringList Expected;
  } Cases[] = {
      {"restart per folder", true, false,
       {"a1.png -> O/A/Image001.jpg", "a2.png -> O/A/Image002.jpg", "a3.png -> O/A/Image003.jpg",
        "b1.png -> O/B/Image001.jpg", "b2.png -> O/B/Image002.jpg", "b3.png -> O/B/Image003.jpg"}},
      {"continuous", true, true,
       {"a1.png -> O/A/Image001.jpg", "a2.png -> O/A/Image002.jpg", "a3.png -> O/A/Image003.jpg",
        "b1.png -> O/B/Image004.jpg", "b2.png -> O/B/Image005.jpg", "b3.png -> O/B/Image006.jpg"}},
      {"flat", false, false,
       {"a1.png -> O/Image001.jpg", "a2.png -> O/Image002.jpg", "a3.png -> O/Image003.jpg",
        "b1.png -> O/Image004.jpg", "b2.png -> O/Image005.jpg", "b3.png -> O/Image006.jpg"}},
  };
  for (const TCase &T : Cases) {
    TempDir Out;
    TInputNode Root;
    AddFolders(Root, "/in");
    TConvertChoices C;
    C.Settings = Settings.get();
    C.OutputFolder = Out.path();
    C.UseRename = true;
    // The number of # signs is the width of the number: 1 becomes 001 with three of them.
    C.Template = "Image###";
    C.FolderStructure = T.Structure;
    C.ContinueSN = T.Continue;
    TFakeConverter Conv(C, {});
    TConvertRun Run(Conv);
    Run.ProcessInputList(Root);
    // The output folder has a new random name in each round, so it is replaced by "O" before the
    // comparison. Joining the calls into one text also checks their order and shows the whole list
    // when they differ.
    EXPECT_EQ(Conv.Calls.join('\n').replace(Out.path(), "O"), T.Expected.join('\n')) << T.Name;
    // The fake converter makes no folders, so a flag set here and a folder B on the disk are the
    // work of the walk itself.
    EXPECT_EQ(Run.FoldersCreated, T.Structure) << T.Name;
    EXPECT_EQ(QDir(Out.path() + "/B").exists(), T.Structure) << T.Name;
  }
}

TEST(ConvertRun, SaveInSourceFolderNamesOnly) {
  auto Settings = NewSettings();
  TInputNode Root;
  Root.Add(Entry("/in/top.png", false));
  AddFolders(Root, "/in");
  TConvertChoices C;
  C.Settings = Settings.get();
  C.SaveInSourceFolder = true;
  // A folder that must not show up in the results: when saving beside the sources the walk hands
  // over bare file names and leaves the folder to the converter.
  C.OutputFolder = "/never";
  C.OutputFormat = bofPNG;
  TFakeConverter Conv(C, {});
  TConvertRun Run(Conv);
  Run.ProcessInputList(Root);
  // One top-level file and two folders of three make seven. Call 0 is top.png, 1 to 3 are A's
  // files, so call 4 is the first file of B.
  ASSERT_EQ(Conv.Calls.size(), 7);
  EXPECT_EQ(Conv.Calls[0], "top.png -> top.png");
  EXPECT_EQ(Conv.Calls[4], "b1.png -> b1.png");
  EXPECT_FALSE(Run.FoldersCreated);
}

// The counter restarts after a folder, so the top-level file after it would get the name of the
// one before it: it takes the next number and both outputs stay.
TEST(ConvertRun, ARestartedCounterTakesTheNextNumber) {
  auto Settings = NewSettings();
  TempDir In, Out;
  QDir().mkpath(In.file("A"));
  // Three different image sizes give outputs of different length, which lets the checks below tell
  // which source ended up under which name.
  WriteImage(In.file("x.png"), 5, 5);
  WriteImage(In.file("A/y.png"), 6, 6);
  WriteImage(In.file("z.png"), 7, 7);
  TInputNode Root;
  Root.Add(Entry(In.file("x.png"), false));
  Root.Add(Entry(In.file("A"), true))->Add(Entry(In.file("A/y.png"), false));
  Root.Add(Entry(In.file("z.png"), false));
  TConvertChoices C;
  C.Settings = Settings.get();
  C.OutputFolder = Out.path();
  C.OutputFormat = bofPNG;
  C.UseRename = true;
  C.Template = "Image#";
  // With no question asked, a name used twice would silently replace the first output. x.png takes
  // Image1, A/y.png takes A/Image1, and z.png, starting from 1 again, finds Image1 used by this
  // run and moves on to Image2.
  C.AskBeforeOverwrite = false;
  TConvertRecorder Rec;
  TBatchConverter Conv(C, Rec.Callbacks());
  TConvertRun Run(Conv);
  Run.ProcessInputList(Root);
  EXPECT_EQ(FilesIn(Out.path()), (QStringList{"Image1.png", "Image2.png"}));
  EXPECT_EQ(FilesIn(Out.file("A")), QStringList{"Image1.png"});
  EXPECT_NE(GetFileSize64(Out.file("Image1.png")), GetFileSize64(Out.file("Image2.png")));
  ASSERT_EQ(Rec.Rows.size(), 3u);
  for (const TRecordedRow &R : Rec.Rows)
    EXPECT_EQ(R.Kind, crkConverted);

  // Without a number in the template the run's own output is replaced like any other when no
  // question is asked.
  TempDir Out2;
  C.OutputFolder = Out2.path();
  C.Template = "same";
  TConvertRecorder Rec2;
  TBatchConverter Conv2(C, Rec2.Callbacks());
  TConvertRun Run2(Conv2);
  Run2.ProcessInputList(Root);
  // x.png and z.png both become same.png at the top level while y.png goes to A, so the third row
  // is the one that replaces. The content check then shows that z.png won: the bytes equal those
  // of Image2.png, made from the same source in the first run.
  ASSERT_EQ(Rec2.Rows.size(), 3u);
  EXPECT_EQ(Rec2.Rows[2].Status, "Replaced");
  EXPECT_EQ(ReadFile(Out2.file("same.png")), ReadFile(Out.file("Image2.png")));
}

TEST(ConvertRun, CancelStopsBeforeTheNextFileAndLeavesNoTemporaryFile) {
  auto Settings = NewSettings();
  TempDir In, Out;
  TInputNode Root;
  for (const char *Name : {"1.tif", "2.tif", "3.tif"}) {
    WriteTiffPages(In.file(Name), 2);
    Root.Add(Entry(In.file(Name), false));
  }
  TConvertChoices C;
  C.Settings = Settings.get();
  C.OutputFolder = Out.path();
  C.OutputFormat = bofTIFF;
  TConvertRecorder Rec;
  // The cancel arrives once the first file has reported its row, so the walk has to stop between
  // files. The two others must produce neither output nor a row.
  Rec.CancelAfterFirstRow = true;
  TBatchConverter Conv(C, Rec.Callbacks());
  TConvertRun Run(Conv);
  Run.ProcessInputList(Root);
  EXPECT_EQ(Rec.Rows.size(), 1u);
  // FilesIn() lists hidden files too, so a temporary file left behind under a dot name would also
  // make this fail.
  EXPECT_EQ(FilesIn(Out.path()), QStringList{"1.tif"});
}

TEST(ConvertRun, FolderThatCannotBeMadeGivesFailedRows) {
  auto Settings = NewSettings();
  TempDir Out;
  // A plain file that already has the name of folder A makes creating that folder fail, whatever
  // rights the user has.
  ASSERT_TRUE(WriteFile(Out.file("A"), "a file where the folder should go"));
  TInputNode Root;
  AddFolders(Root, "/in");
  TConvertChoices C;
  C.Settings = Settings.get();
  C.OutputFolder = Out.path();
  TConvertRecorder Rec;
  TFakeConverter Conv(C, Rec.Callbacks());
  TConvertRun Run(Conv);
  Run.ProcessInputList(Root);
  ASSERT_EQ(Rec.Rows.size(), 3u); // A's files
  // The folder's failure is reported once for each file in it, with the system's own reason in
  // brackets, and the target is still the one the file would have had. B is not affected and its
  // three files reach the converter.
  EXPECT_EQ(Rec.Rows[0].Status,
            "Failed: the output folder \"" + Out.file("A") + "\" cannot be made (File exists)");
  EXPECT_EQ(Rec.Rows[0].Target, Out.file("A/a1.jpg"));
  EXPECT_EQ(Conv.Calls.size(), 3); // B's files go on
}

TEST(ConvertDialog, RowsTotalsAndDone) {
  TBatchConvertDialog Dialog;
  Dialog.FileCount = 3;
  // Plays the part of a run: for each file a processing row is opened and then finished.
  // Timer1Timer() below runs this job, so the totals can be read as soon as it returns.
  Dialog.Job = [&] {
    Dialog.AddProcessingRow("/in/a.png", "Processing", "/out/a.jpg");
    // The new size comes before the old one: 1024 of 4096 bytes gives the 25 % ratio and the 3 KB
    // saved that are checked below.
    Dialog.FinishRow(crkConverted, "/in/a.png", 1024, 4096, "OK", "/out/a.jpg");
    Dialog.AddProcessingRow("/in/b.png", "Processing", "/out/b.jpg");
    Dialog.FinishRow(crkSkipped, "/in/b.png", 2048, 2048, "Failed", "/out/b.jpg");
    Dialog.AddProcessingRow("/in/c.png", "Processing", "/out/c.jpg");
    Dialog.FinishRow(crkReplaced, "/in/c.png", 1024, 2048, "Replaced", "/out/c.jpg");
  };
  Dialog.show();
  Dialog.Timer1Timer();
  TConvertRowsModel &M = *Dialog.Rows;
  ASSERT_EQ(M.rowCount(), 3);
  EXPECT_EQ(M.Text(0, TConvertRowsModel::colNo), "1");
  EXPECT_EQ(M.Text(0, TConvertRowsModel::colOldSize), "4 KB");
  EXPECT_EQ(M.Text(0, TConvertRowsModel::colRatio), "25 %");
  EXPECT_EQ(M.Text(0, TConvertRowsModel::colSave), "3 KB");
  EXPECT_EQ(M.Text(1, TConvertRowsModel::colOldSize), ""); // a failed file counts nothing
  EXPECT_EQ(M.Text(2, TConvertRowsModel::colNo), "3");
  // The skipped file's 2048 bytes are left out. Old sizes: 4096 + 2048 = 6144; new sizes: 1024 +
  // 1024 = 2048. That saves 4096 bytes, shown as 4 KB, and 2048 / 6144 gives 33 %.
  EXPECT_EQ(Dialog.TotalOldSize, 6144);
  EXPECT_EQ(Dialog.TotalNewSize, 2048);
  EXPECT_EQ(Dialog.SaveKB->text(), "4 KB");
  EXPECT_EQ(Dialog.SavePer->text(), "33 %");
  EXPECT_EQ(Dialog.LabelFiles->text(), "Processing List: 3 of 3 files");
  EXPECT_EQ(Dialog.windowTitle(), "100% Image Convert");
  EXPECT_TRUE(Dialog.Finished);
  EXPECT_EQ(Dialog.BntCancel->text(), "Done");
  EXPECT_TRUE(Dialog.isVisible());
  Dialog.BntCancel->click();
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_TRUE(Dialog.Finished);
}

TEST(ConvertDialog, CancelClosesWithoutDone) {
  TBatchConvertDialog Dialog;
  Dialog.FileCount = 2;
  Dialog.Job = [&] {
    Dialog.AddProcessingRow("/in/a.png", "Processing", "/out/a.jpg");
    // Cancelling from within the job is what a click during a run does. The job still goes on to
    // its next line, so the dialog itself has to ignore rows that finish afterwards; the total of
    // 0 below proves it.
    Dialog.BntCancelClick();
    Dialog.FinishRow(crkConverted, "/in/a.png", 1, 1, "OK", "/out/a.jpg"); // ignored once cancelled
  };
  Dialog.show();
  Dialog.Timer1Timer();
  EXPECT_FALSE(Dialog.Finished);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.TotalOldSize, 0);
}

TEST(ConvertDialog, RemainingTimeAboveFourFilesOnly) {
  for (const int Files : {4, 5}) {
    TBatchConvertDialog Dialog;
    Dialog.FileCount = Files;
    Dialog.FormShow();
    // Times are in days, so the value serves as a fixed clock. It is set after FormShow(), so
    // nothing done there can replace it, and UpdateClock() gets a time 10 / 86400 of a day later:
    // ten seconds.
    Dialog.StartTime = 1000;
    Dialog.AddProcessingRow("/a", "Processing", "/b");
    Dialog.FinishRow(crkConverted, "/a", 1, 1, "OK", "/b");
    Dialog.UpdateClock(1000 + 10.0 / SecsPerDay);
    EXPECT_EQ(Dialog.TimeElapsed->text(), "00:00:10");
    // isVisibleTo() asks whether the label would show if the dialog did, since the dialog is not
    // on screen. With five files, one done in 10 seconds leaves four, hence 40 seconds; with four
    // files the estimate stays hidden.
    EXPECT_EQ(Dialog.TimeLeft->isVisibleTo(&Dialog), Files > 4) << Files;
    if (Files > 4) {
      EXPECT_EQ(Dialog.TimeLeft->text(), "00:00:40");
    }
  }
}

// One list run one file at a time and three at once: the same rows, questions and files.
TEST(ConvertRun, ThreadedRunEqualsSerialRun) {
  auto Settings = NewSettings();
  TempDir In;
  QDir().mkpath(In.file("sub"));
  TInputNode Root;
  for (int I = 1; I <= 5; ++I) {
    WriteImage(In.file(QString("p%1.png").arg(I)), 10 + I, 9);
    Root.Add(Entry(In.file(QString("p%1.png").arg(I)), false));
  }
  WriteTiffPages(In.file("pages.tif"), 2);
  Root.Add(Entry(In.file("pages.tif"), false));
  // This file is not written anywhere, so the list also contains a source that cannot be read; its
  // row has to come at the same place in both runs.
  Root.Add(Entry(In.file("gone.png"), false));
  WriteImage(In.file("sub/s.png"), 7, 7);
  Root.Add(Entry(In.file("sub"), true))->Add(Entry(In.file("sub/s.png"), false));
  WriteImage(In.file("last.png"), 8, 8);
  Root.Add(Entry(In.file("last.png"), false));

  struct TResult {
    QStringList Rows, Questions, Files;
  };
  const auto RunWith = [&](int Threads) {
    TempDir Out;
    // Files already in the way of the run. The numbers follow the list, so p2.png meets Img2.png
    // and is answered No, p3.png meets Img3.png and is answered Yes; the third question gets
    // mrYesToAll.
    for (const char *Old : {"Img2.png", "Img3.png", "Img8.png"})
      EXPECT_TRUE(WriteFile(Out.file(Old), "old"));
    TConvertChoices C;
    C.Settings = Settings.get();
    C.OutputFolder = Out.path();
    C.OutputFormat = bofPNG;
    C.UseRename = true;
    C.Template = "Img#";
    C.FolderStructure = false;
    TConvertRecorder Rec;
    Rec.Answers = {mrNo, mrYes, mrYesToAll};
    TBatchConverter Conv(C, Rec.Callbacks());
    TConvertRun Run(Conv);
    // Has to be set before ProcessInputList(). 0 is the serial run, 3 the threaded one.
    Run.Threads = Threads;
    Run.ProcessInputList(Root);
    TResult R;
    for (const TRecordedRow &Row : Rec.Rows)
      R.Rows << QString("%1 %2 %3 %4").arg(Row.Kind).arg(Row.Status, QFileInfo(Row.Target).fileName()).arg(Row.NewSize);
    for (const QString &Q : Rec.Questions)
      R.Questions << QString(Q).replace(Out.path(), "O");
    // The content goes in as a hash, so the comparison covers bytes and not just names. The hashes
    // are compared within one process, where qHash() gives equal data equal values.
    for (const QString &F : FilesIn(Out.path()))
      R.Files << F + " " + QString::number(qHash(ReadFile(Out.file(F))));
    return R;
  };
  const TResult Serial = RunWith(0), Threaded = RunWith(3);
  // Nine rows: five p files, pages.tif, gone.png, s.png and last.png. These two checks pin down
  // the serial run, so the comparisons after them cannot succeed on two empty results.
  EXPECT_EQ(Serial.Rows.size(), 9);
  EXPECT_EQ(Serial.Questions.size(), 3);
  EXPECT_EQ(Threaded.Rows, Serial.Rows);
  EXPECT_EQ(Threaded.Questions, Serial.Questions);
  EXPECT_EQ(Threaded.Files, Serial.Files);
}

// The machine is kept awake from the job's start to its end, cancelled runs included.
TEST(ConvertDialog, KeepsTheMachineAwakeWhileTheJobRuns) {
  if (!twtest::HasDbusDaemon())
    GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess Bus;
  // A bus of the test's own, so the fake login service neither collides with the system's real one
  // nor keeps the real machine awake.
  const QString Address = twtest::StartPrivateBus(Bus);
  ASSERT_FALSE(Address.isEmpty());
  {
    QDBusConnection C = QDBusConnection::connectToBus(Address, QStringLiteral("tw-batch-bus"));
    ASSERT_TRUE(C.isConnected());
    TFakeLogind Logind;
    // The object is registered before the service name, so whoever sees the name on the bus finds
    // the object behind it.
    ASSERT_TRUE(C.registerObject("/org/freedesktop/login1", &Logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(C.registerService("org.freedesktop.login1"));
    for (const bool Cancel : {false, true}) {
      TBatchConvertDialog Dialog;
      Dialog.InhibitBus = C;
      Dialog.FileCount = 1;
      bool DuringJob = false;
      Dialog.Job = [&] {
        // Read inside the job, the one moment when the lock must be held. DuringJob starts as
        // false, so a job that did not run fails the check too. The lock must be absent after
        // show() and absent again once the job ends, cancelled or not.
        DuringJob = Logind.Inhibited();
        if (Cancel)
          Dialog.BntCancelClick();
      };
      Dialog.show();
      EXPECT_FALSE(Logind.Inhibited());
      Dialog.Timer1Timer();
      EXPECT_TRUE(DuringJob) << Cancel;
      EXPECT_FALSE(Logind.Inhibited()) << Cancel;
      EXPECT_EQ(Dialog.Finished, !Cancel);
    }
    C.unregisterService("org.freedesktop.login1");
  }
  // Qt closes a named connection when the last QDBusConnection object for it is gone, which is why
  // C and the dialogs live in the inner block above.
  QDBusConnection::disconnectFromBus(QStringLiteral("tw-batch-bus"));
  Bus.kill();
  Bus.waitForFinished(5000);
}
