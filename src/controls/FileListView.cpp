/*
 * Shows one list model in three styles through two stacked Qt views: a list view serves thumbnails
 * and small icons, a tree view the report. Both views share one selection model, so selection and
 * current row survive a change of style. SetViewStyle picks the view and its layout; the row
 * methods then work on the selection model or on the active view. The small-icon column width
 * rests on FWidestName, which the model's signals keep up to date.
 */
#include "FileListView.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QListView>
#include <QStackedLayout>
#include <QStyle>
#include <QTreeView>

#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"

TFileListView::TFileListView(QWidget *Parent) : TFileListView(nullptr, nullptr, Parent) {}

// Order matters: model, selection and delegates come first because the views take them, and the
// first style is applied last because SetViewStyle touches all of them and the stack. A model or
// delegate not passed in is created here as a child of the widget.
TFileListView::TFileListView(TFileListModel *SharedModel, TThumbnailDelegate *Delegate, QWidget *Parent)
    : QWidget(Parent) {
  FModel = SharedModel ? SharedModel : new TFileListModel(this);
  FSelection = new QItemSelectionModel(FModel, this);
  FThumbDelegate = Delegate ? Delegate : new TThumbnailDelegate(this);
  if (!FThumbDelegate->parent())
    FThumbDelegate->setParent(this);
  FPlainDelegate = new QStyledItemDelegate(this);

  FIconView = new QListView(this);
  FIconView->setObjectName(QStringLiteral("ListViewIcons"));
  FIconView->setModel(FModel);
  // setModel gives a view a selection model of its own, so the shared one has to be set after it.
  FIconView->setSelectionModel(FSelection);
  FIconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Whole rows, as the report selects them: the selected rows count what a click selected.
  FIconView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FIconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FIconView->setUniformItemSizes(true);
  FIconView->setMovement(QListView::Static);
  FIconView->setResizeMode(QListView::Adjust);
  // Items are laid out 2000 at a time with events handled in between, so a long folder does not
  // hold up the window.
  FIconView->setLayoutMode(QListView::Batched);
  FIconView->setBatchSize(2000);
  FIconView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  FIconView->setMouseTracking(true);

  FReportView = new QTreeView(this);
  FReportView->setObjectName(QStringLiteral("ListViewReport"));
  FReportView->setModel(FModel);
  FReportView->setSelectionModel(FSelection);
  FReportView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FReportView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FReportView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The model is flat, so the tree needs neither branches nor expanding.
  FReportView->setRootIsDecorated(false);
  FReportView->setItemsExpandable(false);
  FReportView->setUniformRowHeights(true);
  FReportView->setAllColumnsShowFocus(true);
  // The tree never sorts by itself; a click on a header only comes out as HeaderClicked.
  FReportView->setSortingEnabled(false);
  FReportView->setIconSize(QSize(16, 16));
  QHeaderView *Header = FReportView->header();
  Header->setSectionsClickable(true);
  Header->setStretchLastSection(false);
  Header->setMinimumSectionSize(40);
  Header->setSectionResizeMode(TFileListModel::colFilename, QHeaderView::Stretch);
  // Indexed by column. The first entry is unused, as the name column stretches over whatever width
  // the others leave.
  const int Widths[] = {0, 60, 85, 60, 135};
  for (int C = TFileListModel::colType; C < TFileListModel::ColumnCount; ++C) {
    Header->setSectionResizeMode(C, QHeaderView::Interactive);
    Header->resizeSection(C, Widths[C]);
  }
  connect(Header, &QHeaderView::sectionClicked, this, &TFileListView::HeaderClicked);

  FStack = new QStackedLayout(this);
  FStack->setContentsMargins(0, 0, 0, 0);
  FStack->addWidget(FIconView);
  FStack->addWidget(FReportView);

  connect(FSelection, &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &Current) { emit CurrentRowChanged(Current.isValid() ? Current.row() : -1); });
  connect(FSelection, &QItemSelectionModel::selectionChanged, this, [this] { emit SelectionChanged(); });
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(FIconView), static_cast<QAbstractItemView *>(FReportView)})
    connect(V, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &I) { emit RowDoubleClicked(I.row()); });
  // The small-icon list measures all names again after a reset or a removal, and only the new
  // or changed ones otherwise.
  const auto Remeasure = [this] {
    // The minus one marks the width as unknown. FitListColumns measures at once if the small-icon
    // list is showing, otherwise the work waits until that style is chosen.
    FWidestName = -1;
    FitListColumns();
  };
  connect(FModel, &QAbstractItemModel::modelReset, this, Remeasure);
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, Remeasure);
  connect(FModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int First, int Last) { MeasureNames(First, Last); });
  connect(FModel, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &TopLeft, const QModelIndex &BottomRight, const QList<int> &Roles) {
            // An empty role list means all roles. RecordChanged therefore leads to measuring,
            // while SetTexts, which starts at column 1, does not.
            if (TopLeft.column() == 0 && (Roles.isEmpty() || Roles.contains(Qt::DisplayRole)))
              MeasureNames(TopLeft.row(), BottomRight.row());
          });
  FStyle = vsList; // so that the first SetViewStyle applies everything
  SetViewStyle(vsIcon);
}

