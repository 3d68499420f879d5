/*
 * Drives the thumbnail strip of the full-screen window: a one-row view that shares the browser
 * list's model but answers the mouse, keys and selection by itself. An event filter on the view
 * and its viewport turns raw events into the ListView handlers, while the base list's signals feed
 * ListViewChange and ListViewDblClick. The handlers reach the rest of the program through Rooms,
 * which is null until somebody sets it, so they test it first. Tag set to 1 stops painting and
 * selection handling. ListViewChange shows the chosen file at once or through the viewer's draw
 * timer, and LastSelectionTick lets a later click tell renaming from selecting.
 */
#include "FullScreenStrip.h"
#include "viewer/ViewerDocument.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <cstdlib>

#include <QAbstractItemView>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "browser/ListTags.h"
#include "editing/Editing.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/KeyMapping.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/FullScreenRoom.h"

namespace {

// The files a double click hands to their player.
bool IsPlayerFile(const QString &Name) {
  // Built once, on the first call. The comparison takes the text after the last dot and ignores
  // case, so "Clip.one.avi" matches AVI, while a name with no dot has an empty suffix and matches
  // nothing.
  static const QStringList Videos = {QStringLiteral("AVI"), QStringLiteral("MPEG"), QStringLiteral("MPG"),
                                     QStringLiteral("WMV"), QStringLiteral("ASF")};
  return Videos.contains(QFileInfo(Name).suffix(), Qt::CaseInsensitive);
}

// The model hands its record out as a plain pointer through RecordRole. An invalid index yields an
// empty variant and so null, which callers must test.
const TMyMCThumbnail *RecordOf(const QModelIndex &Index) {
  return static_cast<const TMyMCThumbnail *>(Index.data(TFileListModel::RecordRole).value<void *>());
}

} // namespace

// ---- Delegate

void TFullScreenStripDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                     const QModelIndex &Index) const {
  // An unset CanPaint counts as permission. Returning here leaves the cell untouched, so a record
  // is not read while the list is being filled.
  if (CanPaint && !CanPaint())
    return;
  TThumbnailDelegate::paint(Painter, Option, Index);
}

bool TFullScreenStripDelegate::helpEvent(QHelpEvent *Event, QAbstractItemView *View,
                                         const QStyleOptionViewItem &Option, const QModelIndex &Index) {
  // Files, rows without a record and events other than tooltips go to the base delegate; a
  // folder's hint is built here.
  const TMyMCThumbnail *R = RecordOf(Index);
  if (!Event || Event->type() != QEvent::ToolTip || !ShowTips || !R || !R->IsFolder)
    return TThumbnailDelegate::helpEvent(Event, View, Option, Index);
  // A folder's hint names its whole path.
  QString Tip = R->FolderPath + (R->DisplayName.isEmpty() ? R->FileName : R->DisplayName);
  // A time of zero or less counts as unknown and adds no second line to the hint.
  if (R->FileTime > 0)
    Tip += u'\n' + ItemDateText(R->FileTime);
  QToolTip::showText(Event->globalPos(), Tip, View);
  return true;
}

// ---- View

TFullScreenStrip::TFullScreenStrip(TFileListModel *SharedModel, QWidget *Parent)
    : TFileListView(SharedModel, new TFullScreenStripDelegate(), Parent) {
  setObjectName(QStringLiteral("ListView"));
  QListView *V = IconView();
  V->setObjectName(QStringLiteral("ListViewStrip"));
  // One row, scrolled sideways.
  V->setWrapping(false);
  V->setFlow(QListView::LeftToRight);
  V->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  V->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  V->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  V->setFrameShape(QFrame::NoFrame);
  // Both objects need the filter: key events arrive at the view, mouse and paint events at its
  // viewport. eventFilter tells them apart by the watched object.
  for (QObject *O : {static_cast<QObject *>(V), static_cast<QObject *>(V->viewport())})
    O->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the hand cursor over tag
  // hotspots would not follow the mouse.
  V->viewport()->setMouseTracking(true);
  // The test runs at paint time, not now, so it is correct that Rooms is still null here. Until
  // the frame is set and ready the strip paints no cells.
  StripDelegate()->CanPaint = [this] {
    return Rooms && Rooms->Form().MainWinReady() && Tag != 1 &&
           !(Rooms->W().RetrieveingInfoMessage && Rooms->W().RetrieveingInfoMessage->isVisible());
  };
  connect(this, &TFileListView::RowDoubleClicked, this, [this] { ListViewDblClick(); });
  // The focus change and the selection change share one handler. The flag separates them: true may
  // show a file, false just stamps the time.
  connect(this, &TFileListView::CurrentRowChanged, this, [this](int Row) { ListViewChange(Row, true); });
  connect(this, &TFileListView::SelectionChanged, this, [this] { ListViewChange(CurrentRow(), false); });
}

