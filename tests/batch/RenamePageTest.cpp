// The rename page and its run window where they differ from the convert page: the start checks
// and question, the naming panel's visibility rules, settings, drops, the run window's layouts,
// cancel and Done, and F4 on the browser's selection through to the refreshed folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include "MainWinTestUtils.h"
#include "ConvertFixture.h"
#include "RenameFixture.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchRenameDialog.h"
#include "batch/BatchRenameTab.h"
#include "batch/InputListModel.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/MyMCThumbnail.h"
#include "platform/DropTarget.h"
#include "platform/Messager.h"
#include "platform/WindowPlacement.h"
#include "platform/base/Timer.h"

using namespace twtest;

namespace {

// Drives the rename page by setting its widgets and calling its handlers directly, then checks the
// questions asked, the widgets shown and the files on disk. A TAnswers in scope takes the place of
// the message box: it keeps the texts and gives one fixed answer to them. OnShowDialog stands in
// for showing the run window, so a real run happens when a test's handler calls Timer1Timer,
// before BntStartClick returns. TPage has no main window; the settings and F4 tests start one.
struct TAnswers {
  QStringList Shown;
  explicit TAnswers(int Answer = mrOk) {
    // The hook keeps the address of this object, so a TAnswers must not be copied or moved while
    // it is in use.
    TMessager::SetAnswerHook([this, Answer](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Shown << Text;
      return Answer;
    });
  }
  // Sets the hook to null, not back to an earlier one, so two TAnswers must not overlap: the end
  // of the inner one would leave the outer one without answers.
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
};

struct TPage {
  TBatchConvert Window{nullptr, nullptr};
  TBatchRenameTab *Page;
  int Dialogs = 0;
  TPage() {
    Window.BuildRenameTab();
    Page = Window.RenameTab;
    // The default handler counts the calls and runs nothing, so a test that gets as far as the run
    // window still leaves its files alone. It holds this object's address, so a TPage must stay
    // where it was built.
    Page->OnShowDialog = [this](TBatchRenameDialog &) { ++Dialogs; };
  }
};

// Takes the direct children in list order and does not go into folders, so a file that landed
// inside a folder entry is missing from the result.
QStringList Names(const TInputNode *Node) {
  QStringList L;
  for (int I = 0; I < Node->Count(); ++I)
    L << Node->Child(I)->Entry.Name;
  return L;
}

} // namespace

// Clears one obstacle at a time, so the next start gets as far as the next check. A new TAnswers
// per step starts with an empty Shown, and comparing the whole list also proves that nothing else
// was asked.
TEST(RenamePage, StartChecksAndTheQuestion) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), "x"));
  TPage P;
  TBatchRenameTab &T = *P.Page;
  {
    TAnswers A;
    T.BntStartClick(false);
    EXPECT_EQ(A.Shown, QStringList{"Input List is empty."});
  }
  T.AddPaths({D.file("a.jpg")}, 0);
  {
    TAnswers A;
    T.NameEdit->setEditText("Image");
    // True asks for the preview, which has to pass the template check as well.
    T.BntStartClick(true);
    EXPECT_EQ(A.Shown, QStringList{"At least one # or a * should be used in rename format string."});
  }
  T.ChkReplace->setChecked(true);
  // setChecked emits no clicked signal, so the handler of a user's click is called by hand to
  // switch the panel.
  T.ChkFileTemplateClick();
  {
    TAnswers A;
    T.BntStartClick(false);
    EXPECT_EQ(A.Shown, QStringList{"Specify \"Search for\" and \"Replace with\" first."});
  }
  T.SF[0]->setText("a");
  T.RW[0]->setText("b");
  // The third pair has a search text and no replacement, which is accepted as replacing with
  // nothing. The second pair stays blank and is left out of the question.
  T.SF[2]->setText("c");
  {
    TAnswers A(mrNo);
    T.BntStartClick(false);
    EXPECT_EQ(A.Shown, QStringList{"Are you sure you want to rename the files in the Input List ?\r\r     Search for "
                                   "\"a\" and replace with \"b\"\r     Search for \"c\" and replace with \"\""});
  }
  // The answer was No, so the run window never came up and the file kept its name.
  EXPECT_EQ(P.Dialogs, 0);
  EXPECT_TRUE(QFile::exists(D.file("a.jpg")));
  T.ChkFileTemplate->setChecked(true);
  T.ChkFileTemplateClick();
  EXPECT_EQ(T.StartQuestion(), "Are you sure you want to rename the files in the Input List ?");
}

