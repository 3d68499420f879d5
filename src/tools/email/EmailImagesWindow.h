#pragma once
// TEmailImagesWindow: the listed images made ready for mailing (resized JPEGs or copies, renamed
// by a mask, optionally packed into a zip archive or a self-extracting program) in the work
// folder "<settings folder>Email/", then handed to the mail program (Send) or copied into a
// chosen folder (Copy to Folder). The work folder is emptied after every run, except that a
// mail handed over keeps its attachments until the next run. The main frame creates it with the
// browser's selection (RunEmailImagesWindow) and shows it again while Tag is 1. GUI thread.

#include <memory>

#include <QDialog>
#include <QStringList>

#include "tools/email/EmailAttachment.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class TBorderEffectsWin;
class TImgMView;
class TImgView;
class TAppServices;
class TZip;

class TEmailImagesWindow : public QDialog {
  Q_OBJECT

public:
  TEmailImagesWindow(TAppServices &App, QWidget *Owner = nullptr);
  ~TEmailImagesWindow() override;

  // ---- Controls
  TImgMView *ImgMView1;
  QCheckBox *ChkResize, *ChkBorder, *ChkEXIF, *ChkRename, *ChkZip;
  QSpinBox *SWidth, *SHeight, *SQuality, *StartFromNO;
  QComboBox *StandardSize, *ZipTypeList;
  QLineEdit *SMask, *ZipFilename;
  QLabel *LabelSize, *LabelX, *LabelQuality, *LabelQualityRange, *LabelMask, *LabelStart, *LabelZipName,
      *LabelZipType;
  QPushButton *BntBorder, *BntHelp, *BntZipHelp, *BntAdd, *BntRemove, *BntPreview, *BntSend, *BntCopyTo,
      *BntClose, *BntReset;
  QProgressDialog *ProgressDialog;
  TImgView *ImgView2; // hidden work view
  TZip *Zip;

  // ---- State
  QStringList FileList;
  QString DefaultMask;
  int BorderGrowthX = -1, BorderGrowthY = -1;
  int64_t TotalBytes = 0;
  bool Shown = false;
  int Tag = 0;
  // Hidden, for the stored border options: made for each run, freed at its end.
  std::unique_ptr<TBorderEffectsWin> BorderOptionsWin;
  bool Cancelled = false;
  // The stub beside the executable; tests point it elsewhere.
  QString StubPath;
  // Where the mail's attachments and archives are made ("<settings folder>Email/").
  QString WorkFolder;

  // ---- Entry points and handlers
  // Appends the files with their thumbnails (progress S02, Cancel); false when cancelled.
  bool AddFiles(const QStringList &Files);
  void FormShow();
  void StoreSettings();
  void BntAddClick();
  void RemoveSelected();
  void BntPreviewClick();
  void StandardSizeChange();
  void ChkResizeClick();
  void ChkRenameClick();
  void ChkZipClick();
  void ZipTypeListChange();
  void BntBorderClick();
  void BntResetClick();
  void BntSendClick();
  void BntCopyToClick();
  void UpdateCaption();

  // ---- For the preview
  QString CurrentFileName() const;
  QString SelectNext();
  QString SelectPrevious();
  QString SelectFirst();
  QString SelectLast();
  // The options the controls give now; the border options from Border (when given), else
  // from BorderOptionsWin, else from a border window made for the call.
  TAttachmentOptions Options(const TBorderEffectsWin *Border = nullptr) const;
  // Validation before a run: true when it passes, else its message was shown.
  bool ValidateRun();

  QString ArchiveExtension() const;
  QString DefaultArchiveName() const;
  TAppServices &App() const { return FApp; }
  // "12 File(s), 3,456KB." style KB figure.
  static QString KBFigure(int64_t Bytes);

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;

private:
  void BuildControls();
  void LoadSettings();
  void ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell);
  int Say(const QString &Text, int DlgType = 2, int Buttons = 4);
  // The send (Copy false) and copy runs.
  void Run(bool Copy);
  void CopyFilesToFolder(const QStringList &Files);
  // True when a stub to build a self-extracting archive is there.
  bool PackingAvailable() const;
  // The mask checks: S07, S08.
  bool ValidMask();

  TAppServices &FApp;
};

// The main frame's e-mail command: the window with Files, shown again while a run sets its Tag.
void RunEmailImagesWindow(TAppServices &App, const QStringList &Files);
