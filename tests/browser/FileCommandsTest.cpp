// The browser's file commands on temporary trees: deleting by route, copying and moving to a
// chosen folder (a copy beside the original, the question on an existing name), renaming in
// place, pasting our own and other programs' files, and the tree's commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <QUrl>

#include "BrowserFixture.h"
#include "ViewerProbe.h"
#include "BrowserInputFixture.h"
#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "app/RenameFileWindow.h"
#include "browser/CopyMoveFolder.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Clipboard.h"
#include "platform/DesktopBackend.h"
#include "platform/ShellLister.h"
#include "platform/base/Timer.h"
#include "browser/FolderNav.h"

using namespace browsertest;
using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Selects exactly the given names, which must be spelled as browsertest::Names returns them. A
// failed ASSERT_GE leaves only this helper, so the calling test goes on with a partial selection.
void SelectNames(TMainFrame &Fr, const QStringList &Names) {
  // Rows are added to the selection one at a time below, so what an earlier step left selected has
  // to go first.
  Fr.Rooms().List().DeselectAllItems();
  for (const QString &N : Names) {
    const int Row = browsertest::Names(Fr).indexOf(N);
    ASSERT_GE(Row, 0) << N.toStdString();
    Fr.ListView->SetCurrentRow(Row, false);
    Fr.ListView->SelectRow(Row, true);
  }
}

// The listed names once the list has caught up with the disk (the rescan after a file command
// waits while thumbnails are made).
QStringList ListedSoon(TMainFrame &Fr, const QStringList &Expected) {
  // The names are read again after the wait, so when it runs out the caller's comparison prints
  // the list as it really is.
  Settle(0, [&] { return browsertest::Names(Fr) == Expected; });
  return browsertest::Names(Fr);
}

// The copy/move dialog answered with Folder (OK), or cancelled when Folder is empty.
twtest::TModalForms ChooseFolder(const QString &Folder, QStringList *Titles = nullptr) {
  // The handler runs after this function has returned, so Folder is captured by value. Titles is
  // captured as a pointer, and the list it points to has to outlive the returned object.
  return twtest::TModalForms(mrCancel, [Folder, Titles](QDialog *D) {
    auto *Dlg = qobject_cast<TCopyMoveFolder *>(D);
    ASSERT_TRUE(Dlg);
    Dlg->FormShow();
    if (Titles)
      *Titles << Dlg->windowTitle();
    // Leaving without BntOKClick keeps the mrCancel given above as the dialog's result. The title
    // has been noted by then, so a cancelled dialog is recorded too.
    if (Folder.isEmpty())
      return;
    Dlg->FolderText->setText(Folder);
    Dlg->BntOKClick();
  });
}

// The rename dialog answered with Name.
twtest::TModalForms RenameTo(const QString &Name) {
  // NewName is set directly and the dialog ends with OK, so names such as ".." reach the rename
  // command itself.
  return twtest::TModalForms(mrOk, [Name](QDialog *D) {
    auto *Dlg = qobject_cast<TRenameFileWindow *>(D);
    ASSERT_TRUE(Dlg);
    Dlg->NewName = Name;
  });
}

} // namespace

