#include "batch/BatchRunDialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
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
  int Widest = -1;
  for (int Row = From; Row < To; ++Row) {
    const QModelIndex Index = Model->index(Row, Column);
    const QString Reason = Index.data().toString();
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
  if (Widest < 0)
    return;
  // The cell's margins and grid line come with the delegate's size.
  const int Need = View->sizeHintForIndex(Model->index(Widest, Column)).width() + (View->showGrid() ? 1 : 0);
  int More = Need - View->columnWidth(Column);
  if (More <= 0)
    return;
  View->setColumnWidth(Column, Need);
  // The Give columns share the cost; one at its title's width leaves the rest to the others.
  const QHeaderView *Header = View->horizontalHeader();
  for (int Pass = 0; Pass < 2 && More > 0; ++Pass) {
    int Left = int(Give.size());
    for (const int G : Give) {
      const int Room = std::max(0, View->columnWidth(G) - Header->sectionSizeHint(G));
      const int Take = std::min({Room, More, Pass == 0 ? (More + Left - 1) / Left : More});
      View->setColumnWidth(G, View->columnWidth(G) - Take);
      More -= Take;
      --Left;
    }
  }
}
