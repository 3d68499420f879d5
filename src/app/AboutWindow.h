#pragma once
// TAboutWindow: the product name, version, translator, a notice and the web and support links,
// with Close and "Visit Home Page". Created, shown modally and freed by its caller. GUI thread.

#include <QDialog>

class QLabel;
class QPushButton;
class TMyStringCollection10;

class TAboutWindow : public QDialog {
  Q_OBJECT

public:
  explicit TAboutWindow(QWidget *Parent = nullptr);

  // The version text the window shows through S05.
  static QString VersionText();

  QLabel *ProductName;
  QLabel *VersionLabel;
  QLabel *TranslatorName; // empty for English
  QLabel *Label3;         // the notice line
  QLabel *WebLabel, *WebLink;
  QLabel *MailLabel, *MailLink;
  QPushButton *skSkinButton1; // Close
  QPushButton *skSkinButton2; // Visit Home Page
  TMyStringCollection10 *MyStringCollection;

  void FormCreate();
  void FormShow();
  void skSkinButton1Click();
  void skSkinButton2Click();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
};
