// The batch window: its size rule, its settings through the program settings, and the way F3
// opens it on the browser's selection.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "viewer/Viewer.h"
#include "ConvertFixture.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/CommonClass.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertDialog.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/Messager.h"
#include "viewer/InfoPanel.h"

using namespace twtest;

namespace {

// Adjust runs after the two fixed settings, so a test's own values win over them. An empty
// std::function converts to false, which is why calling Browser() with no argument is fine.
std::unique_ptr<TMainWin> Browser(const std::function<void(TProgramSettings &)> &Adjust = {}) {
  return StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    if (Adjust)
      Adjust(S);
  });
}

// Takes the direct children of Node in list order and does not descend, so a folder node would
// give its own path and not its content. The tests compare the result as an ordered list.
QStringList InputPaths(const TInputNode *Node) {
  QStringList L;
  for (int I = 0; I < Node->Count(); ++I)
    L << Node->Child(I)->Entry.Path;
  return L;
}

} // namespace

// The rows sit on both sides of the steps: 1120 wide gives 930 and 1121 gives 1120, 1023 gives 797
// and 1024 gives 930, while a height of 768 gives 540 and 769 gives 560. A stored size counts if
// it was saved on a screen of the same width and height, fits that screen and is above 100.
TEST(BatchWindow, SizeFollowsTheScreenUnlessAStoredSizeFitsTheSameScreen) {
  struct {
    QSize Screen;
    // An empty QSize is -1 x -1, so the rows without a stored size put -1 into the four settings
    // fields, and no real screen can match that.
    QSize LastScreen, Last;
    QSize Expected;
    bool Stored;
  } const Cases[] = {
      {{1024, 768}, {}, {}, {930, 540}, false},
      {{1920, 1080}, {}, {}, {1280, 560}, false},
      {{1280, 1024}, {}, {}, {1120, 560}, false},
      {{1121, 769}, {}, {}, {1120, 560}, false},
      {{1120, 800}, {}, {}, {930, 560}, false},
      {{1023, 768}, {}, {}, {797, 540}, false},
      {{1920, 1080}, {1920, 1080}, {1000, 600}, {1000, 600}, true},
      {{1920, 1080}, {1920, 1200}, {1000, 600}, {1280, 560}, false}, // another resolution
      {{1024, 768}, {1024, 768}, {1100, 600}, {930, 540}, false},    // does not fit
      {{1024, 768}, {1024, 768}, {100, 600}, {930, 540}, false},     // not above 100
  };
  for (const auto &C : Cases) {
    TResizerSettings S;
    S.lastScreenWidth = C.LastScreen.width();
    S.lastScreenHeight = C.LastScreen.height();
    S.lastWidth = C.Last.width();
    S.lastHeight = C.Last.height();
    // The screen size is an argument and not asked from the display, so the rows hold on any
    // machine.
    const TBatchWindowSize R = BatchWindowSize(C.Screen, S);
    EXPECT_EQ(R.Size, C.Expected) << C.Screen.width() << "x" << C.Screen.height();
    EXPECT_EQ(R.Stored, C.Stored) << C.Screen.width() << "x" << C.Screen.height();
  }
}

