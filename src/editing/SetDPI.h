#pragma once
// TSetDPI ("Set DPI"): the horizontal and vertical resolution of the viewer's image with the
// print size they give. An image with a file gets them written into the file (after the
// unsaved-changes question) and is shown again from disk; an image without one keeps them in
// memory. GUI thread.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TImgView;
class TAppServices;

// Width / Dpi "x" Height / Dpi, each with "," between thousands and 2 decimals, times Factor.
QString PrintSizeText(int Width, int Height, int DpiX, int DpiY, double Factor);

class TSetDPI : public QDialog {
  Q_OBJECT

public:
  TSetDPI(TAppServices &App, QWidget *Owner);
  ~TSetDPI() override;

  QSpinBox *XDPI, *YDPI;
  QLabel *PS1, *PS2;
  QPushButton *BntOK, *BntCancel;
  TImgView *te; // the work view handed to the file writer

  void FormShow();
  void UpdatePrintSize();
  void BntOKClick();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  bool HasFile() const;
  TAppServices &FApp;
  bool FShown = false;
};
