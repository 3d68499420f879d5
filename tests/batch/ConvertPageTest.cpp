// The convert page: the checks before a run (S06 to S10, a relative output folder), the
// output options' visibility, and adding from the source browser and by dropping.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QTest>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include "TestUtils.h"
#include <QTabWidget>

#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/OutputFormatOptions.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "settings/ResizerSettings.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/DropFileSource.h"
#include "platform/FileListMime.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// Answers every message box with the next answer (the last one repeats) and records the texts.
struct TAnswers {
  QStringList Shown;
  explicit TAnswers(std::vector<int> Answers = {mrOk}) {
    TMessager::SetAnswerHook([this, Answers](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      // The index is taken before the text is appended and stops at the last answer. With {mrYes,
      // mrOk} box one gets index 0 (mrYes), box two index 1 (mrOk) and box three min(2, 1) = 1,
      // mrOk again. The list must hold at least one answer, or size() - 1 wraps around.
      const size_t I = std::min(static_cast<size_t>(Shown.size()), Answers.size() - 1);
      Shown << Text;
      return Answers[I];
    });
  }
  // The hook captures this, so it has to go before the object does. It is set to null and not to
  // an earlier hook, so two TAnswers must not overlap; the tests put them in their own blocks or
  // loop passes for that.
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
};

// A real convert window whose tab has OnStartRun replaced, so a start that passes the checks ends
// as an entry in Runs. The callback captures this, so a TPage has to stay where it was built.
struct TPage {
  TBatchConvert Window{nullptr, nullptr};
  TBatchConvertTab *Page;
  std::vector<TConvertChoices> Runs;
  TPage() {
    Window.BuildConvertTab();
    Page = Window.ConvertTab;
    Page->OnStartRun = [this](TBatchConvertTab &, const TConvertChoices &C) { Runs.push_back(C); };
  }
};

} // namespace

