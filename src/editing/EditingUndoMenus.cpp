// The viewer's two context menus: their items, the captions and submenus they copy from the main
// menu when first opened, and the enabling rules applied at every opening.

#include "editing/Editing.h"
#include "browser/FileCommands.h"

#include <QAction>
#include <QMenu>

#include "app/AppServices.h"
#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/LosslessJpeg.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Clipboard.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/InfoPanel.h"

namespace {

// Plain ints, so a modifier and a key can be joined in the tables' int field: Ctrl | Qt::Key_Z is
// 0x04000000 | 0x5A = 0x0400005A, which QKeySequence reads as Ctrl+Z.
constexpr int Ctrl = Qt::CTRL, Shift = Qt::SHIFT, Alt = Qt::ALT;

// An item of a context menu that runs the main menu's item MainName and shows its caption; "-"
// is a separator, a Sub name a submenu copied from MainName when the menu first opens.
struct TContextItem {
  // Becomes the object name, by which Item and findChild look the entry up; renaming a row means
  // changing those lookups too.
  const char *Name;
  // Null for separators, and often different from Name: the row ImageUndo runs Undo1.
  const char *MainName;
  // 0 means no short-cut is shown.
  int Key;
  bool Sub = false;
};

// clang-format off
const TContextItem ImageItems[] = {
  {"Open1", "OpenFile1", 0},
  {"SaveAs1", "SaveAs1", 0},
  {"Reload1", "Reload1", 0},
  {"-", nullptr, 0},
  {"ImageUndo", "Undo1", Ctrl | Qt::Key_Z},
  {"ImageRedo", "Redo1", Ctrl | Qt::Key_Y},
  {"-", nullptr, 0},
  {"CopyBitmap1", "Copy1", 0},
  {"Paste2", "Paste1", 0},
  {"-", nullptr, 0},
  {"Zoom1", "Zoom1", 0, true},
  {"Magnifier1", "MagnifierSettings1", 0, true},
  {"SelectMenu", "Select1", 0, true},
  {"-", nullptr, 0},
};

// Fills the Edit submenu row by row, unlike the Sub rows, whose contents are copied from the main
// menu.
const TContextItem EditItems[] = {
  {"RotateLeft1", "RotateLeft1", Qt::Key_L},
  {"RotateRight1", "RotateRight1", Qt::Key_R},
  {"FlipHorizontal1", "FlipHorizontal1", Qt::Key_H},
  {"FlipVertical1", "FlipVertical1", Qt::Key_V},
  {"ImageRotate1", "Rotate1", Alt | Qt::Key_R},
  {"-", nullptr, 0},
  {"ImageResize1", "ResizeResample1", Ctrl | Qt::Key_R},
  {"ImageCanvasSize", "CanvasSize1", Ctrl | Qt::Key_K},
  {"CropSelecting2", "CropSelectingBoard1", Qt::Key_X},
  {"TextBoard1", "TextBoard1", Qt::Key_D},
  {"SetDPI1", "SetDPI1", 0},
  {"-", nullptr, 0},
  {"EnhanceColors1", "EnhanceColor1", Ctrl | Qt::Key_E},
  {"SharpenBlur1", "SharpenBlur1", Ctrl | Qt::Key_L},
  {"ChangeColorDepth1", "ReduceColors1", 0, true},
  {"CountColors1", "CountColors1", Ctrl | Shift | Qt::Key_T},
  {"GrayScale1", "GrayScale1", 0},
  {"Sepia1", "Sepia1", 0},
  {"Nagetive1", "Negative1", Ctrl | Qt::Key_I},
  {"-", nullptr, 0},
  {"BorderEffects1", "BorderEffects1", 0},
  {"SoftShadow1", "SoftShadow1", 0},
  {"Frame1", "Frame1", 0},
  {"ObscureBlur1", "ObscureBlur1", Ctrl | Shift | Qt::Key_O},
  {"Effect1", "OtherEffects1", 0, true},
  {"RedEyeRemoval1", "RedEyeRemoval1", 0},
};

// Follows the folder and delete items in the image menu. Properties1 is also matched by name in
// AddItems and ImagePopUpMenuPopup, which make it checkable and tick it.
const TContextItem FileItems[] = {
  {"OpeninWindowsExplorer1", "OpenWindowsExplorer1", 0},
  {"Setaswallpaper1", "SetasWallpaper1", 0, true},
  {"Print1", "Print1", 0},
  {"Email1", "Email1", 0},
  {"-", nullptr, 0},
  {"Slideshow1", "Slideshow1", 0},
  {"Histogram1", "Histogram1", 0},
  {"Properties1", "ImageProperties1", 0},
  {"FileProperties1", "FileProperties1", 0},
  {"Comment1", "JPEGComment1", 0},
  {"TagUntag1", "TagUntag1", 0},
};

// Mind the two columns: here Paste1 runs the main menu's Paste2, while in ImageItems Paste2 runs
// Paste1.
const TContextItem SelectionItems[] = {
  {"ZoomIn2", "ZoomtoWindow1", 0},
  {"InvertSelection1", "InvertSelection1", 0},
  {"-", nullptr, 0},
  {"CopytoClip1", "Copy2", 0},
  {"CuttoClipboard1", "Cut1", 0},
  {"Paste1", "Paste2", 0},
  {"Delete1", "Delete1", 0},
  {"-", nullptr, 0},
  {"ObscureBlur2", "ObscureBlur1", 0},
  {"-", nullptr, 0},
  {"SaveSelectiontoFile1", "SavetoFile1", 0},
  {"JPEGLosslessCrop1", "SaveSelectionusingJPEGLosslessCrop1", 0},
  {"Print2", "Print1", 0},
};
// clang-format on

// The short-cut is shown only: the main menu's item with the same key runs the command.
void ShowShortCut(QAction *A, const QKeySequence &Key) {
  // An empty Key removes the short-cut shown before, which ImagePopUpMenuPopup uses when the top
  // item has none.
  A->setShortcut(Key);
  A->setShortcutContext(Qt::WidgetShortcut);
}

// Appends the rows First up to, but not including, Last. Items start without a caption;
// CopyFromMainMenu fills it in later through the MainName property set here. The connections end
// when Context is destroyed.
void AddItems(QObject *Context, TMainWin *Win, QMenu *Menu, const TContextItem *First, const TContextItem *Last) {
  for (const TContextItem *D = First; D != Last; ++D) {
    const QString Name = QString::fromLatin1(D->Name), MainName = QString::fromLatin1(D->MainName);
    // Tested before the other fields are used, since a separator row has no MainName.
    if (Name == u"-") {
      Menu->addSeparator();
      continue;
    }
    if (D->Sub) {
      auto *Sub = new QMenu(Menu);
      Sub->setObjectName(Name);
      // The menu and its action both carry the name: SelectMenuClick finds the menu by it, Item
      // finds the action.
      Sub->menuAction()->setObjectName(Name);
      // Set on the action, not on the menu, because CopyFromMainMenu walks over actions.
      Sub->menuAction()->setProperty("MainName", MainName);
      Menu->addMenu(Sub);
      continue;
    }
    QAction *A = Menu->addAction(QString());
    A->setObjectName(Name);
    A->setProperty("MainName", MainName);
    if (D->Key)
      ShowShortCut(A, QKeySequence(D->Key));
    // ImagePopUpMenuPopup sets the tick anew at every opening, so the toggle Qt makes on a click
    // does not last beyond the next one.
    if (Name == u"Properties1")
      A->setCheckable(true);
    // MainName is captured by value, as the loop's string is gone by the time the item is clicked.
    // Exceptions stop inside the slot, because Qt does not support them passing through signal
    // delivery.
    QObject::connect(A, &QAction::triggered, Context, [Win, A, MainName] {
      try {
        Win->RunMenuHandler(MainName, A);
      } catch (...) {
      }
    });
  }
}

// For commands the frame handles itself. No MainName property is set, so CopyFromMainMenu passes
// these items by and Caption stays until the caller changes it.
QAction *NewFrameItem(QMenu *Menu, const char *Name, const QString &Caption, const QKeySequence &Key,
                      std::function<void()> Handler) {
  QAction *A = Menu->addAction(Caption);
  A->setObjectName(QString::fromLatin1(Name));
  if (!Key.isEmpty())
    ShowShortCut(A, Key);
  // The handler is moved into the connection and lives as long as that does; with Menu as context
  // it goes when the menu is destroyed.
  QObject::connect(A, &QAction::triggered, Menu, [Handler = std::move(Handler)] {
    try {
      Handler();
    } catch (...) {
    }
  });
  return A;
}

// Every item of Source, separators included, into the empty Target: caption, tag, short-cut,
// icon and check mark, each running Source's item's handler; all enabled.
void CopySubmenu(TMainWin *Win, QMenu *Source, QMenu *Target) {
  // Without a source or a target nothing is copied and the submenu stays as it was built.
  if (!Source || !Target)
    return;
  Target->setTitle(Source->title());
  for (QAction *S : Source->actions()) {
    if (S->isSeparator()) {
      // Separators must be kept: SelectMenuClick pairs the items of both menus by position, and
      // one left out would shift all those after it.
      Target->addSeparator();
      continue;
    }
    QAction *A = Target->addAction(S->icon(), S->text());
    A->setObjectName(S->objectName());
    // The copy has the same object name as its source and could be taken for one of the menu's own
    // items; this mark lets Item skip it.
    A->setProperty("Copied", true);
    // RunMenuHandler is given A and not S, so the dynamic properties of S have to be present on A
    // as well.
    A->setProperty("Tag", S->property("Tag"));
    A->setProperty("ImageIndex", S->property("ImageIndex"));
    // This copies only whether the item can be ticked. The ticks of the Select menu are brought
    // over by SelectMenuClick at each opening.
    A->setCheckable(S->isCheckable());
    ShowShortCut(A, S->shortcut());
    A->setEnabled(true);
    const QString MainName = S->objectName();
    QObject::connect(A, &QAction::triggered, Target, [Win, A, MainName] {
      try {
        Win->RunMenuHandler(MainName, A);
      } catch (...) {
      }
    });
  }
}

// The captions of the main menu's items, and its submenus copied whole (once per run).
void CopyFromMainMenu(TMainWin *Win, QMenu *Menu) {
  // An unset property reads as 0, so the first call goes on and later ones return here.
  if (Menu->property("Tag").toInt() != 0)
    return;
  // Set before the copying starts, so that even after an exception the next opening does not
  // append the submenus' items a second time.
  Menu->setProperty("Tag", 1);
  // The search goes down into submenus, so the Edit submenu's items get their captions too. The
  // list is complete before the loop begins, and items added by CopySubmenu are not visited.
  for (QAction *A : Menu->findChildren<QAction *>()) {
    const QString MainName = A->property("MainName").toString();
    if (MainName.isEmpty())
      continue;
    // TitleOnly marks the Edit submenu, which AddItems has already filled. It falls through to the
    // branch below and takes just its caption; otherwise all of Edit1 would be appended to it.
    if (QMenu *Sub = A->menu(); Sub && !A->property("TitleOnly").toBool()) {
      CopySubmenu(Win, Win->SubMenu(MainName), Sub);
    } else if (QAction *Main = Win->MenuItem(MainName)) {
      A->setText(Main->text());
    }
  }
}

// The menu's own item (copied submenus' items, named as the main menu's, are not searched).
QAction *Item(QMenu *Menu, const char *Name) {
  // Searches submenus as well and returns the first match, or null when there is none.
  for (QAction *A : Menu->findChildren<QAction *>())
    if (A->objectName() == QLatin1String(Name) && !A->property("Copied").toBool())
      return A;
  return nullptr;
}

} // namespace

