// The list's short-cut table: which command each key and shift state reaches, the rows that
// need a condition, the tree's differences, the type-ahead on M and C, and the row wrapping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QAbstractItemView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "BrowserInputFixture.h"
#include "ViewerProbe.h"
#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "settings/ProgramSettings.h"
#include "settings/UserLists.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/PxBitmap.h"
#include "platform/Clipboard.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "tools/multipage/MultipageBuilder.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"

using namespace browsertest;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

const TShiftState None{};
const TShiftState Ctrl = ssCtrl;
const TShiftState Alt = ssAlt;
const TShiftState ShiftK = ssShift;
const TShiftState CtrlShift = ssCtrl | ssShift;

class ListKeys : public ::testing::Test {
protected:
  void SetUp() override {
    for (int I = 1; I <= 24; ++I)
      WriteFile(Dir.file(QStringLiteral("img%1.jpg").arg(I, 2, 10, QLatin1Char('0'))), "x");
    Win = Browser();
    Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(Dir.path());
    ASSERT_EQ(Fr->ListView->Count(), 24);
    Fr->ListView->SetCurrentRow(0, true);
  }
  // The list's handler, as a key press reaches it.
  bool Press(int Key, TShiftState Shift) {
    return Fr->Rooms().ListInput().ListViewKeyDown(Fr->ListView->ActiveView(), Key, Shift);
  }
  TempDir Dir;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
};

TEST_F(ListKeys, TableReachesItsCommands) {
  struct Row {
    int Key;
    TShiftState Shift;
    const char *Window;
  } Rows[] = {
      {VK_F6, None, "EmailImagesWindow"}, {'E', Ctrl, "EnhanceColors"},   {'L', Ctrl, "SharpBlur"},
      {'W', Ctrl, "WallPaperWindow"},     {'W', Alt, "WallpaperAnywhere"}, {'R', Ctrl, "ResizeImage"},
      {'K', Ctrl, "ExpandCanvas"},        {'R', Alt, "RotateWindow"},
  };
  // The launchers open their windows for the selected files with their thumbnails made.
  for (TMyMCThumbnail *R : Fr->ListView->Model()->Records())
    R->ThumbReady = true;
  for (const Row &R : Rows) {
    SCOPED_TRACE(::testing::Message() << R.Window << " key " << R.Key << " shift " << R.Shift.toInt());
    Fr->ListView->SetCurrentRow(0, true);
    // The image launchers need an editable image in the viewer (the listed files are none).
    Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
    Fr->Img.PxBitmap()->Allocate(4, 4, pxRGB24);
    TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
    twtest::TModalForms Asked;
    Press(R.Key, R.Shift);
    EXPECT_EQ(Asked.Shown, QStringList{QString::fromLatin1(R.Window)});
  }
  // D opens the draw board on the viewer's image.
  twtest::TModalForms Board;
  Fr->ListView->SetCurrentRow(0, true);
  Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
  Fr->Img.PxBitmap()->Allocate(4, 4, pxRGB24);
  TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
  Press('D', None);
  EXPECT_EQ(Board.Shown, QStringList{"DrawBoard"});
  {
    twtest::TModalForms Sheet;
    Press('C', Alt);
    EXPECT_EQ(Sheet.Shown, QStringList{"ContactSheet"});
  }
  // The multi-page builder opens with the two files, in strip mode for Alt+P.
  for (const auto &[Key, Strip] : {std::pair{'M', false}, std::pair{'P', true}}) {
    SCOPED_TRACE(Key);
    QStringList Files;
    bool StripMode = !Strip;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TMultipageBuilder *>(D)) {
        Files = W->FFileList;
        StripMode = W->FStripMode;
      }
    });
    Fr->ListView->SetCurrentRow(0, true);
    Fr->ListView->SelectRow(1, true);
    Press(Key, Alt);
    EXPECT_EQ(Files.size(), 2);
    EXPECT_EQ(StripMode, Strip);
  }
}

