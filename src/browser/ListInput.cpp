// The browser list's keys and mouse: the short-cut table (the folder tree runs it too) and the
// mouse handlers with the drag start and the double click.

#include "ListInput.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/Viewer.h"
#include "browser/FolderList.h"
#include "browser/CustomOrderRoom.h"
#include "viewer/InfoPanel.h"
#include "editing/Editing.h"
#include "browser/ToolLaunchers.h"
#include "browser/ListTags.h"
#include "browser/FileCommands.h"

#include <array>
#include <cstdlib>
#include <utility>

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

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderNav.h"
#include "browser/FrameRooms.h"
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

namespace {

const TShiftState NoMods{};
const TShiftState Ctrl = ssCtrl;
const TShiftState Alt = ssAlt;
const TShiftState CtrlShift = ssCtrl | ssShift;
const TShiftState CtrlAlt = ssCtrl | ssAlt;

constexpr int DragThreshold = 19; // pixels the mouse moves before a drag starts

// Ctrl+C, Ctrl+X or Ctrl+V, read as the key table reads keys.
bool IsFileClipboardKey(const QKeyEvent &K) {
  TShiftState Shift;
  const int Key = KeyEventToVirtualKey(K, Shift);
  return (Shift & (ssShift | ssCtrl | ssAlt)) == Ctrl && (Key == 'C' || Key == 'X' || Key == 'V');
}

// Watches the whole program between a slow second click and its rename: any key, click or wheel
// turn in between cancels the rename, as it does for a label edit.
class TRenameWatch : public QObject {
public:
  TRenameWatch(TFrameRooms &Rooms, QObject *Owner) : QObject(Owner), R(Rooms) {}

  bool eventFilter(QObject *, QEvent *Event) override {
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      R.Files().CancelRename();
      qApp->removeEventFilter(this);
      break;
    default: break;
    }
    return false;
  }

private:
  TFrameRooms &R;
};

