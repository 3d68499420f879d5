// The settings window's Favorites, Programs and Music pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "FakeAudioPlayer.h"
#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "app/ExternalProgramEdit.h"
#include "app/InputBox.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "platform/FileDialogs.h"

using namespace twtest;

namespace {

// Starts a main window with three favourites and opens a settings window on it. W is given the
// main window's address, so it is declared after it and destroyed first. Messages comes before
// both and answers Yes for as long as they live.
struct TListsFixture {
  TMessageRecorder Messages{mrYes};
  std::unique_ptr<TMainWin> Win;
  std::unique_ptr<TSettingsWindow> W;
  TListsFixture() {
    Win = StartMainWin();
    for (const char *Name : {"One", "Two", "Three"})
      Win->Favorites().push_back(TExProgram{Name, QStringLiteral("/tmp"), -1, {}});
    // Keeps the stored text equal to the list, since the first test compares the text before and
    // after Cancel and OK.
    Win->ProgramSettings()->FavoritesStringText = UserListText(Win->Favorites());
  }
  // Separate from the constructor so that a test can add music entries first: FormShow fills the
  // pages from the main window's lists.
  void Open() {
    W = std::make_unique<TSettingsWindow>(Win.get());
    W->FormShow();
  }
  // The hooks are global and the tests' lambdas refer to local variables, so a hook left in place
  // would reach into a finished test.
  ~TListsFixture() {
    W.reset();
    SetBrowseForFolderHook(nullptr);
    SetInputBoxHook(nullptr);
    SetOpenDialogHook(nullptr);
  }
};

QStringList Captions(QTreeWidget *List) {
  QStringList L;
  for (int I = 0; I < List->topLevelItemCount(); ++I)
    L << List->topLevelItem(I)->text(0);
  return L;
}

// A key pressed and released on the widget, with its text.
void Key(QWidget *W, int Code, const QString &Text = {}) {
  QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(W, &Press);
  QKeyEvent Release(QEvent::KeyRelease, Code, Qt::NoModifier, Text);
  QCoreApplication::sendEvent(W, &Release);
}

// Sends one key per character. Qt's codes for Latin letters are the upper-case characters, so 'o'
// goes out as code 0x4F with the text "o".
void Type(QWidget *W, const QString &Text) {
  for (const QChar C : Text)
    Key(W, C.toUpper().unicode(), QString(C));
}

// The row of the first selected item, or -1 when nothing is selected.
int Selected(QTreeWidget *List) {
  const auto Sel = List->selectedItems();
  return Sel.isEmpty() ? -1 : List->indexOfTopLevelItem(Sel.first());
}

} // namespace

TEST(SettingsLists, CancelKeepsTheMainWindowsListsAndOKWritesThem) {
  TListsFixture Fx;
  Fx.Open();
  const QString TextBefore = Fx.Win->ProgramSettings()->FavoritesStringText;
  // "/" keeps its name; the picker's folder is proposed as the display name.
  QString Proposed;
  SetBrowseForFolderHook([](const QString &, const QString &, bool) { return QStringLiteral("/"); });
  SetInputBoxHook([&](const QString &, const QString &, QString &Value) {
    // Records the proposed name and accepts it unchanged by returning true. "/" has no last folder
    // name to take, so the whole path is proposed.
    Proposed = Value;
    return true;
  });
  Fx.W->BntFavAddClick();
  EXPECT_EQ(Proposed, QStringLiteral("/"));
  ASSERT_EQ(Fx.W->FavListView->topLevelItemCount(), 4);
  EXPECT_EQ(Fx.W->FavListView->topLevelItem(3)->text(1), QStringLiteral("/"));
  EXPECT_EQ(Selected(Fx.W->FavListView), 3);
  Fx.W->BntCancelClick();
  EXPECT_EQ(Fx.Win->Favorites().size(), 3u);
  EXPECT_EQ(Fx.Win->ProgramSettings()->FavoritesStringText, TextBefore);
  // Showing again starts from the main window's list; OK writes the edited one back.
  Fx.W->FormShow();
  EXPECT_EQ(Captions(Fx.W->FavListView), QStringList({"One", "Two", "Three"}));
  Fx.W->BntFavAddClick();
  Fx.W->BntOKClick();
  ASSERT_EQ(Fx.Win->Favorites().size(), 4u);
  EXPECT_EQ(Fx.Win->Favorites()[3].DisplayName, QStringLiteral("/"));
  // The added line is the name "/", the marker, the location "/" and CR LF, appended to the
  // unchanged text of the first three.
  EXPECT_EQ(Fx.Win->ProgramSettings()->FavoritesStringText, TextBefore + "/:Program_LocationIs:/\r\n");
}