// Three batch windows live one after the other on the same main window. Each block destroys its
// window, so the next one can know the values only from the program settings. The two resets are
// the overwrite question, which comes back ticked, and the output folder, which comes back empty
// in the third window.
TEST(BatchWindow, SettingsRoundTripThroughTheProgramSettingsWithTheTwoResets) {
  TempDir D;
  auto Win = Browser();
  TProgramSettings &P = *Win->ProgramSettings();
  {
    TBatchConvert W(Win.get(), Win->MainFrame());
    W.BuildConvertTab();
    TBatchConvertTab &T = *W.ConvertTab;
    T.OutputFormat->setCurrentIndex(3);
    T.OutputFolder->setText(D.path());
    T.ChkFolderStructure->setChecked(false);
    T.ChkAdvancedOptions->setChecked(true);
    T.ChkRename->setChecked(true);
    T.NameEdit->setEditText("$P_###");
    T.CaseList->setCurrentIndex(1);
    T.BntAsk->setChecked(false);
    T.ChkKeepDataTime->setChecked(false);
    T.ContinueSN->setChecked(true);
    // setChecked emits toggled but not clicked, so the click handler is called by hand after the
    // box is set.
    T.ContinueSNClick();
    W.Settings->AdvancedOptions()->resizeWidth = 800;
    // The value is set by property name and read back the same way. Reading a name the object does
    // not have gives an invalid variant, whose toInt is 0, so the 77 in the second window shows
    // that the value went through the stored text.
    W.Settings->IOPara()->setProperty("JPEGQuality", 77);
    W.SaveSettings();
  }
  // These stop the test at once: with an empty text the second window would show defaults, and the
  // comparisons below would fail without naming the cause.
  ASSERT_FALSE(P.ResizerSettings1.isEmpty());
  ASSERT_FALSE(P.ResizerSettings2.isEmpty());
  ASSERT_FALSE(P.ResizerSettings3.isEmpty());
  {
    TBatchConvert W(Win.get(), Win->MainFrame());
    W.BuildConvertTab();
    const TBatchConvertTab &T = *W.ConvertTab;
    EXPECT_EQ(T.OutputFormat->currentIndex(), 3);
    EXPECT_EQ(T.OutputFolder->text(), D.path());
    EXPECT_TRUE(T.ChkSaveInSameFolder->isChecked());
    EXPECT_FALSE(T.ChkFolderStructure->isChecked());
    EXPECT_TRUE(T.ChkAdvancedOptions->isChecked());
    EXPECT_TRUE(T.ChkRename->isChecked());
    EXPECT_EQ(T.NameEdit->currentText(), "$P_###");
    EXPECT_EQ(T.CaseList->currentIndex(), 1);
    EXPECT_TRUE(T.BntAsk->isChecked()); // every run starts asking before overwriting
    EXPECT_FALSE(T.ChkKeepDataTime->isChecked());
    EXPECT_TRUE(T.ContinueSN->isChecked());
    EXPECT_EQ(W.Settings->AdvancedOptions()->resizeWidth, 800);
    EXPECT_EQ(W.Settings->IOPara()->property("JPEGQuality").toInt(), 77);

    // Saving beside the sources, or into a folder that is gone, starts with an empty box.
    W.ConvertTab->ChkSaveInSameFolder->setChecked(false);
    // Saved with the box unticked while the folder box still holds the path, so the third window
    // shows that the path itself is dropped.
    W.SaveSettings();
  }
  {
    TBatchConvert W(Win.get(), Win->MainFrame());
    EXPECT_FALSE(W.Settings->SaveInSameFolder);
    EXPECT_TRUE(W.Settings->OutputFolder.isEmpty());
    // Set before BuildConvertTab, because building the page fills its controls from Settings. The
    // folder "gone" is never created, so the path is dropped and the box ends up ticked although
    // the setting read false above.
    W.Settings->OutputFolder = AnsiString(D.file("gone"));
    W.BuildConvertTab();
    EXPECT_TRUE(W.ConvertTab->OutputFolder->text().isEmpty());
    EXPECT_TRUE(W.ConvertTab->ChkSaveInSameFolder->isChecked());
  }
}

TEST(BatchWindow, UnreadableOrForeignTextsGiveDefaults) {
  auto Win = Browser();
  TProgramSettings &P = *Win->ProgramSettings();
  // A fresh object supplies the expected default, so the test need not repeat its number.
  TOptionsInfo Defaults;
  P.ResizerSettings1 = "object Broken";
  P.ResizerSettings2 = "garbage";
  {
    TResizerSettings Other;
    // 4 differs from the 0 expected below, so a value carried over from this text into the
    // window's settings would show.
    Other.OutputFormat = 4;
    P.ResizerSettings3 = QString(ComponentToText(&Other)); // a readable text of another class
  }
  TBatchConvert W(Win.get(), Win->MainFrame());
  // The checks after these go through the pointers, so a missing object has to end the test here.
  ASSERT_TRUE(W.Settings);
  ASSERT_TRUE(W.Settings->IOPara());
  ASSERT_TRUE(W.Settings->AdvancedOptions());
  EXPECT_EQ(W.Settings->OutputFormat, 0);
  EXPECT_EQ(W.Settings->AdvancedOptions()->resizeWidth, Defaults.resizeWidth);
  EXPECT_EQ(W.Settings->RenameFormatString, "Image#####");
}