// Routes the list's and the tree's input events to their handlers.
class TListInputFilter : public QObject {
public:
  TListInputFilter(TFrameRooms &Rooms, TListInput *Input) : QObject(Input), R(Rooms), In(*Input) {}

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    const QEvent::Type T = Event->type();
    if (T == QEvent::Paint) {
      NotePaint(Watched);
      return false;
    }
    if (T == QEvent::ShortcutOverride) {
      // Copy, cut and paste in a file list or the folder tree act on the files: the Edit menu's
      // picture commands that share the keys must not take them. Enter in the list opens the
      // focused item (a folder opens as a folder, nothing selected does nothing), and Enter in
      // the list's combo boxes is theirs: neither is the View menu's Full Screen.
      const TFrameWidgets &W = R.W();
      const auto &K = *static_cast<QKeyEvent *>(Event);
      const bool OnList = Watched == W.ListView->IconView() || Watched == W.ListView->ReportView();
      const bool Enter = K.key() == Qt::Key_Return || K.key() == Qt::Key_Enter;
      const bool OnCombo = Watched == W.SortByList || Watched == W.BrowserContentList;
      // Delete in the tree deletes its folder, not the shown file.
      const bool TreeDelete = Watched == W.DirTree && K.key() == Qt::Key_Delete && !W.DirTree->IsEditing();
      if (!TreeDelete && !((OnList || Watched == W.DirTree) && IsFileClipboardKey(K)) &&
          !((OnList || OnCombo) && Enter))
        return false;
      FEnterOnList = OnList && Enter;
      Event->accept();
      return true;
    }
    if (Watched == R.W().SortByList || Watched == R.W().BrowserContentList)
      return false;
    if (T != QEvent::KeyPress && T != QEvent::MouseButtonPress && T != QEvent::MouseButtonDblClick &&
        T != QEvent::MouseMove && T != QEvent::MouseButtonRelease)
      return false;
    const TFrameWidgets &W = R.W();
    const bool OnTree = Watched == W.DirTree;
    if (Watched == W.DirTree->viewport()) {
      if (T != QEvent::KeyPress)
        R.Nav().DirTreeMouseEvent(*static_cast<QMouseEvent *>(Event));
      return false;
    }
    const bool OnViewport =
        Watched == W.ListView->IconView()->viewport() || Watched == W.ListView->ReportView()->viewport();
    switch (Event->type()) {
    case QEvent::KeyPress: {
      if (OnViewport)
        break;
      auto *K = static_cast<QKeyEvent *>(Event);
      // An Enter that went down elsewhere (a combo box's open list, which hands the focus here
      // when it closes) arrives without the list's own override first: it is not the list's.
      const bool EnterHere = std::exchange(FEnterOnList, false);
      if (!OnTree && (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && !EnterHere)
        return true;
      TShiftState Shift;
      int Key = KeyEventToVirtualKey(*K, Shift);
      bool Consumed = false;
      if (Key != 0)
        Consumed = OnTree ? In.DirTreeKeyDown(Watched, Key, Shift) : In.ListViewKeyDown(Watched, Key, Shift);
      if (!OnTree && !K->text().isEmpty()) {
        QChar Ch = K->text().front();
        In.ListViewKeyPress(Ch);
        Consumed = Consumed || Ch.isNull();
      }
      return Consumed;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (OnViewport) {
        auto *M = static_cast<QMouseEvent *>(Event);
        In.NoteListMouseShift(ShiftStateOf(M->modifiers()));
        FPressRow = M->button() == Qt::LeftButton ? W.ListView->RowAt(M->position().toPoint()) : -1;
        FPressPoint = M->position().toPoint();
        // A second, slow click on the name of the only selected and focused item renames it; a
        // double click does not, nor a click on its picture.
        FRenameRow = Event->type() == QEvent::MouseButtonPress && M->modifiers() == Qt::NoModifier &&
                             FPressRow >= 0 && FPressRow == W.ListView->CurrentRow() &&
                             W.ListView->SelectedRows() == QList<int>{FPressRow} &&
                             W.ListView->OnCaption(FPressRow, FPressPoint)
                         ? FPressRow
                         : -1;
        if (Event->type() == QEvent::MouseButtonDblClick)
          R.Files().CancelRename();
        if (Event->type() == QEvent::MouseButtonPress)
          In.ListViewMouseDown(M->button(), ShiftStateOf(M->modifiers()), M->position().toPoint());
      }
      break;
    case QEvent::MouseMove:
      if (OnViewport) {
        auto *M = static_cast<QMouseEvent *>(Event);
        In.ListViewMouseMove(M->buttons(), ShiftStateOf(M->modifiers()), M->position().toPoint());
        // A press on an item moves toward a drag: the view must not band-select meanwhile.
        if (!(M->buttons() & Qt::LeftButton))
          FPressRow = -1;
        return FPressRow >= 0;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (OnViewport) {
        const QPoint At = static_cast<QMouseEvent *>(Event)->position().toPoint();
        if (FRenameRow >= 0 && W.ListView->RowAt(At) == FRenameRow &&
            (At - FPressPoint).manhattanLength() <= DragThreshold)
          In.ListViewEditing();
        FRenameRow = -1;
        In.ListViewMouseUp();
      }
      break;
    default: break;
    }
    return false;
  }

private:
  // Painting the list after it scrolled, resized, refilled or moved its selection is browsing:
  // the viewer's full-quality stage waits for it to settle. A cell repainted for its new
  // thumbnail is not.
  void NotePaint(QObject *Watched) {
    TFileListView *List = R.W().ListView;
    QAbstractItemView *View = List->ActiveView();
    if (Watched != View->viewport() || !R.Form().MainWinReady() || R.App().Viewer().IsFullScreen() ||
        R.List().GetListTag() == 1)
      return;
    const std::array<int, 7> Look{View->horizontalScrollBar()->value(), View->verticalScrollBar()->value(),
                                  View->viewport()->width(), View->viewport()->height(), List->Count(),
                                  List->CurrentRow(), List->SelectedCount()};
    if (Look == FLastPaintLook)
      return;
    FLastPaintLook = Look;
    R.View().NoteActivity();
  }

  TFrameRooms &R;
  TListInput &In;
  std::array<int, 7> FLastPaintLook{};
  int FPressRow = -1; // the item the left button went down on
  QPoint FPressPoint;
  int FRenameRow = -1; // the focused item a plain click went down on
  bool FEnterOnList = false; // the list took the override of the Enter being pressed
};

} // namespace

TListInput::TListInput(TFrameRooms &Rooms, QWidget &Form) : QObject(), R(Rooms), FForm(Form) {}

TListInput::~TListInput() = default;

void TListInput::BindListInput() {
  if (ListInputFilter)
    return;
  auto *Filter = new TListInputFilter(R, this);
  ListInputFilter = Filter;
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(R.W().ListView->IconView()),
                               static_cast<QAbstractItemView *>(R.W().ListView->ReportView())}) {
    V->installEventFilter(Filter);
    V->viewport()->installEventFilter(Filter);
    V->viewport()->setMouseTracking(true);
  }
  R.W().DirTree->installEventFilter(Filter);
  R.W().DirTree->viewport()->installEventFilter(Filter);
  for (QComboBox *Box : {R.W().SortByList, R.W().BrowserContentList})
    if (Box)
      Box->installEventFilter(Filter);
  R.W().DirTree->viewport()->setMouseTracking(true);
  connect(R.W().ListView, &TFileListView::SelectionChanged, this,
          [this] { FListSelectionTick = TFrameForm::TickCount(); });
  connect(R.W().ListView, &TFileListView::CurrentRowChanged, this,
          [this] { FListSelectionTick = TFrameForm::TickCount(); });
  RegularCheckTimer = TFrameForm::NewTimer(this, "RegularCheckTimer");
  RegularCheckTimer->OnTimer = [this](QObject *) { RegularCheckTimerTimer(); };
  RegularCheckTimer->SetInterval(3000);
  RegularCheckTimer->SetEnabled(true);
}

