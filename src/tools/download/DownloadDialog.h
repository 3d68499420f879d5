#pragma once
// TDownloadDialog: "Download Process", one download prepared by TDownloadMemoryCard: the plan
// with statuses, Start (verified copies or camera transfers, the duplicate question once per
// run), the summary and Delete Original Files. Work runs on the GUI thread, letting events
// through after every item; Cancel and Escape stop at the next item. Messages through the
// standard message dialog.

#include <memory>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class TDownloadMemoryCard;
class TDownloadRun;
class TAppServices;
class TMyStringCollection30;
class TNextNumbers;
struct TMCOject;

class TDownloadDialog : public QDialog {
  Q_OBJECT

public:
  TDownloadDialog(TDownloadMemoryCard &Window, TAppServices *App, QWidget *Owner = nullptr);
  ~TDownloadDialog() override;

  bool Done = false; // a download ran to its end

  QTableWidget *ListView;
  QLabel *FileNumber, *FilenameCopying, *Tips;
  QProgressBar *ProgressBar1;
  QPushButton *BntDownload, *BntCancel, *BntDel;
  QTimer *StartTimer;
  TMyStringCollection30 *MyStringCollection;

  QString Msg(int N) const;
  void StartTimerTimer(); // the preparation
  void BntDownloadClick();
  void BntDelClick();
  void BntCancelClick();
  void ListViewDblClick(int Row);
  TDownloadRun &Run() { return *FRun; }

  // The duplicate question (tests replace it): 0 cancel, 1 number, 2 replace, 3 skip.
  std::function<int(const TMCOject &Item, const QString &Existing)> AskDuplicate;

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void done(int Result) override;

private:
  void FillList();
  void UpdateRow(int Row);
  void UpdateDeleteButton();
  void ShowSummary(const QString &Text, bool Red);
  void TurnCancelIntoClose();
  QString StatusText(int Status) const;
  QString WhyText(const TMCOject &Item) const; // a failed or skipped item's reason

  TDownloadMemoryCard &FWindow;
  TAppServices *FApp;
  std::unique_ptr<TNextNumbers> FNumbers;
  std::unique_ptr<TDownloadRun> FRun;
  bool FShown = false, FRunning = false;
};
