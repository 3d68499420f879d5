#pragma once
// TEMailImagePreview: the e-mail window's selected item as it will be attached (the same JPEG the
// send run writes, with its size in KB and its pixel size) under the name the mask gives it.
// Steps through the list, removes items. GUI thread; shown modally by the e-mail window.

#include <memory>

#include <QDialog>

#include "tools/email/EmailAttachment.h"

class QLabel;
class QPushButton;
class QWheelEvent;
class TBorderEffectsWin;
class TEmailImagesWindow;
class TImgView;

class TEMailImagePreview : public QDialog {
  Q_OBJECT

public:
  explicit TEMailImagePreview(TEmailImagesWindow &EmailWindow);
  ~TEMailImagePreview() override;

  TImgView *ImgView1, *ImgView2;
  QLabel *FilenameLabel, *FilesizeLabel;
  QPushButton *BntPrevious, *BntNext, *BntRemove, *BntClose;

  void ShowCurrent();
  void BntNextClick();
  void BntPreviousClick();
  void BntRemoveClick();
  // The item's file size shown, in bytes (-1 before the first ShowCurrent).
  int64_t ShownSize = -1;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void Step(QString (TEmailImagesWindow::*Select)());
  TEmailImagesWindow &FEmail;
  TAttachmentBuilder FBuilder;
  std::unique_ptr<TBorderEffectsWin> BorderOptionsWin; // hidden, for the stored border options
  bool FShowing = false;
};
