// The browser list's keys and mouse: the short-cut table (the folder tree runs it too) and the
// mouse handlers with the drag start and the double click.

#include "MainFrame.h"
#include "FileCommands.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"

#include <cstdlib>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>

#include "browser/CustomOrderRoom.h"
#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgProc.h"
#include "platform/DropFileSource.h"
#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/MainFrameViewer_p.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// These are compared with the whole modifier state, so a short-cut for Ctrl does not also fire on
// Ctrl+Shift.
const TShiftState NoMods{};
const TShiftState Ctrl = ssCtrl;
const TShiftState Alt = ssAlt;
const TShiftState CtrlShift = ssCtrl | ssShift;
const TShiftState CtrlAlt = ssCtrl | ssAlt;

constexpr int DragThreshold = 19; // pixels the mouse moves before a drag starts

// Gives 0 to 9 for the main row and the number pad alike, and -1 for any other key. Since 0 is a
// valid digit, callers test for a digit with >= 0.
int DigitOf(int Key) {
  if (Key >= '0' && Key <= '9')
    return Key - '0';
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
    return Key - VK_NUMPAD0;
  return -1;
}

// Watches the whole program between a slow second click and its rename: any key, click or wheel
// turn in between cancels the rename, as it does for a label edit.
class TRenameWatch : public QObject {
public:
  explicit TRenameWatch(TMainFrame *Frame) : QObject(Frame) {}

  bool eventFilter(QObject *, QEvent *Event) override {
    // Mouse moves and button releases are left out on purpose: the watch is installed while a
    // release is being handled, and the hand may tremble while the rename waits.
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      if (auto *F = qobject_cast<TMainFrame *>(parent()))
        F->Rooms().Files().CancelRename();
      // The watch works once; ListViewEditing installs it again for the next rename.
      qApp->removeEventFilter(this);
      break;
    default: break;
    }
    // The event itself is never held back, so the key or click that cancels the rename still does
    // its own work.
    return false;
  }
};

