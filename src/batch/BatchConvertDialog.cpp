/*
 * Runs a conversion behind a modal progress window and hands its outcome back to the caller.
 * RunConvertDialog ties a dialog, a converter and a run together and calls exec; showEvent resets
 * the controls and starts a timer whose handler runs Job on the GUI thread. While Job works it
 * calls back into AddProcessingRow and FinishRow, which share the row table and the FFinishedRows
 * count with the clock. Cancelled is the flag both sides watch: once it is set, late rows are
 * dropped and the window closes at the end instead of offering Done. FileCount and Job must be set
 * before exec.
 */
#include "batch/BatchConvertDialog.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "batch/ConvertFile.h"
#include "batch/ConvertRowsModel.h"
#include "batch/ConvertRun.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "platform/Messager.h"
#include "platform/SleepInhibitor.h"
#include "platform/WindowPlacement.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"

namespace {

constexpr int RowHeight = 18;

// A TDateTime counts days, so the whole part is turned into hours and added to the decoded time of
// day. A span of 1.5 gives 24 + 12 and reads 36:00:00 instead of starting again at zero after a
// day.
QString Clock(TDateTime Span) {
  int H, M, S, Ms;
  DecodeTime(Span, H, M, S, Ms);
  const int Hours = static_cast<int>(std::floor(Span)) * 24 + H;
  return QStringLiteral("%1:%2:%3")
      .arg(Hours, 2, 10, QLatin1Char('0'))
      .arg(M, 2, 10, QLatin1Char('0'))
      .arg(S, 2, 10, QLatin1Char('0'));
}

// Gives null when there are no application services; the callers then fall back to the global
// MessageDlg.
TMessager *BrowserMessager() {
  TAppServices *App = AppServicesOf(MainWin);
  return App ? App->GetMessager() : nullptr;
}

} // namespace

