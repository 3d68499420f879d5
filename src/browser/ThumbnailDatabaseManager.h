#pragma once
// TThumbnailDatabaseManager: the modal dialog that shows the thumbnail database's size and
// cached folders, frees the least recently visited folders and compacts the file ("Optimize"),
// empties the database, or opens the folder that holds it. It works on the frame's TThumbCache
// (no thumbnail thread may run meanwhile). GUI thread.

#include <cstdint>
#include <functional>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class TMessager;
class TThumbCache;

class TThumbnailDatabaseManager : public QDialog {
  Q_OBJECT

public:
  TThumbnailDatabaseManager(QWidget *Owner, TThumbCache *Cache);
  ~TThumbnailDatabaseManager() override;

  QLabel *SizeLabel1 = nullptr, *SizeLabel = nullptr, *Label12 = nullptr, *NLabel = nullptr,
         *ProcessingLabel = nullptr;
  QSlider *NSlide = nullptr;
  QSpinBox *NEdit = nullptr;
  QProgressBar *PBar = nullptr;
  QPushButton *BntOK = nullptr, *BntEmpty = nullptr, *BntCancel = nullptr, *BntOpen = nullptr;
  TMessager *Messager = nullptr;
  // Opens a folder in the desktop's file manager (ShellOpenFile unless replaced).
  std::function<void(const QString &Folder)> OpenFolder;
  // Deletes the database file (QFile::remove unless replaced, as tests do).
  std::function<bool(const QString &FileName)> DeleteDBFile;

  // "1,234.56" megabytes of a byte count.
  static QString MegaBytes(int64_t Bytes);

  void FormShow();
  void FormKeyDown(int Key);
  void NSlideChange();
  void NEditChange();
  void BntOKClick();
  void BntEmptyClick();
  void BntCancelClick();
  void BntOpenClick();
  void ShowCompactProgress(int Percent);

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void SetBusy(bool Busy);
  TThumbCache *FCache;
  bool FShown = false;
};