TFileListView::~TFileListView() = default;

QAbstractItemView *TFileListView::ActiveView() const {
  return FStyle == vsReport ? static_cast<QAbstractItemView *>(FReportView) : FIconView;
}

void TFileListView::SetViewStyle(TViewStyle Style) {
  if (Style == FStyle)
    return;
  // Set before the branches, because ApplyCellSize and FitListColumns return at once unless FStyle
  // is already theirs.
  FStyle = Style;
  if (Style == vsIcon) {
    FIconView->setItemDelegate(FThumbDelegate);
    // Thumbnails and small icons share this view, so each branch sets mode, flow, sizes and
    // delegate anew over what the other left.
    FIconView->setViewMode(QListView::IconMode);
    FIconView->setFlow(QListView::LeftToRight);
    FIconView->setWrapping(true);
    FIconView->setSpacing(0);
    ApplyCellSize();
    FStack->setCurrentWidget(FIconView);
  } else if (Style == vsList) {
    FIconView->setItemDelegate(FPlainDelegate);
    FIconView->setViewMode(QListView::ListMode);
    FIconView->setFlow(QListView::TopToBottom);
    FIconView->setWrapping(true);
    FIconView->setIconSize(QSize(16, 16));
    FIconView->setSpacing(0);
    FStack->setCurrentWidget(FIconView);
    // Comes after setIconSize, whose width it reads, and replaces the large thumbnail grid.
    FitListColumns();
  } else {
    FitReportColumns();
    FStack->setCurrentWidget(FReportView);
  }
  // Focusing the list focuses the view it shows, which takes the keys.
  setFocusProxy(ActiveView());
}

void TFileListView::ApplyCellSize() {
  // Other styles can ignore the call, since SetViewStyle repeats it on the way back to thumbnails.
  if (FStyle != vsIcon)
    return;
  const QSize Cell = FThumbDelegate->CellSize();
  FIconView->setGridSize(Cell);
  FIconView->setIconSize(QSize(FThumbDelegate->Settings().ThumbnailWidth, FThumbDelegate->Settings().ThumbnailHeight));
  FIconView->doItemsLayout();
}

void TFileListView::MeasureNames(int First, int Last) {
  if (FWidestName < 0)
    return; // all are measured when the list is shown
  const QFontMetrics Metrics(FIconView->font());
  // The range is cut to the rows that exist, and a Last of -1 from an empty model measures
  // nothing. The maximum only grows here: a name that becomes shorter keeps the old width until a
  // reset or removal starts afresh.
  for (int Row = std::max(First, 0); Row <= Last && Row < FModel->Count(); ++Row)
    FWidestName = std::max(FWidestName,
                           Metrics.horizontalAdvance(FModel->index(Row, 0).data(Qt::DisplayRole).toString()));
  FitListColumns();
}

void TFileListView::FitListColumns() {
  if (FStyle != vsList)
    return;
  const QFontMetrics Metrics(FIconView->font());
  if (FWidestName < 0) {
    // Zero before the call, for two reasons: MeasureNames refuses a negative width, and it calls
    // back into this method, which must then find the width known and go on to the grid instead of
    // recursing again.
    FWidestName = 0;
    MeasureNames(0, FModel->Count() - 1); // fits the columns when done
    return;
  }
  // The icon, the style's margins around it and the text, and a gap to the next column.
  const int Icon = FIconView->iconSize().width();
  // With a 16-pixel icon and a viewport 304 wide, Room is 300. A widest name of 100 gives a cell
  // of 16 + 100 + 24 = 140; one of 400 would need 440 and is held to 300. In a very narrow view
  // the cell may still take up to icon plus 40.
  const int Room = std::max(Icon + 40, FIconView->viewport()->width() - 4);
  const QSize Cell(std::min(Icon + FWidestName + 24, Room), std::max(Icon, Metrics.height()) + 4);
  // This runs on every resize and every change of names, so the relayout that a new grid causes is
  // spared when the size is the same.
  if (FIconView->gridSize() != Cell)
    FIconView->setGridSize(Cell);
}

void TFileListView::FitReportColumns() {
  // The widest text each column can hold, with the style's margins around it.
  static const char *const Widest[] = {nullptr, "VIDEO", "99999 x 99999", "99,999,999KB", "9999-99-99 99:99:99"};
  const QFontMetrics Metrics(FReportView->font());
  // The style's margin plus one pixel, on both sides: a margin of 2 makes 2 * (2 + 1) = 6.
  const int Margins = 2 * (FReportView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FReportView) + 1);
  QHeaderView *Header = FReportView->header();
  for (int C = TFileListModel::colType; C < TFileListModel::ColumnCount; ++C) {
    const int Need = Metrics.horizontalAdvance(QString::fromLatin1(Widest[C])) + Margins;
    // Only ever widens, so a column the user has pulled wider keeps its width when the report is
    // shown again.
    if (Header->sectionSize(C) < Need)
      Header->resizeSection(C, Need);
  }
}

