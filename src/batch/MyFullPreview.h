#pragma once
// TMyFullPreview: the format-options dialog's two images side by side over the whole monitor of
// the main window, with both file sizes, the dialog's zoom controls and overlay, and views kept
// in step. The dialog fills it, shows it modally and frees it; closing hands the centre point
// and zoom back to the dialog's views. The bitmaps are shared, not owned. GUI thread.

#include <cstdint>

#include <QDialog>
#include <QStringList>

#include "batch/ViewSync.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;
class TImgView;
class TPxBitmap;

class TMyFullPreview : public QDialog {
  Q_OBJECT

public:
  explicit TMyFullPreview(QWidget *Owner);
  ~TMyFullPreview() override;

  int64_t SourceSize = 0, NewSize = 0;
  int ViewCenterX = 0, ViewCenterY = 0;
  double StartZoom = 100;
  QString LeftCaption;
  TImgView *SourceViewLeft = nullptr, *SourceViewRight = nullptr;
  bool Ready = false;
  TViewSync Sync;

  void SetBitmaps(TPxBitmap *Left, TPxBitmap *Right);
  // The hints of the five speed buttons and the two captions.
  void SetTexts(const QStringList &Hints, const QString &Left, const QString &Right);

  QWidget *Panel1, *Panel3, *ControlPanel;
  QLabel *Label3, *oldFileSizeText, *Label24, *NewFileSizeText, *LabelLeft, *LabelRight, *ZoomLabel;
  QPushButton *BntClose;
  QToolButton *BntOriginalSize, *BestFit, *BntZoomIn, *BntZoomOut, *BntOverPreview;
  TImgView *Img1, *Img2, *Img3;
  QTimer *MouseInteractTimer;

  void FormActivate();
  void ZoomIn(TImgView *View);
  void ZoomOut(TImgView *View);
  void BestFitClick();
  void BntOriginalSizeClick();
  void ViewKey(int Key, bool Modifiers);
  void BntOverPreviewMouseDown();
  void BntOverPreviewMouseUp();
  // Hands the centre point and the zoom (at least 100 %) back to the dialog's views.
  void FormCloseQuery();

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Panel1Resize();
  void Panel3Resize();
  void AttachViews(bool On);
  bool FActivated = false;
};