// The cases cover a single file, 49 and 50 files, and a folder alone. Each must remove exactly
// what was selected and leave the controls enabled, with no operation marked as running.
TEST(FileCommands, DeleteTakesFoldersAndLongListsThroughTheVerbAndIgnoresASecondStart) {
  struct {
    int Files;
    bool Folder;
  } const Cases[] = {{1, false}, {49, false}, {50, false}, {0, true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Files);
    TempDir D;
    QStringList Names;
    for (int I = 0; I < C.Files; ++I)
      Names << QStringLiteral("f%1.jpg").arg(I, 2, 10, QLatin1Char('0'));
    if (C.Folder)
      Names << "album/";
    MakeEntries(D.path(), Names);
    // This file is never selected. It must survive each case and be the one name left in the list.
    WriteFile(D.file("keep.jpg"), "k");
    auto Win = Browser([](TProgramSettings &S) { S.SingleFileDeletion = 1; });
    TMainFrame *Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(D.path());
    // The extra one is "keep.jpg". Stopping here on a short list avoids selecting rows that are
    // not there.
    ASSERT_EQ(browsertest::Names(*Fr).size(), Names.size() + 1);
    QStringList Listed;
    // The closing slash tells MakeEntries to make a folder, but the list and the path checks use
    // the bare name: "album/" becomes "album".
    for (const QString &N : Names)
      Listed << (N.endsWith('/') ? N.chopped(1) : N);
    SelectNames(*Fr, Listed);
    int Questions = 0, Nested = 0;
    // The hook runs inside the first delete, which is the only moment a second one can overlap it.
    // If the nested call did ask, Questions would rise to 2 and Nested would keep that value. The
    // test for the first question stops the hook from starting further deletes.
    TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
      ++Questions;
      // A second delete while this one runs starts nothing.
      if (Questions == 1) {
        Fr->Rooms().Files().DeleteSelectedFiles(false);
        Nested = Questions;
      }
      return mrYes;
    });
    Fr->Rooms().Files().DeleteSelectedFiles(false);
    // The hook holds references to locals of this round, so it has to be removed before they go
    // out of scope.
    TMessager::SetAnswerHook(nullptr);
    for (const QString &N : Listed)
      EXPECT_FALSE(QFileInfo::exists(D.file(N))) << N.toStdString();
    EXPECT_TRUE(QFileInfo::exists(D.file("keep.jpg")));
    EXPECT_EQ(ListedSoon(*Fr, QStringList({"keep.jpg"})), QStringList({"keep.jpg"}));
    // One file in mode 1 goes without a question; the others ask once.
    EXPECT_EQ(Questions, C.Files == 1 && !C.Folder ? 0 : 1);
    // Nested was copied right after the inner call. Both are 1 when a question came up, and both
    // are 0 for the single file, where the hook never ran.
    EXPECT_EQ(Nested, Questions);
    EXPECT_FALSE(Fr->Rooms().Files().FileOperationRunning());
    EXPECT_TRUE(Fr->FControlsEnabled);
  }
}

TEST(FileCommands, CopyIntoItsOwnFolderMakesADuplicateAndMoveGoesToTheChosenFolder) {
  TempDir D, Other;
  WriteFile(D.file("a.jpg"), "aaaa");
  WriteFile(D.file("b.jpg"), "bb");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  TMessages Messages;

  SelectNames(*Fr, {"a.jpg"});
  QStringList Titles;
  {
    // Forms lives in its own block, so this answer is gone before the next dialog gets another
    // one.
    auto Forms = ChooseFolder(D.path(), &Titles);
    Fr->Rooms().Files().Context_CopyToClick();
  }
  // A single item is named in the title, while several are only counted, as the move below shows.
  EXPECT_EQ(Titles, QStringList({"Copy \"a.jpg\" to Folder"}));
  // The target is the source folder, so the copy gets a free name and the original keeps its own.
  EXPECT_EQ(ReadFile(D.file("a (2).jpg")), "aaaa");
  Settle(0, [&] { return browsertest::Names(*Fr).contains("a (2).jpg"); });
  EXPECT_TRUE(browsertest::Names(*Fr).contains("a (2).jpg"));

  SelectNames(*Fr, {"a.jpg", "b.jpg"});
  // The handler appends to the list, so the first title would otherwise still be in it.
  Titles.clear();
  {
    auto Forms = ChooseFolder(Other.path(), &Titles);
    Fr->Rooms().Files().Context_MoveToClick();
  }
  EXPECT_EQ(Titles, QStringList({"Move 2 items to Folder"}));
  EXPECT_EQ(ReadFile(Other.file("a.jpg")), "aaaa");
  EXPECT_EQ(ReadFile(Other.file("b.jpg")), "bb");
  EXPECT_FALSE(QFileInfo::exists(D.file("a.jpg")));
  // Only the duplicate was not selected for the move, so it alone stays in the list.
  EXPECT_EQ(ListedSoon(*Fr, QStringList({"a (2).jpg"})), QStringList({"a (2).jpg"}));

  // Cancelled: nothing moves.
  SelectNames(*Fr, {"a (2).jpg"});
  {
    auto Forms = ChooseFolder(QString());
    Fr->Rooms().Files().Context_MoveToClick();
  }
  EXPECT_TRUE(QFileInfo::exists(D.file("a (2).jpg")));
  EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.join('|').toStdString();
  EXPECT_FALSE(Fr->Rooms().Files().FileOperationRunning());
}

