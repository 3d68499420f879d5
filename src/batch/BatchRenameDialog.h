#pragma once
// TBatchRenameDialog ("Image Rename"): the rename run's window. A real run starts from its
// timer once the window is up: the browser's background work pauses, the job walks the list and
// reports rows (AddResultRow), then the button reads "Done". Rows enter the table at once; the
// bar, counts, file label and title repaint at most every 30 ms and at the end. Cancel (or
// Escape) stops the walk before the next entry and closes. The preview layout lists old and new
// names only, with an "OK" button. GUI thread.

#include <functional>

#include <QElapsedTimer>

#include "batch/BatchRunDialog.h"
#include "batch/RenameRun.h"

class QLabel;
class QProgressBar;
class QTableView;
class TRenameRowsModel;

class TBatchRenameDialog : public TBatchRunDialog {
  Q_OBJECT

public:
  explicit TBatchRenameDialog(QWidget *Parent = nullptr);
  ~TBatchRenameDialog() override;

  // The walk of a real run: called once by Timer1Timer.
  std::function<void()> Job;
  // The run's callbacks (rows, cancel, events between entries at most every EventInterval ms,
  // so a long run costs little more than its renames and Cancel still stops it within that).
  TRenameCallbacks Callbacks();
  static constexpr int EventInterval = 30;
  // The counts, bar, label, title and new rows are shown at most every RefreshInterval ms, and
  // no sooner than nine times what the last showing cost (with its paint): on a slow display
  // painting still takes at most a tenth of the run.
  static constexpr int RefreshInterval = 30;
  // Milliseconds of a monotonic clock (tests replace it).
  std::function<qint64()> Clock;
  // The number of files (the bar's maximum); set before showing.
  int FileCount = 0;

  void AddResultRow(int Kind, const QString &OldPath, const QString &Info, const QString &NewPath);
  // Shows the counts, bar, label and title now.
  void UpdateTotals();
  int RowCount() const;
  // A cell of the result list: columns 0 "No.", 1 "Folder", 2 "Old Filename", 3 "New
  // Filename", 4 "Information".
  QString Cell(int Row, int Column) const;

  void FormShow();
  void Timer1Timer() override;

  QTableView *ListView = nullptr;
  TRenameRowsModel *Rows = nullptr;
  QProgressBar *PBar = nullptr;
  QLabel *LabelTotalRenamed = nullptr, *LabelTotalFailed = nullptr, *LabelTotalSkipped = nullptr;
  QLabel *CaptionRenamed = nullptr, *CaptionFailed = nullptr, *CaptionSkipped = nullptr;
  QLabel *LabelFiles = nullptr;

  bool PreviewOnly = false;
  int RenamedCount = 0, FailedCount = 0, SkippedCount = 0;
  // The caption before a percentage is put in front of it.
  QString Caption;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  bool FJobStarted = false;
  bool FBusy = false;
  QElapsedTimer FLastPaint;
  qint64 FRefreshCost = 0; // ns
  bool FRefreshPending = false;
  QElapsedTimer FClock;
  qint64 FLastEvents = -1;
};
