// The menu state, computed whenever the menu bar is entered or a menu opens, and the menus built
// from the user's lists: external programs and favourite folders.

#include "MainWin.h"
#include "browser/FrameWidgets.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/CommandRules.h"
#include "app/InputBox.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "browser/FolderNav.h"
#include "browser/PreviewSwitch.h"
#include "viewer/ViewerInput.h"
#include "viewer/InfoPanel.h"

namespace {

// The values of Qt::ControlModifier and Qt::AltModifier as plain integers, so that they combine
// with a computed key code.
constexpr int ModCtrl = 0x04000000, ModAlt = 0x08000000;

// The first program has the plain E key. After that the digit is one above the index: index 1
// gives Alt+2 and index 8 gives Alt+9.
QKeySequence ProgramShortCut(int Index) {
  if (Index == 0)
    return QKeySequence(Qt::Key_E);
  if (Index >= 1 && Index <= 8)
    return QKeySequence(ModAlt | (Qt::Key_1 + Index));
  return {}; // the tenth and later programs have none
}

// Index 0 gives Ctrl+Alt+1 and index 8 gives Ctrl+Alt+9; later favourites have no key.
QKeySequence FavoriteShortCut(int Index) {
  return Index >= 0 && Index <= 8 ? QKeySequence(ModCtrl | ModAlt | (Qt::Key_1 + Index)) : QKeySequence();
}

// An ImageIndex of 0 or below marks an entry as stale, which makes the menu builders work even
// when the number of items already fits.
bool AnyStale(const std::vector<TExProgram> &List) {
  return std::any_of(List.begin(), List.end(), [](const TExProgram &P) { return P.ImageIndex < 1; });
}

// Keeps the first First items. Deleting a QAction also removes it from its menu, so the loop walks
// a copy of the list.
void DeleteItemsFrom(QMenu *Menu, int First) {
  if (!Menu)
    return;
  const QList<QAction *> Items = Menu->actions();
  for (int I = static_cast<int>(Items.size()) - 1; I >= First; --I)
    delete Items[I];
}

} // namespace

// The skinned frame sees the event first and may consume it. The mouse entering the menu bar only
// refreshes the menu state; the event still goes on to the base class.
bool TMainWin::eventFilter(QObject *Watched, QEvent *Event) {
  if (SkinnedFrameEvent(Watched, Event))
    return true;
  if (Watched == skSkinMainMenuBar1 && Event->type() == QEvent::Enter)
    skSkinMainMenuBar1MouseEnter();
  return QMainWindow::eventFilter(Watched, Event);
}

void TMainWin::skSkinMainMenuBar1MouseEnter() {
  if (!FReady || !FFrameShell)
    return;
  try {
    const QMimeData *Data = QGuiApplication::clipboard()->mimeData();
    const QScreen *Scr = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen the height is 0, which hides the items that need more than 600 pixels.
    ApplyMenuState(Data && Data->hasImage(), Scr ? Scr->geometry().height() : 0);
  } catch (...) {
  }
}