// Builds both menus, owned by the form. The order of the calls is the order on screen: full
// screen, image items, Edit submenu, folder commands, file items, full screen again. Main menu
// captions are still missing here and arrive at the first opening.
void TEditing::BuildViewerPopupMenus() {
  QWidget *const Form = &R.Form().FormWidget();
  TMainWin *Win = R.App().OwnerWindow();
  FImagePopUpMenu = new QMenu(Form);
  FImagePopUpMenu->setObjectName(QStringLiteral("ImagePopUpMenu"));
  QMenu *M = FImagePopUpMenu;
  NewFrameItem(M, "FullScreenMenu2", R.App().Msg(40), {}, [this] { FullScreenMenu2Click(); });
  M->addSeparator();
  AddItems(Form, Win, M, std::begin(ImageItems), std::end(ImageItems));
  auto *Edit = M->addMenu(QString());
  Edit->setObjectName(QStringLiteral("ImageMenu"));
  Edit->menuAction()->setObjectName(QStringLiteral("ImageMenu"));
  Edit->menuAction()->setProperty("MainName", QStringLiteral("Edit1"));
  // Keeps CopyFromMainMenu from copying the whole main Edit menu into this one.
  Edit->menuAction()->setProperty("TitleOnly", true);
  AddItems(Form, Win, Edit, std::begin(EditItems), std::end(EditItems));
  M->addSeparator();
  NewFrameItem(M, "CopytoFolder1", QStringLiteral("Copy to Folder..."), Qt::Key_C, [this] { R.Files().CopytoFolder1Click(); });
  NewFrameItem(M, "MovetoFolder1", QStringLiteral("Move to Folder..."), Qt::Key_M, [this] { R.Files().MovetoFolder1Click(); });
  NewFrameItem(M, "Delete2", QStringLiteral("Delete"), Qt::Key_Delete, [this] { R.Files().Delete2Click(); });
  AddItems(Form, Win, M, std::begin(FileItems), std::end(FileItems));
  M->addSeparator();
  NewFrameItem(M, "FullScreenMenu1", R.App().Msg(40), {}, [this] { FullScreenMenu1Click(); });
  // aboutToShow is sent before the menu appears, so captions, ticks and enabling set in the
  // handler already show in that same opening.
  QObject::connect(M, &QMenu::aboutToShow, Form, [this] { ImagePopUpMenuPopup(); });
  // The submenu exists but is still empty here; the image menu's own aboutToShow fills it before
  // the user can reach it.
  if (QMenu *Select = M->findChild<QMenu *>(QStringLiteral("SelectMenu")))
    QObject::connect(Select, &QMenu::aboutToShow, Form, [this] { SelectMenuClick(); });

  FSelectionPopUpMenu = new QMenu(Form);
  FSelectionPopUpMenu->setObjectName(QStringLiteral("SelectionPopUpMenu"));
  AddItems(Form, Win, FSelectionPopUpMenu, std::begin(SelectionItems), std::end(SelectionItems));
  QObject::connect(FSelectionPopUpMenu, &QMenu::aboutToShow, Form, [this] { SelectionPopUpMenuPopup(); });
}

