#pragma once
// TSettingsWindow ("Settings"): the dialog of the general settings in eleven pages (0 Viewer,
// 1 Thumbnail, 2 Magnifier, 3 JPEG, 4 RAW, 5 Dual Monitor, 6 CMS, 7 Associations, 8 Favorites,
// 9 Programs, 10 Music). The main window creates it once and keeps it hidden between uses.
// Showing it fills the controls from the settings object, the browser and the main window's
// lists; OK checks everything first, then stores and applies it; Cancel stores nothing.
// GUI thread only.

#include <functional>
#include <memory>

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QString>

#include "settings/AssociationBackend.h"
#include "platform/ColorSelectPanel.h"
#include "platform/base/Colors.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TAudioPlayer;
class TMainWin;
class TFrameShell;
class TMyMCThumbnail;
class TMyStringCollection30;
class TProgramSettings;
class TSettingsPreviewBox;

// The settings window's wider colour swatch.
class TColorPanel : public TColorSelectPanel {
  Q_OBJECT

public:
  explicit TColorPanel(QWidget *Parent = nullptr);
};

class TSettingsWindow : public QDialog {
  Q_OBJECT

public:
  explicit TSettingsWindow(TMainWin *Owner);
  ~TSettingsWindow() override;

  enum TPageIndex {
    pgViewer, pgThumbnail, pgMagnifier, pgJPEG, pgRAW, pgDualMonitor, pgCMS, pgAssociations, pgFavorites,
    pgPrograms, pgMusic
  };

  // ---- Form events
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormKeyDown(int Key);
  void FormClose();
  void PagesChange();
  void BntCancelClick();

  // ---- Confirming
  void BntOKClick();
  // Registers and unregisters the types whose box differs from FAssocWas.
  void ApplyAssociations();
  void ReadAssociations();
  static bool CanPlayAudio();
  // The text SNN of the window's string collection.
  QString Msg(int Number) const;

  // ---- Small handlers of the pages
  void startFolderListChange();
  void BntFolderSelectClick();
  void ChkDisplayFilenameClick();
  void ChkFilenameInFullTransparentClick();
  void ChkSmoothModeClick();
  void ChkLeftRightClick();
  void BrightSlideChange();
  void BrightEditChange();
  void ChkUseThumbnailDatabaseClick();
  void ChkEnableImageTaggingClick();
  void BntDBPathSelectClick();
  void BntAllExtClick();
  void BntNoneExtClick();
  // Runs the colour dialog for Panel and sets the colour when confirmed; true then.
  bool PickPanelColor(TColorPanel *Panel);

  // ---- Thumbnail preview, colour schemes and reset
  void ThumbnailBoxPaint(QPainter &Painter);
  void ThumbnailBoxMouseMove(int X, int Y, bool ButtonDown);
  void ThumbnailBoxMouseDown(int X, int Y);
  void DrawSizeLabel(const TMyMCThumbnail &Record);
  bool HitTagBox(int X, int Y) const;
  void LayoutColorSchemeChange();
  void BntResetClick();
  void BrowserBKColorClick(TColorPanel *Panel);
  void PreviewChanged();
  // The preview box's picture as the user sees it.
  QImage PreviewImage();

  // ---- List pages
  void FillLists();
  void BntFavAddClick();
  void BntFavDelClick();
  void BntFavClearClick();
  void BntFavUpClick();
  void BntFavDnClick();
  void FavListViewEdited(QTreeWidgetItem *Item, const QString &NewText);
  void FavListViewSelectItem();
  void BntExAddClick();
  void BntExEditClick();
  void EPEditTimerTimer();
  void BntExDelClick();
  void BntExClearClick();
  void BntExUpClick();
  void BntExDnClick();
  void ListViewSelectItem();
  void Page10Show();
  void BntMp3AddClick();
  void BntMp3RemoveClick();
  void BntMp3UpClick();
  void BntMp3DownClick();
  void BntMp3ClearClick();
  void BntMp3PlayClick();
  void ListViewMp3DblClick();
  void ListViewMp3SelectItem();
  void TrackBarChange();
  // Stops music playback and puts the Play button back.
  void StopPlayback();
  void WriteBackLists();
  // The system icon of a file on a local drive, else none.
  static QIcon FileIcon(const QString &FileName);