// Runs the table of start conditions: a case either stops with its message and leaves Runs empty,
// or adds one run whose folder is compared with RunFolder. The temporary folder is shared by the
// cases, so what one of them creates is still there for the checks after the loop.
TEST(ConvertPage, StartChecksStopWithTheirMessageOrRunWithTheCheckedFolder) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("src/a.jpg"), "x"));
  ASSERT_TRUE(WriteFile(D.file("blocker"), "x"));
  struct {
    const char *Name;
    bool AddFile;
    bool Specify; // ChkSaveInSameFolder: an output folder is given
    QString Folder;
    bool Rename;
    const char *Template;
    std::vector<int> Answers;
    QString Message; // the first message's start, empty: none
    bool Runs;
    QString RunFolder;
    QString Last = {}; // the last message whole, when given
  } const Cases[] = {
      {"empty list", false, true, D.file("out"), false, "", {mrOk}, "Input List is empty.", false, {}},
      {"no folder", true, true, "  ", false, "", {mrOk}, "Output folder has not been specified.", false, {}},
      {"relative, not created", true, true, "rel", false, "", {mrNo}, "Output folder \"" + D.file("src/rel"), false,
       {}},
      {"relative, created", true, true, "rel2", false, "", {mrYes}, "Output folder \"" + D.file("src/rel2"), true,
       D.file("src/rel2")},
      {"~ is home", true, true, "~/home-out", false, "", {mrYes}, "Output folder \"" + QDir::homePath() + "/home-out",
       true, QDir::homePath() + "/home-out"},
      {"cannot create", true, true, D.file("blocker/x"), false, "", {mrYes, mrOk}, "Output folder", false, {},
       "Failed to create the folder.\nNot a directory."},
      {"a file, not a folder", true, true, D.file("blocker"), false, "", {mrYes, mrOk},
       "\"" + D.file("blocker") + "\" is a file, not a folder.", false, {}, "\"" + D.file("blocker") + "\" is a file, not a folder."},
      {"template without # or *", true, true, D.path(), true, "Image", {mrOk},
       "At least one # or a * should be used", false, {}},
      {"template with *", true, true, D.path(), true, "*_tn", {mrOk}, "", true, D.path()},
      {"beside the sources", true, false, "", true, "#", {mrOk}, "", true, ""},
  };
  for (const auto &C : Cases) {
    TPage P;
    // The opened source folder is the base for a relative output folder: "rel" is expected in the
    // question as src/rel under the temporary folder, not under the working directory of the test.
    P.Page->OpenSourceFolder(D.file("src"));
    if (C.AddFile)
      P.Page->InputList->AddPaths(nullptr, {D.file("src/a.jpg")});
    P.Page->ChkSaveInSameFolder->setChecked(C.Specify);
    P.Page->OutputFolder->setText(C.Folder);
    P.Page->ChkRename->setChecked(C.Rename);
    P.Page->NameEdit->setEditText(QString::fromLatin1(C.Template));
    // Declared after the page, so it is destroyed first and the hook is gone before the window
    // closes. It has to stand before BntStartClick(), which may open its boxes during the call.
    TAnswers Answers(C.Answers);
    P.Page->BntStartClick();
    // value(0) gives an empty string when no box came up. For a case without a message left(0) is
    // compared with "", which holds even if a box did appear; the next check, on whether Shown is
    // empty, is the one that catches an unexpected box.
    EXPECT_EQ(Answers.Shown.value(0).left(C.Message.size()), C.Message) << C.Name;
    EXPECT_EQ(Answers.Shown.isEmpty(), C.Message.isEmpty()) << C.Name;
    if (!C.Last.isEmpty()) {
      EXPECT_EQ(Answers.Shown.value(Answers.Shown.size() - 1), C.Last) << C.Name;
    }
    // An assertion, because Runs[0] is read below and would be out of range without a run. When it
    // fails the remaining cases are not tried.
    ASSERT_EQ(P.Runs.size(), C.Runs ? 1u : 0u) << C.Name;
    if (C.Runs) {
      EXPECT_EQ(P.Runs[0].OutputFolder, C.RunFolder) << C.Name;
      EXPECT_EQ(P.Runs[0].SaveInSourceFolder, !C.Specify) << C.Name;
      EXPECT_EQ(P.Runs[0].UseRename, C.Rename) << C.Name;
    }
  }
  // The disk has to agree with the answers: No left src/rel unmade, Yes made src/rel2, and the
  // file in the way still holds its "x" after two cases tried to use it as a folder or as a parent
  // folder.
  EXPECT_FALSE(QDir(D.file("src/rel")).exists());
  EXPECT_TRUE(QDir(D.file("src/rel2")).exists());
  EXPECT_EQ(ReadFile(D.file("blocker")), "x");
}

TEST(ConvertPage, CreatingTheOutputFolderIsReportedToTheWindowAndShownInTheBox) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), "x"));
  TPage P;
  P.Page->OpenSourceFolder(D.path());
  P.Page->InputList->AddPaths(nullptr, {D.file("a.jpg")});
  P.Page->ChkSaveInSameFolder->setChecked(true);
  // Two missing levels in one relative path: both have to be made, and the box then shows the
  // absolute path in place of the typed text.
  P.Page->OutputFolder->setText("new/deeper");
  TAnswers Answers({mrYes});
  P.Page->BntStartClick();
  EXPECT_TRUE(P.Window.FoldersCreated);
  EXPECT_EQ(P.Page->OutputFolder->text(), D.file("new/deeper"));
  EXPECT_TRUE(QDir(D.file("new/deeper")).exists());
}