// The lossless turns ask before they change the selected files (answered No here).
TEST_F(ListKeys, LosslessRowsAskFirst) {
  Fr->Rooms().Files().SetLosslessTool(Dir.file("img01.jpg")); // never run: any file stands for the tool
  for (int Key : {int('L'), int(VK_OEM_PERIOD), int('H'), int('V')}) {
    twtest::TModalForms Asked;
    Press(Key, CtrlShift);
    EXPECT_EQ(Asked.Shown, QStringList{"MessageWithNoMorebox"}) << Key;
  }
}

TEST_F(ListKeys, FileKeysReachTheFileCommands) {
  struct Row {
    int Key;
    TShiftState Shift;
    const char *Form;     // the window the key opens, else ""
    const char *Question; // the start of the question it asks, else ""
  } Rows[] = {
      {VK_F2, None, "RenameFileWindow", ""},
      {VK_DELETE, None, "", "Are you sure"},
      {VK_DELETE, CtrlShift, "", "Are you sure"},
      {'C', None, "CopyMoveFolder", ""},
      {'M', None, "CopyMoveFolder", ""},
      {'P', None, "", "To perform image comparison"}, // one file selected
      {'P', Ctrl, "", ""}, // nothing shown: nothing to print
  };
  for (const Row &R : Rows) {
    SCOPED_TRACE(::testing::Message() << "key " << R.Key << " shift " << R.Shift.toInt());
    QStringList Asked;
    TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Asked << Msg;
      return mrNo;
    });
    twtest::TModalForms Forms(mrCancel);
    Press(R.Key, R.Shift);
    TMessager::SetAnswerHook(nullptr);
    EXPECT_EQ(Forms.Shown, *R.Form ? QStringList({R.Form}) : QStringList());
    EXPECT_EQ(Asked.size(), *R.Question ? 1 : 0);
    if (!Asked.isEmpty()) {
      EXPECT_TRUE(Asked[0].startsWith(R.Question)) << Asked[0].toStdString();
    }
    EXPECT_EQ(Fr->ListView->Count(), 24);
  }
  // Copy and cut put the selected file on the clipboard; paste puts it back into the folder.
  Clipboard()->Clear();
  Press('C', Ctrl);
  bool Cut = true;
  EXPECT_EQ(Clipboard()->Files(&Cut), QStringList({Dir.file("img01.jpg")}));
  EXPECT_FALSE(Cut);
  Press('X', Ctrl);
  EXPECT_EQ(Clipboard()->Files(&Cut), QStringList({Dir.file("img01.jpg")}));
  EXPECT_TRUE(Cut);
  Clipboard()->SetFiles({Dir.file("img01.jpg")}, false);
  Press('V', Ctrl);
  EXPECT_TRUE(QFileInfo::exists(Dir.file("img01 (2).jpg")));
  Clipboard()->Clear();
}

TEST_F(ListKeys, RowsThatDoNothing) {
  struct Row {
    int Key;
    TShiftState Shift;
  } Rows[] = {
      {'9', CtrlShift},     // past the eight colour counts
      {VK_OEM_5, None},     // tagging is off
      {VK_OEM_5, Ctrl},     {'Z', Ctrl}, {'Y', Ctrl}, // nothing to undo or redo
      {'L', Alt},           // no row
      {VK_F6, Ctrl},        // F-keys want no modifier
      {'E', ShiftK},
  };
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrCancel);
  });
  twtest::TModalForms Asked;
  for (const Row &R : Rows) {
    SCOPED_TRACE(::testing::Message() << "key " << R.Key << " shift " << R.Shift.toInt());
    Press(R.Key, R.Shift);
  }
  // Copy and move need a selection.
  Fr->ListView->ClearSelection();
  for (int Key : {'C', 'M'})
    Press(Key, None);
  TMessager::SetAnswerHook(nullptr);
  EXPECT_TRUE(Asked.Shown.isEmpty()) << Asked.Shown.join(", ").toStdString();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(", ").toStdString();
}

