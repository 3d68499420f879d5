/*
 * Shows the progress and results of a rename run and drives the run itself. The first show lays
 * out the form and arms a timer, whose handler calls Job; the job reports back through
 * Callbacks(), which feeds rows to the model and lets events through. The model stores each row at
 * once but tells the view of it only on Publish, so a refresh covers many rows. Cancelled ties the
 * parts together: the walk asks for it, later rows are dropped, and it decides whether the window
 * stays open at the end. A preview uses the same rows without counts or timer.
 */
#include "batch/BatchRenameDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "platform/Messager.h"
#include "platform/WindowPlacement.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"

namespace {

// Keeps the root's slash: "/a/b.jpg" gives "/a", "/b.jpg" gives "/", and a name without a slash
// gives an empty folder.
QString FolderPart(const QString &Path) {
  const qsizetype Slash = Path.lastIndexOf(QLatin1Char('/'));
  return Slash <= 0 ? Path.left(Slash + 1) : Path.left(Slash);
}

QString NamePart(const QString &Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The result list: one row per file, in the order the run reports them. A row keeps the run's
// paths as they are (shared, not copied) and splits them only when a cell is shown.
class TRenameRowsModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  struct TRow {
    QString OldPath, NewPath, Info;
  };
  std::vector<TRow> Items;
  // Rows the view has been told of: a view that hears of every row repaints per row.
  int Published = 0;

  int rowCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : Published; }
  int columnCount(const QModelIndex &Parent = {}) const override { return Parent.isValid() ? 0 : 5; }
  // Reads Items, not the published part, so Cell() can also reach rows the view has not been told
  // of. Row must be below Items.size(); it is not checked.
  QString Text(int Row, int Column) const {
    const TRow &R = Items[size_t(Row)];
    switch (Column) {
    case 0:
      return QString::number(Row + 1);
    case 1:
      return FolderPart(R.OldPath);
    case 2:
      return NamePart(R.OldPath);
    case 3: {
      // The new name as built: one with a "/" shows whole.
      const qsizetype Cut = R.OldPath.lastIndexOf(QLatin1Char('/')) + 1;
      // From "/a/x.jpg" to "/a/sub/y.jpg" the prefix "/a/" matches and "sub/y.jpg" is shown; a new
      // path outside "/a/" shows only its last part.
      return R.NewPath.startsWith(QStringView(R.OldPath).left(Cut)) ? R.NewPath.mid(Cut) : NamePart(R.NewPath);
    }
    default:
      return R.Info;
    }
  }
  QVariant data(const QModelIndex &Index, int Role) const override {
    if (!Index.isValid())
      return {};
    // A cell cut short shows whole as its tooltip.
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
      return Text(Index.row(), Index.column());
    if (Role == Qt::TextAlignmentRole && Index.column() == 4)
      return int(Qt::AlignCenter);
    return {};
  }
  QVariant headerData(int Section, Qt::Orientation O, int Role) const override {
    static const char *const Titles[] = {"No.", "Folder", "Old Filename", "New Filename", "Information"};
    if (O == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < 5)
      return QString::fromLatin1(Titles[Section]);
    return {};
  }
  void Add(TRow Row) { Items.push_back(std::move(Row)); }
  // Announces all rows added since the last call as one insertion. With nothing new it must return
  // early, as the range would end before it starts.
  void Publish() {
    const int N = int(Items.size());
    if (N == Published)
      return;
    beginInsertRows({}, Published, N - 1);
    // Changed only between begin and end: rowCount() answers with Published, and Qt expects the
    // old count until the insertion has begun.
    Published = N;
    endInsertRows();
  }
  void Clear() {
    beginResetModel();
    Items.clear();
    Published = 0;
    endResetModel();
  }
};

