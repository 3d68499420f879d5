/*
 * Drives the rename, about, donate, folder and input dialogs through their own handlers, edits and
 * key events, then reads result codes, texts and settings. Message boxes are answered by a hook
 * and modal dialogs by a helper or a timer, so no test waits for a user. Hooks and modes set here
 * apply to the whole process and are taken back before the test ends.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "MainWinTestUtils.h"
#include "DesktopRecorder.h"
#include "TestUtils.h"
#include "app/AboutWindow.h"
#include "app/DonateWindow.h"
#include "app/InputBox.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "app/RenameFileWindow.h"
#include "settings/StringCollection10.h"
#include "app/WebAddresses.h"
#include "controls/ShellFolderTree.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// Records the message boxes and answers Answer.
struct TMessages {
  QStringList Texts;
  explicit TMessages(int Answer = mrOk) {
    TMessager::SetAnswerHook([this, Answer](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Texts << Msg;
      return Answer;
    });
  }
  ~TMessages() { TMessager::SetAnswerHook(nullptr); }
};

// sendEvent delivers the key before it returns, so the caller can read the dialog's result on the
// next line.
void PressKey(QWidget *W, int Key) {
  QKeyEvent E(QEvent::KeyPress, Key, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &E);
}

} // namespace

TEST(RenameFileWindow, NewNamesOfAFile) {
  // clang-format off
  const struct {
    bool ShowExtension;
    const char *Typed;
    int Answer;             // to the S04 question
    const char *Messages;   // message numbers shown
    const char *NewName;    // empty: the window stays open
  } Cases[] = {
      {false, "holiday.png", mrYes, "", "holiday.png.jpg"}, // the typed suffix is part of the name
      {false, "holiday", mrYes, "", "holiday.jpg"},
      {true, "holiday", mrYes, "", "holiday.jpg"},
      {true, "photo.JPG", mrYes, "", "photo.JPG"},
      {true, "photo.xyz", mrYes, "3", ""},
      {true, "photo.png", mrNo, "4", ""},
      {true, "photo.png", mrYes, "4", "photo.png"},
      {true, "   ", mrYes, "1", ""},
      {true, ".jpg", mrYes, "", ".jpg"},                   // its only dot first: a main part
      {true, "a/b.jpg", mrYes, "7", ""},                    // would move the file
      {false, "..", mrYes, "7", ""},
  };
  // clang-format on
  auto Win = CreateMainWin();
  // Every case gets a new window, because the result code and NewName of a closed one would carry
  // over.
  for (const auto &C : Cases) {
    Win->ProgramSettings()->ShowExtensionInRename = C.ShowExtension;
    TRenameFileWindow W;
    W.OldName = W.NewName = QStringLiteral("photo.jpg");
    W.FormShow();
    EXPECT_EQ(W.newNameEdit->text(), C.ShowExtension ? "photo.jpg" : "photo");
    EXPECT_EQ(W.TypeText->text(), "File Name:");
    // Recording starts after FormShow, so only boxes raised by OK count. The hook goes away with M
    // at the end of each turn.
    TMessages M(C.Answer);
    W.newNameEdit->setText(QString::fromUtf8(C.Typed));
    W.BntOKClick();
    // Translates the texts back into their numbers, S01 to S07, in the order shown: the unknown
    // suffix of photo.xyz gives "3". A text that matches none of them adds nothing.
    QString Shown;
    for (const QString &T : M.Texts)
      for (int N = 1; N <= 7; ++N)
        if (T == W.MyStringCollection->property(QStringLiteral("S0%1").arg(N).toLatin1()).value<AnsiString>())
          Shown += QString::number(N);
    EXPECT_EQ(Shown, C.Messages) << C.Typed;
    const bool Closed = *C.NewName != 0;
    // A new QDialog already has the result Rejected, so a refused OK leaves that value in place.
    EXPECT_EQ(W.result(), Closed ? QDialog::Accepted : QDialog::Rejected) << C.Typed;
    EXPECT_EQ(W.NewName, Closed ? C.NewName : "photo.jpg") << C.Typed;
  }
}

TEST(RenameFileWindow, NulAndSlashInNamesAreRefused) {
  TRenameFileWindow W;
  W.OldName = W.NewName = QStringLiteral("photo.jpg");
  W.FormShow();
  TMessages M;
  // The NUL is added as a QChar because a plain C string would end there. It gets the same message
  // as a slash.
  W.newNameEdit->setText(QStringLiteral("a") + QChar(0) + QStringLiteral("b.jpg"));
  W.BntOKClick();
  EXPECT_EQ(M.Texts, QStringList({W.MyStringCollection->S07()}));
  EXPECT_EQ(W.NewName, "photo.jpg");
}

TEST(RenameFileWindow, ExtensionBoxAndFolders) {
  auto Win = CreateMainWin();
  Win->ProgramSettings()->ShowExtensionInRename = false;
  {
    TRenameFileWindow W;
    W.OldName = W.NewName = QStringLiteral("photo.jpg");
    W.FormShow();
    W.newNameEdit->setText(QStringLiteral("other"));
    W.ChkExtension->click(); // checked: the old extension goes on
    // Ticking the box appends the old name's extension to what was typed, and clearing it takes
    // the extension off again.
    EXPECT_EQ(W.newNameEdit->text(), "other.jpg");
    EXPECT_EQ(W.newNameEdit->selectedText(), "other.jpg");
    W.ChkExtension->click();
    EXPECT_EQ(W.newNameEdit->text(), "other");
    W.newNameEdit->clear();
    W.ChkExtension->click();
    // With nothing typed there is no main part to extend, so the whole old name comes back.
    EXPECT_EQ(W.newNameEdit->text(), "photo.jpg");
    // Cancel (and Escape) keep the name and store the box's state.
    PressKey(&W, Qt::Key_Escape);
    EXPECT_EQ(W.result(), QDialog::Rejected);
    EXPECT_EQ(W.NewName, "photo.jpg");
    // The setting began as false and the box was ticked last, so true shows that even Escape
    // stores the box.
    EXPECT_TRUE(Win->ProgramSettings()->ShowExtensionInRename);
  }
  TRenameFileWindow F;
  F.OldName = F.NewName = QStringLiteral("My.Folder");
  F.IsFolder = true;
  F.FormShow();
  EXPECT_EQ(F.TypeText->text(), "Folder Name:");
  EXPECT_TRUE(F.ChkExtension->isHidden());
  // A folder's dot is no extension, so the full name is shown although the setting would cut a
  // file's.
  EXPECT_EQ(F.newNameEdit->text(), "My.Folder");
  F.newNameEdit->setText(QStringLiteral("Trips 2010"));
  F.BntOKClick();
  EXPECT_EQ(F.NewName, "Trips 2010"); // no extension for folders
  Win->ProgramSettings()->ShowExtensionInRename = false;
  F.accept();
  EXPECT_FALSE(Win->ProgramSettings()->ShowExtensionInRename); // hidden box: not stored
}

TEST(AboutWindow, VersionLinksAndKeys) {
  {
    // Records what would be opened, so the click starts no browser.
    const twtest::TRecordedDesktop Desk;
    TAboutWindow W;
    W.FormShow();
    EXPECT_EQ(W.VersionLabel->text(), "Version 4.1 Beta");
    EXPECT_TRUE(W.TranslatorName->isHidden());
    W.skSkinButton2->click();
    ASSERT_EQ(Desk->Opened.size(), 1);
    EXPECT_EQ(Desk->Opened[0], HomePageUrl());
  }
  for (Qt::Key K : {Qt::Key_Escape, Qt::Key_Return}) {
    TAboutWindow A;
    // -1 is neither Accepted nor Rejected, so the value found afterwards must come from the key.
    A.setResult(-1);
    PressKey(&A, K);
    EXPECT_EQ(A.result(), QDialog::Accepted) << K;
  }
}

TEST(DonateWindow, ShowOnStartupBoxFromThe30thRun) {
  auto Win = CreateMainWin();
  TProgramSettings &S = *Win->ProgramSettings();
  // 29 and 30 lie on both sides of the limit. At 29 the box is hidden, and clearing it must leave
  // the setting true.
  for (int Runs : {29, 30}) {
    S.RunCounts = Runs;
    S.ShowDonateDialog = true;
    TDonateWindow W;
    W.FormShow();
    EXPECT_EQ(W.ChkShowDialog->isHidden(), Runs < 30);
    EXPECT_TRUE(W.ChkShowDialog->isChecked());
    W.ChkShowDialog->setChecked(false);
    PressKey(&W, Qt::Key_Escape);
    EXPECT_EQ(W.result(), QDialog::Rejected);
    EXPECT_EQ(S.ShowDonateDialog, Runs < 30) << Runs; // stored only while visible
  }
}

TEST(FolderPicker, NewFolderNamesCountOn) {
  TempDir D;
  // A free name is returned unchanged; the numbers start at 2, and the first free one is taken.
  EXPECT_EQ(TMyBrowseForFolder::FreeFolderName(D.path(), "New Folder"), "New Folder");
  QDir(D.path()).mkdir("New Folder");
  QDir(D.path()).mkdir("New Folder (2)");
  EXPECT_EQ(TMyBrowseForFolder::FreeFolderName(D.path(), "New Folder"), "New Folder (3)");
  for (int I = 3; I <= 201; ++I)
    QDir(D.path()).mkdir(QStringLiteral("New Folder (%1)").arg(I));
  // With the plain name and 2 to 201 all in use the search gives up and returns an empty name.
  EXPECT_EQ(TMyBrowseForFolder::FreeFolderName(D.path(), "New Folder"), "");

  TempDir E;
  QDir(E.path()).mkdir("New Folder");
  QDir(E.path()).mkdir("New Folder (2)");
  TMyBrowseForFolder W;
  W.Setup({}, E.path(), false);
  ASSERT_EQ(W.ShellTree->SelectedFolder(), E.path() + "/");
  W.BntCreateClick();
  EXPECT_TRUE(QFileInfo(E.file("New Folder (3)")).isDir());
  EXPECT_EQ(W.ShellTree->SelectedFolder(), E.file("New Folder (3)") + "/");
  EXPECT_TRUE(W.ShellTree->IsEditing()); // renamed in place at once
}

TEST(FolderPicker, OkCancelAndStartFolder) {
  TempDir D;
  QDir(D.path()).mkdir("sub");
  {
    TMyBrowseForFolder W;
    W.Setup(QStringLiteral("Pick the target"), D.file("sub"), false);
    EXPECT_EQ(W.TitleTxt->text(), "Pick the target");
    W.BntOKClick();
    EXPECT_EQ(W.result(), QDialog::Accepted);
    // ChosenFolder has no slash at its end, whereas the tree's SelectedFolder has one.
    EXPECT_EQ(W.ChosenFolder(), D.file("sub"));
  }
  for (bool Escape : {false, true}) {
    TMyBrowseForFolder W;
    W.Setup({}, D.path(), false);
    W.setResult(-1);
    if (Escape)
      PressKey(&W, Qt::Key_Escape);
    else
      W.BntCancel->click();
    EXPECT_EQ(W.result(), QDialog::Rejected) << Escape;
    EXPECT_EQ(W.ChosenFolder(), "") << Escape;
  }
  // A missing start folder leaves the default selection; a node without a folder keeps OK
  // from closing.
  TMyBrowseForFolder Plain, Missing;
  Missing.Setup({}, D.file("gone"), false);
  // Plain never had Setup called, so its selection is the default to compare with.
  EXPECT_EQ(Missing.ShellTree->SelectedFolder(), Plain.ShellTree->SelectedFolder());
  // Looks for a top-level node that stands for no folder on disk; its NodeFolder is empty.
  QTreeWidgetItem *Computer = nullptr;
  for (int I = 0; I < Missing.ShellTree->topLevelItemCount(); ++I)
    if (Missing.ShellTree->NodeFolder(Missing.ShellTree->topLevelItem(I)).isEmpty())
      Computer = Missing.ShellTree->topLevelItem(I);
  ASSERT_TRUE(Computer);
  Missing.ShellTree->setCurrentItem(Computer);
  Missing.setResult(-1);
  Missing.BntOKClick();
  // The result is still -1, so OK neither accepted nor rejected the dialog.
  EXPECT_EQ(Missing.result(), -1);
  EXPECT_EQ(Missing.ChosenFolder(), "");
}

TEST(FolderPicker, BrowseForFolderNeedsTheFrame) {
  TempDir D;
  EXPECT_EQ(BrowseForFolder({}, D.path(), false), ""); // no main window
  auto Win = StartMainWin();
  {
    // The callback presses OK inside the modal call, which then returns the start folder.
    TModalForms Forms(mrOk, [](QDialog *F) { static_cast<TMyBrowseForFolder *>(F)->BntOKClick(); });
    EXPECT_EQ(BrowseForFolder({}, D.path(), true), D.path());
    EXPECT_EQ(Forms.Shown, QStringList({"MyBrowseForFolder"}));
  }
  {
    TModalForms Forms(mrCancel);
    EXPECT_EQ(BrowseForFolder({}, D.path(), false), "");
  }
  // With a hook set the call returns the hook's answer, here its three arguments joined, so each
  // is seen to arrive.
  SetBrowseForFolderHook([](const QString &Title, const QString &Start, bool Hidden) {
    return Title + u'|' + Start + (Hidden ? "|h" : "");
  });
  EXPECT_EQ(BrowseForFolder("T", "/s", true), "T|/s|h");
  SetBrowseForFolderHook(nullptr);
}

// The input box: a short prompt stays on one line, the edit holds the value all selected, OK
// returns the typed text and Cancel leaves the value.
TEST(InputBox, PromptValueOkAndCancel) {
  SetModalDialogsOffscreen(true);
  for (const bool Confirm : {true, false}) {
    QString Value = QStringLiteral("Photos");
    int PromptHeight = 0, LineHeight = 0;
    QString Shown, Selected;
    // ShowInputBox blocks until the box closes, so the work is queued first and runs inside the
    // box's own event loop.
    QTimer::singleShot(0, [&] {
      QWidget *Box = QApplication::activeModalWidget();
      ASSERT_TRUE(Box);
      auto *Prompt = Box->findChild<QLabel *>();
      auto *Edit = Box->findChild<QLineEdit *>();
      ASSERT_TRUE(Prompt && Edit);
      PromptHeight = Prompt->height();
      LineHeight = Prompt->fontMetrics().height();
      Shown = Edit->text();
      Selected = Edit->selectedText();
      Edit->setText(QStringLiteral("Holiday"));
      for (QPushButton *B : Box->findChildren<QPushButton *>())
        if (B->text() == (Confirm ? u"OK" : u"Cancel"))
          B->click();
    });
    EXPECT_EQ(ShowInputBox(QStringLiteral("Add to Favorite"), QStringLiteral("Display Name:"), Value),
              Confirm);
    EXPECT_EQ(Shown, QStringLiteral("Photos"));
    EXPECT_EQ(Selected, QStringLiteral("Photos"));
    // A prompt wrapped onto a second line would be at least two line heights tall.
    EXPECT_LT(PromptHeight, 2 * LineHeight);
    EXPECT_EQ(Value, Confirm ? QStringLiteral("Holiday") : QStringLiteral("Photos"));
  }
  SetModalDialogsOffscreen(false);
}
