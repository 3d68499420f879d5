#pragma once
// TCropBoard: the modal crop board on a copy of the viewer's image. A free, ratio (print size or
// bare ratio) or fixed-size rectangle selection with snap-back, a print-quality readout, rule of
// thirds and outer darkness; crops the viewer's image, to the clipboard or to a file (losslessly
// for an unedited JPEG) and steps through the viewer's list carrying a free-hand selection.
// The opener calls FormShow before the modal loop; closing stores the board's settings. GUI thread.

#include <QDialog>
#include <QPoint>

#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class TImgView;
class TAppServices;

class TCropBoard : public QDialog {
  Q_OBJECT

public:
  TCropBoard(TAppServices *App, QWidget *Owner);
  ~TCropBoard() override;

  // The board's texts S01..S08.
  static QString Msg(int Number);

  TAppServices *FApp;
  QWidget *skSkinPanel1;
  TImgView *ImgView1;
  QSpinBox *SWidth, *SHeight;
  QLabel *MultiplySign, *SelLabel, *PaperSizeLabel, *DPILabel, *DPIValue, *DarknessLabel, *LosslessNote;
  QComboBox *StandardSize, *PaperSizeList;
  QToolButton *BntPaperSize, *BntRuleOfThirds, *BntPrev, *BntNext;
  QCheckBox *ChkFlipRatio, *ChkJPEGLossless;
  QSlider *DarkDegreeBar;
  QPushButton *BntOK, *BntCancel, *BntCopy, *BntSaveAs;
  QMenu *PopupMenu1;
  QAction *CropToFile1, *CropToClipboard1, *N1, *SelectAll1, *SelectNone1;
  QTimer *Timer1, *AdjustSelTimer, *Timer2;
  int AdjustSelMode = 0; // 0 snap-back, 100 double-click save

  QString ChangeSource, BaseCaption;
  double PaperWidthInches = -1, PaperHeightInches = -1;
  double RatioTolerance = 0.02;
  TRect LastGoodSelection{-1, 0, 0, 0}; // inclusive; Left -1: none
  bool BoardReady = false;
  int FixedWidth = 0, FixedHeight = 0;
  bool SavedOverCurrent = false, SteppedAfterSave = false;
  int SmallScreenShift = 0;

  // Showing (copies the viewer's image first) and the settings stored at closing.
  void FormShow();
  void FormClose();
  void done(int Result) override;

  // Selection and constraints.
  void ApplySelectionSize(int Width, int Height);
  void SelectLargestWithRatio(double Aspect);
  void SelectCentered(int Width, int Height);
  void SelectRect(const TRect &Exclusive);
  void FillFieldsFromSelection();
  void UpdatePrintQuality();
  void UpdateOffsetLabel();
  void BuildTitle();
  void UpdateCaption();
  double FitZoom();
  void Fit();
  void ZoomIn();
  void ZoomOut();
  void ZoomAboutCentre(double Value);
  void UpdateHandCursor(Qt::MouseButtons Buttons);
  void RefillPaperList(int Index);

  // Handlers.
  void SWidthChange();
  void SHeightChange();
  void PaperSizeListClick();
  void StandardSizeChange();
  void ImgView1SelectionChange();
  void ImgView1SelectionChanging();
  void AdjustSelTimerTimer();
  void Timer1Timer();
  void Timer2Timer();
  void BntRuleOfThirdsClick();
  void DarkDegreeBarChange();
  void BntPaperSizeClick();
  void SelectAll1Click();
  void SelectNone1Click();
  void ImgView1KeyDown(int &Key, TShiftState Shift);
  // The keys the form sees first (Escape, Ctrl+A/C/D); true when taken.
  bool FormKeyDown(int Key, TShiftState Shift);

  // Output (CropBoardOutput.cpp).
  void DecideLosslessMode();
  // The note of where a lossless crop of the selection puts the saved area.
  void UpdateLosslessNote();
  void BntOKClick();
  void BntCopyClick();
  void BntSaveAsClick();
  bool CropToFile();
  void DoubleClickSave();
  void ChkJPEGLosslessClick();
  void StepImage(bool Forward);
  void BntPrevClick() { StepImage(false); }
  void BntNextClick() { StepImage(true); }
  void ReloadImageKeepingSelection();
  void RefreshForNewImage();
  bool CursorInSelection();

protected:
  void resizeEvent(QResizeEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  bool eventFilter(QObject *Watched, QEvent *E) override;

private:
  void BuildControls();
  void BuildMenu();
  void LayoutControls();
  bool NextVisibleAndEnabled() const;
  void SetCropButtons(bool Enabled);
  void RestoreBackground();
  bool FStepping = false;
};

// The opening command's window: a board on App's image, shown modally; mrOk after a crop.
int ShowCropBoard(TAppServices &App);