// ---- Keys

bool TListInput::ListViewKeyDown(QObject *, int &Key, TShiftState Shift) {
  const QWidget *Focus = QApplication::focusWidget();
  const QAbstractItemView *View = R.W().ListView->ActiveView();
  if (!R.Form().MainWinReady() || (Focus && View->viewport()->isAncestorOf(Focus)))
    return false;
  try {
    FListKeyShift = Shift;
    return RunShortcutTable(Key, Shift, false);
  } catch (...) {
    return false;
  }
}

bool TListInput::DirTreeKeyDown(QObject *, int &Key, TShiftState Shift) {
  if (!R.Form().MainWinReady() || R.W().DirTree->IsEditing())
    return false;
  try {
    if (Key == VK_BACK) {
      // The next fill focuses the subfolder just left; the tree moves up itself.
      R.List().ReturnToParentAfterFill();
      R.W().DirTree->GoUp();
      return true;
    }
    if (Key == VK_DELETE) {
      // To the trash, or for good with Shift (the file manager's keys).
      R.Nav().DeleteSelectedTreeFolder();
      return true;
    }
    return RunShortcutTable(Key, Shift, true);
  } catch (...) {
    return false;
  }
}

void TListInput::ListViewKeyPress(QChar &Key) {
  // No type-ahead on the keys that copy and move.
  const QChar Upper = Key.toUpper();
  if (Upper == QLatin1Char('M') || Upper == QLatin1Char('C'))
    Key = QChar();
}