TEST(BatchWindow, F3FillsTheInputListWithExactlyTheSelectedFilesAndReopeningEmptiesItFirst) {
  TempDir D;
  // The files hold a single "x" and no picture, yet a.jpg, b.png and c.jpg are taken into the list
  // later on, so being accepted there does not depend on the content.
  for (const char *F : {"a.jpg", "b.png", "c.jpg", "clip.mp4"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  QDir(D.path()).mkdir("sub");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  // Replaces the selection: it is cleared first and then the named rows are added one by one. A
  // name that is not listed is passed over without an error.
  const auto Select = [Fr](const QStringList &Names) {
    Fr->ListView->ClearSelection();
    TFileListModel *M = Fr->ListView->Model();
    for (int Row = 0; Row < M->Count(); ++Row)
      if (Names.contains(M->Record(Row)->FileName))
        Fr->ListView->SelectRow(Row, true);
  };
  QStringList Shown;
  // The hook runs in place of the modal showing, so FormShow and one tick of the loading timer are
  // called by hand, in that order, before the list is read. An ASSERT in here leaves the hook
  // only; the test body goes on with whatever Shown held before.
  TModalForms Forms(mrCancel, [&](QDialog *Form) {
    auto *W = qobject_cast<TBatchConvert *>(Form);
    ASSERT_TRUE(W);
    W->FormShow();
    W->LoadingTimerTimer();
    Shown = InputPaths(W->ConvertTab->InputList->Root());
    EXPECT_EQ(W->ConvertTab->SourceFolderPath(), D.path() + "/");
    EXPECT_EQ(W->Pages->currentIndex(), 0);
    W->reject();
  });

  // The folder and the video are selected as well, so the expected two paths show that both are
  // left out.
  Select({"a.jpg", "c.jpg", "sub", "clip.mp4"});
  QAction *F3 = Win->MenuItem("BatchConvertSelectedImages1");
  MouseOverMenuBar(*Win);
  ASSERT_TRUE(F3->isEnabled());
  EXPECT_TRUE(Win->MenuItem("BatchRenameSelectedImages1")->isEnabled());
  F3->trigger();
  EXPECT_EQ(Forms.Shown, QStringList({"BatchConvert"}));
  EXPECT_EQ(Shown, QStringList({D.file("a.jpg"), D.file("c.jpg")}));
  // Kept to compare addresses: the second F3 must use the same window object.
  QObject *First = Win->FBatchConvert;
  EXPECT_EQ(Win->FBatchMode, 0); // reset when the window closed

  Select({"b.png"});
  F3->trigger();
  EXPECT_EQ(Shown, QStringList({D.file("b.png")}));
  EXPECT_EQ(Win->FBatchConvert, First); // created once

  // Opened on its own, the list keeps what it holds.
  Win->MenuItem("MassiveImageConverterRename1")->trigger();
  EXPECT_EQ(Shown, QStringList({D.file("b.png")}));

  // The main window stores the batch settings and frees the window.
  Win->SaveBatchConvertSettings();
  EXPECT_FALSE(Win->ProgramSettings()->ResizerSettings1.isEmpty());
  // First points to a freed window from here on and may not be used any more.
  Win->FreeBatchConvertWindow();
  EXPECT_EQ(Win->FBatchConvert, nullptr);
}

// The user converts two photos into a new folder below the shown one: while the window is open
// the main window's title names it; Done after the run closes the batch window too, and the
// browser lists the new folder in its place, with the viewer's count right.
TEST(BatchWindow, DoneAfterACompleteRunClosesTheWindowAndTheBrowserReadsItsFolder) {
  TempDir D;
  WriteImage(D.file("a.jpg"), 40, 30);
  WriteImage(D.file("b.jpg"), 40, 30);
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  ASSERT_EQ(Fr->ListView->Count(), 2);
  Fr->Rooms().View().SelectAndShowFile(D.file("b.jpg"));
  Fr->ListView->SelectRow(0, true);
  Fr->ListView->SelectRow(1, true);
  QElapsedTimer Shown;
  Shown.start();
  // The info text ends in "[ 2 / 2 ]" once b.jpg is shown as the second of two. The title is read
  // after that, since it is the value compared at the end. The 30 second limit turns a hang into a
  // failed check.
  while (!Fr->Rooms().Info().Info_FileName()->text().endsWith(QStringLiteral("[ 2 / 2 ]")) && Shown.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QString MainTitle = Win->windowTitle();
  ASSERT_TRUE(MainTitle.startsWith(QStringLiteral("b.jpg"))) << MainTitle.toStdString();
  // The hook is static and outlives this test unless it is taken out again, as is done after the
  // window has closed.
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrYes); });

  // The user's part. The window stands shown as its modal showing would show it; the run's
  // own dialog runs its loop, in which the user presses Done.
  QString TitleMeanwhile;
  bool Pressed = false, Closed = false;
  QTimer User;
  // Polls every 20 ms from within the run dialog's own event loop. The button reads "Done" once
  // the run is complete, and Pressed keeps a later tick from clicking a second time.
  QObject::connect(&User, &QTimer::timeout, [&] {
    auto *Run = qobject_cast<TBatchConvertDialog *>(QApplication::activeModalWidget());
    if (Run && !Pressed && Run->BntCancel->text() == QStringLiteral("Done")) {
      Pressed = true;
      Run->BntCancel->click();
    }
  });
  TModalForms Forms(mrCancel, [&](QDialog *Form) {
    auto *W = qobject_cast<TBatchConvert *>(Form);
    ASSERT_TRUE(W);
    W->show();
    QElapsedTimer Wait;
    Wait.start();
    // show() returns at once, so the events that load the pages are pumped here. The order of the
    // conditions matters: ConvertTab is tested before FileCount is called through it.
    while (!(W->PagesReady && W->ConvertTab && W->ConvertTab->FileCount() == 2) && Wait.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(W->ConvertTab->FileCount(), 2);
    // A load of the shown image ending now names the image, not over the batch window's name.
    Fr->UpdateImageCaption();
    TitleMeanwhile = Win->windowTitle();
    W->ConvertTab->ChkSaveInSameFolder->setChecked(true);
    W->ConvertTab->OutputFolder->setText(QStringLiteral("out"));
    User.start(20);
    // Returns only when the run's dialog has closed, so the timer has to be started before the
    // click.
    W->ConvertTab->BntStart->click();
    User.stop();
    // Read before hide(), which would make the window invisible in any case and the check
    // worthless.
    Closed = !W->isVisible();
    W->hide();
  });
  // The mouse on the menu bar sets the items' states before one is clicked.
  MouseOverMenuBar(*Win);
  Win->MenuItem("BatchConvertSelectedImages1")->trigger();
  TMessager::SetAnswerHook(nullptr);
  EXPECT_TRUE(Pressed);
  EXPECT_TRUE(Closed) << "the batch window stayed open after Done";
  EXPECT_EQ(TitleMeanwhile, QStringLiteral("Batch Image Convert / Rename - Tallowick"));
  EXPECT_EQ(Win->windowTitle(), MainTitle);
  EXPECT_TRUE(QFile::exists(D.file("out/a.jpg")));
  // The browser reads its folder again: the new folder first, the shown file still 2 of 2.
  QElapsedTimer Clock;
  Clock.start();
  auto Listed = [&] {
    QStringList L;
    for (int Row = 0; Row < Fr->ListView->Count(); ++Row)
      L << Fr->ListView->Model()->Record(Row)->FileName;
    return L;
  };
  // Clock is shared with the next loop, so both waits together have 30 seconds. The folder is read
  // again asynchronously, hence the wait for the exact order with "out" first.
  while (Listed() != QStringList({"out", "a.jpg", "b.jpg"}) && Clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(Listed(), QStringList({"out", "a.jpg", "b.jpg"}));
  while (!Fr->Rooms().Info().Info_FileName()->text().endsWith(QStringLiteral("[ 2 / 2 ]")) && Clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(Fr->Rooms().Info().Info_FileName()->text().endsWith(QStringLiteral("[ 2 / 2 ]")))
      << Fr->Rooms().Info().Info_FileName()->text().toStdString();
}