TEST(SettingsLists, DeletingSelectsTheNeighbourAndAsksOnlyForFavoritesAndPrograms) {
  TListsFixture Fx;
  Fx.Win->MusicFiles().push_back(TSlideShowMP3{"a.mp3", "/m/a.mp3", -1});
  Fx.Win->MusicFiles().push_back(TSlideShowMP3{"b.mp3", "/m/b.mp3", -1});
  Fx.Open();
  QTreeWidget *Fav = Fx.W->FavListView;
  Fav->topLevelItem(2)->setSelected(true);
  Fx.W->BntFavDelClick();
  EXPECT_EQ(Fx.Messages.Texts, QStringList("Do you want to remove the selected item?"));
  EXPECT_EQ(Captions(Fav), QStringList({"One", "Two"}));
  // Row 2 was the last, so the selection falls back to row 1; deleting row 0 below selects the
  // item that moves up into row 0.
  EXPECT_EQ(Selected(Fav), 1);
  Fav->clearSelection();
  Fav->topLevelItem(0)->setSelected(true);
  Fx.W->BntFavDelClick();
  EXPECT_EQ(Captions(Fav), QStringList({"Two"}));
  EXPECT_EQ(Selected(Fav), 0);
  // No on the question keeps the item.
  Fx.Messages.SetAnswer(mrNo);
  Fx.W->BntFavDelClick();
  EXPECT_EQ(Captions(Fav), QStringList({"Two"}));
  // Music goes without a question.
  Fx.Messages.Clear();
  Fx.W->ListViewMp3->topLevelItem(0)->setSelected(true);
  Fx.W->BntMp3RemoveClick();
  EXPECT_TRUE(Fx.Messages.Texts.isEmpty());
  EXPECT_EQ(Captions(Fx.W->ListViewMp3), QStringList({"b.mp3"}));
  EXPECT_TRUE(Fx.W->FMusicChanged);
  // Up and Down exchange neighbours and follow the ends.
  Fx.W->FormShow();
  // FormShow brought back One, Two and Three, as the deletions were not confirmed with OK.
  Fav->clearSelection();
  Fav->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(Fx.W->BntFavUp->isEnabled());
  Fx.W->BntFavDnClick();
  EXPECT_EQ(Captions(Fav), QStringList({"Two", "One", "Three"}));
  EXPECT_EQ(Selected(Fav), 1);
  // An empty name typed in place is refused.
  Fx.Messages.Clear();
  // The text goes straight to the handler, as if typed. Two blanks count as empty, so the name
  // stays "One".
  Fx.W->FavListViewEdited(Fav->topLevelItem(1), QStringLiteral("  "));
  EXPECT_EQ(Fx.Messages.Texts, QStringList("Name cannot be empty!"));
  EXPECT_EQ(Fav->topLevelItem(1)->text(0), QStringLiteral("One"));
}

TEST(SettingsLists, AProgramWithEmptyParametersIsStoredWithFilename) {
  TempDir D;
  const QString Exe = D.file("viewer-tool");
  ASSERT_TRUE(WriteFile(Exe, "#!/bin/sh\n"));
  // The execute permission is what sets this file apart from notes.txt, which is refused below.
  QFile(Exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(WriteFile(D.file("notes.txt"), "x"));
  TListsFixture Fx;
  Fx.Open();
  QStringList Answer{D.file("notes.txt")};
  // Answer is captured by reference, so assigning it later changes what the next dialog returns.
  SetOpenDialogHook([&](const TOpenDialogRequest &) { return Answer; });
  QStringList Seen;
  // Stands in for the user: records what the form proposes, then enters a padded name and blank
  // parameters before the form closes with OK.
  TModalForms Forms(mrOk, [&](QDialog *D) {
    auto *E = static_cast<TExternalProgramEdit *>(D);
    Seen << E->ProgramText->text() << E->EditDisplayName->text() << E->Parameters->text();
    E->EditDisplayName->setText(QStringLiteral("  Tool "));
    E->Parameters->setText(QStringLiteral("   "));
    E->Tag = 1;
  });
  // A file that cannot run is not taken.
  Fx.W->BntExAddClick();
  EXPECT_EQ(Fx.W->ListView->topLevelItemCount(), 0);
  Answer = {Exe};
  Fx.W->BntExAddClick();
  // Three strings mean that the form was opened once, so notes.txt was refused before a form
  // appeared.
  EXPECT_EQ(Seen, QStringList({"viewer-tool", "viewer-tool", "(filename)"}));
  ASSERT_EQ(Fx.W->ListView->topLevelItemCount(), 1);
  // "  Tool " is stored trimmed, and the blank parameters turn into "(filename)".
  EXPECT_EQ(Fx.W->ListView->topLevelItem(0)->text(0), QStringLiteral("Tool"));
  EXPECT_EQ(Fx.W->ListView->topLevelItem(0)->text(2), QStringLiteral("(filename)"));
  // The folder of the picked program is remembered at once, before OK is clicked.
  EXPECT_EQ(QString(Fx.Win->ProgramSettings()->EXEInitialPath), D.path() + "/");
  Fx.W->BntOKClick();
  ASSERT_EQ(Fx.Win->ExPrograms().size(), 1u);
  EXPECT_EQ(QString(Fx.Win->ExPrograms()[0].Parameters), QStringLiteral("(filename)"));
  EXPECT_EQ(Fx.Win->ProgramSettings()->ExProgramsStringText,
            "Tool:Program_LocationIs:" + Exe + ":Program_ParametersIs:(filename)\r\n");
}

TEST(SettingsLists, MusicPlaysStopsAtTheEndAndOnClosing) {
  // Declared before the fixture, so the fake audio outlives the settings window that uses it.
  FakeAudioScope Audio;
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("song.mp3"), "ID3"));
  TListsFixture Fx;
  Fx.Win->MusicFiles().push_back(TSlideShowMP3{"song.mp3", D.file("song.mp3"), -1});
  Fx.Open();
  TSettingsWindow &W = *Fx.W;
  EXPECT_FALSE(W.BntMp3Play->isEnabled());
  // Play needs a current row; until this line it is disabled.
  W.ListViewMp3->setCurrentItem(W.ListViewMp3->topLevelItem(0));
  EXPECT_TRUE(W.BntMp3Play->isEnabled());
  W.BntMp3PlayClick();
  ASSERT_TRUE(Audio.Last);
  EXPECT_EQ(Audio.Last->Calls.back(), "Play " + D.file("song.mp3"));
  EXPECT_EQ(W.BntMp3Play->text(), QStringLiteral("Stop"));
  EXPECT_EQ(W.PlayingText->text(), QStringLiteral("song.mp3"));
  // Simulates the end of the song: the button and the text must go back without a click.
  Audio.Last->Finish();
  EXPECT_EQ(W.BntMp3Play->text(), QStringLiteral("Play"));
  EXPECT_TRUE(W.PlayingText->text().isEmpty());
  // Stop on the button, then closing the window stops a playing file.
  W.BntMp3PlayClick();
  // The same button stops while a file plays, so this second click ends what the first began.
  W.BntMp3PlayClick();
  EXPECT_FALSE(Audio.Last->Playing());
  EXPECT_EQ(W.BntMp3Play->text(), QStringLiteral("Play"));
  W.BntMp3PlayClick();
  EXPECT_TRUE(Audio.Last->Playing());
  W.BntCancelClick();
  EXPECT_FALSE(Audio.Last->Playing());
  EXPECT_EQ(W.BntMp3Play->text(), QStringLiteral("Play"));
}