bool TListInput::RunShortcutTable(int Key, TShiftState Shift, bool FromTree) {
  const TProgramSettings &S = R.App().Settings();
  const TShiftState M = Shift & (ssShift | ssCtrl | ssAlt);
  const bool Preview = !R.App().Viewer().PreviewIsMinimized();
  const bool ViewerOn = R.W().BntFullScreen2 && R.W().BntFullScreen2->isEnabled();
  const int Digit = DigitOfKey(Key);
  // The browser list, or the full-screen strip whose keys run this table too.
  TFileListView *List = R.App().Browser().GetActiveListView();
  // A row that discards the queued keys also takes the key from the list (no type-ahead); the
  // tree discards before every command.
  bool Consumed = false;
  const auto Discard = [&] {
    FlushKeyboardMessages();
    Consumed = true;
  };
  const auto Run = [&](bool Discards, auto &&Command) {
    if (Discards || FromTree)
      Discard();
    else if (M & (ssCtrl | ssAlt))
      Consumed = true; // the view's own Ctrl short-cuts (copy the caption) must not follow
    Command();
  };
  const auto Is = [&](int K, TShiftState State) { return Key == K && M == State; };

  if (!FromTree) {
    if (Is(VK_RIGHT, Alt) && R.W().BntFolderNext && R.W().BntFolderNext->isEnabled())
      Run(false, [&] { R.W().BntFolderNext->click(); });
    if (Is(VK_LEFT, Alt) && R.W().BntFolderPrev && R.W().BntFolderPrev->isEnabled())
      Run(false, [&] { R.W().BntFolderPrev->click(); });
    if (Key == VK_SPACE)
      Run(true, [&] {
        const bool Old = R.Form().ImmediateDisplay();
        R.Form().SetImmediateDisplay(true);
        const double Open = R.App().Viewer().GetOpenZoom(&R.W().Img);
        if (R.W().Img.Zoom() != Open && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5)
          R.W().Img.SetZoom(Open);
        else
          R.App().Viewer().ShowNextImage(S.RepeatMode);
        R.Form().SetImmediateDisplay(Old);
      });
  }
  if (Key == VK_F12)
    Run(true, [&] { R.App().OwnerWindow()->Settings1Click(nullptr); });
  if (Key == VK_F2 && !FromTree)
    Run(false, [&] {
      if (List->SelectedCount() < 2)
        R.Files().ListViewEditTimerTimer();
      else
        R.App().OwnerWindow()->ShowBatchConvertWindow(2);
    });
  if (Is(VK_F3, NoMods))
    Run(false, [&] { R.App().OwnerWindow()->ShowBatchConvertWindow(1); });
  if (Is(VK_F4, NoMods))
    Run(false, [&] { R.App().OwnerWindow()->ShowBatchConvertWindow(2); });
  if (Is(VK_F5, NoMods))
    Run(false, [&] { R.Nav().BntRefreshFolderClick(); });
  if (Is(VK_F6, NoMods))
    Run(false, [&] { R.Tools().EmailImages1Click(); });
  if (Is(VK_F7, NoMods))
    Run(false, [&] { R.List().Shuffletheorder1Click(); });
  if (Key == 'F' && ViewerOn && (FromTree || M == NoMods || M == Ctrl))
    Run(true, [&] { BntFullScreenClick(); });
  if (Is('S', NoMods) && ViewerOn)
    Run(true, [&] { R.Tools().StartSlideshow(); });
  if (!FromTree) {
    if (Key == VK_BACK)
      Run(false, [&] { R.Nav().ParentButtonClick(); });
    if (Key == VK_DELETE)
      Run(false, [&] {
        // Shift as the key carried it: by the time the question is answered it may be up.
        R.Files().DeleteSelectedFiles(M.testFlag(ssShift));
        SafeSetFocus(List->ActiveView());
      });
    if (Key == VK_RETURN)
      Run(false, [&] { ListViewDblClick(nullptr); });
  } else if (Key == VK_RETURN) {
    Run(true, [&] {
      if (M == Ctrl) {
        if (R.App().Viewer().IsFullScreen())
          R.Full().ToggleFullScreen();
        else
          R.Form().BntTreeClick(nullptr);
      } else if (S.LaunchMode == 2 && !R.App().Viewer().IsFullScreen()) {
        R.Form().BntTreeClick(nullptr);
      } else {
        R.Full().ToggleFullScreen();
      }
    });
  }
  if (Is('A', Ctrl))
    Run(false, [&] { SelectAllItems(); });
  if (Is('C', NoMods) && List->SelectedCount() > 0)
    Run(false, [&] {
      R.Files().Context_CopyToClick();
      SafeSetFocus(List->ActiveView());
    });
  if (Is('E', NoMods))
    Run(true, [&] { R.Files().EditSelectedWithProgram(0); });
  if (Is('M', NoMods) && List->SelectedCount() > 0)
    Run(false, [&] {
      R.Files().Context_MoveToClick();
      SafeSetFocus(List->ActiveView());
    });
  if (Is('P', NoMods))
    Run(true, [&] { R.Tools().BntCompareImageClick(); });
  if (Is('N', Ctrl))
    Run(true, [&] { R.App().Viewer().PrepareNewImage(0, 0, 0); });
  if (Is('E', Ctrl))
    Run(false, [&] { R.Editing().EnhanceColors1Click(); });
  if (Is('L', Ctrl))
    Run(false, [&] { R.Editing().SharpenBlur1Click(); });
  if (Is('C', Ctrl))
    Run(false, [&] { R.Files().CopyFilesToClipboard(); });
  if (Is('C', Alt))
    Run(true, [&] { R.Tools().OpenContactSheet(); });
  if (Is('T', NoMods))
    Run(true, [&] { R.Info().Comment1Click(); });
  if (M == CtrlShift) {
    Discard();
    if (Digit >= 1 && Digit <= 8)
      Run(true, [&] { R.Editing().ReduceColors(1 << Digit); });
    if (Key == 'T')
      Run(true, [&] { R.Editing().CountColors1Click(); });
  }
  if (Is('D', Ctrl))
    Run(false, [&] { Folder_SelectNoneClick(); });
  if (Is('X', Ctrl))
    Run(false, [&] { R.Files().CutFilesToClipboard(); });
  if (Is('V', Ctrl))
    Run(false, [&] { R.Files().PasteFilesFromClipboard(); });
  if (Is('H', Ctrl))
    Run(true, [&] { R.Info().Histogram1Click(); });
  if (Is('I', NoMods))
    Run(true, [&] { R.Info().Properties1Click(); });
  if (Is('I', Ctrl))
    Run(true, [&] { R.Editing().Nagetive1Click(); });
  if (Is('O', Ctrl))
    Run(true, [&] { R.View().BntOpenClick(); });
  if (Is('O', CtrlShift))
    Run(true, [&] { R.Editing().ObscureBlur1Click(); });
  if (Is('S', Alt))
    Run(true, [&] { R.Tools().OpenSlideshowBuilder(); });
  if (Is('W', NoMods))
    Run(true, [&] { R.Files().Folder_ExplorerClick(nullptr); });
  if (Is('W', Ctrl))
    Run(true, [&] { R.Tools().SetWallpaper1Click(nullptr); });
  if (Is('M', Alt))
    Run(true, [&] { R.Tools().OpenMultipageBuilder(0); });
  if (Is('P', Alt))
    Run(true, [&] { R.Tools().OpenMultipageBuilder(1); });
  if (Is('W', Alt))
    Run(true, [&] { R.Tools().OpenWallpaperAnywhere(); });
  if (Digit >= 1 && M == NoMods && Preview)
    Run(false, [&] { R.View().ZoomTo(Digit * 100, true); });
  if (Digit == 0 && M == NoMods && Preview)
    Run(false, [&] { R.App().Viewer().ZoomBestFit(true); });
  if (Digit >= 1 && M == CtrlAlt)
    Run(false, [&] { R.Nav().GoToFavorite(Digit - 1); });
  if (Digit >= 1 && M == Alt)
    Run(true, [&] { R.Files().EditSelectedWithProgram(Digit - 1); });
  if (Digit >= 0)
    Discard();
  if (Is('A', NoMods) && Preview)
    Run(true, [&] { R.View().ShowActualSize(); });
  if (Is('B', NoMods) && Preview)
    Run(true, [&] { R.App().Viewer().ZoomBestFit(true); });
  if (Is('D', NoMods))
    Run(true, [&] { R.Editing().OpenDrawBoard(); });
  if (Is('X', NoMods))
    Run(true, [&] { R.Editing().BntCropClick(); });
  if ((Key == VK_OEM_PLUS || Key == VK_ADD) && Preview)
    Run(false, [&] { R.View().ZoomIn(); });
  if ((Key == VK_OEM_MINUS || Key == VK_SUBTRACT) && Preview)
    Run(false, [&] { R.View().ZoomOut(); });
  const bool RotateLeftKey = Key == 'L' || Key == VK_OEM_COMMA;
  const bool RotateRightKey = Key == 'R' || Key == VK_OEM_PERIOD;
  if (RotateLeftKey && M == NoMods)
    Run(true, [&] { R.Editing().RotateLeft1Click(); });
  if (RotateRightKey && M == NoMods)
    Run(true, [&] { R.Editing().RotateRight1Click(); });
  if (RotateLeftKey && M == CtrlShift)
    Run(true, [&] { R.Files().LosslessTransformSelected(QStringLiteral("L"), 0); });
  if (RotateRightKey && M == CtrlShift)
    Run(true, [&] { R.Files().LosslessTransformSelected(QStringLiteral("R"), 0); });
  if (Is('H', CtrlShift))
    Run(true, [&] { R.Files().LosslessTransformSelected(QStringLiteral("H"), 0); });
  if (Is('V', CtrlShift))
    Run(true, [&] { R.Files().LosslessTransformSelected(QStringLiteral("V"), 0); });
  if (Is('H', NoMods))
    Run(true, [&] { R.Editing().FlipHorizontal1Click(); });
  if (Is('V', NoMods))
    Run(true, [&] { R.Editing().FlipVertical1Click(); });
  if (Is('R', Ctrl))
    Run(true, [&] { R.Editing().ImageResize1Click(); });
  if (Is('K', Ctrl))
    Run(true, [&] { R.Editing().ImageCanvasSizeClick(); });
  if (Is('R', Alt))
    Run(true, [&] { R.Editing().ImageRotate1Click(); });
  if (Is('R', TShiftState(ssShift)))
    Run(true, [&] { R.View().Reload1Click(); });
  if (Is('S', Ctrl))
    Run(false, [&] { R.Editing().BntSaveAsClick(); });
  if (Is('P', Ctrl))
    Run(false, [&] { R.Editing().BntImagePrintClick(); });
  if (Is('Y', Ctrl) && R.W().Img.Proc()->RedoCount() > 0)
    Run(false, [&] { R.Editing().ImageRedoClick(); });
  if (Is('Z', Ctrl) && R.W().Img.Proc()->UndoCount() > 0)
    Run(false, [&] { R.Editing().ImageUndoClick(); });
  if (Key == VK_OEM_5) {
    Discard();
    if (S.EnableImageTagging) {
      if (M == NoMods)
        R.Tags().TagUntagSelected();
      else if (M == Ctrl)
        R.Tags().SelectTagged(true);
      else if (M == TShiftState(ssShift))
        R.Tags().SelectTagged(false);
      else if (M == CtrlShift)
        R.Tags().UntagAll();
      else if (M == Alt)
        R.Tags().BntTagClick(nullptr);
    }
  }
  return Consumed;
}

