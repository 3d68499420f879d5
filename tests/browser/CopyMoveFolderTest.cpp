// The copy/move destination dialog (relative paths, creating a folder, the history kept in the
// settings, the C and M keys) and the question that the user may switch off.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "BrowserInputFixture.h"
#include "settings/ProgramSettings.h"
#include "browser/CopyMoveFolder.h"
#include "browser/MessageWithNoMorebox.h"
#include "browser/FolderNav.h"

using namespace browsertest;
using twtest::TempDir;

namespace {

// The dialog as the frame shows it, after its show and activation.
std::unique_ptr<TCopyMoveFolder> Shown(int Mode = 0) {
  // Needs a started main window, which becomes the parent. Mode and FileCount are set before
  // FormShow because the captions are made there.
  auto D = std::make_unique<TCopyMoveFolder>(MainWin);
  D->Mode = Mode;
  D->FileCount = 3;
  D->FormShow();
  D->FormActivate();
  return D;
}

// Sends the key straight to Target and returns once it is handled. Text matters as well as Key: a
// line edit inserts the event's text.
void Press(QWidget *Target, int Key, const QString &Text) {
  QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(Target, &Down);
}

} // namespace

TEST(CopyMoveFolder, RelativeNameIsTakenInTheOpenFolderAndCreatedOnRequestAndTildeIsHome) {
  TempDir D;
  twtest::WriteFile(D.file("plain.txt"), "x");
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  Fr->Rooms().Nav().GoToFolder(D.path());
  ASSERT_EQ(Fr->Rooms().Nav().CurrentFolder(), D.path() + '/');
  TMessages Messages;

  // The order of the rows matters. "sub/new" is refused first and must still be missing when the
  // second row agrees to create it. In the third row a plain file stands where a parent folder is
  // needed, so creation fails even after a yes. The fourth shows that blanks around a path are
  // dropped.
  struct {
    QString Typed;
    int Answer;
    QString Chosen; // empty: the dialog stays open
    bool Created;
    QString Message; // the last message's start
  } const Cases[] = {
      {"sub/new", mrNo, "", false, "Destination folder \""},
      {"sub/new", mrYes, D.file("sub/new"), true, "Destination folder \""},
      {"plain.txt/inner", mrYes, "", false, "Failed to create the folder."},
      {"  " + D.path() + "  ", mrYes, D.path(), false, ""},
      {"", mrOk, "", false, "Destination folder is not specified."},
      {"~", mrYes, QDir::homePath(), false, ""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Typed.toStdString());
    Messages.Shown.clear();
    Messages.Answer = C.Answer;
    auto Dlg = Shown();
    Dlg->FolderText->setText(C.Typed);
    Dlg->BntOKClick();
    EXPECT_EQ(Dlg->ChosenFolder, C.Chosen);
    EXPECT_EQ(Dlg->FolderCreated, C.Created);
    // The dialog may close as accepted only when it has a folder to hand over; otherwise it stays
    // open for another try.
    EXPECT_EQ(Dlg->result() == QDialog::Accepted, !C.Chosen.isEmpty());
    if (C.Message.isEmpty())
      EXPECT_TRUE(Messages.Shown.isEmpty());
    else
      EXPECT_TRUE(!Messages.Shown.isEmpty() && Messages.Shown.back().startsWith(C.Message));
  }
  // "No" created nothing; the file in the way was left alone.
  EXPECT_TRUE(QFileInfo(D.file("sub/new")).isDir());
  EXPECT_TRUE(QFileInfo(D.file("plain.txt")).isFile());
}

TEST(CopyMoveFolder, HistoryKeepsOneEntryPerFolderMostRecentFirstAndStores31) {
  TempDir D;
  auto Win = Browser();
  TProgramSettings &S = *Win->ProgramSettings();
  QStringList Folders;
  for (int I = 0; I < 40; ++I) {
    Folders << D.file(QStringLiteral("f%1").arg(I));
    QDir().mkpath(Folders.back());
  }
  {
    // The inner block destroys this dialog before the stored history is read, so the checks below
    // see what outlives it in the settings.
    TCopyMoveFolder Dlg(Win.get());
    for (const QString &F : Folders) {
      Dlg.FormShow();
      Dlg.FolderText->setText(F);
      Dlg.BntOKClick();
      ASSERT_EQ(Dlg.ChosenFolder, F);
    }
    // The same folder again, written with a trailing "/": one entry, at the top.
    Dlg.FormShow();
    Dlg.FolderText->setText(Folders[35] + '/');
    Dlg.BntOKClick();
    const QStringList H = Dlg.HistoryEntries();
    EXPECT_EQ(H.front(), Folders[35] + '/');
    EXPECT_EQ(H.count(Folders[35]), 0);
    // The dialog itself keeps all 40 entries; the limit shows only in the stored text.
    EXPECT_EQ(H.size(), 40);
  }
  const QStringList Stored = S.CopyMoveHistoryStringText.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(Stored.size(), TCopyMoveFolder::MaxHistory);
  EXPECT_EQ(Stored[0], Folders[35] + '/');
  EXPECT_EQ(Stored[1], Folders[39]);
  // Behind f35 at the top come f39 to f36 at 1 to 4, then f34 at 5. From there the index is 39
  // minus the folder number, so 30 holds f9, and f8 to f0 are not stored.
  EXPECT_EQ(Stored[30], Folders[9]);

  // A new dialog starts from the stored history and offers its first entry.
  TCopyMoveFolder Again(Win.get());
  Again.FormShow();
  Again.FormActivate();
  EXPECT_EQ(Again.HistoryEntries().size(), TCopyMoveFolder::MaxHistory);
  EXPECT_EQ(Again.FolderText->text(), Folders[35] + '/');
  EXPECT_TRUE(Again.BntClear->isEnabled());
  // Clearing asks first, so the answer must be in place before the click.
  TMessages Messages;
  Messages.Answer = mrYes;
  Again.BntClearClick();
  EXPECT_EQ(Again.HistoryEntries().size(), 0);
  EXPECT_FALSE(Again.BntClear->isEnabled());
}