TBatchConvertDialog::TBatchConvertDialog(QWidget *Parent) : TBatchRunDialog(Parent) {
  setObjectName(QStringLiteral("BatchConvertDialog"));
  FCaption = QStringLiteral("Image Convert");
  setWindowTitle(FCaption);
  const auto NewLabel = [this](const char *Name, const char *Text) {
    auto *L = new QLabel(QString::fromLatin1(Text), this);
    L->setObjectName(QString::fromLatin1(Name));
    return L;
  };
  LabelFiles = NewLabel("LabelFiles", "");
  Rows = new TConvertRowsModel(this);
  ListView = NewRowsTable(Rows, RowHeight + 4);
  ShowPathEnds(ListView, {TConvertRowsModel::colInput, TConvertRowsModel::colOutput});
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setTextVisible(true);

  LabelTime = NewLabel("LabelTime", "Time Elapsed:");
  TimeElapsed = NewLabel("TimeElapsed", "00:00:00");
  LabelLeft = NewLabel("LabelLeft", "Time Left:");
  TimeLeft = NewLabel("TimeLeft", "00:00:00");
  LabelTotalOSize = NewLabel("LabelTotalOSize", "Old Size:");
  TotalOSize = NewLabel("TotalOSize", "0 KB");
  LabelTotalNSize = NewLabel("LabelTotalNSize", "New Size:");
  TotalNSize = NewLabel("TotalNSize", "0 KB");
  LabelSaveKB = NewLabel("LabelSaveKB", "Save (KB):");
  SaveKB = NewLabel("SaveKB", "0 KB");
  LabelSavePer = NewLabel("LabelSavePer", "Ratio (%):");
  SavePer = NewLabel("SavePer", "0 %");

  auto *Totals = new QGridLayout;
  Totals->setHorizontalSpacing(10);
  Totals->setVerticalSpacing(6);
  // The pairs fill the grid column by column, two to a column. Pair 3 (New Size) has I / 2 = 1 and
  // I % 2 = 1, so its caption goes to row 1, column 2 and its value to column 3. The last pair
  // ends in column 5, which leaves column 6 to stretch and column 7 for the button.
  const std::pair<QLabel *, QLabel *> Cells[] = {{LabelTime, TimeElapsed},       {LabelLeft, TimeLeft},
                                                 {LabelTotalOSize, TotalOSize}, {LabelTotalNSize, TotalNSize},
                                                 {LabelSaveKB, SaveKB},         {LabelSavePer, SavePer}};
  for (int I = 0; I < 6; ++I) {
    const int Row = I % 2, Column = (I / 2) * 2;
    Totals->addWidget(Cells[I].first, Row, Column);
    Totals->addWidget(Cells[I].second, Row, Column + 1);
    Cells[I].second->setMinimumWidth(90);
  }
  Totals->setColumnStretch(6, 1);
  Totals->addWidget(BntCancel, 0, 7, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(12, 12, 12, 12);
  Layout->setSpacing(8);
  Layout->addWidget(LabelFiles);
  Layout->addWidget(ListView, 1);
  Layout->addWidget(PBar);
  Layout->addSpacing(4);
  Layout->addLayout(Totals);

  // Created stopped; Timer1Timer starts it together with the job. The job occupies the GUI thread,
  // so the clock can move on only when ProcessMessages lets events through.
  ClockTimer = new TTimer(this);
  ClockTimer->SetEnabled(false);
  ClockTimer->SetInterval(1000);
  ClockTimer->OnTimer = [this](QObject *) { ClockTimerTimer(); };

  // FormCreate
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TBatchConvertDialog::~TBatchConvertDialog() = default;

int TBatchConvertDialog::Done() const {
  return FFinishedRows;
}

// The lambdas hold a bare pointer to this dialog, so whoever keeps the callbacks must not use them
// after the dialog is gone.
TConvertCallbacks TBatchConvertDialog::Callbacks() {
  TConvertCallbacks C;
  C.AddProcessingRow = [this](const QString &Source, const QString &Status, const QString &Target) {
    AddProcessingRow(Source, Status, Target);
  };
  C.FinishRow = [this](int Kind, const QString &Source, int64_t NewSize, int64_t OldSize, const QString &Status,
                       const QString &Target) { FinishRow(Kind, Source, NewSize, OldSize, Status, Target); };
  C.AskOverwrite = [this](const QString &Text) { return AskOverwrite(Text); };
  C.ShowError = [this](const QString &Text) { return ShowError(Text); };
  C.ShowWarning = [](const QString &Text) {
    if (TMessager *M = BrowserMessager())
      M->MessageDlg(Text, mtWarning, mbOKOnly);
    else
      MessageDlg(Text, mtWarning, mbOKOnly);
  };
  // Read afresh on each call, so a Cancel click delivered by ProcessMessages is seen at the
  // converter's next check.
  C.Cancelled = [this] { return Cancelled; };
  C.ProcessMessages = [] { QCoreApplication::processEvents(); };
  return C;
}

void TBatchConvertDialog::FormShow() {
  const QScreen *Screen = MainFormScreen();
  const bool Narrow = Screen && Screen->geometry().width() <= 800;
  if (Narrow) {
    ListView->setColumnWidth(0, 40);
    ListView->setColumnWidth(1, 130);
    ListView->setColumnWidth(2, 130);
  } else {
    ListView->setColumnWidth(0, 50);
    ListView->setColumnWidth(1, 200);
    ListView->setColumnWidth(2, 200);
  }
  // These widths belong to columns 3 to 7 and add up to 415. With the first three columns that
  // makes 865 in the 910 wide window, or 715 in the 760 wide one, leaving 45 for the margins and a
  // scroll bar.
  const int Widths[] = {85, 90, 90, 70, 80};
  for (int I = 0; I < 5; ++I)
    ListView->setColumnWidth(3 + I, Widths[I]);
  PlaceSharedForm(this, Narrow ? 760 : 910, 525);
  Rows->Clear();
  FFinishedRows = 0;
  BntCancel->setText(Msg(2));
  // The remaining time stays hidden until UpdateClock has finished files to base an estimate on.
  LabelLeft->hide();
  TimeLeft->hide();
  LabelFiles->clear();
  TotalOSize->setText(QStringLiteral("0 KB"));
  TotalNSize->setText(QStringLiteral("0 KB"));
  SaveKB->setText(QStringLiteral("0 KB"));
  SavePer->setText(QStringLiteral("0 %"));
  TimeElapsed->setText(QStringLiteral("00:00:00"));
  TimeLeft->setText(QStringLiteral("00:00:00"));
  // The bar's maximum also serves as the file total in UpdateClock, AddProcessingRow and
  // FinishRow, so it has to be set before the job starts.
  PBar->setRange(0, FileCount);
  PBar->setValue(0);
  // Windows version class 7: every row repaints up to 20000 files.
  RepaintEachRow = FileCount <= 20000;
}

void TBatchConvertDialog::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // A window can be shown again during a run, for instance after being minimized. Without this
  // test FormShow would then empty the table and set FFinishedRows back to 0 under the running
  // job.
  if (FJobStarted)
    return;
  FormShow();
  // The job starts once, when the window is up; later activations leave it alone.
  FJobStarted = true;
  Timer1->SetEnabled(true);
  BntCancel->setFocus();
}

// Stops its own timer first, because Job lets events through and another tick could otherwise
// arrive in the middle of the run. FBusy turns away a nested call that comes in all the same.
void TBatchConvertDialog::Timer1Timer() {
  Timer1->SetEnabled(false);
  if (FBusy)
    return;
  FBusy = true;
  Cancelled = false;
  Finished = false;
  TotalOldSize = TotalNewSize = 0;
  StartTime = Now();
  ClockTimer->SetEnabled(true);
  TAppServices *App = AppServicesOf(MainWin);
  if (App)
    App->Browser().SetBusy(true);
  {
    // One inhibitor for the whole run, let go at its end, on cancel and on an exception.
    TSleepInhibitor KeepAwake(InhibitBus);
    KeepAwake.Acquire(QStringLiteral("Converting images"));
    try {
      if (Job)
        Job();
    } catch (...) {
    }
  }
  if (App)
    App->Browser().SetBusy(false);
  TimeLeft->setText(QStringLiteral("00:00:00"));
  ClockTimer->SetEnabled(false);
  // One last update, since the ticks have stopped and the time shown could be up to a second old.
  UpdateClock(Now());
  raise();
  activateWindow();
  FBusy = false;
  // An uncancelled run leaves the window open, so the rows and totals can be read until the user
  // closes it. A cancelled one closes at once and leaves Finished false.
  if (!Cancelled) {
    BntCancel->setText(Msg(3));
    Finished = true;
  } else {
    close();
  }
}

void TBatchConvertDialog::ClockTimerTimer() {
  UpdateClock(Now());
}

void TBatchConvertDialog::UpdateClock(TDateTime At) {
  // Held at zero or above, in case the system clock is set back during the run.
  const TDateTime Elapsed = std::max(0.0, At - StartTime);
  TimeElapsed->setText(Clock(Elapsed));
  const int DoneFiles = Done();
  // The estimate is the mean time per finished file times the files left: 10 of 50 files in 20
  // seconds gives 2 × 40 = 80 seconds, shown as 00:01:20. Runs of four files or fewer get none.
  if (PBar->maximum() > 4 && DoneFiles > 0 && Elapsed > 0) {
    TimeLeft->setText(Clock(Elapsed / DoneFiles * (PBar->maximum() - DoneFiles)));
    LabelLeft->show();
    TimeLeft->show();
  }
}

void TBatchConvertDialog::AddProcessingRow(const QString &Source, const QString &Status, const QString &Target) {
  if (Cancelled)
    return;
  // Several files may be in work at once: the new row's number is the count of rows.
  const int Number = Rows->rowCount() + 1;
  Rows->AddRow(Number, Source, Target, Status);
  // Row numbers shown to the user start at 1, table rows at 0.
  FitReason(Number - 1);
  LabelFiles->setText(FillMessageArgs(Msg(1), QString::number(Number), QString::number(PBar->maximum())));
  ListView->scrollToBottom();
  // repaint draws the label at once, without waiting for the event loop, while update only queues
  // the table's redraw.
  if (RepaintEachRow) {
    LabelFiles->repaint();
    ListView->viewport()->update();
  }
}

void TBatchConvertDialog::FinishRow(int Kind, const QString &Source, int64_t NewSize, int64_t OldSize,
                                    const QString &Status, const QString &Target) {
  if (Cancelled)
    return;
  // Skipped and failed files count as zero on both sides, so they don't distort the totals or the
  // ratio.
  if (Kind != crkConverted && Kind != crkReplaced)
    NewSize = OldSize = 0;
  TotalOldSize += OldSize;
  TotalNewSize += NewSize;
  // Rows finish in input order.
  Rows->FinishRow(FFinishedRows, Source, NewSize, OldSize, Status, Target);
  // The row just filled is measured, then the count moves on to the next row to finish. Done()
  // returns this same count, so skipped and failed files are part of the time estimate.
  FitReason(FFinishedRows++);
  PBar->setValue(std::min(PBar->maximum(), PBar->value() + 1));
  if (PBar->maximum() > 0) {
    // nearbyint rounds halves to even by default: 1 of 8 files is 12.5 and shows 12%, 3 of 8 is
    // 37.5 and shows 38%.
    const double Percent = std::nearbyint(double(PBar->value()) * 100 / PBar->maximum());
    setWindowTitle(QString::number(Percent) + QStringLiteral("% ") + FCaption);
  }
  TotalOSize->setText(FormatFileSizeKB(TotalOldSize, QStringLiteral(" ")));
  TotalNSize->setText(FormatFileSizeKB(TotalNewSize, QStringLiteral(" ")));
  // Negative when the new files are larger. Saving 1500 bytes shows 2 KB, and growing by 1500
  // shows -1 KB.
  const int64_t Saved = TotalOldSize - TotalNewSize;
  // Rounded toward positive infinity.
  const int64_t SavedKB = Saved >= 0 ? (Saved + 1023) / 1024 : -((-Saved) / 1024);
  SaveKB->setText(FormatThousands(SavedKB) + QStringLiteral(" KB"));
  // The new size as a share of the old: 250 KB from 1000 KB reads 25 %. The test avoids dividing
  // by zero while no file has been converted.
  if (TotalOldSize > 0)
    SavePer->setText(QString::number(std::nearbyint(double(TotalNewSize) * 100 / double(TotalOldSize))) +
                     QStringLiteral(" %"));
  ListView->scrollToBottom();
}

void TBatchConvertDialog::FitReason(int Row) {
  FitReasons(ListView, TConvertRowsModel::colInformation,
                              {TConvertRowsModel::colInput, TConvertRowsModel::colOutput}, Row, Row + 1);
}

int TBatchConvertDialog::AskOverwrite(const QString &Text) {
  const TMsgDlgButtons Buttons = MsgButtons({mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll});
  TMessager *M = BrowserMessager();
  if (!M)
    return MessageDlg(Text, mtConfirmation, Buttons);
  // The messager belongs to the application, so the wider buttons for this five-button question
  // are set for the one call and then put back.
  const int OldWidth = M->ButtonWidth;
  M->ButtonWidth = 95;
  const int Answer = M->MessageDlg(Text, mtConfirmation, Buttons);
  M->ButtonWidth = OldWidth;
  return Answer;
}

int TBatchConvertDialog::ShowError(const QString &Text) {
  const TMsgDlgButtons Buttons = MsgButtons({mbOK, mbCancel});
  if (TMessager *M = BrowserMessager())
    return M->MessageDlg(Text, mtError, Buttons);
  return MessageDlg(Text, mtError, Buttons);
}

void TBatchConvertDialog::closeEvent(QCloseEvent *Event) {
  // FormClose
  ClockTimer->SetEnabled(false);
  TBatchRunDialog::closeEvent(Event);
}

int DefaultConvertThreads() {
  // A 16-thread machine gets 8.
  return std::clamp(QThread::idealThreadCount(), 1, 8);
}

TConvertRunResult RunConvertDialog(QWidget *Parent, const TInputNode &Root, const TConvertChoices &Choices,
                                   const TConvertTexts &Texts) {
  // The order of these locals matters: the converter holds callbacks into the dialog and the run
  // uses the converter, so they must be destroyed in reverse. Job captures them by reference,
  // which holds because it runs inside exec, and exec cannot return before Job has.
  TBatchConvertDialog Dialog(Parent);
  TBatchConverter Converter(Choices, Dialog.Callbacks(), Texts);
  TConvertRun Run(Converter);
  Run.Threads = DefaultConvertThreads();
  Dialog.FileCount = Root.FileCount();
  Dialog.Job = [&] {
    Run.ProcessInputList(Root);
    // The answer Cancel to an overwrite question ends the run as the Cancel button does.
    if (Converter.Cancelled)
      Dialog.Cancelled = true;
  };
  Dialog.exec();
  TConvertRunResult Result;
  Result.Finished = Dialog.Finished;
  // These are copied after a cancelled run too, so the caller learns of folders made and files
  // converted before the stop.
  Result.FoldersCreated = Run.FoldersCreated;
  Result.ShownFileReplaced = Converter.ShownFileReplaced;
  Result.Converted = Run.Converted;
  return Result;
}