// Routes the list's and the tree's input events to the frame's handlers.
class TListInputFilter : public QObject {
public:
  explicit TListInputFilter(TMainFrame *Frame) : QObject(Frame) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    const QEvent::Type T = Event->type();
    // The filter sees every event of the widgets it watches, so the others leave early. What
    // passes is either a key or a mouse event, which the casts below rely on.
    if (T != QEvent::KeyPress && T != QEvent::MouseButtonPress && T != QEvent::MouseButtonDblClick &&
        T != QEvent::MouseMove && T != QEvent::MouseButtonRelease)
      return false;
    // Null while the frame is destroyed and its children still get events.
    TMainFrame *F = qobject_cast<TMainFrame *>(parent());
    if (!F)
      return false;
    const bool OnTree = Watched == F->DirTree;
    if (Watched == F->DirTree->viewport()) {
      // The tree's mouse events are only reported to the frame; the tree still handles them
      // itself.
      if (T != QEvent::KeyPress)
        F->DirTreeMouseEvent(*static_cast<QMouseEvent *>(Event));
      return false;
    }
    const bool OnViewport =
        Watched == F->ListView->IconView()->viewport() || Watched == F->ListView->ReportView()->viewport();
    switch (Event->type()) {
    case QEvent::KeyPress: {
      if (OnViewport)
        break;
      auto *K = static_cast<QKeyEvent *>(Event);
      TShiftState Shift;
      int Key = KeyEventToVirtualKey(*K, Shift);
      bool Consumed = false;
      if (Key != 0)
        Consumed = OnTree ? F->DirTreeKeyDown(Watched, Key, Shift) : F->ListViewKeyDown(Watched, Key, Shift);
      // Runs even if the short-cut table has already consumed the key. ListViewKeyPress signals
      // through Ch: a null character means the list must not see it.
      if (!OnTree && !K->text().isEmpty()) {
        QChar Ch = K->text().front();
        F->ListViewKeyPress(Ch);
        Consumed = Consumed || Ch.isNull();
      }
      return Consumed;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // The filter runs before the view handles the press, so the current row and the selection
      // tested below are those from before this click. A first click on an unselected item
      // therefore does not prepare a rename.
      if (OnViewport) {
        auto *M = static_cast<QMouseEvent *>(Event);
        F->FListMouseShift = ShiftStateOf(M->modifiers());
        // Any button but the left one, or a press on empty space, gives -1 and leaves the view's
        // own handling of moves in place.
        FPressRow = M->button() == Qt::LeftButton ? F->ListView->RowAt(M->position().toPoint()) : -1;
        FPressPoint = M->position().toPoint();
        // A second, slow click on the name of the only selected and focused item renames it; a
        // double click does not, nor a click on its picture.
        FRenameRow = Event->type() == QEvent::MouseButtonPress && M->modifiers() == Qt::NoModifier &&
                             FPressRow >= 0 && FPressRow == F->ListView->CurrentRow() &&
                             F->ListView->SelectedRows() == QList<int>{FPressRow} &&
                             F->ListView->OnCaption(FPressRow, FPressPoint)
                         ? FPressRow
                         : -1;
        if (Event->type() == QEvent::MouseButtonDblClick)
          F->Rooms().Files().CancelRename();
        // The second press of a double click is not passed on, so it does not set up a drag.
        if (Event->type() == QEvent::MouseButtonPress)
          F->ListViewMouseDown(M->button(), F->FListMouseShift, M->position().toPoint());
      }
      break;
    case QEvent::MouseMove:
      if (OnViewport) {
        auto *M = static_cast<QMouseEvent *>(Event);
        F->ListViewMouseMove(M->buttons(), ShiftStateOf(M->modifiers()), M->position().toPoint());
        // A press on an item moves toward a drag: the view must not band-select meanwhile.
        if (!(M->buttons() & Qt::LeftButton))
          FPressRow = -1;
        // Swallows moves only while the left button is held on an item. With a press on empty
        // space FPressRow is -1, and the view may draw its selection band.
        return FPressRow >= 0;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (OnViewport) {
        const QPoint At = static_cast<QMouseEvent *>(Event)->position().toPoint();
        // The rename needs a release on the same item close to the press. The distance adds both
        // directions: 10 right and 10 down make 20 and are too far, though neither would start a
        // drag.
        if (FRenameRow >= 0 && F->ListView->RowAt(At) == FRenameRow &&
            (At - FPressPoint).manhattanLength() <= DragThreshold)
          F->ListViewEditing();
        FRenameRow = -1;
        F->ListViewMouseUp();
      }
      break;
    default: break;
    }
    return false;
  }

private:
  int FPressRow = -1; // the item the left button went down on
  QPoint FPressPoint;
  int FRenameRow = -1; // the focused item a plain click went down on
};

} // namespace

// Connects the lists and the folder tree to one shared filter and starts the regular check. A
// second call returns at once, otherwise the signals would be connected and the timer made twice.
void TMainFrame::BindListInput() {
  if (ListInputFilter)
    return;
  auto *Filter = new TListInputFilter(this);
  ListInputFilter = Filter;
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ListView->IconView()),
                               static_cast<QAbstractItemView *>(ListView->ReportView())}) {
    V->installEventFilter(Filter);
    V->viewport()->installEventFilter(Filter);
    // Without tracking no moves arrive while no button is down, and ListViewMouseMove needs those
    // for the cursor and the focus.
    V->viewport()->setMouseTracking(true);
  }
  DirTree->installEventFilter(Filter);
  DirTree->viewport()->installEventFilter(Filter);
  DirTree->viewport()->setMouseTracking(true);
  // Both signals note the time, which ListViewEditing uses to tell a slow second click from the
  // one that has just selected the item.
  connect(ListView, &TFileListView::SelectionChanged, this, [this] { FListSelectionTick = TickCount(); });
  connect(ListView, &TFileListView::CurrentRowChanged, this, [this] { FListSelectionTick = TickCount(); });
  RegularCheckTimer = NewTimer(this, "RegularCheckTimer");
  RegularCheckTimer->OnTimer = [this](QObject *) { RegularCheckTimerTimer(); };
  RegularCheckTimer->SetInterval(3000);
  RegularCheckTimer->SetEnabled(true);
}

