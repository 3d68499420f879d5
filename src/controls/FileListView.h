#pragma once
// TFileListView: the browser's file list, one widget over one TFileListModel and one selection
// model, in three styles: thumbnails (a QListView in icon mode painted by TThumbnailDelegate on
// a grid of the cell size), a small-icon list (the QListView in list mode, top to bottom) and a
// report (a QTreeView with the five columns). GUI thread.

#include <QList>
#include <QWidget>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;
class TFileListModel;
class TThumbnailDelegate;
class QStyledItemDelegate;

// The list's styles (the program's names): small icons, report, thumbnails.
enum TViewStyle { vsList, vsReport, vsIcon };

class TFileListView : public QWidget {
  Q_OBJECT

public:
  explicit TFileListView(QWidget *Parent = nullptr);
  ~TFileListView() override;

  TFileListModel *Model() const { return FModel; }
  QItemSelectionModel *SelectionModel() const { return FSelection; }
  TThumbnailDelegate *ThumbDelegate() const { return FThumbDelegate; }
  QListView *IconView() const { return FIconView; }
  QTreeView *ReportView() const { return FReportView; }
  // The view that shows the current style.
  QAbstractItemView *ActiveView() const;

  TViewStyle ViewStyle() const { return FStyle; }
  void SetViewStyle(TViewStyle Style);
  // Applies the delegate's cell size as the thumbnail grid (after its settings changed).
  void ApplyCellSize();
  // The small-icon list's columns: as wide as the widest name needs, at most the view's width.
  void FitListColumns();
  // Widens the report view's columns that could not show their widest text whole.
  void FitReportColumns();

  int Count() const;
  int CurrentRow() const; // -1 when none
  // Makes Row current; Select also makes it the only selected row.
  void SetCurrentRow(int Row, bool Select);
  QList<int> SelectedRows() const; // ascending
  int SelectedCount() const;
  void SelectRow(int Row, bool Selected);
  void ClearSelection();
  // The row under a point of the active view's viewport, -1 when none.
  int RowAt(const QPoint &Point) const;
  // The row's rectangle in the active view's viewport.
  QRect RowRect(int Row) const;
  // The point (on the active view's viewport) lies on the row's name: under the picture of a
  // thumbnail cell that shows names, beside the small icon in the other styles.
  bool OnCaption(int Row, const QPoint &Point) const;
  // The viewport's height.
  int ViewHeight() const;
  // Scrolls the row into view: Center places it in the middle, otherwise as little as needed.
  void ScrollToRow(int Row, bool Center);
  // The item at (50, 20) of the viewport, else at (50, 60): the first row on screen; -1 none.
  int TopItemIndex() const;

  // "Lock the list": no painting until unlocked (calls nest).
  void LockUpdate();
  void UnlockUpdate();
  bool Locked() const { return FLockCount > 0; }
  void Repaint();

signals:
  void CurrentRowChanged(int Row);
  void SelectionChanged();
  void HeaderClicked(int Column);
  void RowDoubleClicked(int Row);
  void Resized();

protected:
  // A view of another list's model (not owned) with a selection of its own; Delegate, when
  // given, paints its thumbnails (taken over when it has no parent).
  TFileListView(TFileListModel *SharedModel, TThumbnailDelegate *Delegate, QWidget *Parent);
  void resizeEvent(QResizeEvent *Event) override;

private:
  TFileListModel *FModel;
  QItemSelectionModel *FSelection;
  TThumbnailDelegate *FThumbDelegate;
  QStyledItemDelegate *FPlainDelegate;
  QListView *FIconView;
  QTreeView *FReportView;
  QStackedLayout *FStack;
  TViewStyle FStyle = vsIcon;
  int FLockCount = 0;
  int FWidestName = -1; // the widest caption in pixels, -1 until measured again
  // Widens FWidestName by the names of rows First to Last (when it is measured).
  void MeasureNames(int First, int Last);
};

// Target takes Source's selected rows and focus by number, its signals blocked and its painting
// locked meanwhile; nothing is selected when the two differ in length or Source has no
// selection. ScrollTarget brings the focused row into view.
void CopyListSelection(const TFileListView &Source, TFileListView &Target, bool ScrollTarget);