TEST_F(ListKeys, ConsumesDiscardingAndModifiedRows) {
  EXPECT_TRUE(Press('D', None));    // discards: no type-ahead after the draw board
  EXPECT_TRUE(Press('C', Ctrl));    // the view must not copy its caption text
  EXPECT_TRUE(Press('9', CtrlShift)); // discard only
  EXPECT_FALSE(Press(VK_F6, None)); // the list still sees it
  EXPECT_FALSE(Press('Q', None));   // no row: type-ahead goes on
  for (const QString &Text : {QStringLiteral("m"), QStringLiteral("C"), QStringLiteral("q")}) {
    QChar Ch = Text.front();
    Fr->Rooms().ListInput().ListViewKeyPress(Ch);
    EXPECT_EQ(Ch.isNull(), Text != QStringLiteral("q"));
  }
}

TEST_F(ListKeys, CommandsOfTheFrameItself) {
  // Ctrl+A selects all and says how many.
  Press('A', Ctrl);
  EXPECT_EQ(Fr->ListView->SelectedCount(), 24);
  EXPECT_EQ(Fr->SelectedNumberPanel->text(), QStringLiteral("24 Selected"));
  Press('D', Ctrl);
  EXPECT_EQ(Fr->ListView->SelectedCount(), 0);
  // Backspace goes up, the folder just left focused.
  const QString Parent = QFileInfo(Dir.path()).absolutePath();
  Press(VK_BACK, None);
  Settle(0, [&] { return Fr->Rooms().Nav().CurrentFolder() == Parent + '/'; });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), Parent + '/');
  // A favourite by Ctrl+Alt+digit (keypad too).
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  TExProgram Fav;
  Fav.Location = Dir.path() + QStringLiteral("/");
  Win->Favorites() = {TExProgram(), Fav};
  Fr->Rooms().Nav().GoToFolder(Parent);
  Press(VK_NUMPAD0 + 2, ssCtrl | ssAlt);
  Settle(0, [&] { return Fr->Rooms().Nav().CurrentFolder() == Dir.path() + '/'; });
  EXPECT_EQ(Fr->Rooms().Nav().CurrentFolder(), Dir.path() + '/');
}

TEST_F(ListKeys, FullScreenAndSlideshowWaitForTheViewer) {
  // Long work disables the viewer's tool bar: F waits for it.
  Fr->SetControlsEnabled(false);
  Press('F', None);
  EXPECT_FALSE(Fr->GoFullScreenTimer->Enabled());
  Fr->SetControlsEnabled(true);
  Press('F', Alt);
  EXPECT_FALSE(Fr->GoFullScreenTimer->Enabled());
  Press('F', Ctrl);
  EXPECT_TRUE(Fr->GoFullScreenTimer->Enabled());
  Fr->GoFullScreenTimer->SetEnabled(false);
}

TEST_F(ListKeys, TreeRunsTheTableWithItsDifferences) {
  int Key = VK_F6;
  {
    twtest::TModalForms Email;
    Fr->Rooms().ListInput().DirTreeKeyDown(Fr->DirTree, Key, None);
    EXPECT_EQ(Email.Shown, QStringList{"EmailImagesWindow"});
  }
  // Not for the tree: Delete, F2.
  {
    twtest::TModalForms Asked;
    for (int K : {VK_DELETE, VK_F2})
      Fr->Rooms().ListInput().DirTreeKeyDown(Fr->DirTree, K, None);
    EXPECT_TRUE(Asked.Shown.isEmpty());
    for (const QLineEdit *Editor : Fr->ListView->ActiveView()->findChildren<QLineEdit *>())
      EXPECT_FALSE(Editor->isVisible()) << "F2 renames in the list";
  }
  // F with any modifiers; Ctrl+Enter: the windowed viewer.
  Key = 'F';
  Fr->Rooms().ListInput().DirTreeKeyDown(Fr->DirTree, Key, Alt);
  EXPECT_TRUE(Fr->GoFullScreenTimer->Enabled());
  Fr->GoFullScreenTimer->SetEnabled(false);
  Key = VK_RETURN;
  Fr->Rooms().ListInput().DirTreeKeyDown(Fr->DirTree, Key, Ctrl);
  EXPECT_TRUE(Fr->IsWindowedViewer());
}