TFullScreenStrip::~TFullScreenStrip() = default;

// The cast holds because the constructor gives the base class exactly this delegate type.
// Installing another kind of delegate would break it.
TFullScreenStripDelegate *TFullScreenStrip::StripDelegate() const {
  return static_cast<TFullScreenStripDelegate *>(ThumbDelegate());
}

// Settings is a copy, so the two strip-specific values set here do not reach the caller's. The
// lock keeps the view from updating between the changes, and must be paired with the unlock below.
void TFullScreenStrip::ApplySettings(TThumbCellSettings Settings) {
  Settings.StripCells = true;
  Settings.DropIndex = -1;
  LockUpdate();
  ThumbDelegate()->SetSettings(Settings);
  // The records are shared with the browser list, but StripCaption belongs to the strip's cells.
  // Captions made under the former settings are dropped.
  for (TMyMCThumbnail *R : Model()->Records())
    R->StripCaption.clear();
  QPalette Pal = IconView()->palette();
  Pal.setColor(QPalette::Base, Settings.ListColor);
  Pal.setColor(QPalette::Text, Settings.TextColor);
  IconView()->setPalette(Pal);
  ApplyCellSize();
  IconView()->setWrapping(false); // the grid keeps one row
  UnlockUpdate();
  Repaint();
}

// Walks away from Index in the direction it lies off view and stops at half a view width. With a
// view 1000 wide and cells 120 apart, an item at left 960 looks right: the distances 120, 240, 360
// and 480 pass and 600 stops, so the answer is Index + 4. An index out of range comes back
// unchanged.
int TFullScreenStrip::HalfPageItemIndex(const TFileListView &List, int Index) {
  if (Index < 0 || Index >= List.Count())
    return Index;
  const QRect Item = List.RowRect(Index);
  const int Half = List.ActiveView()->viewport()->width() / 2;
  const int Step = Item.left() < 0 ? -1 : 1;
  int Best = Index;
  for (int I = Index + Step; I >= 0 && I < List.Count(); I += Step) {
    if (std::abs(List.RowRect(I).left() - Item.left()) >= Half)
      break;
    Best = I;
  }
  return Best;
}

// ---- Selection

void TFullScreenStrip::ListViewChange(int Row, bool Focused) {
  // Tag is 1 while the list is being filled; reacting then would show files nobody chose. Outside
  // full screen the strip stays passive too.
  if (!Rooms || !Rooms->Form().MainWinReady() || !Rooms->Form().IsFullScreen() || Tag == 1)
    return;
  TFrameRooms &F = *Rooms;
  try {
    // A selection change without a focus move shows nothing. Its time is kept so that
    // ListViewMouseDown does not take a click soon afterwards for a rename.
    if (!Focused) {
      LastSelectionTick = TFrameForm::TickCount();
      return;
    }
    const TMyMCThumbnail *R = Model()->Record(Row);
    if (!R || R->IsFolder || R->Released || R->NameUndecodable)
      return;
    // The file already on screen is not loaded again unless a reload is being forced.
    if (R->FullPath() == F.App().Viewer().GetCurrentFile() && !F.View().IsForceReload())
      return;
    F.View().ShownFileAt(Row);
    const bool Out = PanelOut && PanelOut();
    if (F.App().Viewer().HasUnsavedChanges() || F.Form().IsBrowserView() || (Out && !F.Form().ImmediateDisplay())) {
      // Switching the timer off before setting the interval starts the 30 ms wait afresh for the
      // latest row, so moving quickly along the strip need not draw the rows passed on the way.
      F.View().GetDrawImageTimer()->SetEnabled(false);
      F.View().GetDrawImageTimer()->SetInterval(30);
      F.View().GetDrawImageTimer()->SetEnabled(true);
      return;
    }
    F.View().ShowListedRowNow(*this, Row);
  } catch (...) {
  }
}