void TEditing::ImagePopUpMenuPopup() {
  try {
    R.View().NoteActivity();
    QMenu *M = FImagePopUpMenu;
    TMainWin *Owner = R.App().OwnerWindow();
    CopyFromMainMenu(Owner, M);
    // The frame's external-program menu and scroll-bar item are built after this menu.
    QMenu *EditWith1 = R.W().EditWith1;
    // Runs at every opening, so the test for presence keeps the submenu from being inserted again.
    // It goes directly above CopytoFolder1.
    if (EditWith1 && !M->actions().contains(EditWith1->menuAction()))
      M->insertMenu(Item(M, "CopytoFolder1"), EditWith1);
    if (R.Info().ScrollBarinFullScreenMenu() && !M->actions().contains(R.Info().ScrollBarinFullScreenMenu()))
      M->insertAction(Item(M, "FullScreenMenu1"), R.Info().ScrollBarinFullScreenMenu());
    const TProgramSettings &S = R.App().Settings();
    // Applied after the insertions, so the rules see the menu with all its entries.
    ApplyCommandRules(TCommandPlace::ImagePopup, M, CommandStateOf(R));
    if (QAction *P = Item(M, "Properties1"))
      P->setChecked(R.Info().PropertiesWindow() && R.Info().PropertiesWindow()->isVisible());

    // The same command stands at the top and the bottom of the menu, and both captions depend on
    // the mode.
    QAction *Top = Item(M, "FullScreenMenu2"), *Bottom = Item(M, "FullScreenMenu1");
    if (R.App().Viewer().IsFullScreen()) {
      const bool MainShown = Owner->isVisible();
      // In full screen with the main window visible, both items show message 38 with Esc. With it
      // hidden, the top one shows message 39 without a key and the bottom one keeps message 38
      // with Esc.
      Top->setText(MainShown ? R.App().Msg(38) : R.App().Msg(39));
      ShowShortCut(Top, MainShown ? QKeySequence(Qt::Key_Escape) : QKeySequence());
      Bottom->setText(R.App().Msg(38));
      ShowShortCut(Bottom, QKeySequence(Qt::Key_Escape));
    } else {
      // Outside full screen the key shown follows the launch mode: F for mode 2, Return for the
      // others.
      const QKeySequence Key(S.LaunchMode == 2 ? Qt::Key_F : Qt::Key_Return);
      for (QAction *A : {Top, Bottom}) {
        A->setText(R.App().Msg(40));
        ShowShortCut(A, Key);
      }
    }
  } catch (...) {
  }
}