TEST_F(ListKeys, KeysReachTheTableThroughTheList) {
  QAbstractItemView *View = Fr->ListView->ActiveView();
  View->setFocus();
  {
    twtest::TModalForms Asked;
    Fr->Rooms().Files().SetLosslessTool(Dir.file("img01.jpg"));
    QTest::keyClick(View, Qt::Key_F6);
    QTest::keyClick(View, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Asked.Shown.contains("EmailImagesWindow"));
    EXPECT_TRUE(Asked.Shown.contains("MessageWithNoMorebox")); // the lossless turn's question
  }
  // "M" does not move the focus to the next name starting with it.
  WriteFile(Dir.file("m1.jpg"), "x");
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  Fr->ListView->SetCurrentRow(0, true);
  QTest::keyClick(View, Qt::Key_M);
  EXPECT_EQ(Fr->ListView->CurrentRow(), 0);
}

TEST_F(ListKeys, RightAndLeftWrapBetweenRows) {
  QListView *View = Fr->ListView->IconView();
  ASSERT_GT(Fr->ListView->RowRect(1).x(), Fr->ListView->RowRect(0).x());
  // The last item of the first row.
  int RowEnd = 0;
  while (RowEnd + 1 < 24 && Fr->ListView->RowRect(RowEnd + 1).y() == Fr->ListView->RowRect(0).y())
    ++RowEnd;
  ASSERT_LT(RowEnd, 23) << "the thumbnails fill one row";
  Fr->ListView->SetCurrentRow(RowEnd, true);
  EXPECT_TRUE(Fr->Rooms().ListInput().WrapToNextRow(None));
  EXPECT_EQ(Fr->ListView->CurrentRow(), RowEnd + 1);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>{RowEnd + 1});
  EXPECT_TRUE(Fr->Rooms().ListInput().WrapToPreviousRow(ShiftK)); // back: the one it left was not selected
  EXPECT_EQ(Fr->ListView->CurrentRow(), RowEnd);
  EXPECT_EQ(Fr->ListView->SelectedRows(), (QList<int>{RowEnd, RowEnd + 1}));
  EXPECT_TRUE(Fr->Rooms().ListInput().WrapToNextRow(ShiftK)); // forward again onto a selected item: RowEnd goes
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>{RowEnd + 1});
  EXPECT_TRUE(Fr->Rooms().ListInput().WrapToPreviousRow(Ctrl)); // focus only
  EXPECT_EQ(Fr->ListView->CurrentRow(), RowEnd);
  EXPECT_EQ(Fr->ListView->SelectedRows(), QList<int>{RowEnd + 1});
  // Inside a row nothing wraps; the first item has nothing before it.
  Fr->ListView->SetCurrentRow(1, true);
  EXPECT_FALSE(Fr->Rooms().ListInput().WrapToNextRow(None));
  EXPECT_FALSE(Fr->Rooms().ListInput().WrapToPreviousRow(None));
  Fr->ListView->SetCurrentRow(0, true);
  EXPECT_FALSE(Fr->Rooms().ListInput().WrapToPreviousRow(None));
  // The last item takes the key and stays.
  Fr->ListView->SetCurrentRow(23, true);
  EXPECT_TRUE(Fr->Rooms().ListInput().WrapToNextRow(None));
  EXPECT_EQ(Fr->ListView->CurrentRow(), 23);
  // The main window's hook wraps before the list sees the key.
  Fr->ListView->SetCurrentRow(RowEnd, true);
  QTest::keyClick(View, Qt::Key_Right);
  EXPECT_EQ(Fr->ListView->CurrentRow(), RowEnd + 1);
  QTest::keyClick(View, Qt::Key_Left);
  EXPECT_EQ(Fr->ListView->CurrentRow(), RowEnd);
  // Only in thumbnail view.
  Fr->Rooms().List().DetailsButtonClick();
  EXPECT_FALSE(Fr->Rooms().ListInput().WrapToNextRow(None));
}

