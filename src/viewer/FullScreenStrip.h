#pragma once
// TFullScreenStrip: the full-screen window's thumbnail strip, a one-row thumbnail view of the
// browser list's model (shared, not owned) with a selection of its own, painted by
// TFullScreenStripDelegate. It handles its own selection, mouse and keys against the frame;
// the window gives it the frame, its selected-count panel and whether its panel is out.
// GUI thread.

#include <functional>

#include "controls/FileListView.h"
#include "controls/ThumbnailDelegate.h"
#include "platform/base/Events.h"

class QLabel;
class TFrameRooms;

// Paints the strip's cells as the browser's, with the strip's picture offsets and captions,
// and nothing while CanPaint says no; folder hints name the whole path.
class TFullScreenStripDelegate : public TThumbnailDelegate {
  Q_OBJECT

public:
  using TThumbnailDelegate::TThumbnailDelegate;
  // Asked before each cell (the frame is ready, the list is not being filled...).
  std::function<bool()> CanPaint;
  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
  bool helpEvent(QHelpEvent *Event, QAbstractItemView *View, const QStyleOptionViewItem &Option,
                 const QModelIndex &Index) override;
};

class TFullScreenStrip : public TFileListView {
  Q_OBJECT

public:
  TFullScreenStrip(TFileListModel *SharedModel, QWidget *Parent);
  ~TFullScreenStrip() override;

  TFullScreenStripDelegate *StripDelegate() const;
  // Cell settings and colours as the browser's, with the strip's own painting.
  void ApplySettings(TThumbCellSettings Settings);

  TFrameRooms *Rooms = nullptr;            // the viewer the strip drives
  QLabel *SelectedNumberPanel = nullptr;   // where "%1% Selected" goes
  QLabel *TaggedNumberPanel = nullptr;     // the window's "%1% Tagged"
  std::function<bool()> PanelOut;          // the thumbnail panel is at the top
  int Tag = 0;                             // 1 while the frame fills the list: nothing reacts
  int64_t LastSelectionTick = 0;           // the last selection change that moved no focus

  // The focused item's file is shown: 30 ms later while the panel is out (unless the key
  // handler asks for it at once), with unsaved changes or in the browser layout; else now.
  void ListViewChange(int Row, bool Focused);
  // A folder opens; a video file goes to its player; other files do nothing.
  void ListViewDblClick();
  void ListViewMouseDown(Qt::MouseButton Button, QPoint Point);
  void ListViewMouseUp();
  void ListViewMouseMove(Qt::MouseButtons Buttons, TShiftState Shift, QPoint Point);
  // The strip's key table; true when the key was used.
  bool ListViewKeyDown(int &Key, TShiftState Shift);
  // Clears M and C (either case) so that type-ahead does not jump on them.
  static void ListViewKeyPress(QChar &Key);
  void SelectAllThumbnails();
  void WriteSelectedCount();
  // The item to make visible so that List's item Index lands about the middle of its view: the
  // farthest item, on the side Index lies off view, less than half a view width away.
  static int HalfPageItemIndex(const TFileListView &List, int Index);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
};
