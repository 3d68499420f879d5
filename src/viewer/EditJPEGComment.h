#pragma once
// TEditJPEGComment: the "JPEG Comment" window. It edits the comment of the image the viewer
// shows and steps through the folder's images meanwhile; every changed comment is written by the
// frame (TMainFrame::SaveJpegComment) when the image is left or the window closed with Close.
// Escape and the window's close box leave without writing. The frame creates it, shows it
// modally and frees it. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TImgView;
class TAppServices;
class TMyStringCollection10;

class TEditJPEGComment : public QDialog {
  Q_OBJECT

public:
  // Owner: the main window.
  TEditJPEGComment(TAppServices *App, QWidget *Owner);
  ~TEditJPEGComment() override;

  TImgView *Img1;
  QLabel *StrFilename, *StrAttributes, *StrFileSize, *StrFileDate;
  QLabel *LabelOriginalDate, *StrOriginalDate, *LabelModel, *StrModel;
  QPlainTextEdit *Info_Description;
  QPushButton *BntPrev, *BntNext, *BntCancel;
  QLabel *LabelPrevHint, *LabelNextHint;
  // S01 "<Not a JPEG file>".
  TMyStringCollection10 *MyStringCollection;

  // The caption the window was created with, and the comment as it was when shown.
  QString FCaption;
  QString FShownComment;

  void FormCreate();
  void FormShow();
  void FormActivate();
  // Escape, Ctrl+PgUp, Ctrl+PgDn and Ctrl+Enter; true when the key was taken.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  // Ctrl+A selects the whole comment, Ctrl+D drops the selection; true when taken.
  bool Info_DescriptionKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  void BntPrevClick();
  void BntNextClick();
  void BntCancelClick();
  // Fills the preview, the file texts, the comment and the caption for the viewer's image.
  void showCurrentImageDescription();
  // Writes the memo's text when it differs from the shown comment (ends ignored).
  void checkAndUpdateComment();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void showEvent(QShowEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  void MoveToImage(bool Next);
  TAppServices *FApp;
};