// ---- Keys

bool TMainFrame::ListViewKeyDown(QObject *, int &Key, TShiftState Shift) {
  const QWidget *Focus = QApplication::focusWidget();
  const QAbstractItemView *View = ListView->ActiveView();
  // While an editor inside the list has the focus, as in a caption edit, the keys belong to it.
  if (!MainWinReady() || (Focus && View->viewport()->isAncestorOf(Focus)))
    return false;
  try {
    // Kept for ListViewDblClick, which the Return key calls without a sender and which then reads
    // the modifiers from here.
    FListKeyShift = Shift;
    return RunShortcutTable(Key, Shift, false);
  } catch (...) {
    return false;
  }
}

// Handles Backspace itself, as the table has that key for the list only; all else goes to the
// table. While a tree label is being edited, or if a command throws, the key is left to the tree.
bool TMainFrame::DirTreeKeyDown(QObject *, int &Key, TShiftState Shift) {
  if (!MainWinReady() || DirTree->IsEditing())
    return false;
  try {
    if (Key == VK_BACK) {
      // The next fill focuses the subfolder just left; the tree moves up itself.
      FRooms.List().ReturnToParentAfterFill();
      DirTree->GoUp();
      return true;
    }
    return RunShortcutTable(Key, Shift, true);
  } catch (...) {
    return false;
  }
}

// Sets Key to null to tell the input filter that the character is consumed. This happens with no
// file selected too, when the short-cut itself does nothing.
void TMainFrame::ListViewKeyPress(QChar &Key) {
  // No type-ahead on the keys that copy and move.
  const QChar Upper = Key.toUpper();
  if (Upper == QLatin1Char('M') || Upper == QLatin1Char('C'))
    Key = QChar();
}