  // ---- State
  bool FShown = false;
  // OK changed the database: the main window closes once this window is down.
  bool FShutdownRequested = false;
  bool FReopenFolder = false, FRefreshFolder = false;
  bool FCanPlay = false;
  bool FPreviewSelected = false;
  QImage FSizeLabel; // 120 x 12
  std::unique_ptr<TMyMCThumbnail> FSample;
  QString FFavoriteStart;
  bool FLayoutChanged = false;
  bool FFolderCommandWas = false;
  TAssociationState FAssocWas{};
  bool FFavoritesChanged = false, FProgramsChanged = false, FMusicChanged = false;
  // The music player, made on the first Play.
  std::unique_ptr<TAudioPlayer> FPlayer;
  // The database flow's file copy; replaceable so that tests can make it fail midway.
  std::function<bool(const QString &From, const QString &To)> CopyDBFile;

  // ---- Components
  TMyStringCollection30 *MyStringCollection = nullptr;
  QTabWidget *Pages = nullptr;
  QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;
  // Viewer
  QLabel *StartupFolderLabel = nullptr, *NormalBKLabel = nullptr;
  QComboBox *startFolderList = nullptr;
  QLineEdit *startupFolderName = nullptr;
  QPushButton *BntFolderSelect = nullptr;
  TColorPanel *FullScreenBKColor = nullptr, *NormalScreenBKColor = nullptr;
  QComboBox *OpenImagesIn = nullptr;
  QCheckBox *ChkRepeatMode = nullptr, *ChkDisplayFilename = nullptr, *ChkFilenameBold = nullptr;
  QLabel *FilenameFontColorLabel = nullptr, *FilenamePosLabel = nullptr, *FilenameBKColorLabel = nullptr,
         *FilenameOpacityLabel = nullptr, *ZoomFilterLabel = nullptr;
  TColorPanel *FilenameFontColor = nullptr, *FilenameBKColor = nullptr;
  QComboBox *FilenamePos = nullptr;
  QCheckBox *ChkFilenameInFullTransparent = nullptr;
  QSpinBox *FilenameInFullOpacity = nullptr;
  QCheckBox *ChkSmoothMode = nullptr;
  QComboBox *ZoomFilterList = nullptr;
  QCheckBox *ChkLeftRight = nullptr;
  QComboBox *ChkClickForNext = nullptr;
  QCheckBox *ChkShowWinTaskBar = nullptr;
  QComboBox *DefaultBrowserStyleList = nullptr;
  QCheckBox *ChkConfirmOnESCExit = nullptr, *ChkOverwriteConfirm = nullptr, *ChkAutoOrientation = nullptr;
  QComboBox *LaunchMode = nullptr, *DefaultUnit = nullptr;
  QCheckBox *ChkAutoHideCursor = nullptr;
  QComboBox *ArrowKeysList = nullptr;
  QCheckBox *ChkNoHourglassCursorInFullScreen = nullptr, *ChkShowHiddenFiles = nullptr,
            *ChkAutoLoadInCropBoard = nullptr;
  QComboBox *MouseWheelList = nullptr, *SingleFileDeletionList = nullptr;
  QCheckBox *ChkResetImagePosition = nullptr, *ChkRemindChanges = nullptr;
  QComboBox *DragBehavior = nullptr;
  // Thumbnail
  QCheckBox *ChkUseThumbnailDatabase = nullptr;
  QLabel *DBPathLabel = nullptr;
  QLineEdit *DBPath = nullptr;
  QPushButton *BntDBPathSelect = nullptr;
  QComboBox *ThumbnailSizeListBox = nullptr, *ThumbNailBorder = nullptr;
  QCheckBox *ChkShowThumbFilename = nullptr;
  TColorPanel *BorderColor = nullptr, *SelectedBorderColor = nullptr, *SizeLabelColor = nullptr,
              *BrowserBKColor = nullptr, *BrowserTextColor = nullptr, *TagColor = nullptr,
              *DragIndicatorColor = nullptr, *FolderTreeBKColor = nullptr, *FolderTreeTextColor = nullptr;
  QLabel *TagColorLabel = nullptr;
  QComboBox *VideoThumbnail = nullptr;
  QCheckBox *ChkShowFloatingHintBox = nullptr, *ChkEnableImageTagging = nullptr, *EasyTag = nullptr;
  QComboBox *FoldersInBrowser = nullptr;
  QCheckBox *HotTrack = nullptr;
  QComboBox *LayoutColorScheme = nullptr;
  TSettingsPreviewBox *ThumbnailBox = nullptr;
  // Magnifier
  QComboBox *MagnifierCombox = nullptr, *MagnifierSizeCombox = nullptr, *MagnifierShapeComboBox = nullptr;
  TColorPanel *MagnifierBackground = nullptr;
  QCheckBox *ChkMagnifierSmooth = nullptr;
  // JPEG
  QSlider *BrightSlide = nullptr;
  QSpinBox *BrightEdit = nullptr;
  QCheckBox *ChkUseOriginalJPEGQuality = nullptr;
  QComboBox *JPEGSubSampling = nullptr;
  QCheckBox *ChkJPEGHuffman = nullptr;
  // RAW
  QComboBox *CanonViewSizeList = nullptr, *ProcessRawList = nullptr;
  QCheckBox *ChkRawHightQuality = nullptr, *ChkRawAutoWhite = nullptr, *ChkRawCameraWhite = nullptr;
  QDoubleSpinBox *RawBrightness = nullptr;
  // Dual Monitor
  QCheckBox *ChkPreviewOn2ndScreen = nullptr, *ChkSlideshowOn2ndScreen = nullptr;
  QLabel *PreviewOn2ndLabel1 = nullptr, *PreviewOn2ndLabel2 = nullptr;
  // CMS
  QCheckBox *ChkUseCMS = nullptr;
  // Associations (in page order: JPG, BMP, GIF, TIF, PNG, PCX, PSD, WMF, TGA, CRW, CR2, NEF, ORF,
  // RAF, DNG, MRW, PEF, SRF, ARW, RW2)
  QCheckBox *AssocBoxes[AssociationTypeCount] = {};
  QCheckBox *ChkFolderResisted = nullptr;
  QPushButton *BntAllExt = nullptr, *BntNoneExt = nullptr;
  // Favorites
  QTreeWidget *FavListView = nullptr;
  QPushButton *BntFavAdd = nullptr, *BntFavDel = nullptr, *BntFavClear = nullptr, *BntFavUp = nullptr,
              *BntFavDn = nullptr;
  // Programs
  QTreeWidget *ListView = nullptr;
  QPushButton *BntExAdd = nullptr, *BntExEdit = nullptr, *BntExDel = nullptr, *BntExClear = nullptr,
              *BntExUp = nullptr, *BntExDn = nullptr;
  QTimer *EPEditTimer = nullptr;
  // Music
  QTreeWidget *ListViewMp3 = nullptr;
  QPushButton *BntMp3Add = nullptr, *BntMp3Remove = nullptr, *BntMp3Up = nullptr, *BntMp3Down = nullptr,
              *BntMp3Clear = nullptr, *BntMp3Play = nullptr;
  QLabel *PlayingText = nullptr;
  QSlider *TrackBar = nullptr;
  QTimer *TrackBarTimer = nullptr;

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void done(int Result) override;

private:
  void BuildForm();
  QWidget *BuildViewerPage();
  QWidget *BuildThumbnailPage();
  QWidget *BuildMagnifierPage();
  QWidget *BuildJPEGPage();
  QWidget *BuildRAWPage();
  QWidget *BuildDualMonitorPage();
  QWidget *BuildCMSPage();
  QWidget *BuildAssociationsPage();
  QWidget *BuildFavoritesPage();
  QWidget *BuildProgramsPage();
  QWidget *BuildMusicPage();
  void BuildStringCollection();
  void BindHandlers();
  void FillFromSettings();
  // A refusal: shows Page, focuses Control and shows text SNN.
  void Refuse(int Page, QWidget *Control, int Number, int DlgType);
  // Whether an exclusively created test file can be made in Folder.
  static bool CanCreateFileIn(const QString &Folder);
  // The database move or switch-off; false (S03 shown, old database reopened) on failure.
  bool ChangeDatabase(bool UseDB, const QString &OldName, const QString &NewName, int SizeIndex);
  void StoreSettings(bool &Reload);
  void ApplyToBrowser(bool Reload, bool DBChanged);
  void UpdateMusicButtons();
  TFrameShell *Frame() const;
  bool HasBrowseFolderCommand() const;
  void SetBrowseFolderCommand(bool On);
  TProgramSettings &Settings() const;

  TMainWin *FOwner;
  QImage FSampleThumb;   // the sample picture resampled to the current thumbnail size
  int FSampleThumbWidth = 0;
};