int TFileListView::Count() const {
  return FModel->Count();
}

int TFileListView::CurrentRow() const {
  const QModelIndex I = FSelection->currentIndex();
  return I.isValid() ? I.row() : -1;
}

// A row outside the model gives an invalid index and is ignored. Without Select the current row
// moves and the selected rows stay as they were.
void TFileListView::SetCurrentRow(int Row, bool Select) {
  const QModelIndex I = FModel->index(Row, 0);
  if (!I.isValid())
    return;
  FSelection->setCurrentIndex(I, Select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                        : QItemSelectionModel::NoUpdate);
}

// selectedRows counts a row only when all its columns are selected. That is why selecting code in
// this class passes the Rows flag: with column 0 alone selected, the row would be missing here.
QList<int> TFileListView::SelectedRows() const {
  QList<int> Rows;
  for (const QModelIndex &I : FSelection->selectedRows())
    Rows << I.row();
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

int TFileListView::SelectedCount() const {
  return static_cast<int>(FSelection->selectedRows().size());
}

void TFileListView::SelectRow(int Row, bool Selected) {
  const QModelIndex I = FModel->index(Row, 0);
  if (I.isValid())
    FSelection->select(I, (Selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
}

void TFileListView::ClearSelection() {
  FSelection->clearSelection();
}

int TFileListView::RowAt(const QPoint &Point) const {
  const QModelIndex I = ActiveView()->indexAt(Point);
  return I.isValid() ? I.row() : -1;
}

QRect TFileListView::RowRect(int Row) const {
  return ActiveView()->visualRect(FModel->index(Row, 0));
}

bool TFileListView::OnCaption(int Row, const QPoint &Point) const {
  const QRect Cell = RowRect(Row);
  if (Row < 0 || !Cell.contains(Point))
    return false;
  // For thumbnails the caption runs from the lower edge of the picture to the end of the cell.
  if (FStyle == vsIcon)
    return !FThumbDelegate->Settings().HideFileNames && Point.y() >= FThumbDelegate->IconRect(Cell).bottom();
  // The name begins 4 pixels after the icon: in a cell starting at x 200 with a 16-pixel icon, at
  // 220.
  return Point.x() >= Cell.left() + ActiveView()->iconSize().width() + 4;
}

int TFileListView::ViewHeight() const {
  return ActiveView()->viewport()->height();
}

void TFileListView::ScrollToRow(int Row, bool Center) {
  const QModelIndex I = FModel->index(Row, 0);
  if (I.isValid())
    ActiveView()->scrollTo(I, Center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

int TFileListView::TopItemIndex() const {
  const int R = RowAt(QPoint(50, 20));
  return R >= 0 ? R : RowAt(QPoint(50, 60));
}

void TFileListView::LockUpdate() {
  // Only the outermost lock and its matching unlock switch painting.
  if (FLockCount++ == 0)
    setUpdatesEnabled(false);
}

void TFileListView::UnlockUpdate() {
  // An unlock without a lock is ignored, so the count never goes below zero and later locks still
  // work.
  if (FLockCount > 0 && --FLockCount == 0)
    setUpdatesEnabled(true);
}

void TFileListView::Repaint() {
  // Scroll areas paint their content on the viewport, so it is the viewport that is marked for
  // painting.
  ActiveView()->viewport()->update();
}

void TFileListView::resizeEvent(QResizeEvent *Event) {
  QWidget::resizeEvent(Event);
  FitListColumns();
  emit Resized();
}

void CopyListSelection(const TFileListView &Source, TFileListView &Target, bool ScrollTarget) {
  // Silences only Target's own signals; its selection model still reports to the views, which
  // therefore show the new state.
  const QSignalBlocker Block(&Target);
  Target.LockUpdate();
  QItemSelectionModel *To = Target.SelectionModel();
  // Done before the comparison, so a mismatch leaves nothing selected. The current row is not
  // touched by this.
  To->clearSelection();
  const QItemSelectionModel *From = Source.SelectionModel();
  if (Source.Count() == Target.Count() && From->hasSelection()) {
    // Rows of another model are taken by number.
    QItemSelection Rows;
    // Copies whole ranges, not single rows. Column 0 is enough to name them, as the Rows flag
    // below extends the selection to all columns.
    for (const QItemSelectionRange &R : From->selection())
      Rows.select(Target.Model()->index(R.top(), 0), Target.Model()->index(R.bottom(), 0));
    To->select(Rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int Focused = Source.CurrentRow();
    if (Focused >= 0) {
      // NoUpdate, or moving the focus would disturb the selection just copied.
      To->setCurrentIndex(Target.Model()->index(Focused, 0), QItemSelectionModel::NoUpdate);
      if (ScrollTarget)
        Target.ScrollToRow(Focused, false);
    }
  }
  Target.UnlockUpdate();
}
