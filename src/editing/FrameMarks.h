#pragma once
// TFrameMarks ("Frame Mask"): shapes the viewer's image with a mask from the data folder's
// "Mask/" folder, picked from a strip of numbered thumbnails ("00" stands for no mask) and seen
// on a reduced copy of the image; the chosen colour covers what the mask hides. GUI thread.

#include <QStringList>

#include "editing/EditDialog.h"

class TImgMView;

class TFrameMarks : public TEditDialog {
  Q_OBJECT

public:
  TFrameMarks(TAppServices &App, QWidget *Owner);
  ~TFrameMarks() override;

  TImgMView *ImgMView1;
  TImgView *ImgView1;
  TColorPanel *BackgroundColor;
  QLabel *ProcessingLabel;
  QPushButton *BntOK, *BntCancel;
  // Entry 0 (no mask) is empty; then the mask files by full path.
  QStringList Masks;

  // Lists Folder's files of the browser's extensions that load; nothing selected afterwards.
  void LoadMasks(const QString &Folder);
  // Mask Index (1..n) onto View; Final picks the better resampling.
  void ApplyMask(int Index, TImgView &View, bool Final);
  int Selected() const;
  void ThumbSelect(int Index);
  void BackgroundColorClick();
  void FormActivate();
  void BntOKClick();
  void FormShow();
  void ApplyChain(TImgView &Target, bool Final) override;
  void StoreSettings() override;

protected:
  void showEvent(QShowEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Reapply();
  bool FShown = false;
};