TEST(RenamePage, NamingPanelVisibility) {
  TempDir D;
  QDir().mkpath(D.file("sub"));
  TPage P;
  TBatchRenameTab &T = *P.Page;
  // The window is never shown here, so isVisible would be false for every widget. isHidden tells
  // whether the widget itself was hidden.
  const auto Shown = [](QWidget *W) { return !W->isHidden(); };
  // A name without # needs no start number, so StartFromNO stays hidden until "N#" is set below.
  T.NameEdit->setEditText("*_tn");
  EXPECT_TRUE(Shown(T.NameEdit) && Shown(T.CaseList) && Shown(T.BntRename) && Shown(T.TipsLabel));
  EXPECT_FALSE(Shown(T.StartFromNO));
  EXPECT_FALSE(Shown(T.SF[0]) || Shown(T.ChkSearchCase) || Shown(T.RS[0]));
  T.NameEdit->setEditText("N#");
  EXPECT_TRUE(Shown(T.StartFromNO));
  EXPECT_FALSE(Shown(T.ContinueSN)); // no folder in the list
  T.AddPaths({D.file("sub")}, 0);
  // Calls the timer's handler instead of waiting for it. With a folder in the list and a # in the
  // name, the choice to continue the numbers has a meaning and is shown.
  T.DisplayFileNumberTimerTimer();
  EXPECT_TRUE(Shown(T.ContinueSN));

  T.ChkReplace->setChecked(true);
  T.ChkFileTemplateClick();
  EXPECT_FALSE(Shown(T.NameEdit) || Shown(T.StartFromNO) || Shown(T.ContinueSN) || Shown(T.TipsLabel));
  EXPECT_TRUE(Shown(T.SF[0]) && Shown(T.RW[2]) && Shown(T.TX[1]) && Shown(T.ChkSearchCase));
  EXPECT_FALSE(Shown(T.RS[1]));
  // Text in a search box brings up the RS button of its row and makes the row's label bold;
  // RSClick empties both boxes and so undoes the two.
  T.SF[1]->setText("x");
  EXPECT_TRUE(Shown(T.RS[1]));
  EXPECT_TRUE(T.TX[1]->font().bold());
  T.RW[1]->setText("y");
  T.RSClick(1);
  EXPECT_TRUE(T.SF[1]->text().isEmpty() && T.RW[1]->text().isEmpty());
  EXPECT_FALSE(Shown(T.RS[1]));
  EXPECT_FALSE(T.TX[1]->font().bold());
}

TEST(RenamePage, SettingsRoundTripAndThePreviewSwitchIsShared) {
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  {
    // This window lives in its own block, so it has saved and is gone before the second one is
    // built from the same main window's settings.
    TBatchConvert W(Win.get(), Win->MainFrame());
    W.BuildConvertTab();
    W.BuildRenameTab();
    TBatchRenameTab &T = *W.RenameTab;
    EXPECT_EQ(T.NameEdit->currentText(), "Image#####");
    T.NameEdit->setEditText("$Y_###");
    T.CaseList->setCurrentIndex(2);
    T.ContinueSN->click();
    const bool Was = T.ChkPreview->isChecked();
    // click() acts as the user does and emits clicked, so the other page and the shared setting
    // must both have followed by the next line.
    T.ChkPreview->click();
    EXPECT_EQ(W.ConvertTab->ChkPreview->isChecked(), !Was);
    EXPECT_EQ(W.Settings->MainPreviewEnabled, !Was);
    W.SaveSettings();
  }
  TBatchConvert W(Win.get(), Win->MainFrame());
  // Without a convert page here, the values below can only come from what the first window saved.
  W.BuildRenameTab();
  const TBatchRenameTab &T = *W.RenameTab;
  EXPECT_EQ(T.NameEdit->currentText(), "$Y_###");
  EXPECT_EQ(T.CaseList->currentIndex(), 2);
  EXPECT_TRUE(T.ContinueSN->isChecked());
  EXPECT_EQ(T.ChkPreview->isChecked(), W.Settings->MainPreviewEnabled);
}