// Tests the rows in turn and does not stop at a match, so a key may pass through several of them,
// as the digits do. Key and M stay fixed throughout, and a new row must not overlap an existing
// one by accident. The result tells the input filter whether to keep the key from the view.
bool TMainFrame::RunShortcutTable(int Key, TShiftState Shift, bool FromTree) {
  const TProgramSettings &S = Settings();
  // Drops any other state bits, so that the exact comparisons in Is see only Shift, Ctrl and Alt.
  const TShiftState M = Shift & (ssShift | ssCtrl | ssAlt);
  // Taken once, before any command runs; a command that changes the layout does not affect the
  // rows after it.
  const bool Preview = !PreviewIsMinimized();
  const bool ViewerOn = BntFullScreen2 && BntFullScreen2->isEnabled();
  const int Digit = DigitOf(Key);
  // The browser list, or the full-screen strip whose keys run this table too.
  TFileListView *List = GetActiveListView();
  // A row that discards the queued keys also takes the key from the list (no type-ahead); the
  // tree discards before every command.
  bool Consumed = false;
  const auto Discard = [&] {
    FlushKeyboardMessages();
    Consumed = true;
  };
  const auto Run = [&](bool Discards, auto &&Command) {
    // Queued keys are thrown away before the command, not after it. A plain key from the list
    // whose row does not discard is left unconsumed, so the view gets it as well.
    if (Discards || FromTree)
      Discard();
    else if (M & (ssCtrl | ssAlt))
      Consumed = true; // the view's own Ctrl short-cuts (copy the caption) must not follow
    Command();
  };
  const auto Is = [&](int K, TShiftState State) { return Key == K && M == State; };

  if (!FromTree) {
    if (Is(VK_RIGHT, Alt) && BntFolderNext && BntFolderNext->isEnabled())
      Run(false, [&] { BntFolderNext->click(); });
    if (Is(VK_LEFT, Alt) && BntFolderPrev && BntFolderPrev->isEnabled())
      Run(false, [&] { BntFolderPrev->click(); });
    if (Key == VK_SPACE)
      Run(true, [&] {
        // The old value is put back afterwards, so only this one display is made immediate.
        const bool Old = FImmediateDisplay;
        FImmediateDisplay = true;
        const double Open = GetOpenZoom(&Img);
        // If the zoom was changed, Space first returns to the opening zoom, and the next Space
        // moves on to the next image. With a BestFitWhenOpen of 0 or 5 it moves on at once.
        if (Img.Zoom() != Open && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5)
          Img.SetZoom(Open);
        else
          ShowNextImage(S.RepeatMode);
        FImmediateDisplay = Old;
      });
  }
  if (Key == VK_F12)
    Run(true, [&] { FOwner->Settings1Click(nullptr); });
  if (Key == VK_F2 && !FromTree)
    Run(false, [&] {
      // One item is renamed in place; from two on, F2 opens the same batch window as F4.
      if (List->SelectedCount() < 2)
        Rooms().Files().ListViewEditTimerTimer();
      else
        FOwner->ShowBatchConvertWindow(2);
    });
  if (Is(VK_F3, NoMods))
    Run(false, [&] { FOwner->ShowBatchConvertWindow(1); });
  if (Is(VK_F4, NoMods))
    Run(false, [&] { FOwner->ShowBatchConvertWindow(2); });
  if (Is(VK_F5, NoMods))
    Run(false, [&] { BntRefreshFolderClick(); });
  if (Is(VK_F6, NoMods))
    Run(false, [&] { FRooms.Tools().EmailImages1Click(); });
  if (Is(VK_F7, NoMods))
    Run(false, [&] { Shuffletheorder1Click(); });
  // The tree accepts F with any modifiers, the list only F alone or with Ctrl.
  if (Key == 'F' && ViewerOn && (FromTree || M == NoMods || M == Ctrl))
    Run(true, [&] { BntFullScreenClick(); });
  if (Is('S', NoMods) && ViewerOn)
    Run(true, [&] { FRooms.Tools().StartSlideshow(); });
  if (!FromTree) {
    if (Key == VK_BACK)
      Run(false, [&] { ParentButtonClick(); });
    if (Key == VK_DELETE)
      Run(false, [&] {
        Rooms().Files().DeleteSelectedFiles();
        // Puts the focus back on the list, so that the next key is handled there again.
        SafeSetFocus(List->ActiveView());
      });
    // The null sender marks a key press: ListViewDblClick then uses the key's modifiers and treats
    // a video like any other file.
    if (Key == VK_RETURN)
      Run(false, [&] { ListViewDblClick(nullptr); });
  } else if (Key == VK_RETURN) {
    Run(true, [&] {
      // In the tree Ctrl+Return leaves full screen or, outside it, switches the layout. Without
      // Ctrl a LaunchMode of 2 switches the layout too, unless full screen is on; otherwise full
      // screen is toggled.
      if (M == Ctrl) {
        if (IsFullScreen())
          ToggleFullScreen();
        else
          BntTreeClick(nullptr);
      } else if (S.LaunchMode == 2 && !IsFullScreen()) {
        BntTreeClick(nullptr);
      } else {
        ToggleFullScreen();
      }
    });
  }
  if (Is('A', Ctrl))
    Run(false, [&] { SelectAllItems(); });
  if (Is('C', NoMods) && List->SelectedCount() > 0)
    Run(false, [&] {
      Rooms().Files().Context_CopyToClick();
      SafeSetFocus(List->ActiveView());
    });
  if (Is('E', NoMods))
    Run(true, [&] { Rooms().Files().EditSelectedWithProgram(0); });
  if (Is('M', NoMods) && List->SelectedCount() > 0)
    Run(false, [&] {
      Rooms().Files().Context_MoveToClick();
      SafeSetFocus(List->ActiveView());
    });
  if (Is('P', NoMods))
    Run(true, [&] { FRooms.Tools().BntCompareImageClick(); });
  if (Is('N', Ctrl))
    Run(true, [&] { PrepareNewImage(0, 0, 0); });
  if (Is('E', Ctrl))
    Run(false, [&] { FRooms.Editing().EnhanceColors1Click(); });
  if (Is('L', Ctrl))
    Run(false, [&] { FRooms.Editing().SharpenBlur1Click(); });
  if (Is('C', Ctrl))
    Run(false, [&] { Rooms().Files().CopyFilesToClipboard(); });
  if (Is('C', Alt))
    Run(true, [&] { FRooms.Tools().OpenContactSheet(); });
  if (Is('T', NoMods))
    Run(true, [&] { FRooms.Info().Comment1Click(); });
  // Every key pressed with Ctrl+Shift is consumed here, even one that has no command.
  if (M == CtrlShift) {
    Discard();
    // The digit is the number of bits: 1 gives 2 colors, 4 gives 16 and 8 gives 256. With 0 and 9
    // nothing is run.
    if (Digit >= 1 && Digit <= 8)
      Run(true, [&] { FRooms.Editing().ReduceColors(1 << Digit); });
    if (Key == 'T')
      Run(true, [&] { FRooms.Editing().CountColors1Click(); });
  }
  if (Is('D', Ctrl))
    Run(false, [&] { Folder_SelectNoneClick(); });
  if (Is('X', Ctrl))
    Run(false, [&] { Rooms().Files().CutFilesToClipboard(); });
  if (Is('V', Ctrl))
    Run(false, [&] { Rooms().Files().PasteFilesFromClipboard(); });
  if (Is('H', Ctrl))
    Run(true, [&] { FRooms.Info().Histogram1Click(); });
  if (Is('I', NoMods))
    Run(true, [&] { FRooms.Info().Properties1Click(); });
  if (Is('I', Ctrl))
    Run(true, [&] { FRooms.Editing().Nagetive1Click(); });
  if (Is('O', Ctrl))
    Run(true, [&] { BntOpenClick(); });
  if (Is('O', CtrlShift))
    Run(true, [&] { FRooms.Editing().ObscureBlur1Click(); });
  if (Is('S', Alt))
    Run(true, [&] { FRooms.Tools().OpenSlideshowBuilder(); });
  if (Is('W', NoMods))
    Run(true, [&] { Rooms().Files().Folder_ExplorerClick(nullptr); });
  if (Is('W', Ctrl))
    Run(true, [&] { FRooms.Tools().SetWallpaper1Click(nullptr); });
  if (Is('M', Alt))
    Run(true, [&] { FRooms.Tools().OpenMultipageBuilder(0); });
  if (Is('P', Alt))
    Run(true, [&] { FRooms.Tools().OpenMultipageBuilder(1); });
  if (Is('W', Alt))
    Run(true, [&] { FRooms.Tools().OpenWallpaperAnywhere(); });
  // The digit counts in hundreds, so 3 passes 300. A minimized preview has nothing to zoom, and
  // the digit is then just consumed below.
  if (Digit >= 1 && M == NoMods && Preview)
    Run(false, [&] { ZoomTo(Digit * 100, true); });
  if (Digit == 0 && M == NoMods && Preview)
    Run(false, [&] { ZoomBestFit(true); });
  // Favorites count from 0, so Ctrl+Alt+1 goes to the one with index 0.
  if (Digit >= 1 && M == CtrlAlt)
    Run(false, [&] { GoToFavorite(Digit - 1); });
  // Alt+1 passes program 0, the same one as plain E.
  if (Digit >= 1 && M == Alt)
    Run(true, [&] { Rooms().Files().EditSelectedWithProgram(Digit - 1); });
  // Consumes every digit with any modifiers, whether or not a row above ran, so that digits never
  // start a type-ahead search.
  if (Digit >= 0)
    Discard();
  if (Is('A', NoMods) && Preview)
    Run(true, [&] { ShowActualSize(); });
  if (Is('B', NoMods) && Preview)
    Run(true, [&] { ZoomBestFit(true); });
  if (Is('D', NoMods))
    Run(true, [&] { FRooms.Editing().OpenDrawBoard(); });
  if (Is('X', NoMods))
    Run(true, [&] { FRooms.Editing().BntCropClick(); });
  // The modifiers are not tested, so plus also works on layouts where it needs Shift.
  if ((Key == VK_OEM_PLUS || Key == VK_ADD) && Preview)
    Run(false, [&] { ZoomIn(); });
  if ((Key == VK_OEM_MINUS || Key == VK_SUBTRACT) && Preview)
    Run(false, [&] { ZoomOut(); });
  const bool RotateLeftKey = Key == 'L' || Key == VK_OEM_COMMA;
  const bool RotateRightKey = Key == 'R' || Key == VK_OEM_PERIOD;
  if (RotateLeftKey && M == NoMods)
    Run(true, [&] { FRooms.Editing().RotateLeft1Click(); });
  if (RotateRightKey && M == NoMods)
    Run(true, [&] { FRooms.Editing().RotateRight1Click(); });
  // With Ctrl+Shift the same keys go to the file commands for the selected files, not to the
  // editing commands used without modifiers.
  if (RotateLeftKey && M == CtrlShift)
    Run(true, [&] { Rooms().Files().LosslessTransformSelected(QStringLiteral("L"), 0); });
  if (RotateRightKey && M == CtrlShift)
    Run(true, [&] { Rooms().Files().LosslessTransformSelected(QStringLiteral("R"), 0); });
  if (Is('H', CtrlShift))
    Run(true, [&] { Rooms().Files().LosslessTransformSelected(QStringLiteral("H"), 0); });
  if (Is('V', CtrlShift))
    Run(true, [&] { Rooms().Files().LosslessTransformSelected(QStringLiteral("V"), 0); });
  if (Is('H', NoMods))
    Run(true, [&] { FRooms.Editing().FlipHorizontal1Click(); });
  if (Is('V', NoMods))
    Run(true, [&] { FRooms.Editing().FlipVertical1Click(); });
  if (Is('R', Ctrl))
    Run(true, [&] { FRooms.Editing().ImageResize1Click(); });
  if (Is('K', Ctrl))
    Run(true, [&] { FRooms.Editing().ImageCanvasSizeClick(); });
  if (Is('R', Alt))
    Run(true, [&] { FRooms.Editing().ImageRotate1Click(); });
  if (Is('R', TShiftState(ssShift)))
    Run(true, [&] { Reload1Click(); });
  if (Is('S', Ctrl))
    Run(false, [&] { FRooms.Editing().BntSaveAsClick(); });
  if (Is('P', Ctrl))
    Run(false, [&] { FRooms.Editing().BntImagePrintClick(); });
  // With nothing to redo the row does not match and the key is left to the view; undo works the
  // same way.
  if (Is('Y', Ctrl) && Img.Proc()->RedoCount() > 0)
    Run(false, [&] { FRooms.Editing().ImageRedoClick(); });
  if (Is('Z', Ctrl) && Img.Proc()->UndoCount() > 0)
    Run(false, [&] { FRooms.Editing().ImageUndoClick(); });
  // The key is discarded even with tagging turned off. With tagging on, a modifier state not
  // listed here does nothing.
  if (Key == VK_OEM_5) {
    Discard();
    if (S.EnableImageTagging) {
      if (M == NoMods)
        FRooms.Tags().TagUntagSelected();
      else if (M == Ctrl)
        FRooms.Tags().SelectTagged(true);
      else if (M == TShiftState(ssShift))
        FRooms.Tags().SelectTagged(false);
      else if (M == CtrlShift)
        FRooms.Tags().UntagAll();
      else if (M == Alt)
        FRooms.Tags().BntTagClick(nullptr);
    }
  }
  return Consumed;
}

