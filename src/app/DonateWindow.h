#pragma once
// TDonateWindow: asks for a donation, with a clickable image and button that open the donation
// page, Close, and (from the 30th start on) "Show this dialog on startup", stored in
// ShowDonateDialog when the window closes. Created, shown modally and freed by its caller.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

class TDonateWindow : public QDialog {
  Q_OBJECT

public:
  explicit TDonateWindow(QWidget *Parent = nullptr);

  QLabel *Label1;
  QLabel *Label2;
  QToolButton *Image3;
  QPushButton *BntHowToRegister;
  QPushButton *BntClose;
  QCheckBox *ChkShowDialog;

  void FormCreate();
  void FormShow();
  void BntCloseClick();
  void Image2Click();
  void FormClose();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void done(int Result) override;
};
