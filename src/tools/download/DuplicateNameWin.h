#pragma once
// TDuplicateNameWin: "Duplicate File Names Found", the incoming file beside the existing one and
// the choice for every name clash of a download run (1 attach a number, 2 replace all, 3 skip
// all; 0 closed without OK). With Tag 1 it is the "File Information" box instead. Modal; the
// caller fills the fields before showing it. GUI thread.

#include <cstdint>

#include <QDialog>
#include <QImage>

#include "platform/base/DateTime.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TAppServices;

class TDuplicateNameWin : public QDialog {
  Q_OBJECT

public:
  explicit TDuplicateNameWin(TAppServices *App, QWidget *Owner = nullptr);

  // ---- Given by the caller
  QString IncomingPath, ExistingPath;
  QImage IncomingThumbnail; // camera only
  TDateTime IncomingDate = 0;
  int64_t IncomingSize = 0;
  int Tag = 0;              // 1: information mode
  // ---- The answer
  int Result = 0;

  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  QLabel *Label1, *Label2;
  QRadioButton *RD1, *RD2, *RD3;
  QLabel *ImgView1, *ImgView2;
  QLabel *Filename1, *FileDate1, *FileSize1, *Filename2, *FileDate2, *FileSize2;
  QPushButton *BntOK, *BntCancel;

  void FormShow();
  void BntOKClick();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  // The panel's texts and picture for an existing file; false when it is missing.
  bool FillPanel(const QString &Path, QLabel *View, QLabel *Name, QLabel *Date, QLabel *Size, QSize Box);
  TAppServices *FApp;
  bool FFilled = false;
};