TEST(RenamePage, DropsLandAtTheTopLevelAndJpeFollowsTheFilter) {
  TempDir D;
  for (const char *F : {"a.jpg", "b.jpe", "sub/c.jpg"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  TPage P;
  TBatchRenameTab &T = *P.Page;
  P.Window.show();
  T.AddPaths({D.file("sub")}, 0);
  T.TreeView->expandAll();
  // The tree must be shown, expanded and laid out before visualRect gives a usable place for the
  // folder's row.
  QCoreApplication::processEvents();
  const QPoint OverFolder = T.TreeView->visualRect(T.InputList->IndexOf(T.InputList->Root()->Child(0))).center();
  T.DropFileTarget->Files = {D.file("a.jpg"), D.file("b.jpe")};
  int Effect = 0;
  T.DropFileTarget->OnDragOver(nullptr, {}, OverFolder, Effect);
  T.DropFileTarget->OnDrop(nullptr, {}, OverFolder, Effect);
  // The drop is only taken in by this timer handler, called here by hand; before it the list still
  // lacks the files.
  T.HandleDropTimerTimer();
  EXPECT_EQ(Names(T.InputList->Root()), (QStringList{"sub", "a.jpg"})); // not into "sub"; no ".jpe"
  // Going to another file type and back leaves a filter that lets .jpe through: the b.jpe refused
  // above is accepted by the drop below.
  T.FiletypeList->setCurrentIndex(5);
  T.FiletypeList->setCurrentIndex(0);
  T.DropFileTargetDrop({D.file("b.jpe")}, nullptr);
  T.HandleDropTimerTimer();
  EXPECT_EQ(Names(T.InputList->Root()), (QStringList{"sub", "a.jpg", "b.jpe"}));
  EXPECT_FALSE(T.CreateFolder1->isVisible());
  EXPECT_EQ(T.TreeView->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(RenamePage, RunWindowLayouts) {
  const QScreen *S = MainFormScreen();
  // Without a screen the wide layout is expected. A screen of 800 pixels or less gets a window 760
  // wide, others one of 910.
  const bool Narrow = S && S->geometry().width() <= 800;
  for (const bool Preview : {false, true}) {
    TBatchRenameDialog D;
    D.PreviewOnly = Preview;
    D.FileCount = 3;
    // PreviewOnly and FileCount are set first, because FormShow builds the layout from them.
    D.FormShow();
    EXPECT_EQ(D.size(), QSize(Narrow ? 760 : 910, 525)) << Preview;
    if (Narrow) {
      EXPECT_EQ(D.ListView->columnWidth(2), 180);
    }
    // Column 4 holds the result of a rename, which a preview does not have.
    EXPECT_EQ(D.ListView->isColumnHidden(4), Preview);
    EXPECT_EQ(D.PBar->isHidden(), Preview);
    EXPECT_EQ(D.LabelTotalRenamed->isHidden(), Preview);
    EXPECT_EQ(D.BntCancel->text(), Preview ? "OK" : "Cancel");
  }
}

TEST(RenamePage, PreviewListsOldAndNewNamesAndTouchesNothing) {
  TRenameFixture F;
  F.File("x.jpg");
  F.File("y.jpg");
  TPage P;
  TBatchRenameTab &T = *P.Page;
  T.AddPaths({F.Path("x.jpg"), F.Path("y.jpg")}, 0);
  T.NameEdit->setEditText("N##");
  QStringList Rows;
  QString Files;
  T.OnShowDialog = [&](TBatchRenameDialog &D) {
    // A preview has its rows by the time the handler is called, so Timer1Timer is not needed here
    // as it is for a run.
    for (int R = 0; R < D.RowCount(); ++R)
      Rows << D.Cell(R, 0) + " " + D.Cell(R, 2) + " " + D.Cell(R, 3) + " [" + D.Cell(R, 4) + "]";
    Files = D.LabelFiles->text();
    EXPECT_EQ(D.windowTitle(), "Renaming Preview");
  };
  T.BntStartClick(true);
  // Two # give two digits from the start number 1: N01, then N02. The result column stays empty.
  EXPECT_EQ(Rows, (QStringList{"1 x.jpg N01.jpg []", "2 y.jpg N02.jpg []"}));
  EXPECT_EQ(Files, "2 Files");
  EXPECT_EQ(F.Names(), (QStringList{"x.jpg", "y.jpg"}));
  // The entries stay in the input list after a preview, ready for the real run; a run empties it.
  EXPECT_EQ(T.FileCount(), 2);
}

// Events pass between entries at most every 30 ms: a Cancel clicked during the first rename is
// seen at the first entry 30 ms later (a clock that each rename moves on), and the run stops
// there; without Cancel every file is renamed and "Done" closes the window.
TEST(RenamePage, CancelKeepsTheWindowAndDoneClosesIt) {
  struct TCase {
    bool Cancel;
    // Renamed follows from the 30 ms step: at 30 ms per rename the clock reaches it after 1 file,
    // at 10 ms after 3 and at 1 ms after 30. Without Cancel the count is all 40.
    int MsPerRename, Renamed;
  };
  for (const TCase C : {TCase{true, 30, 1}, TCase{true, 10, 3}, TCase{true, 1, 30}, TCase{false, 10, 40}}) {
    SCOPED_TRACE(testing::Message() << C.Cancel << " " << C.MsPerRename);
    TRenameFixture F;
    QStringList Paths, Expected;
    for (int I = 1; I <= 40; ++I) {
      const QString Name = QStringLiteral("f%1.jpg").arg(I, 2, 10, QLatin1Char('0'));
      F.File(Name);
      Paths << F.Path(Name);
      // The new names come first and the untouched ones after them, which is also their sorted
      // order, since N sorts before f.
      Expected << (I <= C.Renamed ? QStringLiteral("N%1.jpg").arg(I, 2, 10, QLatin1Char('0')) : Name);
    }
    TPage P;
    TBatchRenameTab &T = *P.Page;
    TSeamDouble Fs;
    // The page keeps a pointer, so Fs has to live until BntStartClick has returned.
    T.Fs = &Fs;
    T.AddPaths(Paths, 0);
    T.NameEdit->setEditText("N##");
    P.Window.show();
    TBatchRenameDialog *Dialog = nullptr;
    qint64 Now = 0;
    Fs.BeforeRename = [&](int Nth, const QString &, const QString &) {
      Now += C.MsPerRename;
      // The click is queued during the first rename and is delivered when the run next lets events
      // through, not at once. Dialog is set by then, because OnShowDialog fills it before it
      // starts the run.
      if (C.Cancel && Nth == 1)
        QTimer::singleShot(0, Dialog, [&] { Dialog->BntCancelClick(); });
    };
    QStringList Info;
    T.OnShowDialog = [&](TBatchRenameDialog &D) {
      Dialog = &D;
      // The clock must be replaced before Timer1Timer, or the run would measure real time and the
      // counts would vary.
      D.Clock = [&] { return Now; };
      D.Timer1Timer();
      for (int R = 0; R < D.RowCount(); ++R)
        Info << D.Cell(R, 4);
      EXPECT_EQ(D.Finished, !C.Cancel);
      EXPECT_EQ(D.LabelTotalRenamed->text(), QString::number(C.Renamed));
      if (!C.Cancel) {
        EXPECT_EQ(D.BntCancel->text(), "Done");
      }
    };
    TAnswers A(mrYes);
    T.BntStartClick(false);
    EXPECT_EQ(Info, QStringList(C.Renamed, QStringLiteral("OK")));
    EXPECT_EQ(F.Names(), Expected);
    // The list is emptied after a cancelled run too, although files are left with their old names.
    EXPECT_EQ(T.FileCount(), 0);
    EXPECT_EQ(P.Window.isVisible(), C.Cancel);
    EXPECT_TRUE(P.Window.RefreshFolder);
  }
}

TEST(RenamePage, F4RenamesTheBrowserSelectionAndTheFolderShowsTheNewNames) {
  TempDir D;
  for (const char *F : {"a.jpg", "b.png", "c.jpg", "clip.mp4"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // The listing must be complete before rows are looked up by name, or the selection would miss
  // files.
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  TFileListModel *M = Fr->ListView->Model();
  for (int Row = 0; Row < M->Count(); ++Row)
    if (QStringList({"a.jpg", "b.png", "clip.mp4"}).contains(M->Record(Row)->FileName))
      Fr->ListView->SelectRow(Row, true);
  QStringList Listed;
  TAnswers A(mrYes);
  TModalForms Forms(mrCancel, [&](QDialog *Form) {
    auto *W = qobject_cast<TBatchConvert *>(Form);
    // A failed ASSERT leaves only this handler, not the test; the check of Listed further down
    // then fails as well.
    ASSERT_TRUE(W);
    W->FormShow();
    W->LoadingTimerTimer();
    EXPECT_EQ(W->Pages->currentIndex(), 1);
    TBatchRenameTab &T = *W->RenameTab;
    Listed = Names(T.InputList->Root());
    T.NameEdit->setEditText("N#");
    T.OnShowDialog = [](TBatchRenameDialog &Dialog) { Dialog.Timer1Timer(); };
    T.BntStartClick(false);
  });
  QAction *F4 = Win->MenuItem("BatchRenameSelectedImages1");
  MouseOverMenuBar(*Win);
  ASSERT_TRUE(F4->isEnabled());
  F4->trigger();
  // The video was among the names to select, yet only the two images reach the input list.
  EXPECT_EQ(Listed, (QStringList{"a.jpg", "b.png"}));
  // The refresh the run asked for opens the folder again from the frame's timer.
  if (Fr->FolderChangedTimer->Enabled())
    Fr->Rooms().Nav().FolderChangedTimerTimer();
  Fr->Rooms().ThumbLink().WaitForThumbThread();
  QStringList Now;
  for (int Row = 0; Row < M->Count(); ++Row)
    Now << M->Record(Row)->FileName;
  Now.sort();
  // The number runs on over different extensions, and c.jpg, which was not selected, keeps its
  // name.
  EXPECT_EQ(Now, (QStringList{"N1.jpg", "N2.png", "c.jpg"}));
}

// When the run ends, the source list behind its window already shows the files as they are now.
TEST(RenamePage, TheSourceListShowsTheNewNamesWhenTheRunEnds) {
  TRenameFixture F;
  F.File(QStringLiteral("a.jpg"));
  F.File(QStringLiteral("b.jpg"));
  TPage P;
  TBatchRenameTab &T = *P.Page;
  // Opened before the run, so the list holds the old names and has to be refreshed to pass.
  T.OpenSourceFolder(F.Dir.path());
  T.AddPaths({F.Path(QStringLiteral("a.jpg")), F.Path(QStringLiteral("b.jpg"))}, 0);
  T.NameEdit->setEditText(QStringLiteral("N#"));
  P.Window.show();
  QStringList Listed;
  T.OnShowDialog = [&](TBatchRenameDialog &D) {
    D.Timer1Timer();
    // Read while the run window is still up, so a refresh that came only after it closed would
    // fail here.
    for (TMyMCThumbnail *R : T.ShellList->Model()->Records())
      Listed << R->FileName;
  };
  TAnswers A(mrYes);
  T.BntStartClick(false);
  EXPECT_EQ(F.Names(), (QStringList{QStringLiteral("N1.jpg"), QStringLiteral("N2.jpg")}));
  EXPECT_EQ(Listed, (QStringList{QStringLiteral("N1.jpg"), QStringLiteral("N2.jpg")}));
}