TEST(ConvertPage, OutputOptionsShowWhatTheirChoicesNeed) {
  TPage P;
  TBatchConvertTab &T = *P.Page;
  T.ChkSaveInSameFolder->setChecked(false);
  // setChecked() does not emit clicked(), so the test calls the click handler itself. The results
  // are read with isHidden(), which reports the widget's own hidden state; isVisible() would be
  // false throughout because the window is not shown here.
  T.ChkSaveInSameFolderClick();
  EXPECT_TRUE(T.OutputFolder->isHidden());
  EXPECT_FALSE(T.OriFolderTips->isHidden());
  T.ChkSaveInSameFolder->setChecked(true);
  T.ChkSaveInSameFolderClick();
  EXPECT_FALSE(T.OutputFolder->isHidden());
  EXPECT_TRUE(T.OriFolderTips->isHidden());

  T.ChkRename->setChecked(false);
  T.ChkRenameClick();
  EXPECT_TRUE(T.NameEdit->isHidden());
  EXPECT_TRUE(T.StartFromNO->isHidden());
  T.ChkRename->setChecked(true);
  T.ChkRenameClick();
  // A template with "*" but no "#" has no counter, so the start number stays hidden; "Img##" below
  // brings it up. No handler is called after setEditText(), so the change of text alone has to
  // update the field.
  T.NameEdit->setEditText("*_tn");
  EXPECT_FALSE(T.NameEdit->isHidden());
  EXPECT_TRUE(T.StartFromNO->isHidden());
  T.NameEdit->setEditText("Img##");
  EXPECT_FALSE(T.StartFromNO->isHidden());

  // Folder structure and continuous numbering need folders in the list.
  EXPECT_TRUE(T.ChkFolderStructure->isHidden());
  EXPECT_TRUE(T.ContinueSN->isHidden());
  T.InputList->CreateFolder(nullptr);
  // The timer's handler is called directly, so the test needs no event loop to see the options
  // react to the new, still empty folder.
  T.DisplayFileNumberTimerTimer();
  EXPECT_FALSE(T.ChkFolderStructure->isHidden());
  EXPECT_FALSE(T.ContinueSN->isHidden());
  // "Advanced Options" shows while its box is ticked; the first tick makes the window on the
  // stored page. The conversion preview is not there yet.
  EXPECT_TRUE(T.skSkinButton3->isEnabled());
  T.ChkAdvancedOptions->setChecked(false);
  T.ChkAdvancedOptionsClick();
  EXPECT_TRUE(T.BntAdvancedOptions->isHidden());
  // Has to be set before the tick below, since the window picks its page when it is made. The 7 is
  // compared with the current tab index, so both count from 0.
  P.Window.Settings->AdvancedPageNo = 7;
  T.ChkAdvancedOptions->setChecked(true);
  T.ChkAdvancedOptionsClick();
  EXPECT_FALSE(T.BntAdvancedOptions->isHidden());
  ASSERT_NE(T.AdvancedOptionsWindow(), nullptr);
  EXPECT_EQ(T.AdvancedOptionsWindow()->Pages->currentIndex(), 7);
  EXPECT_EQ(T.AdvancedOptionsWindow()->FInfo, P.Window.Settings->AdvancedOptions());
  // "Settings" shows the chosen format's tab only.
  T.OutputFormat->setCurrentIndex(3);
  TOutputFormatOptions *F = T.OutputFormatOptions();
  F->ShowOnlyTab(T.OutputFormat->currentIndex());
  EXPECT_EQ(F->PageControl->currentIndex(), 3);
  EXPECT_TRUE(T.BntPreview->isEnabled());
}

