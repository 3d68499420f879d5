#include "batch/BatchRunDialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "settings/StringCollection10.h"
#include "platform/base/Timer.h"

TBatchRunDialog::TBatchRunDialog(QWidget *Parent) : QDialog(Parent) {
  BntCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  BntCancel->setMinimumWidth(100);
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  MyStringCollection->SetS01(AnsiString("Processing List: %1% of %2% files"));
  MyStringCollection->SetS02(AnsiString("Cancel"));
  MyStringCollection->SetS03(AnsiString("Done"));
  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetInterval(50);
  Timer1->OnTimer = [this](QObject *) { Timer1Timer(); };
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
}

TBatchRunDialog::~TBatchRunDialog() = default;

QString TBatchRunDialog::Msg(int Number) const {
  return MyStringCollection
      ->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

void TBatchRunDialog::BntCancelClick() {
  Cancelled = true;
  close();
  QCoreApplication::processEvents();
}

void TBatchRunDialog::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TBatchRunDialog::reject() {
  Cancelled = true;
  QDialog::reject();
}

void TBatchRunDialog::closeEvent(QCloseEvent *Event) {
  Cancelled = true;
  QDialog::closeEvent(Event);
}

namespace {

// Paths cut from their start, so that the file's own name stays in view.
class TPathEndDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->textElideMode = Qt::ElideLeft;
  }
};

} // namespace

void TBatchRunDialog::ShowPathEnds(QTableView *View, std::initializer_list<int> Columns) {
  auto *Delegate = new TPathEndDelegate(View);
  for (const int C : Columns)
    View->setItemDelegateForColumn(C, Delegate);
}

QTableView *TBatchRunDialog::NewRowsTable(QAbstractItemModel *Rows, int RowHeight) {
  auto *View = new QTableView(this);
  View->setObjectName(QStringLiteral("ListView"));
  View->setModel(Rows);
  View->setSelectionBehavior(QAbstractItemView::SelectRows);
  View->setSelectionMode(QAbstractItemView::SingleSelection);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->setShowGrid(true);
  View->setWordWrap(false);
  View->setTextElideMode(Qt::ElideMiddle);
  View->verticalHeader()->hide();
  View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View->verticalHeader()->setDefaultSectionSize(RowHeight);
  View->horizontalHeader()->setStretchLastSection(true);
  View->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return View;
}

void TBatchRunDialog::FitReasons(QTableView *View, int Column, std::initializer_list<int> Give, int From, int To) {
  if (View->isColumnHidden(Column))
    return;
  const QAbstractItemModel *Model = View->model();
  const QFontMetrics Metrics = View->fontMetrics();
  const int Grid = View->showGrid() ? 1 : 0;
  if (FGive.empty()) {
    FGive.assign(Give.begin(), Give.end());
    FNameWidth.assign(FGive.size(), 0);
    FNameNeed.assign(FGive.size(), 0);
  }
  // The names' widths: what a Give column keeps when it lends room, up to its first width.
  bool NamesGrew = false;
  for (size_t I = 0; I < FGive.size(); ++I) {
    const int G = FGive[I];
    const int Cap = FBaseWidths.empty() ? View->columnWidth(G) : FBaseWidths[size_t(G)];
    QString Last;
    int Widest = -1;
    for (int Row = From; Row < To && FNameNeed[I] < Cap; ++Row) {
      const QString Name = Model->index(Row, G).data().toString();
      if (Name.isEmpty() || Name == Last)
        continue;
      Last = Name;
      const int Width = Metrics.horizontalAdvance(Name);
      if (Width <= FNameWidth[I])
        continue;
      FNameWidth[I] = Width;
      Widest = Row;
    }
    if (Widest >= 0) {
      FNameNeed[I] = View->sizeHintForIndex(Model->index(Widest, G)).width() + Grid;
      NamesGrew = true;
    }
  }
  int Widest = -1;
  for (int Row = From; Row < To; ++Row) {
    const QString Reason = Model->index(Row, Column).data().toString();
    // Most rows repeat the row before ("OK").
    if (Reason.isEmpty() || Reason == FLastReason)
      continue;
    FLastReason = Reason;
    const int Width = Metrics.horizontalAdvance(Reason);
    if (Width <= FReasonWidth)
      continue;
    FReasonWidth = Width;
    Widest = Row;
  }
  if (Widest < 0) {
    if (NamesGrew && FReasonView)
      PlaceReasonColumn();
    return;
  }
  if (!FReasonView) {
    // The widths the window set are what the columns go back to when there is room.
    FReasonView = View;
    FReasonColumn = Column;
    FBaseWidths.clear();
    for (int C = 0; C < Model->columnCount(); ++C)
      FBaseWidths.push_back(View->columnWidth(C));
    View->viewport()->installEventFilter(this);
  }
  // The cell's margins and grid line come with the delegate's size.
  FReasonNeed = View->sizeHintForIndex(Model->index(Widest, Column)).width() + Grid;
  PlaceReasonColumn();
}

void TBatchRunDialog::PlaceReasonColumn() {
  QTableView *View = FReasonView;
  const int Base = FBaseWidths[size_t(FReasonColumn)];
  int Sum = 0;
  for (int C = 0; C < int(FBaseWidths.size()); ++C)
    Sum += View->isColumnHidden(C) ? 0 : FBaseWidths[size_t(C)];
  // What the reason needs beyond the room the window has to spare.
  const int Extra = std::max(0, FReasonNeed - Base);
  int Short = std::max(0, Extra - std::max(0, View->viewport()->width() - Sum));
  // The Give columns share the cost, each keeping its names' width up to half its first width
  // (never less than its title's): long names and the reason both stay partly readable, and a
  // column at that width leaves the rest to the others.
  const QHeaderView *Header = View->horizontalHeader();
  std::vector<int> Keep;
  for (size_t I = 0; I < FGive.size(); ++I) {
    const int G = FGive[I], First = FBaseWidths[size_t(G)];
    View->setColumnWidth(G, First);
    Keep.push_back(std::min(First, std::max(Header->sectionSizeHint(G), std::min(FNameNeed[I], First / 2))));
  }
  for (int Pass = 0; Pass < 2 && Short > 0; ++Pass) {
    int Left = int(FGive.size());
    for (size_t I = 0; I < FGive.size(); ++I) {
      const int G = FGive[I];
      const int Room = std::max(0, View->columnWidth(G) - Keep[I]);
      const int Take = std::min({Room, Short, Pass == 0 ? (Short + Left - 1) / Left : Short});
      View->setColumnWidth(G, View->columnWidth(G) - Take);
      Short -= Take;
      --Left;
    }
  }
  // What the names cannot lend the reason goes without: its cell is cut, its tooltip whole.
  View->setColumnWidth(FReasonColumn, Base + Extra - Short);
}

bool TBatchRunDialog::eventFilter(QObject *Watched, QEvent *Event) {
  if (FReasonView && Watched == FReasonView->viewport() && Event->type() == QEvent::Resize &&
      static_cast<QResizeEvent *>(Event)->size().width() != static_cast<QResizeEvent *>(Event)->oldSize().width())
    PlaceReasonColumn();
  return QDialog::eventFilter(Watched, Event);
}
