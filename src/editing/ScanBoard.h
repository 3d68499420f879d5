#pragma once
// TScanBoard: the modal scan board. Scans from a SANE device at a chosen DPI into its own
// picture, turns the scan by quarter turns, selects a region (drawn, typed or a standard size)
// and hands it to the viewer as a new unnamed image, to the clipboard or to a file named after
// the date and time. The opener calls FormShow before the modal loop. GUI thread.

#include <functional>

#include <QDateTime>
#include <QDialog>
#include <QPoint>

#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class TImgView;
class TAppServices;

class TScanBoard : public QDialog {
  Q_OBJECT

public:
  TScanBoard(TAppServices *App, QWidget *Owner);
  ~TScanBoard() override;

  // The board's texts S01..S06.
  static QString Msg(int Number);

  TAppServices *FApp;
  QLabel *Label1, *Label2, *Label3, *Label4;
  QComboBox *ScannerList, *DPIEdit, *StandardSize;
  QPushButton *BntScan, *BntOK, *BntCopy, *BntSaveAs, *BntCancel;
  QSpinBox *SWidth, *SHeight;
  QToolButton *BntLeft, *BntRight;
  TImgView *ImgView1;
  QMenu *PopupMenu1;
  QAction *SaveToFile1, *CopyToClipboard1, *N1, *SelectAll1, *SelectNone1;
  QTimer *Timer1;

  QString ChangeSource, BaseCaption;
  bool ScanSaved = true;

  // Test seams: the clock of the proposed file name, and what the progress window's Cancel
  // does is reachable through CancelScan while a scan runs.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  void CancelScan();

  void FormShow();
  bool ScanEmpty() const;
  void BntScanClick();
  void RotateScan(int Angle);
  void ApplySelectionSize(int Width, int Height);
  void SWidthChange();
  void SHeightChange();
  void ImgView1SelectionChanging();
  void ImgView1SelectionChange();
  void Timer1Timer();
  void StandardSizeChange();
  void SelectAll1Click();
  void SelectNone1Click();
  void BntOKClick();
  void BntCopyClick();
  void BntSaveAsClick();
  // The close query (S05 while the scan is unused); true lets the board close.
  bool CanClose();
  void FormClose();
  double FitZoom();
  void Fit();
  void ZoomIn();
  void ZoomOut();
  void ZoomAboutCentre(double Value);
  bool FormKeyDown(int Key, TShiftState Shift);
  void ImgView1KeyDown(int &Key, TShiftState Shift);
  void done(int Result) override;

protected:
  void keyPressEvent(QKeyEvent *E) override;

private:
  void BuildControls();
  bool DpiValid(int &Dpi) const;
  void SetOutputButtons(bool Enabled);
  bool FScanning = false, FCancelled = false;
  QWidget *FProgress = nullptr;
};

// The acquire command's window: a board on App, shown modally.
int ShowScanBoard(TAppServices &App);