TEST(FileCommands, CopyOntoAnExistingNameAsksAndNoKeepsTheOldFile) {
  TempDir D, Other;
  WriteFile(D.file("a.jpg"), "new");
  WriteFile(D.file("b.jpg"), "new-b");
  WriteFile(Other.file("a.jpg"), "old");
  WriteFile(Other.file("b.jpg"), "old-b");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  // The order matters because all cases share one target folder. The three refusals come first and
  // leave "old" in place; mrYes comes last, as it replaces "a.jpg" with "new".
  struct {
    QStringList Names;
    int Answer;
    QByteArray A, B;
  } const Cases[] = {
      {{"a.jpg"}, mrNo, "old", "old-b"},
      {{"a.jpg", "b.jpg"}, mrCancel, "old", "old-b"},
      {{"a.jpg", "b.jpg"}, mrNoToAll, "old", "old-b"},
      {{"a.jpg"}, mrYes, "new", "old-b"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Answer);
    TMessages Messages;
    // The same answer is given to each question of the round, so the two-file cases check that
    // neither file is replaced.
    Messages.Answer = C.Answer;
    SelectNames(*Fr, C.Names);
    auto Forms = ChooseFolder(Other.path());
    Fr->Rooms().Files().Context_CopyToClick();
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(Messages.Shown.isEmpty());
    EXPECT_TRUE(Messages.Shown.front().contains("a.jpg"));
    EXPECT_EQ(ReadFile(Other.file("a.jpg")), C.A);
    EXPECT_EQ(ReadFile(Other.file("b.jpg")), C.B);
  }
  // After four rounds the target holds just the two names, so no numbered duplicates and no hidden
  // temporary files were left by refused or finished copies.
  EXPECT_EQ(QDir(Other.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.jpg", "b.jpg"}));
}

TEST(FileCommands, RenameRefusesPathsAndExistingNamesAndFollowsTheShownFile) {
  TempDir D;
  WriteFile(D.file("a.jpg"), "a");
  WriteFile(D.file("b.jpg"), "b");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  const QString Failed =
      QStringLiteral("Failed to rename the file or folder.\nA name cannot hold \"/\", and cannot be \".\" or \"..\".");
  // Each case has to leave both files and the list as they were, including the first one, where
  // the new name equals the old and no message appears.
  struct {
    QString Name;
    QString Message; // empty: renamed without a word
  } const Cases[] = {{"a.jpg", ""},
                     {"x/y.jpg", Failed},
                     {"..", Failed},
                     {"b.jpg", "Cannot rename \"a.jpg\" to \"b.jpg\": the name is taken. A file or folder named "
                               "\"b.jpg\" is already there."}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name.toStdString());
    TMessages Messages;
    SelectNames(*Fr, {"a.jpg"});
    auto Forms = RenameTo(C.Name);
    // Calls the timer's handler directly, so the rename dialog opens at once without waiting for
    // the timer.
    Fr->Rooms().Files().ListViewEditTimerTimer();
    EXPECT_EQ(Forms.Shown, QStringList({"RenameFileWindow"}));
    EXPECT_EQ(Messages.Shown, C.Message.isEmpty() ? QStringList() : QStringList({C.Message}));
    EXPECT_EQ(ReadFile(D.file("a.jpg")), "a");
    EXPECT_EQ(ReadFile(D.file("b.jpg")), "b");
    EXPECT_EQ(browsertest::Names(*Fr), QStringList({"a.jpg", "b.jpg"}));
  }

  // The shown file keeps being shown under its new name.
  SelectNames(*Fr, {"a.jpg"});
  // Makes the file about to be renamed the shown one, so that GetCurrentFile can be checked for
  // the new path afterwards.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = D.file("a.jpg");
  {
    auto Forms = RenameTo("c.jpg");
    Fr->Rooms().Files().ListViewEditTimerTimer();
  }
  EXPECT_EQ(ReadFile(D.file("c.jpg")), "a");
  EXPECT_EQ(Fr->GetCurrentFile(), D.file("c.jpg"));
  EXPECT_TRUE(browsertest::Names(*Fr).contains("c.jpg"));
  // The rename must leave no state behind: the frame is not busy and the folder timer's tag is
  // back at 0.
  EXPECT_FALSE(Fr->FBusy);
  EXPECT_EQ(Fr->FolderChangedTimer->Tag(), 0);
}

TEST(FileCommands, PasteTakesOurCopyAndCutAndOtherProgramsFileLists) {
  TempDir Src, Dst;
  WriteFile(Src.file("a.jpg"), "a");
  WriteFile(Src.file("b.jpg"), "b");
  WriteFile(Src.file("c.jpg"), "c");
  // The clipboard is shared by the whole process, so content left by an earlier test would make
  // the first PasteOffered check fail.
  Clipboard()->Clear();
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  TMessages Messages;
  Fr->Rooms().Nav().GoToFolder(Src.path());

  // Whether paste is enabled is worked out when a menu pops up, so both pop-up handlers run before
  // the actions are read. The file menu and the folder menu have to agree, and one of them gives
  // the result.
  const auto PasteOffered = [&] {
    Fr->Rooms().Files().FileContextMenuPopup();
    Fr->Rooms().Files().Folder_MenuPopup();
    const QAction *Context_Paste = Fr->findChild<QAction *>(QStringLiteral("Context_Paste"));
    EXPECT_EQ(Context_Paste->isEnabled(), Fr->findChild<QAction *>(QStringLiteral("Folder_Paste"))->isEnabled());
    return Context_Paste->isEnabled();
  };
  EXPECT_FALSE(PasteOffered());
  SelectNames(*Fr, {"a.jpg"});
  Fr->Rooms().Files().CopyFilesToClipboard();
  EXPECT_TRUE(PasteOffered());
  // Paste goes into the current folder, so the browser has to move to the target between the copy
  // and the paste.
  Fr->Rooms().Nav().GoToFolder(Dst.path());
  Fr->Rooms().Files().PasteFilesFromClipboard();
  EXPECT_EQ(ReadFile(Dst.file("a.jpg")), "a");
  EXPECT_TRUE(QFileInfo::exists(Src.file("a.jpg")));
  EXPECT_TRUE(PasteOffered()); // a copy stays on the clipboard

  Fr->Rooms().Nav().GoToFolder(Src.path());
  SelectNames(*Fr, {"b.jpg"});
  Fr->Rooms().Files().CutFilesToClipboard();
  Fr->Rooms().Nav().GoToFolder(Dst.path());
  Fr->Rooms().Files().PasteFilesFromClipboard();
  EXPECT_EQ(ReadFile(Dst.file("b.jpg")), "b");
  // Unlike the copy above, a cut file leaves its source folder, and only at the paste.
  EXPECT_FALSE(QFileInfo::exists(Src.file("b.jpg")));
  EXPECT_FALSE(PasteOffered()); // a cut is pasted once

  auto *Foreign = new QMimeData;
  Foreign->setUrls({QUrl::fromLocalFile(Src.file("c.jpg"))});
  // The system clipboard takes ownership of Foreign, so it is not deleted here. It holds nothing
  // but a file URL, as another program would offer it.
  QGuiApplication::clipboard()->setMimeData(Foreign);
  EXPECT_TRUE(PasteOffered());
  Fr->Rooms().Files().PasteFilesFromClipboard();
  EXPECT_EQ(ReadFile(Dst.file("c.jpg")), "c");
  EXPECT_EQ(ListedSoon(*Fr, QStringList({"a.jpg", "b.jpg", "c.jpg"})), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.join('|').toStdString();
  EXPECT_FALSE(Fr->Rooms().Files().FileOperationRunning());
  // Empties the clipboard again, so its URL into a temporary folder does not reach a later test.
  Clipboard()->Clear();
}

namespace {

// Stands in for the desktop's file manager: it notes the paths of each call and reports success or
// failure as Answers says.
class TFakeFileManager : public TDesktopBackend {
public:
  bool Answers = false;
  QList<QStringList> Asked;

protected:
  bool CallFileManager(const QString &, const QStringList &Paths) override {
    Asked << Paths;
    return Answers;
  }
};

} // namespace

TEST(FileCommands, PropertiesGoToTheFileManagerOrSayNoneAnswered) {
  TempDir D;
  WriteFile(D.file("a.jpg"), "a");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  auto Owned = std::make_unique<TFakeFileManager>();
  // Kept because the unique_ptr is moved away on the next line. The pointer must not be used after
  // the backend is reset at the end of the test.
  TFakeFileManager *Fake = Owned.get();
  SetDesktopBackend(std::move(Owned));
  for (const bool Answers : {true, false}) {
    TMessages Messages;
    Fake->Answers = Answers;
    Fake->Asked.clear();
    SelectNames(*Fr, {"a.jpg"});
    Fr->Rooms().Files().Context_FileProperityClick();
    Fr->Rooms().Files().Folder_PropertiesClick();
    // An assertion rather than an expectation, since the next two lines index entries 0 and 1.
    ASSERT_EQ(Fake->Asked.size(), 2);
    EXPECT_EQ(Fake->Asked[0], QStringList({D.file("a.jpg")}));
    // The folder command asks for the current folder, although "a.jpg" is still selected.
    EXPECT_EQ(Fake->Asked[1], QStringList({D.path()}));
    // Both commands fail when the file manager does not answer, and each reports it, which makes
    // two messages.
    EXPECT_EQ(Messages.Shown.size(), Answers ? 0 : 2);
  }
  SetDesktopBackend(nullptr);
}

TEST(FileCommands, TreeCommandsCopyAndDeleteTheNodesFolder) {
  TempDir Root, Other;
  WriteFile(Root.file("album/x.jpg"), "x");
  WriteFile(Root.file("keep.jpg"), "k");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Root.path());
  TMessages Messages;
  Messages.Answer = mrYes;
  // The tree commands work on this context, not on the list's selection. It is set once and serves
  // both the copy and the delete that follows.
  Fr->Rooms().Nav().SetTreeContext(Root.file("album/"), false);
  {
    QStringList Titles;
    auto Forms = ChooseFolder(Other.path(), &Titles);
    Fr->Rooms().Files().Copytofolder2Click();
    EXPECT_EQ(Titles, QStringList({"Copy \"album\" to Folder"}));
  }
  EXPECT_EQ(ReadFile(Other.file("album/x.jpg")), "x");
  // The copy must leave the source whole, as the delete below needs it to still be there.
  EXPECT_TRUE(QFileInfo::exists(Root.file("album/x.jpg")));

  Fr->Rooms().Files().FolderTreeDeleteClick();
  EXPECT_FALSE(QFileInfo::exists(Root.file("album")));
  EXPECT_EQ(ListedSoon(*Fr, QStringList({"keep.jpg"})), QStringList({"keep.jpg"}));
  EXPECT_FALSE(Fr->Rooms().Files().FileOperationRunning());

  // The root of the file system is never copied or deleted from the tree.
  Fr->Rooms().Nav().SetTreeContext("/");
  Messages.Shown.clear();
  {
    // This answer would carry a copy through if the dialog opened, so an empty Shown proves that
    // the command stopped before it. The empty message list below shows that the delete did not
    // even ask.
    auto Forms = ChooseFolder(Other.path());
    Fr->Rooms().Files().FolderTreeDeleteClick();
    Fr->Rooms().Files().Copytofolder2Click();
    EXPECT_TRUE(Forms.Shown.isEmpty());
  }
  EXPECT_TRUE(Messages.Shown.isEmpty());
}

// A refresh while the tree's pop-up is open (the folder monitor's) frees the node it opened on:
// its commands go by the folder.
TEST(FileCommands, TreeCommandsOutliveARefreshWhileTheirMenuIsOpen) {
  TempDir Root, Other;
  WriteFile(Root.file("album/x.jpg"), "x");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(Root.path());
  TMessages Messages;
  Messages.Answer = mrYes;
  // Opens the pop-up on the album's node, checks that its folder was noted, then refreshes the
  // tree. A failed assertion in here leaves only the lambda, not the test.
  const auto PopUpOnAlbum = [&] {
    QTreeWidgetItem *Top = Fr->DirTree->NodeOfFolder(Root.path());
    ASSERT_TRUE(Top);
    // The parent is expanded before the album's node is looked up, as its position in the tree is
    // needed for the pop-up.
    Fr->DirTree->expandItem(Top);
    QTreeWidgetItem *Album = Fr->DirTree->NodeOfFolder(Root.file("album"));
    ASSERT_TRUE(Album);
    Fr->Rooms().Nav().TreePopupMenuPopup(Fr->DirTree->visualItemRect(Album).center());
    ASSERT_EQ(Fr->Rooms().Nav().TreeContextFolder(), Root.file("album/"));
    // Comes last because it frees the nodes: Top and Album must not be touched after this line.
    Fr->DirTree->RefreshAll();
  };
  PopUpOnAlbum();
  {
    auto Forms = ChooseFolder(Other.path());
    // Goes through the menu's action instead of calling the command, so the connection between the
    // two is tested as well.
    Fr->Copytofolder2->trigger();
  }
  EXPECT_EQ(ReadFile(Other.file("album/x.jpg")), "x");
  Fr->TreePopupMenu->hide();
  Fr->Rooms().Nav().GoToFolder(Root.path());
  // The delete needs a pop-up and a refresh of its own, or it would run on the context left by the
  // copy.
  PopUpOnAlbum();
  Fr->FolderTreeDelete->trigger();
  Fr->TreePopupMenu->hide();
  EXPECT_FALSE(QFileInfo::exists(Root.file("album")));
}