// Clipboard and monitor facts come in as arguments; the rest is read from the frame and the
// settings. Needs FProgramSettings to be set once FReady is true.
void TMainWin::ApplyMenuState(bool ClipboardHasImage, int MonitorHeight) {
  if (!FReady || !FFrameShell)
    return;
  TFrameShell *Fr = FFrameShell;
  const TProgramSettings &S = *FProgramSettings;
  TCommandState State = CommandStateOf(Fr->Rooms());
  State.ClipboardImage = ClipboardHasImage;
  ApplyMenuRules(State);

  ImageProperties1->setChecked(Fr->Rooms().Info().PropertiesWindow() && Fr->Rooms().Info().PropertiesWindow()->isVisible());
  // All four ticks are cleared first, so at most one mode is ticked afterwards; a select kind
  // outside 1 to 3 leaves none.
  for (QAction *A : {DragMode1, SelectRectangle1, SelectCircleMode1, SelectFreehand1})
    A->setChecked(false);
  if (Fr->Rooms().ViewInput().PanMode())
    DragMode1->setChecked(true);
  else if (Fr->Rooms().ViewInput().SelectKind() >= 1 && Fr->Rooms().ViewInput().SelectKind() <= 3)
    (Fr->Rooms().ViewInput().SelectKind() == 1   ? SelectRectangle1
     : Fr->Rooms().ViewInput().SelectKind() == 2 ? SelectCircleMode1
                           : SelectFreehand1)
        ->setChecked(true);
  // Ctrl+C goes to the selection's Copy only when something is selected outside pan mode. Ctrl+V
  // goes to the selection's Paste in any mode but pan, selected or not.
  SetHeldShortCuts(!Fr->Rooms().ViewInput().PanMode() && Fr->W().Img.Selected(), !Fr->Rooms().ViewInput().PanMode());

  MenuPreview->setChecked(Fr->W().PreviewSwitch->Rolled());
  MenuPreview->setText(Fr->W().PreviewSwitch->Hint());
  if (State.BrowserLayout) {
    Folder_IconView->setChecked(Fr->W().ListView->ViewStyle() == vsList);
    Folder_ReportView->setChecked(Fr->W().ListView->ViewStyle() == vsReport);
    Folder_ThumbnailView->setChecked(Fr->W().ListView->ViewStyle() == vsIcon);
  }
  ShowTaggedFilesOnly1->setChecked(Fr->Rooms().List().GetTaggedOnly());
  PopupMenuToViewer->setChecked(S.ScreenCaptureDestionation == 0);
  PopupMenuToClipboard->setChecked(S.ScreenCaptureDestionation == 1);
  PopupMenuToFile->setChecked(S.ScreenCaptureDestionation == 2);

  const QKeySequence F(Qt::Key_F);
  // The keys are set only when they differ from the wanted ones. In launch mode 2, F means full
  // screen and Enter the windowed view; otherwise Enter means full screen and Ctrl+Enter the
  // windowed view. shortcut() returns the first key of a list, so comparing with Return is enough.
  if (S.LaunchMode == 2 && FullScreen1->shortcut() != F) {
    FullScreen1->setShortcut(F);
    ShowFolderBrowserMenu->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  } else if (S.LaunchMode != 2 && FullScreen1->shortcut() != QKeySequence(Qt::Key_Return)) {
    FullScreen1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ShowFolderBrowserMenu->setShortcuts(
        {QKeySequence(ModCtrl | Qt::Key_Return), QKeySequence(ModCtrl | Qt::Key_Enter)});
  }

  AllowImageTagging1->setChecked(S.EnableImageTagging);
  // The menu has three fixed items, this separator among them; it shows only when favourites
  // follow.
  N27->setVisible(Favorites1->actions().size() > 3);
  SetDPI1->setVisible(MonitorHeight > 600);
  CountColors1->setVisible(MonitorHeight > 600);
}

void TMainWin::ApplyMenuRules(const TCommandState &State) {
  for (QAction *A : std::as_const(FMenuItems))
    ApplyCommandRules(TCommandPlace::MainMenu, A, State);
}

// Runs when the menu opens, with the menu itself as Sender. Two fixed items stand at the end, so
// with 3 programs a menu of 5 items and no stale entry is kept as it is.
void TMainWin::EditWith1Click(QObject *Sender) {
  auto *Z = qobject_cast<QMenu *>(Sender);
  if (!Z)
    return;
  const int N = static_cast<int>(FExPrograms.size());
  const bool Stale = AnyStale(FExPrograms);
  if (Z->actions().size() == N + 2 && !Stale)
    return;
  const QList<QAction *> Old = Z->actions();
  if (Old.size() >= 3) // keep the two fixed items at the end
    for (qsizetype I = 0; I < Old.size() - 2; ++I)
      delete Old[I];
  // The frame's pop-up and the main menu share this builder but call different click handlers.
  const bool ForFrame = FFrameShell && Z == FFrameShell->W().EditWith1;
  // Runs backwards because each item is inserted at the top: for three programs 2, 1, 0 go in and
  // the menu reads 0, 1, 2.
  for (int I = N - 1; I >= 0; --I) {
    try {
      TExProgram &P = FExPrograms[static_cast<size_t>(I)];
      auto *A = new QAction(P.DisplayName, Z);
      A->setProperty("Tag", I);
      A->setShortcut(ProgramShortCut(I));
      // Only files on local drives are asked for an icon. The index is kept in the entry, so the
      // other menu reuses the icon instead of adding it again.
      if (FFrameShell && P.ImageIndex < 0 && IsLocalDrivePath(P.Location) && FileExistsNotDir(P.Location)) {
        FFrameShell->W().MenuImageList.append(QFileIconProvider().icon(QFileInfo(P.Location)));
        P.ImageIndex = static_cast<qint32>(FFrameShell->W().MenuImageList.size() - 1);
      }
      A->setProperty("ImageIndex", P.ImageIndex);
      if (FFrameShell && P.ImageIndex >= 0)
        A->setIcon(FFrameShell->W().MenuImageList.value(P.ImageIndex));
      connect(A, &QAction::triggered, this, [this, A, ForFrame] {
        if (!FFrameShell)
          return;
        if (ForFrame)
          FFrameShell->Rooms().Files().EXProgramMenuClick2(A);
        else
          FFrameShell->Rooms().Files().EXProgramMenuClick3(A);
      });
      // In an empty menu value(0) is null, and insertAction then appends.
      Z->insertAction(Z->actions().value(0), A);
    } catch (...) {
    }
  }
}

