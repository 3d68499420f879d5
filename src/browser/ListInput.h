#pragma once
// TListInput: the keys and mouse of the browser list and the folder tree. Owns the input routing
// of both controls, the short-cut table (the full-screen strip runs it too), the drag start and
// the double click, the slow-click rename's watch, the arrow keys' row wrapping in thumbnail view
// and the housekeeping timer. Its commands run in the rooms that own them; it tells nobody.
// GUI thread only.

#include <cstdint>

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "platform/base/Events.h"

class QChar;
class QWidget;
class TFrameRooms;
class TTimer;

class TListInput : public QObject {
public:
  // Form: the frame's widget (its place on the screen is watched).
  TListInput(TFrameRooms &R, QWidget &Form);
  ~TListInput() override;

  // Installs the input routing and starts the housekeeping timer (once).
  void BindListInput();

  // ---- Keys
  // The short-cut table of the list and of the tree; true when the key is taken from the
  // control (its row discards the queued keys, or a Ctrl or Alt command ran).
  bool ListViewKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  bool DirTreeKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  bool RunShortcutTable(int Key, TShiftState Shift, bool FromTree);
  // Clears the characters that must not start the list's type-ahead search.
  void ListViewKeyPress(QChar &Key);

  // ---- Mouse
  void ListViewMouseDown(Qt::MouseButton Button, TShiftState Shift, QPoint Point);
  void ListViewMouseMove(Qt::MouseButtons Buttons, TShiftState Shift, QPoint Point);
  void ListViewMouseUp();
  // A plain click on the focused item: the rename once 800 ms passed since the selection last
  // changed.
  void ListViewEditing();
  // Ends the watch that cancels a slow click's rename on other input.
  void StopRenameWatch();
  // A double click (Sender set) or Enter (none) on the selected item.
  void ListViewDblClick(QObject *Sender);
  // The keys held at the last press or double click on the list.
  void NoteListMouseShift(TShiftState Shift) { FListMouseShift = Shift; }
  // The left button is down on the list (the viewer waits for it to go up).
  bool ListMouseDown() const { return FListMouseDown; }
  void SetListMouseDown(bool Down) { FListMouseDown = Down; }
  // The press that may start a drag: its row (-1 none) and point ((-1, -1) none).
  int DragOriginIndex() const { return FDragOriginIndex; }
  QPoint DragAnchor() const { return FDragAnchor; }
  void SetDragOrigin(int Row, QPoint At) {
    FDragOriginIndex = Row;
    FDragAnchor = At;
  }
  // The pending drag start and the custom order's drop target cleared.
  void ResetMouseTracking();

  // ---- Row wrapping: the held keys read from the keyboard, or given.
  bool WrapToNextRow();
  bool WrapToPreviousRow();
  bool WrapToNextRow(TShiftState Shift);
  bool WrapToPreviousRow(TShiftState Shift);

  // ---- Small commands of the list's keys and menus
  void BntFullScreenClick();
  void SelectAllItems();
  void Folder_SelectNoneClick();

  // ---- Housekeeping
  void RegularCheckTimerTimer();
  void ClearPanelButtonHover(QWidget *Panel, int Height);
  void RefreshScrollBarsAfterMove();

private:
  // Moves to Target (another row's item next to Focused) as the held keys say; false for none.
  bool WrapToRow(int Target, int Focused, TShiftState Shift);

  TFrameRooms &R;
  QWidget &FForm;
  QPointer<QObject> ListInputFilter;   // the list's and the tree's keys and mouse
  QPointer<QObject> RenameWatch;       // cancels a slow click's rename on other input
  TTimer *RegularCheckTimer = nullptr; // housekeeping every 3 s; Tag 1 blocks re-entry
  QPoint FLastFramePos{-1, -1};
  TShiftState FListMouseShift, FListKeyShift; // held at the last press or double click, and key
  int64_t FListSelectionTick = 0;             // when the list's selection or focus last changed
  bool FListMouseDown = false;
  int FDragOriginIndex = -1;
  QPoint FDragAnchor{-1, -1};
};