// Alt+Left and Alt+Right are Back and Forward wherever the focus stands in the rows: the row
// wrap at a row's edge or on the last item does not take them.
TEST_F(ListKeys, AltArrowsGoBackAndForwardFromARowsEdge) {
  QListView *View = Fr->ListView->IconView();
  View->setFocus();
  int RowEnd = 0;
  while (RowEnd + 1 < 24 && Fr->ListView->RowRect(RowEnd + 1).y() == Fr->ListView->RowRect(0).y())
    ++RowEnd;
  ASSERT_LT(RowEnd, 23) << "the thumbnails fill one row";
  TempDir Other;
  WriteFile(Other.file("o.jpg"), "x");
  const QString Here = Fr->Rooms().Nav().CurrentFolder();
  Fr->Rooms().Nav().GoToFolder(Other.path());
  Fr->Rooms().Nav().GoToFolder(Dir.path());
  ASSERT_EQ(Fr->Rooms().Nav().CurrentFolder(), Here);
  Fr->ListView->SetCurrentRow(RowEnd + 1, true); // the first item of the second row
  QTest::keyClick(View, Qt::Key_Left, Qt::AltModifier);
  EXPECT_NE(Fr->Rooms().Nav().CurrentFolder(), Here);
  QTest::keyClick(Fr->ListView->ActiveView(), Qt::Key_Left, Qt::AltModifier);
  ASSERT_EQ(Fr->Rooms().Nav().CurrentFolder(), Here);
  Fr->ListView->SetCurrentRow(23, true); // the last item
  QTest::keyClick(Fr->ListView->ActiveView(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_NE(Fr->Rooms().Nav().CurrentFolder(), Here);
}

} // namespace

// Ctrl+V in the list pastes the files of the clipboard once an image there gave way to them:
// the menu's Paste Image, enabled while the image was there, does not keep the key.
TEST_F(ListKeys, CtrlVPastesFilesAfterAnImageLeftTheClipboard) {
  Win->show();
  QApplication::setActiveWindow(Win.get());
  QImage Picture(4, 4, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(Picture);
  QEvent Enter(QEvent::Enter); // the mouse over the menu bar: the menus take the clipboard's state
  QCoreApplication::sendEvent(Win->skSkinMainMenuBar1, &Enter);
  ASSERT_TRUE(Win->MenuItem("Paste1")->isEnabled());
  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Shown << Msg;
    return int(mrOk);
  });
  QAbstractItemView *View = Fr->ListView->ActiveView();
  View->setFocus();
  Fr->ListView->SetCurrentRow(0, true);
  QTest::keyClick(View, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_V, Qt::ControlModifier);
  TMessager::SetAnswerHook(nullptr);
  // Cut and pasted into the folder it lies in: said so, and the file stays.
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown[0].contains("img01.jpg")) << Shown[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(Dir.file("img01.jpg")));
}

// Ctrl+S reaches Save As, which has no image to save in the browser.
TEST_F(ListKeys, CtrlSReachesSaveAs) {
  QStringList Shown;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Shown << Msg;
    return int(mrOk);
  });
  Press('S', Ctrl);
  TMessager::SetAnswerHook(nullptr);
  EXPECT_EQ(Shown, QStringList{"Can NOT save an empty image."});
}