TEST(CopyMoveFolder, CaptionsFollowModeAndCount) {
  auto Win = Browser();
  TCopyMoveFolder Dlg(Win.get());
  Dlg.FileCount = 3;
  Dlg.FormShow();
  EXPECT_EQ(Dlg.windowTitle(), "Copy 3 items to Folder");
  EXPECT_EQ(Dlg.BntOK->text(), "Copy (&C)");
  // The same dialog is shown again to prove that FormShow renews the captions. FileCount is still
  // 3, yet the title must use SingleName.
  Dlg.Mode = 1;
  Dlg.SingleName = "a.jpg";
  Dlg.FormShow();
  EXPECT_EQ(Dlg.windowTitle(), "Move \"a.jpg\" to Folder");
  EXPECT_EQ(Dlg.BntOK->text(), "Move (&M)");
}

TEST(CopyMoveFolder, ModeLetterConfirmsInAListButIsTypedInThePathField) {
  TempDir D;
  // The history is filled beforehand so that the dialog opens with a valid path and a single
  // letter is enough to confirm it.
  auto Win = Browser([&](TProgramSettings &S) { S.CopyMoveHistoryStringText = D.path() + "\r\n"; });
  struct {
    int Mode;
    int Key;
    const char *Text;
    bool InEdit;
    bool Confirms;
  } const Cases[] = {
      {0, Qt::Key_C, "c", false, true},  {1, Qt::Key_M, "m", false, true}, {0, Qt::Key_M, "m", false, false},
      {1, Qt::Key_C, "c", false, false}, {0, Qt::Key_C, "c", true, false}, {1, Qt::Key_M, "m", true, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text + std::to_string(C.Mode) + (C.InEdit ? " edit" : " list"));
    auto Dlg = Shown(C.Mode);
    ASSERT_EQ(Dlg->FolderText->text(), D.path());
    QWidget *Target = C.InEdit ? static_cast<QWidget *>(Dlg->FolderText) : Dlg->HisListView;
    Dlg->show();
    Dlg->activateWindow();
    Target->setFocus();
    // The focus must have arrived before the key is sent, since the letter's effect depends on
    // being in the list or in the path field.
    Settle(10, [&] { return Target->hasFocus(); });
    // Moves the cursor to the end and drops any selection; otherwise the typed letter could
    // replace the path instead of being added to it.
    if (C.InEdit)
      Dlg->FolderText->end(false);
    Press(Target, C.Key, C.Text);
    EXPECT_EQ(Dlg->ChosenFolder, C.Confirms ? D.path() : QString());
    if (C.InEdit) {
      EXPECT_EQ(Dlg->FolderText->text(), D.path() + C.Text);
    }
    Dlg->hide();
  }
}

// A tick counts only together with OK: the first row ticks and cancels, so the answer is no and
// the setting stays on. The second confirms without a tick, which also leaves it on. Kinds 1 to 3
// each have their own setting.
TEST(NoMoreBox, TickedBoxSwitchesTheQuestionOffOnlyWithOK) {
  auto Win = Browser();
  TMainFrame *Fr = Win->MainFrame();
  TProgramSettings &S = *Win->ProgramSettings();
  struct {
    int Kind;
    bool *Setting;
    bool Tick, Ok;
    bool Answer, AsksAfter;
  } const Cases[] = {
      {1, &S.ConfirmOnESCExit, true, false, false, true},
      {1, &S.ConfirmOnESCExit, false, true, true, true},
      {2, &S.ConfirmOnLosslessRotate, true, true, true, false},
      {3, &S.EmailAskConfirmation, true, true, true, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Kind);
    *C.Setting = true;
    QString Question;
    // The handler works the box in place of a user: it notes the question, sets the tick and
    // presses one of the two buttons.
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      auto *Box = qobject_cast<TMessageWithNoMorebox *>(D);
      ASSERT_TRUE(Box);
      Question = Box->Question->text();
      Box->ChkNoMore->setChecked(C.Tick);
      if (C.Ok)
        Box->BntOKClick();
      else
        Box->BntCancelClick();
    });
    EXPECT_EQ(Fr->AskWithNoMoreOption("Go on?", 0, C.Kind), C.Answer);
    EXPECT_EQ(Question, "Go on?");
    EXPECT_EQ(*C.Setting, C.AsksAfter);
    // Switched off: yes without the box.
    Forms.Shown.clear();
    // With the setting off, the second call must return yes by itself. Forms.Shown was emptied
    // just before, so any entry now would mean that the box came up again.
    if (!C.AsksAfter) {
      EXPECT_TRUE(Fr->AskWithNoMoreOption("Go on?", 0, C.Kind));
      EXPECT_TRUE(Forms.Shown.isEmpty());
    }
  }
  // Any other kind always asks; a tick switches nothing off.
  twtest::TModalForms Forms(mrCancel, [](QDialog *D) {
    auto *Box = qobject_cast<TMessageWithNoMorebox *>(D);
    Box->ChkNoMore->setChecked(true);
    Box->BntOKClick();
  });
  EXPECT_TRUE(Fr->AskWithNoMoreOption("Again?", 0, 0));
  EXPECT_TRUE(Fr->AskWithNoMoreOption("Again?", 0, 0));
  // Two calls, two boxes: the tick in the first did not silence the second.
  EXPECT_EQ(Forms.Shown.size(), 2);
}
