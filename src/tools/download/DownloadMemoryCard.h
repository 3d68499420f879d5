#pragma once
// TDownloadMemoryCard: "Download Photos from Camera or Card Reader". Picks the source (cameras,
// removable volumes with a DCIM folder, any folder), the destination with its sub-folder
// scheme, the naming template and numbering, and starts a download in TDownloadDialog. Reads
// its settings when shown and writes them when closed. Messages through the standard message
// dialog. Modal, created by the main frame's OpenPhotoDownload. GUI thread.

#include <memory>

#include <QDialog>

#include "tools/download/DownloadItem.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class TCameraSource;
class TAppServices;
class TMyStringCollection30;
class TProgramSettings;
class TRemovableVolumes;
class TUSBDetector;

class TDownloadMemoryCard : public QDialog {
  Q_OBJECT

public:
  // Fixed: the destination given by the opener (empty for none).
  TDownloadMemoryCard(TAppServices *App, TProgramSettings *Settings, const QString &Fixed,
                      QWidget *Owner = nullptr);
  ~TDownloadMemoryCard() override;

  // ---- Controls
  QComboBox *DriveList;
  QPushButton *BntSelect, *BntOpen;
  QCheckBox *UseFilter;
  QLineEdit *FileFilter;
  QPushButton *BntHelp2;
  QLabel *Label3;
  QLineEdit *Location;
  QPushButton *BntBrowser, *BntOpen2;
  QComboBox *SubFolderList;
  QLineEdit *SubFolder;
  QLabel *SubfoolderTips, *CurrentfolderText;
  QRadioButton *KeepFilename, *RenameFilename;
  QLabel *Label13, *Label14, *SNLabel, *ExampleFilename;
  QComboBox *FilenameTemplate;
  QPushButton *BntTemplate, *BntHelp;
  QComboBox *ExtCaseList, *SNStartsFrom;
  QSpinBox *SNEdit;
  QCheckBox *ChkShowNewFiles;
  QPushButton *BntStart, *BntClose;
  QTimer *DetectTimer;
  // Volumes mounted or unmounted re-list the sources at once.
  TUSBDetector *Detector;
  TMyStringCollection30 *MyStringCollection;

  // ---- Run state shared with the download dialog
  bool Cancel = false;
  bool SourceIsFolder = true;
  QString SourcePath;
  QString LastDestFolder;
  QString FixedDest;
  TDateTime ExampleDate = 0;
  TMCItems Items;
  // The source path of each DriveList entry; CameraTag for a camera.
  QStringList SourcePaths;
  static const QString CameraTag;

  // Replaceable (tests): where the volumes and cameras come from.
  std::unique_ptr<TRemovableVolumes> Volumes;
  std::unique_ptr<TCameraSource> Camera;

  // The options as the controls set them.
  TDownloadOptions Options() const;
  TExtensionLists ExtensionLists() const;
  QString Msg(int N) const;
  TProgramSettings *Settings() const { return FSettings; }

  void FormShow();
  void FormClose();
  void DetectSources();
  void SubFolderListChange();
  void RenameFilenameClick();
  void FilenameTemplateChange();
  void BntSelectClick();
  void BntBrowserClick();
  void BntTemplateClick();
  void BntStartClick();
  // The start of a folder or camera download; false when it stopped before the dialog.
  bool StartFromFolder();
  bool StartFromCamera();

  // Runs the download dialog on Items (tests replace it); true when it reported done.
  std::function<bool(TDownloadMemoryCard &Window)> RunDialog;

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void BuildControls();
  void ListSources();
  bool Start(bool Folder);
  int Say(int N, int DlgType, const QString &Arg = {});

  TAppServices *FApp;
  TProgramSettings *FSettings;
  bool FShown = false, FClosed = false;
};