// ---- Mouse

void TMainFrame::ListViewMouseDown(Qt::MouseButton Button, TShiftState, QPoint Point) {
  if (!MainWinReady())
    return;
  try {
    if (Button == Qt::MiddleButton)
      BntFullScreenClick();
    if (Button == Qt::RightButton) {
      // Once the view has taken the press: a right click on an item selects it first.
      const QPoint Global = ListView->ActiveView()->viewport()->mapToGlobal(Point);
      // The screen position is worked out now, but the choice of menu waits in the queue until the
      // view has updated its selection. A click on an item then gets the file menu, one that
      // leaves nothing selected the folder menu.
      QMetaObject::invokeMethod(
          this,
          [this, Global] {
            QMenu *Menu = ListView->SelectedCount() > 0 ? Rooms().Files().FileContextMenu() : Rooms().Files().Folder_Menu();
            if (!Menu || !MainWinReady())
              return;
            // A runner, if one is set, takes the place of the normal popup.
            if (PopupMenuRunner)
              PopupMenuRunner(Menu, Global);
            else
              Menu->popup(Global);
          },
          Qt::QueuedConnection);
    }
    ResetMouseTracking();
    if (Button != Qt::LeftButton)
      return;
    // Lets a new drag start: ListViewMouseMove refuses one while Tag is 1.
    if (TDropFileSource *DropFileSource1 = Rooms().Files().DropFileSource1())
      DropFileSource1->Tag = 0;
    // The press has not moved the focus yet: the item under the mouse is the one it focuses.
    const int Row = ListView->RowAt(Point);
    // A press on empty space falls back to the current row. If there is none either, the earlier
    // drag origin is kept.
    const int Focused = Row >= 0 ? Row : ListView->CurrentRow();
    if (Focused >= 0) {
      FDragOriginIndex = Focused;
      FRooms.Order().ResetAutoScrollPace();
    }
    if (FDragOriginIndex >= 0)
      FDragAnchor = Point;
  } catch (...) {
  }
}