void TFullScreenStrip::WriteSelectedCount() {
  if (Rooms && SelectedNumberPanel)
    SelectedNumberPanel->setText(FillMessageArgs(Rooms->Form().Msg(69), QString::number(SelectedCount())));
}

// Adds all rows to the selection. The strip's own signals are blocked meanwhile, so ListViewChange
// does not run for it, and the count is written by hand once the block has ended.
void TFullScreenStrip::SelectAllThumbnails() {
  {
    const QSignalBlocker Block(this);
    LockUpdate();
    SelectionModel()->select(QItemSelection(Model()->index(0, 0), Model()->index(Count() - 1, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    UnlockUpdate();
  }
  WriteSelectedCount();
}

// ---- Mouse

void TFullScreenStrip::ListViewDblClick() {
  if (!Rooms || !Rooms->Form().MainWinReady())
    return;
  TFrameRooms &F = *Rooms;
  try {
    const int Row = CurrentRow();
    const TMyMCThumbnail *R = Model()->Record(Row);
    if (!R || R->NameUndecodable)
      return;
    if (R->IsFolder) {
      // A volume of the Computer folder opens the folder it stands for.
      const QString Path = R->FolderPath.isEmpty() ? R->AbsoluteID.Path : R->FullPath() + u'/';
      // The folder may have gone since the list was read, so it is checked before navigation is
      // asked for; a missing one is passed over in silence.
      if (Path.isEmpty() || !FolderExistsQuiet(Path))
        return;
      F.Nav().GoToFolderDeferred(Path);
      return;
    }
    if (IsPlayerFile(R->FileName) && QFileInfo(R->FullPath()).isFile())
      F.View().OpenWithAssociatedProgram(R->FullPath());
  } catch (...) {
  }
}

// Runs from the event filter, before the view handles the press. CurrentRow is therefore still the
// row focused before this click, which is how a second click on the same item is told from a first
// one. With a selection change at tick 10000, a click at 10500 does nothing extra, while one at
// 10900 exceeds 800 and schedules the rename.
void TFullScreenStrip::ListViewMouseDown(Qt::MouseButton Button, QPoint Point) {
  if (!Rooms || !Rooms->Form().MainWinReady())
    return;
  TFrameRooms &F = *Rooms;
  try {
    if (Button == Qt::MiddleButton) {
      F.Editing().FullScreenMenu1Click();
    } else if (Button == Qt::RightButton) {
      QMenu *Menu = SelectedCount() > 0 ? F.Files().FileContextMenu() : F.Files().Folder_Menu();
      const QPoint Global = IconView()->viewport()->mapToGlobal(Point);
      F.Form().PopupMenu(Menu, Global);
    } else if (Button == Qt::LeftButton && RowAt(Point) >= 0 && RowAt(Point) == CurrentRow() &&
               std::llabs(TFrameForm::TickCount() - LastSelectionTick) > 800) {
      // A second click on the focused item renames it, as the list's own editing would.
      F.Files().ScheduleRename(20);
    }
  } catch (...) {
  }
}

void TFullScreenStrip::ListViewMouseUp() {
  WriteSelectedCount();
}

void TFullScreenStrip::ListViewMouseMove(Qt::MouseButtons Buttons, TShiftState Shift, QPoint Point) {
  if (!Rooms || !Rooms->Form().MainWinReady())
    return;
  try {
    QListView *V = IconView();
    // The strip takes the focus when the mouse moves over it, so that keys work without a click,
    // but not while a folder name is being edited in the tree, which would lose its input.
    if (!Rooms->W().DirTree->IsEditing() && !V->hasFocus())
      SafeSetFocus(V);
    const bool Plain = Buttons == Qt::NoButton && !(Shift & (ssShift | ssCtrl | ssAlt));
    V->viewport()->setCursor(Plain && Rooms->Tags().TagHotspotItemAt(Point) >= 0 ? Qt::PointingHandCursor
                                                                          : Qt::ArrowCursor);
  } catch (...) {
  }
}

// ---- Keys

bool TFullScreenStrip::ListViewKeyDown(int &Key, TShiftState Shift) {
  // Keys are left alone while the panel is off screen; an unset PanelOut counts as off screen.
  // Returning false lets the view have the key.
  if (!Rooms || !Rooms->Form().MainWinReady() || !(PanelOut && PanelOut()))
    return false;
  TFrameRooms &F = *Rooms;
  try {
    const TShiftState M = Shift & (ssShift | ssCtrl | ssAlt);
    const auto Is = [&](int K, TShiftState State) { return Key == K && M == State; };
    if (Key == VK_RETURN) {
      FlushKeyboardMessages();
      const TMyMCThumbnail *R = Model()->Record(CurrentRow());
      // With no current row R is null, and Return then leaves or enters full screen just as it
      // does on a file.
      if (R && R->IsFolder)
        ListViewDblClick();
      else
        F.Full().ToggleFullScreen();
      return true;
    }
    // F is swallowed with or without modifiers, so it reaches neither the shortcut table nor the
    // list's type-ahead.
    if (Key == 'F') {
      FlushKeyboardMessages();
      return true;
    }
    if (Is('Q', ssCtrl)) {
      FlushKeyboardMessages();
      F.Full().FastResize(F.App().Settings().LastUsedFastResizeCaption);
      return true;
    }
    if (Is('A', ssCtrl)) {
      SelectAllThumbnails();
      return true;
    }
    if (Is('D', ssCtrl)) {
      F.List().DeselectAllItems();
      WriteSelectedCount();
      return true;
    }
    // The browser's zoom keys are not the strip's.
    if (M == TShiftState() && (Key == 'A' || Key == 'B' || Key == VK_OEM_PLUS || Key == VK_ADD ||
                               Key == VK_OEM_MINUS || Key == VK_SUBTRACT))
      return false;
    // The rest is the browser list's table, acting on this list.
    return F.ListInput().RunShortcutTable(Key, Shift, false);
  } catch (...) {
    return false;
  }
}

// A null character is the sign to the caller that the key is used up; other characters pass
// unchanged.
void TFullScreenStrip::ListViewKeyPress(QChar &Key) {
  const QChar Upper = Key.toUpper();
  if (Upper == u'M' || Upper == u'C')
    Key = QChar();
}

bool TFullScreenStrip::eventFilter(QObject *Watched, QEvent *Event) {
  const bool OnViewport = Watched == IconView()->viewport();
  switch (Event->type()) {
  case QEvent::KeyPress: {
    // Keys are handled at the view alone, so that one key press cannot run a command twice.
    if (OnViewport)
      break;
    auto *K = static_cast<QKeyEvent *>(Event);
    TShiftState Shift;
    int Key = KeyEventToVirtualKey(*K, Shift);
    // Zero means the key has no virtual key code. Such a key skips the table but its text is still
    // examined below.
    if (Key != 0 && ListViewKeyDown(Key, Shift))
      return true;
    if (!K->text().isEmpty()) {
      QChar Ch = K->text().front();
      ListViewKeyPress(Ch);
      if (Ch.isNull())
        return true;
    }
    break;
  }
  case QEvent::MouseButtonPress:
    if (OnViewport)
      ListViewMouseDown(static_cast<QMouseEvent *>(Event)->button(),
                        static_cast<QMouseEvent *>(Event)->position().toPoint());
    break;
  case QEvent::MouseButtonRelease:
    if (OnViewport)
      ListViewMouseUp();
    break;
  case QEvent::MouseMove:
    if (OnViewport) {
      auto *M = static_cast<QMouseEvent *>(Event);
      ListViewMouseMove(M->buttons(), ShiftStateOf(M->modifiers()), M->position().toPoint());
    }
    break;
  case QEvent::Paint:
    if (OnViewport && Rooms && Rooms->Form().IsFullScreen())
      Rooms->View().NoteActivity();
    break;
  default: break;
  }
  // Mouse and paint events go on to the view, which still does its own selecting, scrolling and
  // drawing after the handlers above.
  return false;
}
