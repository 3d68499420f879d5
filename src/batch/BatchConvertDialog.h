#pragma once
// TBatchConvertDialog ("Image Convert"): the modal progress window of a conversion run. Its
// timer runs the job on the GUI thread once the window is up; the job reports through the
// callbacks of Callbacks(), which fill a row per file, the totals and the window title's
// percentage, ask the overwrite question and show errors through the message box, and let
// events through between files. Cancel (or Escape) stops the walk before the next file and
// closes; after a complete run the button reads "Done" and Finished is set.

#include <cstdint>
#include <functional>

#include <QDBusConnection>

#include "batch/BatchRunDialog.h"
#include "batch/BatchTypes.h"
#include "platform/base/DateTime.h"

class QLabel;
class QProgressBar;
class QTableView;
class TConvertRowsModel;
class TTimer;

class TBatchConvertDialog : public TBatchRunDialog {
  Q_OBJECT

public:
  explicit TBatchConvertDialog(QWidget *Parent = nullptr);
  ~TBatchConvertDialog() override;

  // The run: called once by Timer1Timer.
  std::function<void()> Job;
  // The number of input files (the bar's maximum); set before showing.
  int FileCount = 0;
  // Where the machine is kept awake from the job's start to its end (logind on the system bus).
  QDBusConnection InhibitBus = QDBusConnection::systemBus();
  // The callbacks the job's converter reports through.
  TConvertCallbacks Callbacks();

  void AddProcessingRow(const QString &Source, const QString &Status, const QString &Target);
  void FinishRow(int Kind, const QString &Source, int64_t NewSize, int64_t OldSize, const QString &Status,
                 const QString &Target);
  // The overwrite question: Yes, No, Cancel, No to All, Yes to All.
  int AskOverwrite(const QString &Text);
  // A failed file: OK goes on, Cancel (or Escape) stops the run.
  int ShowError(const QString &Text);

  // Handlers.
  void FormShow();
  void Timer1Timer() override;
  void ClockTimerTimer();
  // The clock and the remaining time at the given moment.
  void UpdateClock(TDateTime At);

  // Controls.
  QLabel *LabelFiles = nullptr;
  QTableView *ListView = nullptr;
  TConvertRowsModel *Rows = nullptr;
  QProgressBar *PBar = nullptr;
  QLabel *LabelTime = nullptr, *TimeElapsed = nullptr, *LabelLeft = nullptr, *TimeLeft = nullptr;
  QLabel *LabelTotalOSize = nullptr, *TotalOSize = nullptr, *LabelTotalNSize = nullptr, *TotalNSize = nullptr;
  QLabel *LabelSaveKB = nullptr, *SaveKB = nullptr, *LabelSavePer = nullptr, *SavePer = nullptr;
  TTimer *ClockTimer = nullptr;

  // State.
  bool RepaintEachRow = true;
  TDateTime StartTime = 0;
  int64_t TotalOldSize = 0, TotalNewSize = 0;

protected:
  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;

private:
  int Done() const;
  // The Information column widens to Row's reason, the file name columns give the room.
  void FitReason(int Row);
  int FFinishedRows = 0;
  bool FJobStarted = false;
  bool FBusy = false;
  QString FCaption;
};

// The result of a run through the dialog.
struct TConvertRunResult {
  bool Finished = false;       // completed and closed with Done
  bool FoldersCreated = false; // output folders were made
  bool ShownFileReplaced = false;
  int Converted = 0;
};

// Files a run works on at once: the processor count, 1 to 8.
int DefaultConvertThreads();

// Runs the conversion of Root's list with Choices in the modal dialog over Parent.
TConvertRunResult RunConvertDialog(QWidget *Parent, const TInputNode &Root, const TConvertChoices &Choices,
                                   const struct TConvertTexts &Texts);