// Does two jobs: with no button down it looks after the focus and the cursor, and with the left
// button down it watches for the start of a drag.
void TMainFrame::ListViewMouseMove(Qt::MouseButtons Buttons, TShiftState Shift, QPoint Point) {
  if (!MainWinReady())
    return;
  try {
    const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
    QAbstractItemView *View = ListView->ActiveView();
    // Hovering takes the focus to the list, but not while a tree label is being edited or the
    // focus is in HistroyList, where it would interrupt typing.
    if (Buttons == Qt::NoButton && (Mods == NoMods || Mods == Ctrl)) {
      FListMouseDown = false;
      ResetMouseTracking();
      const QWidget *Focus = QApplication::focusWidget();
      if (!View->hasFocus() && !DirTree->IsEditing() && !(Focus && HistroyList->isAncestorOf(Focus)) &&
          Focus != HistroyList)
        SafeSetFocus(View);
    }
    const int Hot = FRooms.Tags().TagHotspotItemAt(Point);
    if (Buttons == Qt::NoButton && Mods == NoMods)
      View->viewport()->setCursor(Hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QPoint Moved = Point - FDragAnchor;
    // A drag starts once the mouse is more than 19 pixels from the anchor in one direction: 19 is
    // not enough, 20 is. An anchor of (-1, -1) stands for no press, a press on a tag hotspot does
    // not drag, and a Tag of 1 keeps a second drag from starting.
    if (Hot == -1 && FDragAnchor != QPoint(-1, -1) && (Buttons & Qt::LeftButton) &&
        (std::abs(Moved.x()) > DragThreshold || std::abs(Moved.y()) > DragThreshold) &&
        ListView->SelectedCount() > 0 && Rooms().Files().DropFileSource1() &&
        Rooms().Files().DropFileSource1()->Tag != 1 && FDragOriginIndex >= 0)
      Rooms().Files().StartListDrag();
  } catch (...) {
  }
}

void TMainFrame::ListViewEditing() {
  // A change of selection or current row within the last 800 ms means the click may belong to that
  // change, so no rename follows.
  if (!MainWinReady() || std::llabs(TickCount() - FListSelectionTick) <= 800)
    return;
  // After the double-click time, so that a double click that follows cancels it; so does any
  // other key or click meanwhile.
  Rooms().Files().ScheduleRename(QApplication::doubleClickInterval() + 20);
  // Made once and reused; the frame is its parent and deletes it.
  if (!RenameWatch)
    RenameWatch = new TRenameWatch(this);
  qApp->removeEventFilter(RenameWatch);
  qApp->installEventFilter(RenameWatch);
}

void TMainFrame::ListViewMouseUp() {
  try {
    SelectedNumberPanel->setText(FillMessageArgs(Msg(69), QString::number(ListView->SelectedCount())));
    ResetMouseTracking();
  } catch (...) {
  }
}

// Opens a folder, an image or a video. A sender means a mouse double click, null means the Return
// key, and this decides which modifiers are read and how a video is opened.
void TMainFrame::ListViewDblClick(QObject *Sender) {
  ResetMouseTracking();
  if (!MainWinReady())
    return;
  try {
    FlushMouseMessages();
    FinishPendingLoad(false);
    const QList<int> Selected = ListView->SelectedRows();
    // Prefers the current row if it is selected, then the first selected one. With nothing
    // selected the row is -1.
    const int Row = Selected.contains(ListView->CurrentRow()) ? ListView->CurrentRow()
                    : Selected.isEmpty()                      ? -1
                                                              : Selected.front();
    const TMyMCThumbnail *R = ListView->Model()->Record(Row);
    if (!R)
      return;
    const TShiftState Held = Sender ? FListMouseShift : FListKeyShift;
    // A double click with a modifier held belongs to selecting and opens nothing. Return goes on,
    // since with Ctrl it switches the layout below.
    if (Sender && (Held & (ssShift | ssCtrl | ssAlt)))
      return;
    if (R->NameUndecodable)
      return;
    if (R->IsFolder) {
      // A volume of the Computer folder opens the folder it stands for.
      const QString Path = R->FolderPath.isEmpty() ? R->AbsoluteID.Path : R->FullPath() + QLatin1Char('/');
      // The folder may have gone since the list was filled, so it is checked before the jump.
      if (!Path.isEmpty() && QFileInfo(Path).isDir())
        GoToFolderDeferred(Path);
      return;
    }
    if (!QFileInfo::exists(R->FullPath()))
      return;
    // The lookup takes the extension in capitals with its dot, so photo.jpg is asked for as .JPG.
    const QString Ext = QLatin1Char('.') + QFileInfo(R->FileName).suffix().toUpper();
    const bool Video = ViewerTypeOfExtension(Ext) >= 50;
    // Only a video opened by mouse goes to its associated program. Images, and any file opened
    // with Return, go to the viewer, provided its full-screen button is enabled.
    if (!Sender || !Video) {
      if (BntFullScreen2 && BntFullScreen2->isEnabled()) {
        // Ctrl or a LaunchMode of 2 opens the file in the other window layout instead of full
        // screen.
        if ((Held & ssCtrl) || Settings().LaunchMode == 2)
          BntTreeClick(nullptr);
        else
          BntFullScreenClick();
      }
    } else {
      OpenWithAssociatedProgram(R->FullPath());
    }
  } catch (...) {
  }
}
