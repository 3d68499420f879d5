#pragma once
// TBatchRunDialog: what the conversion and rename run windows share: the Cancel button (its
// caption "Cancel", then "Done"), the timer that starts the job once the window is up, the texts
// S01 to S03 and the cancel rules: Cancel, Escape and closing set Cancelled, so the walk stops
// before its next item. GUI thread.

#include <initializer_list>
#include <vector>

#include <QDialog>
#include <QString>

class QPushButton;
class TMyStringCollection10;
class TTimer;

class QAbstractItemModel;
class QTableView;

class TBatchRunDialog : public QDialog {
  Q_OBJECT

public:
  explicit TBatchRunDialog(QWidget *Parent = nullptr);
  ~TBatchRunDialog() override;

  // Runs the job (the timer calls it once).
  virtual void Timer1Timer() = 0;
  // Cancel: stops the walk at its next item and closes.
  void BntCancelClick();

  QPushButton *BntCancel = nullptr;
  TTimer *Timer1 = nullptr;
  // S01 "Processing List: %1% of %2% files", S02 "Cancel", S03 "Done".
  TMyStringCollection10 *MyStringCollection = nullptr;

  bool Cancelled = false;
  bool Finished = false;

protected:
  // The run's rows table over Rows: whole rows, read-only, no row numbers, RowHeight high.
  QTableView *NewRowsTable(QAbstractItemModel *Rows, int RowHeight);
  // Columns of View that hold paths show their ends when cut.
  void ShowPathEnds(QTableView *View, std::initializer_list<int> Columns);
  QString Msg(int Number) const;
  // Widens View's reason column to show the reasons of rows From..To-1 whole. The room comes
  // first from what the window has beyond the columns' first widths, then from the Give columns
  // (the file names), which keep the width of their names up to half their first widths and
  // take the room back as the window grows. A reason wider than that is cut (its tooltip is
  // whole).
  void FitReasons(QTableView *View, int Column, std::initializer_list<int> Give, int From, int To);
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void reject() override;

private:
  void PlaceReasonColumn();

  // The widest reason text fitted so far, the last one measured, and the width its cell needs.
  int FReasonWidth = 0, FReasonNeed = 0;
  QString FLastReason;
  // Set by the first reason that needs room: the table, its columns and their first widths.
  QTableView *FReasonView = nullptr;
  int FReasonColumn = -1;
  std::vector<int> FGive, FBaseWidths;
  // Per Give column: the widest name measured and the width its cell needs.
  std::vector<int> FNameWidth, FNameNeed;
};