TBatchRenameDialog::TBatchRenameDialog(QWidget *Parent) : TBatchRunDialog(Parent) {
  setObjectName(QStringLiteral("BatchRenameDialog"));
  Caption = QStringLiteral("Image Rename");
  setWindowTitle(Caption);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~(Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint));
  const auto NewLabel = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  Rows = new TRenameRowsModel(this);
  ListView = NewRowsTable(Rows, 22);
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setTextVisible(true);
  CaptionRenamed = NewLabel("CaptionRenamed", "Number of Files Renamed:");
  CaptionFailed = NewLabel("CaptionFailed", "Number of Files Failed:");
  CaptionSkipped = NewLabel("CaptionSkipped", "Number of Files Skipped:");
  LabelTotalRenamed = NewLabel("LabelTotalRenamed", "0");
  LabelTotalFailed = NewLabel("LabelTotalFailed", "0");
  LabelTotalSkipped = NewLabel("LabelTotalSkipped", "0");
  LabelFiles = NewLabel("LabelFiles", "Processing List: 0 file");

  auto *Totals = new QGridLayout;
  Totals->setHorizontalSpacing(10);
  Totals->setVerticalSpacing(4);
  const std::pair<QLabel *, QLabel *> Cells[] = {
      {CaptionRenamed, LabelTotalRenamed}, {CaptionFailed, LabelTotalFailed}, {CaptionSkipped, LabelTotalSkipped}};
  for (int I = 0; I < 3; ++I) {
    Totals->addWidget(Cells[I].first, I, 0);
    Totals->addWidget(Cells[I].second, I, 1);
    Cells[I].second->setMinimumWidth(60);
  }
  Totals->setColumnStretch(2, 1);
  Totals->addWidget(LabelFiles, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
  auto *Bottom = new QHBoxLayout;
  Bottom->addLayout(Totals, 1);
  Bottom->addSpacing(16);
  Bottom->addWidget(BntCancel, 0, Qt::AlignBottom);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->setSpacing(8);
  Layout->addWidget(ListView, 1);
  Layout->addWidget(PBar);
  Layout->addLayout(Bottom);


  // FormCreate
  if (MainWin)
    MainWin->ApplyLanguage(this);
  BntCancel->setText(Msg(2));
}

TBatchRenameDialog::~TBatchRenameDialog() = default;

// The callbacks capture this dialog, so it must outlive the run that holds them.
TRenameCallbacks TBatchRenameDialog::Callbacks() {
  TRenameCallbacks C;
  C.AddResultRow = [this](const TRenameRow &R) { AddResultRow(R.Kind, R.OldPath, R.Info, R.NewPath); };
  C.Cancelled = [this] { return Cancelled; };
  C.ProcessMessages = [this] {
    // Without a clock set from outside, the first call installs one on FClock.
    if (!Clock) {
      FClock.start();
      Clock = [this] { return FClock.elapsed(); };
    }
    const qint64 Now = Clock();
    // -1 means no events were let through yet, so the first call always passes. After a pass at
    // 100 ms, a call at 120 returns and one at 130 goes on.
    if (FLastEvents >= 0 && Now - FLastEvents < EventInterval)
      return;
    FLastEvents = Now;
    QElapsedTimer Paint;
    Paint.start();
    QCoreApplication::processEvents();
    // The repaint that UpdateTotals asked for happens inside processEvents, so the first pass
    // after a refresh adds its time to that refresh's cost.
    if (FRefreshPending) {
      FRefreshCost += Paint.nsecsElapsed();
      FRefreshPending = false;
    }
  };
  return C;
}

int TBatchRenameDialog::RowCount() const {
  return int(Rows->Items.size());
}

QString TBatchRenameDialog::Cell(int Row, int Column) const {
  return Rows->Text(Row, Column);
}

void TBatchRenameDialog::AddResultRow(int Kind, const QString &OldPath, const QString &Info, const QString &NewPath) {
  // The walk may still report an entry after Cancel; it is neither listed nor counted.
  if (Cancelled)
    return;
  if (Rows->Items.empty())
    Rows->Items.reserve(size_t(std::max(FileCount, 0)));
  // In a preview only failed rows keep their text: FormShow takes any non-empty Info as a refused
  // name and then shows the column.
  Rows->Add({OldPath, NewPath, PreviewOnly && Kind != rrkFailed ? QString() : Info});
  if (PreviewOnly) {
    Rows->Publish();
    return;
  }
  if (Kind == rrkRenamed)
    ++RenamedCount;
  else if (Kind == rrkFailed)
    ++FailedCount;
  else if (Kind == rrkSkipped)
    ++SkippedCount;
  // Painting costs more than renaming: never per row.
  const qint64 Wait = std::max<qint64>(RefreshInterval, FRefreshCost * 9 / 1000000);
  // The cost is in nanoseconds, the wait in milliseconds: 10 ms of painting gives 10000000 * 9 /
  // 1000000 = 90 ms, while 2 ms gives 18 and the 30 ms minimum applies.
  if (!FLastPaint.isValid() || FLastPaint.elapsed() >= Wait)
    UpdateTotals();
}