TEST(SettingsLists, PlayStaysDisabledWithoutAudioOutput) {
  SetCanPlayAudioOverride(false);
  TListsFixture Fx;
  Fx.Win->MusicFiles().push_back(TSlideShowMP3{"a.mp3", "/m/a.mp3", -1});
  Fx.Open();
  Fx.W->ListViewMp3->setCurrentItem(Fx.W->ListViewMp3->topLevelItem(0));
  EXPECT_FALSE(Fx.W->BntMp3Play->isEnabled());
  EXPECT_TRUE(Fx.W->BntMp3Remove->isEnabled());
  // Lifts the override for later tests. The checks above are EXPECTs; a failing ASSERT would
  // return and leave audio disabled.
  SetCanPlayAudioOverride(std::nullopt);
}

// F2 on a favourite edits its display name in place; the folder column is never edited.
TEST(SettingsLists, F2RenamesAFavoriteInPlace) {
  TListsFixture Fx;
  Fx.Open();
  Fx.W->Pages->setCurrentIndex(TSettingsWindow::pgFavorites);
  Fx.W->show();
  QTreeWidget *Fav = Fx.W->FavListView;
  Fav->setCurrentItem(Fav->topLevelItem(1), 1); // the folder column has the focus
  Key(Fav, Qt::Key_F2);
  auto *Editor = Fav->findChild<QLineEdit *>();
  ASSERT_TRUE(Editor);
  EXPECT_EQ(Editor->text(), QStringLiteral("Two"));
  Editor->selectAll();
  Type(Editor, QStringLiteral(" Holiday "));
  Key(Editor, Qt::Key_Return);
  QCoreApplication::processEvents(); // the delegate commits queued
  // Without this the finished editor could still be a child of the list, and the search for the
  // second editor could return it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // and deletes the editor
  EXPECT_EQ(Captions(Fav), QStringList({"One", "Holiday", "Three"}));
  EXPECT_EQ(Fav->topLevelItem(1)->text(1), QStringLiteral("/tmp"));
  // An emptied name is refused and the name before it stays.
  Key(Fav, Qt::Key_F2);
  Editor = Fav->findChild<QLineEdit *>();
  ASSERT_TRUE(Editor);
  Editor->selectAll();
  Key(Editor, Qt::Key_Delete);
  Key(Editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Fx.Messages.Texts, QStringList("Name cannot be empty!"));
  EXPECT_EQ(Captions(Fav), QStringList({"One", "Holiday", "Three"}));
  Fx.W->BntOK->click();
  ASSERT_EQ(Fx.Win->Favorites().size(), 3u);
  EXPECT_EQ(Fx.Win->Favorites()[1].DisplayName, QStringLiteral("Holiday"));
}