// Rebuilds the main menu's list and the pop-up's together. A change that keeps the number of
// favourites must leave some ImageIndex below 1, or the early return keeps the old items.
void TMainWin::RebuildFavoritesMenus() {
  try {
    const int N = static_cast<int>(FFavorites.size());
    if (Favorites1->actions().size() == N + 3 && !AnyStale(FFavorites))
      return;
    QMenu *Popup = FFrameShell ? FFrameShell->W().FavoritePopupMenu : nullptr;
    DeleteItemsFrom(Favorites1, 3);
    DeleteItemsFrom(Popup, 3);
    const QIcon FolderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
    for (int I = 0; I < N; ++I) {
      try {
        TExProgram &P = FFavorites[static_cast<size_t>(I)];
        if (P.ImageIndex < 0)
          P.ImageIndex = TFrameWidgets::FolderIconIndex;
        for (QMenu *Target : {Favorites1, Popup}) {
          if (!Target)
            continue;
          auto *A = Target->addAction(P.DisplayName);
          A->setProperty("Tag", I);
          A->setProperty("ImageIndex", P.ImageIndex);
          // Falls back to the system's folder icon if the image list has no such index.
          A->setIcon(FFrameShell ? FFrameShell->W().MenuImageList.value(P.ImageIndex, FolderIcon) : FolderIcon);
          A->setShortcut(FavoriteShortCut(I));
          // The main menu's item takes the key; the pop-up's only shows it while open, or Qt
          // would find the key ambiguous and fire neither.
          if (Target == Popup)
            A->setShortcutContext(Qt::WidgetShortcut);
          connect(A, &QAction::triggered, this, [this, A] {
            if (FFrameShell)
              FFrameShell->Rooms().Nav().FavoriteMenuItemClick(A);
          });
        }
      } catch (...) {
      }
    }
  } catch (...) {
  }
}

void TMainWin::AddFolderToFavorites(const QString &Folder) {
  if (!FFrameShell)
    return;
  try {
    const QString F = RemoveTrailingBackslash(Folder);
    if (!FolderExistsQuiet(F))
      return;
    // A path that yields no folder name offers the path itself as the name.
    QString Name = FolderNameOfPath(F);
    if (Name.isEmpty())
      Name = F;
    if (!ShowInputBox(MyStringCollection->S05(), MyStringCollection->S06(), Name))
      return;
    // Name and path must both fit the one-line form of the stored list; otherwise nothing is
    // added.
    const QString Display = Name.trimmed();
    if (Display.isEmpty() || !FitsUserListLine(Display) || !FitsUserListLine(F))
      return;
    // The index -1 marks the entry as stale, so RebuildFavoritesMenus gives it the folder icon.
    // The list in memory and the settings text get the same entry and must stay in step.
    FFavorites.push_back(TExProgram{Display, F, -1, AnsiString()});
    FProgramSettings->FavoritesStringText =
        AddUserListLine(FProgramSettings->FavoritesStringText, UserListLine(Display, F));
    RebuildFavoritesMenus();
  } catch (...) {
  }
}
