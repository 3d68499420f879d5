#pragma once
// TAOPreview: the batch window's big preview with two modes. Conversion mode walks the convert
// page's input list and shows each file converted in memory as the run would ("After"), beside
// the source ("Before") when comparing, with both sizes. View mode shows the source list's
// files of the shown page and steps through them. Zoom and scroll position are remembered in
// the batch window (TBatchConvert) between openings. The opener sets the caption and the mode,
// shows it modally and frees it. GUI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QString>

#include "batch/ViewSync.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TBatchConvert;
class TBatchConvertTab;
class TFileListView;
class TImgView;
class TInputNode;

class TAOPreview : public QDialog {
  Q_OBJECT

public:
  TAOPreview(TBatchConvert *Window, bool ConversionMode);
  ~TAOPreview() override;

  const bool ConversionMode;
  TFileListView *FShellList = nullptr;
  int FFileIndex = -1;
  QString FFileName;
  QString FShownName;
  QString FBaseCaption;
  int FFolderCount = 0;
  bool FActive = false;
  bool FDragging = false;
  bool FCentredOnce = false;
  TViewSync Sync;
  // Size in bytes of the last "After" (the encoded stream, or the file of a lossless crop).
  int64_t FNewSize = 0;

  TImgView *Img, *Img2, *Img3;
  QWidget *skSkinPanel1;
  QPushButton *BntClose, *BntNext, *BntPrev, *BntZO, *BntZI, *BntFit, *Bnt100, *BntAdd;
  QToolButton *BntCompare, *BntOverlay;
  QLabel *Label1, *Label4, *Label2, *Label3, *OldHW, *NewHW, *OldSize, *NewSize, *SizeTxt, *ProcessMsg;
  QTimer *Timer1;

  // The input list's entries in list order (folders and files, all levels).
  static std::vector<TInputNode *> ListEntries(TInputNode *Root);
  // The openers: conversion mode from the input list's selected entry (false with an empty
  // list), view mode on a source list's row. Each shows the window modally and frees it.
  static bool RunConversionPreview(TBatchConvert *Window, const QString &Caption);
  static void RunViewImage(TBatchConvert *Window, int Row, const QString &Path);
  // Test hook: runs the window in place of the modal loop.
  static std::function<void(TAOPreview &)> &Runner();

  void FormShow();
  void Timer1Timer();
  void ShowConverted(bool Forward);
  void StepFile(bool Forward);
  void ShowFile();
  void ZoomMain(bool Keep, double Z);
  void FitMain();
  void ZoomMainIn();
  void ZoomMainOut();
  void ZoomLeft(double Z);
  void ZoomLeftIn();
  void ZoomLeftOut();
  void ImgViewChange();
  void Img2ViewChange();
  void BntCompareClick();
  void BntAddClick();
  void BntOverlayMouseDown();
  void BntOverlayMouseUp();
  void FormKey(int Key);
  void skSkinPanel1Resize();
  void FormClose();
  double MainFitZoom(TImgView *View) const;

protected:
  void showEvent(QShowEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void done(int Result) override;

private:
  void BuildControls();
  void Connect();
  void ConnectView(TImgView *V, int Which);
  void SetViewCursor(TImgView *V);
  void ShowProcessing(bool On);
  void ScrollMain(int DX, int DY);
  // The mode's "open at 100 %" memory from the main view's zoom; an empty view leaves it.
  void RememberActualSize();
  TBatchConvertTab *ConvertTab() const;

  TBatchConvert *FWindow;
  QString FLabel1Caption;
  bool FShown = false;
  bool FActivatedOnce = false;
  // Drag: the cursor's screen position at the start, both views' scroll positions, which view.
  QPoint FDragStart;
  QPoint FDragScroll[2];
  int FDragView = 0;
  bool FDragActive = false;
};
