// The viewer's context menus: captions and submenus copied from the main menu once, and the
// enabling rules at every opening.

#include "UndoFixture.h"
#include "ViewerProbe.h"
#include "browser/FileCommands.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "viewer/FullScreenRoom.h"
#include "editing/Editing.h"
#include "viewer/InfoPanel.h"

namespace undotest {

namespace {

// The menu's own item (not one of a copied submenu, which carry the main menu's names).
QAction *Item(QMenu *Menu, const char *Name) {
  // findChildren searches the whole tree below the menu, so the copies inside submenus turn up as
  // well; the Copied property tells them from the menu's own items.
  for (QAction *A : Menu->findChildren<QAction *>())
    if (A->objectName() == QLatin1String(Name) && !A->property("Copied").toBool())
      return A;
  return nullptr;
}

// Separators count as "-", so comparing two lists also compares where the groups of the menus
// begin.
QStringList Captions(QMenu *Menu) {
  QStringList L;
  for (QAction *A : Menu->actions())
    L << (A->isSeparator() ? QStringLiteral("-") : A->text());
  return L;
}

} // namespace

class UndoMenusTest : public UndoFixture {
protected:
  QMenu *Popup() { return Fr->Rooms().Editing().ImagePopUpMenu(); }
  // gtest's ASSERT macros need a function returning void, so a missing name is reported with
  // EXPECT and null is returned.
  QAction *At(const char *Name) {
    QAction *A = Item(Popup(), Name);
    EXPECT_NE(A, nullptr) << Name;
    return A;
  }
  // Shows the pattern as the JPEG file Name of the temporary folder.
  void ShowAsJpeg(const char *Name) {
    // Needs ShowPattern first, since it writes the viewer's present bitmap. The file is not opened
    // afterwards; the viewer's fields are set by hand to look as if it had been.
    const QString File = Tmp.filePath(QString::fromLatin1(Name));
    TImgIO IO;
    IO.SetAttachedPxBitmap(Fr->Img.PxBitmap());
    IO.IOParams()->JPEG_QUALITY = 90;
    IO.SaveToFile(File);
    ASSERT_FALSE(IO.AbortFlag());
    TViewerProbe::CurrentFile(Fr->Rooms().View()) = TViewerProbe::InfoFile(Fr->Rooms().View()) = File;
    // 3 stands for JPEG here and is kept in two places, the viewer's file information and the
    // image's IOParams; both are set so that they agree.
    TViewerProbe::InfoFileType(Fr->Rooms().View()) = 3;
    Fr->Img.IO()->IOParams()->FILETYPE = 3;
  }
  QTemporaryDir Tmp;
};

TEST_F(UndoMenusTest, FirstOpeningCopiesCaptionsAndWholeSubmenus) {
  Start();
  ShowPattern(300, 200);
  Fr->Rooms().Editing().ImagePopUpMenuPopup();
  const struct {
    const char *Item, *Main;
  } Captions_[] = {{"ImageUndo", "Undo1"},
                   {"Paste2", "Paste1"},
                   {"Nagetive1", "Negative1"},
                   {"Open1", "OpenFile1"},
                   {"Properties1", "ImageProperties1"},
                   {"ImageMenu", "Edit1"}};
  for (const auto &C : Captions_)
    EXPECT_EQ(At(C.Item)->text(), Win->MenuItem(QString::fromLatin1(C.Main))->text()) << C.Item;
  EXPECT_EQ(At("ImageUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));

  for (const char *Sub :
       {"Zoom1", "Magnifier1", "SelectMenu", "ChangeColorDepth1", "Effect1", "Setaswallpaper1"}) {
    QMenu *Copy = Popup()->findChild<QMenu *>(QString::fromLatin1(Sub));
    ASSERT_NE(Copy, nullptr) << Sub;
    // The MainName property on the popup's item names the main menu's submenu it was copied from,
    // which lets the test find the original without a second table of names.
    QMenu *Main = Win->SubMenu(At(Sub)->property("MainName").toString());
    ASSERT_NE(Main, nullptr) << Sub;
    EXPECT_EQ(Captions(Copy), Captions(Main)) << Sub;
    // All enabled.
    for (QAction *A : Copy->actions())
      EXPECT_TRUE(A->isEnabled()) << Sub << " " << A->text().toStdString();
  }
  // A copied item runs the main item's handler with its own tag: 200 %.
  QMenu *Zoom = Popup()->findChild<QMenu *>(QStringLiteral("Zoom1"));
  QAction *N200 = Zoom->findChild<QAction *>(QStringLiteral("N2001"));
  ASSERT_NE(N200, nullptr);
  // Copies share the main item's handler, which tells them apart by the Tag, so the property has
  // to be copied along: tag 2 sets 200 %.
  EXPECT_EQ(N200->property("Tag").toInt(), 2);
  N200->trigger();
  EXPECT_EQ(Fr->Img.Zoom(), 200);

  // A second opening copies nothing again.
  const qsizetype Count = Zoom->actions().size();
  Fr->Rooms().Editing().ImagePopUpMenuPopup();
  EXPECT_EQ(Zoom->actions().size(), Count);
}

TEST_F(UndoMenusTest, ItemsFollowTheImageTheFileAndTheHistory) {
  // Each row holds the viewer's state and the enabled items it must lead to. SaveAs also stands
  // for CopyBitmap1, and Email for the Edit With submenu, as these follow the same rule.
  struct TCase {
    const char *What;
    int W, H;
    bool File, Edited;
    bool Tagging;
    // SaveAs1, CopyBitmap1, ImageMenu, Email1, Comment1, ImageUndo, Delete2, TagUntag1
    bool SaveAs, Edit, Email, Comment, Undo, Delete, Tag;
  } const Cases[] = {
      {"no image", 0, 0, false, false, false, false, false, false, false, false, false, false},
      {"image without file", 30, 20, false, false, false, true, true, false, false, false, false, false},
      {"1 x 20 image", 1, 20, false, false, false, true, false, false, false, false, false, false},
      {"edited image", 30, 20, false, true, false, true, true, false, false, true, false, false},
      {"JPEG file", 30, 20, true, false, true, true, true, true, true, false, true, true},
  };
  for (const TCase &C : Cases) {
    // A new window for each row, because tagging is chosen in the settings at the start. It also
    // means every row tests a first opening of the menu.
    Start([&](TProgramSettings &S) { S.EnableImageTagging = C.Tagging; });
    if (C.W > 0) {
      ShowPattern(C.W, C.H);
    } else {
      Fr->Rooms().View().ClearViewer();
    }
    if (C.File)
      ShowAsJpeg("a.jpg");
    // Leaves an undo entry behind, which is what enables Undo in the edited row.
    if (C.Edited)
      Proc()->Negative();
    Fr->Rooms().Editing().ImagePopUpMenuPopup();
    EXPECT_EQ(At("SaveAs1")->isEnabled(), C.SaveAs) << C.What;
    EXPECT_EQ(At("CopyBitmap1")->isEnabled(), C.SaveAs) << C.What;
    // Stricter than saving: the 1 x 20 image can be saved and copied, but its Edit submenu stays
    // disabled.
    EXPECT_EQ(At("ImageMenu")->isEnabled(), C.Edit) << C.What;
    EXPECT_EQ(At("Email1")->isEnabled(), C.Email) << C.What;
    EXPECT_EQ(Fr->EditWith1->menuAction()->isEnabled(), C.Email) << C.What;
    EXPECT_EQ(At("Comment1")->isEnabled(), C.Comment) << C.What;
    EXPECT_EQ(At("ImageUndo")->isEnabled(), C.Undo) << C.What;
    // No row undoes anything, so there is never an entry to redo.
    EXPECT_FALSE(At("ImageRedo")->isEnabled()) << C.What;
    EXPECT_EQ(At("Delete2")->isEnabled(), C.Delete) << C.What;
    EXPECT_EQ(At("TagUntag1")->isEnabled(), C.Tag) << C.What;
  }
}

TEST_F(UndoMenusTest, CommandsOfMissingWindowsStayDisabled) {
  Start();
  ShowPattern(30, 20);
  ShowAsJpeg("a.jpg");
  Fr->Rooms().Editing().ImagePopUpMenuPopup();
  EXPECT_TRUE(At("Email1")->isEnabled());
  EXPECT_TRUE(At("Print1")->isEnabled());
  EXPECT_TRUE(At("ImageMenu")->isEnabled());
  // Inside the copied Edit submenu: Set DPI and Negative, both available for a JPEG.
  QMenu *Edit = At("ImageMenu")->menu();
  ASSERT_NE(Edit, nullptr);
  QStringList Enabled;
  // Looks through nested submenus too and goes by MainName, the name of the main menu's item. The
  // hits are sorted afterwards because their order in the menu is not tested.
  for (QAction *A : Edit->findChildren<QAction *>())
    if (const QString Main = A->property("MainName").toString();
        A->isEnabled() && (Main == "SetDPI1" || Main == "Negative1"))
      Enabled << Main;
  Enabled.sort();
  EXPECT_EQ(Enabled, (QStringList{"Negative1", "SetDPI1"}));
}

// The same command appears twice in the popup. Both entries read alike except when the main window
// is hidden in full screen: the top one then leads to the browser and has no key, while the bottom
// one still closes.
TEST_F(UndoMenusTest, FullScreenItemsReadByLayoutAndMainWindow) {
  struct TCase {
    const char *What;
    int LaunchMode;
    bool FullScreen, MainShown;
    const char *Top, *TopKey, *Bottom, *BottomKey;
  } const Cases[] = {
      {"browser", 0, false, true, "Full Screen", "Return", "Full Screen", "Return"},
      {"windowed viewer start", 2, false, true, "Full Screen", "F", "Full Screen", "F"},
      {"full screen", 0, true, true, "Close", "Esc", "Close", "Esc"},
      {"started into full screen", 0, true, false, "Switch to Browser View", "", "Close", "Esc"},
  };
  for (const TCase &C : Cases) {
    Start([&](TProgramSettings &S) { S.LaunchMode = C.LaunchMode; });
    // Hiding the main window stands in for a program started straight into full screen. It has to
    // happen before the popup opens, since the captions are chosen at that moment.
    Win->setVisible(C.MainShown);
    if (C.FullScreen)
      Fr->Rooms().Full().ToggleFullScreen();
    Fr->Rooms().Editing().ImagePopUpMenuPopup();
    QAction *Top = At("FullScreenMenu2"), *Bottom = At("FullScreenMenu1");
    EXPECT_EQ(Top->text(), QString::fromLatin1(C.Top)) << C.What;
    EXPECT_EQ(Top->shortcut().toString(), QString::fromLatin1(C.TopKey)) << C.What;
    EXPECT_EQ(Bottom->text(), QString::fromLatin1(C.Bottom)) << C.What;
    EXPECT_EQ(Bottom->shortcut().toString(), QString::fromLatin1(C.BottomKey)) << C.What;
    // The scroll bar item follows full screen alone, but it stays in the menu in every row, only
    // disabled.
    EXPECT_EQ(Fr->Rooms().Info().ScrollBarinFullScreenMenu()->isEnabled(), C.FullScreen) << C.What;
    EXPECT_TRUE(Popup()->actions().contains(Fr->Rooms().Info().ScrollBarinFullScreenMenu())) << C.What;
  }
}

TEST_F(UndoMenusTest, SelectionMenuOffersLosslessCropOnlyForAnUneditedJpegFileWithTheTool) {
  Start();
  QTemporaryDir ToolDir;
  const QString Tool = ToolDir.filePath(QStringLiteral("jpegtran"));
  {
    // An empty file is enough: the menu offers the crop once the path exists, and no crop is run.
    // The block closes the file before the path is used.
    QFile F(Tool);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
  struct TCase {
    const char *What;
    bool Tool, Jpeg, Edited, File, Offered;
  } const Cases[] = {
      {"all hold", true, true, false, true, true},     {"no tool", false, true, false, true, false},
      {"not a JPEG", true, false, false, true, false}, {"edited", true, true, true, true, false},
      {"no file", true, true, false, false, false},
  };
  for (const TCase &C : Cases) {
    // All rows share one window, so each begins by undoing the last: ShowPattern empties the
    // history and ShowAsJpeg brings back the file and its type. The changes of the row must come
    // after both.
    ShowPattern(32, 32);
    ShowAsJpeg("b.jpg");
    Fr->Rooms().Files().SetLosslessTool(C.Tool ? Tool : ToolDir.filePath(QStringLiteral("missing")));
    // Only the type in IOParams changes; the file on disk and the viewer's file information still
    // say JPEG, so this value alone must withdraw the offer.
    if (!C.Jpeg)
      Fr->Img.IO()->IOParams()->FILETYPE = 2;
    if (C.Edited)
      Proc()->Negative();
    // Clears the current file only. The information file keeps its path, which must not be enough
    // for the offer.
    if (!C.File)
      TViewerProbe::CurrentFile(Fr->Rooms().View()).clear();
    Fr->Rooms().Editing().SelectionPopUpMenuPopup();
    EXPECT_EQ(Item(Fr->Rooms().Editing().SelectionPopUpMenu(), "JPEGLosslessCrop1")->isEnabled(), C.Offered) << C.What;
  }
  EXPECT_EQ(Item(Fr->Rooms().Editing().SelectionPopUpMenu(), "CopytoClip1")->text(),
            Win->MenuItem(QStringLiteral("Copy2"))->text());
}

TEST_F(UndoMenusTest, PasteItemsFollowTheClipboardAtEveryOpening) {
  Start();
  ShowPattern(20, 20);
  QClipboard *Board = QGuiApplication::clipboard();
  // The second false matters: an item that was enabled once has to be disabled again when the
  // image is gone.
  for (bool HasImage : {false, true, false}) {
    if (HasImage) {
      QImage Image(4, 4, QImage::Format_RGB32);
      Image.fill(Qt::red);
      Board->setImage(Image);
    } else {
      // Text replaces the image, so the clipboard is not empty but holds nothing that can be
      // pasted as a picture.
      Board->setText(QStringLiteral("text"));
    }
    Fr->Rooms().Editing().ImagePopUpMenuPopup();
    Fr->Rooms().Editing().SelectionPopUpMenuPopup();
    EXPECT_EQ(At("Paste2")->isEnabled(), HasImage);
    EXPECT_EQ(Item(Fr->Rooms().Editing().SelectionPopUpMenu(), "Paste1")->isEnabled(), HasImage);
  }
}

TEST_F(UndoMenusTest, SelectSubmenuTakesTheMainMenuStates) {
  Start();
  ShowPattern(40, 40);
  Fr->Rooms().Editing().ImagePopUpMenuPopup();
  QMenu *Select = Popup()->findChild<QMenu *>(QStringLiteral("SelectMenu"));
  ASSERT_NE(Select, nullptr);
  for (int Mode : {0, 2}) {
    Fr->Rooms().Editing().SetPanSelectMode(Mode);
    // The popup was opened before the mode changed, so the copied items can only be up to date if
    // this handler refreshes them.
    Fr->Rooms().Editing().SelectMenuClick();
    const QList<QAction *> Main = Win->SubMenu(QStringLiteral("Select1"))->actions(),
                           Copy = Select->actions();
    // The items are compared by position, so equal sizes are required before indexing both lists.
    ASSERT_EQ(Main.size(), Copy.size());
    for (qsizetype I = 0; I < Main.size(); ++I) {
      EXPECT_EQ(Copy[I]->isEnabled(), Main[I]->isEnabled()) << Mode << " " << I;
      EXPECT_EQ(Copy[I]->isChecked(), Main[I]->isChecked()) << Mode << " " << I;
    }
    // Equal menus could both be out of date; this ties the check mark to the mode, set for 2 and
    // absent for 0.
    EXPECT_EQ(Select->findChild<QAction *>(QStringLiteral("SelectCircleMode1"))->isChecked(), Mode == 2);
  }
}

} // namespace undotest
