#pragma once
// TSlideShowEXE: the slideshow builder window. It collects the images of a stand-alone
// slideshow program in its strip, shows how the program plays (the slideshow settings), how the
// images are stored and what the program's initial window looks like, and builds the program
// with Create through TSSExeBuilder. Created, filled, shown modally and freed by
// TMainFrame::OpenSlideshowBuilder; its options go back into the settings when it is destroyed
// and at every build.

#include <vector>

#include <QDialog>
#include <QStringList>

#include "platform/base/Colors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class TColorPanel;
class TImgMView;
class TAppServices;
class TMyStringCollection30;
class TProgramSettings;
class TPxBitmap;

class TSlideShowEXE : public QDialog {
  Q_OBJECT

public:
  TSlideShowEXE(TAppServices *App, TProgramSettings &Settings, QWidget *Parent = nullptr);
  ~TSlideShowEXE() override;

  // ---- Components.
  TImgMView *ImgMView1;
  QLabel *TxtFiles;
  QPushButton *BntAddFile, *BntAddFolder, *BntRemove, *BntClear;
  TColorPanel *ColorSelector;
  QSpinBox *AutoSec;
  QLabel *LBLSeconds;
  QCheckBox *RandomPlay, *UseRepeat, *UseStretch, *ChkShowText, *UseEffects, *ChkMP3;
  QPushButton *BntText, *BntEffects, *BntMP3;
  QComboBox *MP3List;
  QCheckBox *ChkResize;
  QLabel *Label2, *Label3, *Label4, *Label5;
  QSpinBox *SWidth, *SHeight, *SQuality;
  QComboBox *StandardSize;
  QCheckBox *ChkKeepEXIF, *ChkUseStartupPage;
  QLabel *Label6, *Label7, *Label11;
  QLineEdit *PageCaption;
  QPlainTextEdit *PageDescription;
  QComboBox *StyleList;
  QLabel *ImgView1;
  QCheckBox *ChkView, *ChkExport, *ChkRun;
  QPushButton *BntOK, *BntCancel;
  QProgressDialog *ProgressDialog;
  TMyStringCollection30 *MyStringCollection;

  // ---- Operations.
  // Appends Files to the strip; Pictures (when given, one per file, null for none) are shown in
  // place of loading the file.
  void addFiles(const QStringList &Files, const std::vector<const TPxBitmap *> &Pictures = {});
  void StoreOptions();
  void CollectMusicFiles();
  void UpdateFileCount();
  void FillMusicList();
  void StandardSizeChange(int Index);
  void ImgMView1ImageSelect();
  void StyleListChange();
  void BntOKClick();
  void BntAddFileClick();
  void BntAddFolderClick();
  void BntRemoveClick();
  void BntClearClick();
  void BntMP3Click();
  void BntTextClick();
  void BntEffectsClick();
  void ApplyVisibility();

  // The files of the strip's images, in strip order (a file that could not be loaded keeps its
  // place with no picture).
  const QStringList &Files() const { return FFiles; }
  // The name under image Index (before cutting); empty for a file that could not be loaded.
  QString StripCaption(int Index) const;
  // The image files directly in Folder whose extensions the browser lists, sorted by name
  // without regard to case.
  static QStringList FolderImageFiles(const QString &Folder, const QStringList &Extensions);
  // A name cut to fit the strip's cell: whole within 110 pixels, else its longest beginning that
  // fits 104 pixels with "...".
  static QString StripName(const QString &Name, const QFontMetrics &Metrics);

  QString FStubFile;
  QString FMaskFolder;
  QStringList FBuildMusic;
  QString FLastFolder, FLastOutputFile, FLastTitle;
  QString FCoverSource;
  int FCoverStyle = -1;
  bool FReady = false;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void BuildForm();
  void FormCreate();
  QString StartFolder() const;
  bool Cancelled() const;

  TAppServices *FApp;
  TProgramSettings &FSettings;
  QStringList FFiles;
  QList<bool> FNamed;
  bool FStripMuted = false;
  bool FShown = false;
};