// The copied mark is kept per menu, so this menu fetches its captions at its own first opening,
// whether or not the image menu was opened before.
void TEditing::SelectionPopUpMenuPopup() {
  try {
    QMenu *M = FSelectionPopUpMenu;
    CopyFromMainMenu(R.App().OwnerWindow(), M);
    ApplyCommandRules(TCommandPlace::SelectionPopup, M, CommandStateOf(R));
  } catch (...) {
  }
}

// The main menu's Select states, copied by position.
void TEditing::SelectMenuClick() {
  try {
    TMainWin *Owner = R.App().OwnerWindow();
    // Called before the states are read, so whatever it changes in the main menu's items is
    // included in the copy.
    Owner->skSkinMainMenuBar1MouseEnter();
    QMenu *Source = Owner->SubMenu(QStringLiteral("Select1"));
    QMenu *Target = FImagePopUpMenu->findChild<QMenu *>(QStringLiteral("SelectMenu"));
    if (!Source || !Target)
      return;
    const QList<QAction *> From = Source->actions(), To = Target->actions();
    // Stops at the end of the shorter list, so menus of different length do no harm to the access
    // by index.
    for (qsizetype I = 0; I < From.size() && I < To.size(); ++I) {
      To[I]->setEnabled(From[I]->isEnabled());
      To[I]->setChecked(From[I]->isChecked());
    }
  } catch (...) {
  }
}