// ---- Mouse

void TListInput::ListViewMouseDown(Qt::MouseButton Button, TShiftState, QPoint Point) {
  if (!R.Form().MainWinReady())
    return;
  try {
    if (Button == Qt::MiddleButton)
      BntFullScreenClick();
    if (Button == Qt::RightButton) {
      // Once the view has taken the press: a right click on an item selects it first.
      const QPoint Global = R.W().ListView->ActiveView()->viewport()->mapToGlobal(Point);
      QMetaObject::invokeMethod(
          this,
          [this, Global] {
            QMenu *Menu =
                R.W().ListView->SelectedCount() > 0 ? R.Files().FileContextMenu() : R.Files().Folder_Menu();
            if (!Menu || !R.Form().MainWinReady())
              return;
            R.Form().PopupMenu(Menu, Global);
          },
          Qt::QueuedConnection);
    }
    ResetMouseTracking();
    if (Button != Qt::LeftButton)
      return;
    if (TDropFileSource *Source = R.Files().DropFileSource1())
      Source->Tag = 0;
    // The press has not moved the focus yet: the item under the mouse is the one it focuses.
    const int Row = R.W().ListView->RowAt(Point);
    const int Focused = Row >= 0 ? Row : R.W().ListView->CurrentRow();
    if (Focused >= 0) {
      FDragOriginIndex = Focused;
      R.Order().ResetAutoScrollPace();
    }
    if (FDragOriginIndex >= 0)
      FDragAnchor = Point;
  } catch (...) {
  }
}

