// External programs from the browser and the viewer ("Edit with", E, Alt+digits) and the file
// manager's window, on a recording desktop that starts nothing.
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QStandardPaths>

#include "BrowserFixture.h"
#include "ViewerProbe.h"
#include "DesktopRecorder.h"
#include "browser/FileCommands.h"
#include "app/SettingsWindow.h"
#include "settings/UserLists.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"
#include "browser/ListInput.h"

using namespace browsertest;
using twtest::TDesktopRecorder;
using TStart = TDesktopRecorder::TStart;

namespace {

// Swaps the desktop backend for a recorder, so a test compares the starts that were asked for and
// no program runs.
class ExternalPrograms : public TBrowserTest {
protected:
  void SetUp() override {
    TBrowserTest::SetUp();
    auto D = std::make_unique<TDesktopRecorder>();
    // The raw pointer is taken before the move empties D. It stays usable until TearDown replaces
    // the backend.
    Desk = D.get();
    SetDesktopBackend(std::move(D));
  }
  void TearDown() override {
    // The base fixture is torn down first, while the recorder is still installed, so a desktop
    // call made during that step would not reach the real desktop.
    TBrowserTest::TearDown();
    SetDesktopBackend(nullptr);
  }
  // Two programs: the shell with a switch after the file, and a bare name found on PATH.
  void StartWithPrograms() {
    Start();
    // With no pause between starts, the tests can compare the recorder's list right after the
    // command returns.
    Fr->Rooms().Files().SetExProgramPauseMs(0);
    // The list index is the program number used by the tests. Entry 0 should get the file and then
    // "-x", entry 1 has no parameters and should get the file alone.
    Win->ExPrograms() = {{"Shell", "/bin/sh", -1, AnsiString("(filename) -x")}, {"True", "true", -1, {}}};
    True = FindTrue();
  }
  // The folder that holds "true" differs between systems, so the expected full path is looked up
  // on PATH at run time.
  static QString FindTrue() { return QStandardPaths::findExecutable("true"); }
  // Builds the expected record: one start for each file, in the order given, with the full path as
  // first argument and Extra after it.
  QList<TStart> Runs(const QString &Program, const QStringList &Files, const QStringList &Extra = {}) {
    QList<TStart> R;
    for (const QString &F : Files)
      R << TStart{Program, QStringList{Dir.file(F)} + Extra};
    return R;
  }
  TDesktopRecorder *Desk = nullptr;
  QString True;
};

} // namespace

TEST_F(ExternalPrograms, SelectedFilesOneByOneByMenuAndKeys) {
  MakePngs(Dir.path(), {"a.png", "b.png", "c.png"});
  MakeEntries(Dir.path(), {"sub/"});
  StartWithPrograms();
  Open();
  Select({"a.png", "sub/", "c.png"}); // the folder is passed over
  Fr->Rooms().Files().EditSelectedWithProgram(1);
  EXPECT_EQ(Desk->Started, Runs(True, {"a.png", "c.png"}));

  const struct {
    int Key;
    TShiftState Shift;
    // Index into the program list, or -1 where nothing may start: Alt+3 and Alt with numpad 9
    // point past the two entries.
    int Program;
  } Keys[] = {{'E', TShiftState{}, 0}, {'1', ssAlt, 0}, {'2', ssAlt, 1}, {'3', ssAlt, -1}, {VK_NUMPAD0 + 9, ssAlt, -1}};
  for (const auto &K : Keys) {
    SCOPED_TRACE(K.Key);
    Desk->Started.clear();
    int Key = K.Key;
    Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), Key, K.Shift);
    if (K.Program == 0)
      EXPECT_EQ(Desk->Started, Runs("/bin/sh", {"a.png", "c.png"}, {"-x"}));
    else if (K.Program == 1)
      EXPECT_EQ(Desk->Started, Runs(True, {"a.png", "c.png"}));
    else
      EXPECT_TRUE(Desk->Started.isEmpty());
  }
  // The "Edit with" items: in the browser the selection, from the frame's own menu the shown file.
  QAction Item;
  // The handlers read the program index from the sender's Tag, so a bare action can stand for the
  // menu item.
  Item.setProperty("Tag", 1);
  Desk->Started.clear();
  Fr->Rooms().Files().EXProgramMenuClick3(&Item);
  EXPECT_EQ(Desk->Started, Runs(True, {"a.png", "c.png"}));
  Desk->Started.clear();
  // "b.png" is outside the selection, so the result tells whether the handler went by the shown
  // file or by the selected ones.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.file("b.png");
  Fr->Rooms().Files().EXProgramMenuClick2(&Item);
  EXPECT_EQ(Desk->Started, Runs(True, {"b.png"}));
  Item.setProperty("Tag", 2);
  Fr->Rooms().Files().EXProgramMenuClick2(&Item);
  // The record was not cleared after the previous call, so a size of 1 means that index 2, past
  // the end of the list, started nothing.
  EXPECT_EQ(Desk->Started.size(), 1);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ExternalPrograms, ElevenFilesAskTenDoNot) {
  QStringList Names;
  // The numbers are padded to two digits, "p00.png" to "p10.png", so sorting by name keeps the
  // order in which Names is compared below.
  for (int I = 0; I < 11; ++I)
    Names << QStringLiteral("p%1.png").arg(I, 2, 10, QLatin1Char('0'));
  MakePngs(Dir.path(), Names);
  StartWithPrograms();
  Open();
  Select(Names.mid(0, 10));
  Fr->Rooms().Files().EditSelectedWithProgram(1);
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_EQ(Desk->Started.size(), 10);

  Desk->Started.clear();
  Select(Names);
  // Answers Cancel and keeps the text, so the question and the empty start list can both be
  // checked. The second hook answers OK and records nothing.
  TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrCancel);
  });
  Fr->Rooms().Files().EditSelectedWithProgram(1);
  EXPECT_EQ(Messages, QStringList{"Opening 11 images at once may take a long time. Do you want to continue?"});
  EXPECT_TRUE(Desk->Started.isEmpty());
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
  Fr->Rooms().Files().EditSelectedWithProgram(1);
  EXPECT_EQ(Desk->Started, Runs(True, Names));
}