TEST(ConvertPage, SourceBrowserAddsItsSelectionAndDropsAddFoldersFirst) {
  TempDir D;
  for (const char *F : {"src/a.jpg", "src/b.png", "src/c.txt", "src/sub/d.jpg", "drop/e.jpg", "drop/f.txt",
                        "drop/g/h.jpg"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  TPage P;
  TBatchConvertTab &T = *P.Page;
  T.OpenSourceFolder(D.file("src"));
  QStringList Listed;
  for (const TMyMCThumbnail *R : T.ShellList->Model()->Records())
    Listed << R->FileName;
  // The order is part of the check: the folder comes before the files although "sub" sorts after
  // "a.jpg" by name, and c.txt is left out because it is not an accepted image type.
  EXPECT_EQ(Listed, QStringList({"sub", "a.jpg", "b.png"}));
  EXPECT_EQ(T.SourceFileCount->text(), "1 Folders, 2 Files");

  {
    TAnswers Answers;
    T.BntAddClick(); // nothing selected
    EXPECT_EQ(Answers.Shown, QStringList({"No files or folders are selected in the \"Source\" list."}));
  }
  T.BntAddAllClick();
  // Three files come from two at the top, a.jpg and b.png, plus d.jpg inside sub: the counts go
  // down into folders.
  EXPECT_EQ(T.FileCount(), 3);
  EXPECT_EQ(T.FolderCount(), 1);
  EXPECT_EQ(T.LabelFileNumber->text(), "3 Files");

  // Adding again asks S01 per name; No keeps the old entries.
  {
    // One answer serves the three questions because the last one repeats. The questions are asked
    // for the top-level names sub, a.jpg and b.png, not for d.jpg within sub.
    TAnswers Answers({mrNo});
    T.BntAddAllClick();
    EXPECT_EQ(Answers.Shown.size(), 3);
    EXPECT_EQ(Answers.Shown.value(0), "\"sub\" is already in the Input List, replace ?");
    EXPECT_EQ(T.FileCount(), 3);
  }

  // A drop onto the top level: folders first, then accepted files only.
  T.ClearInputList();
  // Given as file, text file, folder; DropList must hold g and then e.jpg, with f.txt gone. The
  // list is checked before the timer's handler runs, the tree after it. The final count of 2 is
  // e.jpg and the h.jpg found inside g.
  T.DropFileTargetDrop({D.file("drop/e.jpg"), D.file("drop/f.txt"), D.file("drop/g")}, nullptr);
  EXPECT_EQ(T.DropList, QStringList({D.file("drop/g"), D.file("drop/e.jpg")}));
  T.HandleDropTimerTimer();
  QStringList Top;
  for (int I = 0; I < T.InputList->Root()->Count(); ++I)
    Top << T.InputList->Root()->Child(I)->Entry.Name;
  EXPECT_EQ(Top, QStringList({"g", "e.jpg"}));
  EXPECT_EQ(T.FileCount(), 2);
}

// The source list: Enter opens a folder item as a double click does; a drag of its selection
// onto the input list adds it there.
TEST(ConvertPage, SourceListEnterOpensAFolderAndItsDragFillsTheInputList) {
  TempDir D;
  for (const char *F : {"src/a.jpg", "src/b.png", "src/sub/d.jpg"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  TPage P;
  TBatchConvertTab &T = *P.Page;
  // The mouse positions further down come from the list's row rectangles, so the window is shown
  // to give the view a real layout.
  P.Window.show();
  T.OpenSourceFolder(D.file("src"));
  ASSERT_EQ(T.ShellList->Model()->Record(0)->FileName, "sub");
  QAbstractItemView *View = T.ShellList->ActiveView();
  T.ShellList->SetCurrentRow(0, true);
  QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(View, &Enter);
  EXPECT_EQ(T.SourceFolderPath(), D.file("src/sub") + "/");
  // Enter has moved the list into src/sub, so the source folder is opened again; row 0 is then sub
  // and row 1 a.jpg, the row the drag below takes hold of.
  T.OpenSourceFolder(D.file("src"));

  // Press on a.jpg, move past the drag distance; the drag is dropped onto the input list.
  QStringList Dragged;
  // Stands in for running the drag, which would wait for a real pointer. The paths are copied out
  // of the mime data at once because the data belongs to the QDrag. The enter event goes first, as
  // in a real drag, and the return value is the action the drop accepted, or IgnoreAction.
  T.SourceDrag->DragRunner = [&](QDrag &Drag) {
    Dragged = ReadFileList(*Drag.mimeData()).Paths;
    QWidget *Port = T.TreeView->viewport();
    const QPoint Where(10, 10);
    QDragEnterEvent In(Where, Qt::CopyAction | Qt::MoveAction, Drag.mimeData(), Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(Port, &In);
    QDropEvent Drop(QPointF(Where), Qt::CopyAction | Qt::MoveAction, Drag.mimeData(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(Port, &Drop);
    return Drop.isAccepted() ? Drop.dropAction() : Qt::IgnoreAction;
  };
  QWidget *Port = T.ShellList->ActiveView()->viewport();
  const QPoint At = T.ShellList->RowRect(1).center();
  // Button is the one that caused the event and Buttons those held down at that moment. They
  // differ for a move (no button, left held) and for a release (left button, none held), and drag
  // detection depends on the held ones.
  auto Mouse = [&](QEvent::Type Type, QPoint Point, Qt::MouseButtons Buttons, Qt::MouseButton Button) {
    QMouseEvent E(Type, QPointF(Point), QPointF(Port->mapToGlobal(Point)), Button, Buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(Port, &E);
  };
  Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  // The press alone must not start a drag. With a start distance of 10 pixels this moves 12 to the
  // right, just past the limit and still on the same height as the row.
  Mouse(QEvent::MouseMove, At + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton,
        Qt::NoButton);
  Mouse(QEvent::MouseButtonRelease, At, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Dragged, QStringList{D.file("src/a.jpg")});
  // The files need not be in the list when the drop event returns, so the wait keeps the event
  // loop going until the count rises, for at most 30 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return T.FileCount() > 0; }, 30000)) << "the drop added nothing";
  ASSERT_EQ(T.InputList->Root()->Count(), 1);
  EXPECT_EQ(T.InputList->Root()->Child(0)->Entry.Path, D.file("src/a.jpg"));
}

TEST(ConvertPage, PreviewsAndThumbnailsComeFromTheWorkerAndStalePicturesAreDropped) {
  TempDir D;
  ASSERT_TRUE(QImage(QSize(40, 30), QImage::Format_RGB32).save(D.file("wide.png")));
  {
    // The two pictures differ in both dimensions, 40 x 30 and 20 x 50, so the size text alone
    // tells which of them a view is showing.
    QImage Tall(QSize(20, 50), QImage::Format_RGB32);
    Tall.fill(Qt::red);
    ASSERT_TRUE(Tall.save(D.file("tall.png")));
  }
  TPage P;
  TBatchConvertTab &T = *P.Page;
  // The order matters: first the worker is waited for, then the results it queued for this thread
  // are delivered. The other way round the events would be processed before the picture exists.
  const auto Settle = [&T] {
    T.WaitForPreviews();
    QCoreApplication::processEvents();
  };
  T.ChkPreview->setChecked(true);
  ASSERT_TRUE(T.ShowPreview(D.file("wide.png"), 1));
  Settle();
  EXPECT_EQ(T.FileInfo1->text(), "40 x 30");
  EXPECT_FALSE(T.FileInfo2->text().isEmpty());
  EXPECT_FALSE(T.ThumbIOView1->pixmap().isNull());

  // The selection moves on before the first picture arrives: only the last one is shown.
  T.ShowPreview(D.file("wide.png"), 2);
  // There is no Settle() between the two calls, so the result for wide.png is still outstanding
  // when tall.png is asked for. Whatever order they finish in, the text must end as "20 x 50".
  T.ShowPreview(D.file("tall.png"), 1);
  Settle();
  EXPECT_EQ(T.FileInfo1->text(), "20 x 50");
  EXPECT_TRUE(T.ThumbIOView2->isHidden());
  // Another file shows once its picture arrives; the file a view showed last comes back at once.
  T.ShowPreview(D.file("wide.png"), 2);
  // Read before Settle() on purpose: the old text stays until the new picture is there. For
  // tall.png below there is no Settle() either, yet its text must be right immediately, which
  // proves that it was kept.
  EXPECT_EQ(T.FileInfo1->text(), "20 x 50");
  Settle();
  EXPECT_EQ(T.FileInfo1->text(), "40 x 30");
  T.ShowPreview(D.file("tall.png"), 1);
  EXPECT_EQ(T.FileInfo1->text(), "20 x 50");
  T.ChkPreview->setChecked(false);
  EXPECT_FALSE(T.ShowPreview(D.file("wide.png"), 1));

  // The thumbnail view makes the source files' thumbnails.
  T.OpenSourceFolder(D.path());
  T.TumbnailsButton->click();
  Settle();
  for (const TMyMCThumbnail *R : T.ShellList->Model()->Records()) {
    EXPECT_TRUE(R->ThumbReady) << R->FileName.toStdString();
    EXPECT_TRUE(R->HasThumbnail()) << R->FileName.toStdString();
  }
  // Records are sorted by name, so tall.png comes before wide.png. The 50 is the height of the
  // source image, filled in together with the thumbnail.
  EXPECT_EQ(T.ShellList->Model()->Record(0)->ImageHeight, 50); // tall.png
}