void TListInput::ListViewMouseMove(Qt::MouseButtons Buttons, TShiftState Shift, QPoint Point) {
  if (!R.Form().MainWinReady())
    return;
  try {
    const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
    QAbstractItemView *View = R.W().ListView->ActiveView();
    if (Buttons == Qt::NoButton && (Mods == NoMods || Mods == Ctrl)) {
      FListMouseDown = false;
      ResetMouseTracking();
      const QWidget *Focus = QApplication::focusWidget();
      if (!View->hasFocus() && !R.W().DirTree->IsEditing() &&
          !(Focus && R.W().HistroyList->isAncestorOf(Focus)) && Focus != R.W().HistroyList)
        SafeSetFocus(View);
    }
    const int Hot = R.Tags().TagHotspotItemAt(Point);
    if (Buttons == Qt::NoButton && Mods == NoMods)
      View->viewport()->setCursor(Hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QPoint Moved = Point - FDragAnchor;
    if (Hot == -1 && FDragAnchor != QPoint(-1, -1) && (Buttons & Qt::LeftButton) &&
        (std::abs(Moved.x()) > DragThreshold || std::abs(Moved.y()) > DragThreshold) &&
        R.W().ListView->SelectedCount() > 0 && R.Files().DropFileSource1() &&
        R.Files().DropFileSource1()->Tag != 1 && FDragOriginIndex >= 0)
      R.Files().StartListDrag();
  } catch (...) {
  }
}

void TListInput::ListViewEditing() {
  if (!R.Form().MainWinReady() || std::llabs(TFrameForm::TickCount() - FListSelectionTick) <= 800)
    return;
  // After the double-click time, so that a double click that follows cancels it; so does any
  // other key or click meanwhile.
  R.Files().ScheduleRename(QApplication::doubleClickInterval() + 20);
  if (!RenameWatch)
    RenameWatch = new TRenameWatch(R, this);
  qApp->removeEventFilter(RenameWatch);
  qApp->installEventFilter(RenameWatch);
}

void TListInput::StopRenameWatch() {
  if (RenameWatch)
    qApp->removeEventFilter(RenameWatch);
}

void TListInput::ResetMouseTracking() {
  FDragOriginIndex = -1;
  R.Order().ClearDropTarget();
  FDragAnchor = QPoint(-1, -1);
}

void TListInput::ListViewMouseUp() {
  try {
    R.W().SelectedNumberPanel->setText(
        FillMessageArgs(R.App().Msg(69), QString::number(R.W().ListView->SelectedCount())));
    ResetMouseTracking();
  } catch (...) {
  }
}

void TListInput::ListViewDblClick(QObject *Sender) {
  ResetMouseTracking();
  if (!R.Form().MainWinReady())
    return;
  try {
    FlushMouseMessages();
    R.Form().FinishPendingLoad(false);
    const QList<int> Selected = R.W().ListView->SelectedRows();
    const int Row = Selected.contains(R.W().ListView->CurrentRow()) ? R.W().ListView->CurrentRow()
                    : Selected.isEmpty()                            ? -1
                                                                    : Selected.front();
    const TMyMCThumbnail *Rec = R.W().ListView->Model()->Record(Row);
    if (!Rec)
      return;
    const TShiftState Held = Sender ? FListMouseShift : FListKeyShift;
    if (Sender && (Held & (ssShift | ssCtrl | ssAlt)))
      return;
    if (Rec->NameUndecodable)
      return;
    if (Rec->IsFolder) {
      // A volume of the Computer folder opens the folder it stands for.
      const QString Path =
          Rec->FolderPath.isEmpty() ? Rec->AbsoluteID.Path : Rec->FullPath() + QLatin1Char('/');
      if (!Path.isEmpty() && QFileInfo(Path).isDir())
        R.Nav().GoToFolderDeferred(Path);
      return;
    }
    if (!QFileInfo::exists(Rec->FullPath()))
      return;
    const QString Ext = QLatin1Char('.') + QFileInfo(Rec->FileName).suffix().toUpper();
    const bool Video = ViewerTypeOfExtension(Ext) >= 50;
    if (!Sender || !Video) {
      if (R.W().BntFullScreen2 && R.W().BntFullScreen2->isEnabled()) {
        if ((Held & ssCtrl) || R.App().Settings().LaunchMode == 2)
          R.Form().BntTreeClick(nullptr);
        else
          BntFullScreenClick();
      }
    } else {
      R.View().OpenWithAssociatedProgram(Rec->FullPath());
    }
  } catch (...) {
  }
}