void TBatchRenameDialog::UpdateTotals() {
  // One timer serves twice: it measures the cost of this refresh and then the wait until the next,
  // so it starts before any work.
  FLastPaint.start();
  const int Shown = Rows->Published;
  Rows->Publish();
  FitReasons(ListView, 4, {1, 2, 3}, Shown, Rows->Published);
  if (PreviewOnly)
    return;
  // Runs when the function returns, so everything below counts as cost; the paint itself is added
  // later by ProcessMessages.
  const auto Measured = qScopeGuard([this] {
    FRefreshCost = FLastPaint.nsecsElapsed();
    FRefreshPending = true;
  });
  const int Done = RenamedCount + FailedCount + SkippedCount;
  // QProgressBar paints at once on a large step: the window would paint twice per refresh.
  PBar->setUpdatesEnabled(false);
  // The bar ignores a value above its maximum, so a count beyond FileCount is held at the end
  // instead.
  PBar->setValue(std::min(PBar->maximum(), Done));
  PBar->setUpdatesEnabled(true);
  // An empty run has a maximum of 0 and must not be divided by. 1 of 3 files reads "33% ".
  if (PBar->maximum() > 0)
    setWindowTitle(QString::number(std::nearbyint(double(PBar->value()) * 100 / PBar->maximum())) +
                   QStringLiteral("% ") + Caption);
  LabelFiles->setText(FillMessageArgs(Msg(1), QString::number(PBar->value()), QString::number(PBar->maximum())));
  LabelTotalRenamed->setText(QString::number(RenamedCount));
  LabelTotalFailed->setText(QString::number(FailedCount));
  LabelTotalSkipped->setText(QString::number(SkippedCount));
  ListView->scrollToBottom();
}

void TBatchRenameDialog::FormShow() {
  const QScreen *Screen = MainFormScreen();
  // Without a known screen the wide layout is used.
  const bool Narrow = Screen && Screen->geometry().width() <= 800;
  const int ListWidth = Narrow ? 746 : 894;
  if (Narrow) {
    const int Widths[] = {40, 210, 180, 180};
    for (int I = 0; I < 4; ++I)
      ListView->setColumnWidth(I, Widths[I]);
  } else {
    const int Widths[] = {50, 315, 200, 200, 100};
    for (int I = 0; I < 5; ++I)
      ListView->setColumnWidth(I, Widths[I]);
  }
  PlaceSharedForm(this, Narrow ? 760 : 910, 525);
  if (PreviewOnly) {
    // A name the run would refuse keeps the "Information" column for its reason.
    const bool Refused = std::any_of(Rows->Items.begin(), Rows->Items.end(),
                                     [](const TRenameRowsModel::TRow &R) { return !R.Info.isEmpty(); });
    ListView->setColumnHidden(4, !Refused);
    // The folder column takes what the other visible columns leave. With the wide widths above
    // that is 894 - 50 - 200 - 200 - 30 = 414, or 314 when the reasons column is shown.
    ListView->setColumnWidth(1, ListWidth - ListView->columnWidth(0) - ListView->columnWidth(2) -
                                    ListView->columnWidth(3) - (Refused ? ListView->columnWidth(4) : 0) - 30);
    for (QWidget *W : std::initializer_list<QWidget *>{PBar, CaptionRenamed, CaptionFailed, CaptionSkipped,
                                                        LabelTotalRenamed, LabelTotalFailed, LabelTotalSkipped})
      W->hide();
    BntCancel->setText(QStringLiteral("OK"));
    LabelFiles->show();
    FitReasons(ListView, 4, {1, 2, 3}, 0, Rows->Published);
  } else {
    // FileCount is read here, on the first show; a later change does not reach the bar.
    PBar->setRange(0, FileCount);
    PBar->setValue(0);
    LabelFiles->clear();
    for (QLabel *L : {LabelTotalRenamed, LabelTotalFailed, LabelTotalSkipped})
      L->setText(QStringLiteral("0"));
  }
}

// Only the first show sets up the form and starts the run; hiding and showing the window again
// must not rename twice.
void TBatchRenameDialog::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (FJobStarted)
    return;
  FJobStarted = true;
  FormShow();
  BntCancel->setFocus();
  if (!PreviewOnly)
    Timer1->SetEnabled(true);
}

void TBatchRenameDialog::Timer1Timer() {
  // Makes the timer fire once. FBusy also guards against a second entry, since the job lets events
  // through while it runs.
  Timer1->SetEnabled(false);
  if (FBusy)
    return;
  FBusy = true;
  Cancelled = false;
  Finished = false;
  RenamedCount = FailedCount = SkippedCount = 0;
  // An exception must not pass into Qt's event loop, and FBusy has to be cleared and the counts
  // shown whatever the job did.
  try {
    if (Job)
      Job();
  } catch (...) {
  }
  FBusy = false;
  // The counts are repainted at most every 30 ms: bring them up to date, also when cancelled.
  UpdateTotals();
  raise();
  activateWindow();
  // Finished is what the rename page reads afterwards: an uncancelled run stays open until the
  // user closes it, a cancelled one closes itself with Finished still false.
  if (!Cancelled) {
    BntCancel->setText(Msg(3));
    Finished = true;
    BntCancel->repaint();
  } else {
    close();
  }
}