TEST_F(ExternalPrograms, MissingProgramStopsTheBatchAndAnEmptyListOpensTheSettings) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  StartWithPrograms();
  Open();
  Select({"a.png", "b.png"});
  const QString Gone = Dir.file("gone/editor");
  Win->ExPrograms()[0].Location = Gone;
  Fr->Rooms().Files().EditSelectedWithProgram(0);
  // Two files are selected but one message is expected: the batch ends at the first failure
  // instead of reporting it for each file.
  EXPECT_EQ(Messages, QStringList{"External program is NOT found.\n\n" + Gone});
  EXPECT_TRUE(Desk->Started.isEmpty());
  // Both calls fail for reasons of their own: the first names a valid program but a file that does
  // not exist, the second an index past the two entries.
  EXPECT_FALSE(Fr->Rooms().Files().RunExternalProgram(1, Dir.file("missing.png")));
  EXPECT_FALSE(Fr->Rooms().Files().RunExternalProgram(2, Dir.file("a.png")));

  Messages.clear();
  Win->ExPrograms().clear();
  {
    // The handler runs while the settings window is up, which is the moment to check that it
    // opened on the programs page.
    twtest::TModalForms Forms(mrCancel, [](QDialog *D) {
      EXPECT_EQ(static_cast<TSettingsWindow *>(D)->Pages->currentIndex(), TSettingsWindow::pgPrograms);
    });
    Fr->Rooms().Files().EditSelectedWithProgram(0);
    EXPECT_EQ(Forms.Shown, QStringList{"SettingsWindow"});
  }
  EXPECT_EQ(Messages, QStringList{"No external program is defined, please add one to the following external "
                                  "program list."});
  // The viewer's E: the same question, then entry 0 once the settings window added one.
  Messages.clear();
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.file("b.png");
  {
    // The entry is added while the window is open and the window then ends with OK. The command
    // has to look at the list again afterwards to start entry 0 without a second key press.
    twtest::TModalForms Forms(mrOk, [this](QDialog *) { Win->ExPrograms().push_back({"True", "true", -1, {}}); });
    Fr->Rooms().Files().EditWithFirstProgram();
  }
  EXPECT_EQ(Messages.size(), 1);
  EXPECT_EQ(Desk->Started, Runs(True, {"b.png"}));
}

TEST_F(ExternalPrograms, ExplorerShowsTheFocusedItemOrTheShownFile) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  MakeEntries(Dir.path(), {"sub/"});
  Start();
  Open();
  Fr->ListView->SetCurrentRow(RowOf("a.png"), true);
  Fr->Rooms().Files().Folder_ExplorerClick(Fr->Context_OpeninWindowsExplorer);
  Fr->ListView->SetCurrentRow(RowOf("sub/"), true);
  Win->MenuItem("OpenWindowsExplorer1")->trigger(); // the main menu's Open Containing Folder
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.file("b.png");
  // The focus is still on "sub/", so getting "b.png" shows that the sender decides which item is
  // used.
  Fr->Rooms().Files().Folder_ExplorerClick(&Fr->Img); // from the image: the shown file
  int W = 'W';
  Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), W, TShiftState{});
  EXPECT_EQ(Desk->Methods, QStringList(4, "ShowItems"));
  // The fourth entry comes from the W key: in the list it goes by the focused "sub/", although
  // "b.png" is still the shown file. Folder paths arrive without the closing slash.
  EXPECT_EQ(Desk->Items, (QList<QStringList>{{Dir.file("a.png")}, {Dir.file("sub")}, {Dir.file("b.png")}, {Dir.file("sub")}}));
  EXPECT_TRUE(Desk->Opened.isEmpty());

  // No file manager: the item's folder opens instead.
  Desk->FileManager = false;
  Fr->Rooms().Files().Folder_ExplorerClick(nullptr);
  // The focused item is still "sub/", so the folder opened is the one that contains it, not "sub"
  // itself.
  EXPECT_EQ(Desk->Opened, QList<QUrl>{QUrl::fromLocalFile(Dir.path())});

  // No focused item: the current folder itself.
  Desk->Opened.clear();
  Desk->Methods.clear();
  // Both sources of an item have to be emptied, the focused row here and the shown file next, or
  // the command would still find something to show.
  Fr->ListView->SelectionModel()->clearCurrentIndex();
  TViewerProbe::CurrentFile(Fr->Rooms().View()).clear();
  Fr->Rooms().Files().Folder_ExplorerClick(&Fr->Img);
  EXPECT_TRUE(Desk->Methods.isEmpty());
  ASSERT_EQ(Desk->Opened.size(), 1);
  // Both sides are cleaned because the current folder may be written with a closing slash.
  EXPECT_EQ(QDir::cleanPath(Desk->Opened[0].toLocalFile()), QDir::cleanPath(Dir.path()));
}
