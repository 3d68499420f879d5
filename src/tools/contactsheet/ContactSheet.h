#pragma once
// TContactSheet: "Contact Sheet Builder". The "File List" page collects image files (a source
// browser, drops, whole folder trees), "Settings" edits TCSOptions, "Preview" shows one page;
// "Create" writes one PDF or an image file per page, "Print" prints the pages. The layout and
// drawing are TSheetEngine's, the files SheetOutput's. The main frame creates the window, calls
// AddPath and UpdateCounts, shows it modally and frees it. GUI thread only.

#include <functional>
#include <memory>

#include <QDialog>
#include <QPoint>
#include <QSet>
#include <QString>

#include "tools/contactsheet/SheetEngine.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QThreadPool;
class QTimer;
class QToolButton;
class QTreeWidget;
class TCSOptions;
class TDropFileSource;
class TFileListView;
class TImgView;
class TAppServices;

class TContactSheet : public QDialog {
  Q_OBJECT

public:
  // App may be nullptr (tests); the options file then lives in ConfigFolder.
  explicit TContactSheet(TAppServices *App, QWidget *Owner = nullptr, const QString &ConfigFolder = {});
  ~TContactSheet() override;

  // ---- Controls
  QTabWidget *Pages;
  QWidget *Page1, *Page2, *Page3;
  // File List
  QTreeWidget *InputList;
  TFileListView *ShellList;
  QLineEdit *SourceFolder;
  QToolButton *BntSourceFolder, *ParentButton, *IconListButton, *DetailsButton, *TumbnailsButton, *RefreshButton;
  QPushButton *BntAdd, *BntRemove, *BntClear;
  QLabel *FileNumber;
  // Drags the source list's selection (as a file list) onto the input list.
  TDropFileSource *DropFileSource1;
  // Settings
  QSpinBox *SheetWidth, *SheetHeight, *DPI, *MarginL, *MarginR, *MarginT, *MarginB, *ThumbCols, *ThumbRows,
      *ThumbSpacingH, *ThumbSpacingV, *BorderWidth, *CaptionHeight, *CaptionWidth, *SpaceBelowHeader,
      *SapceAboveFooter;
  QToolButton *SheetBackground, *ThumbBackground, *BorderColor; // colour panels
  QCheckBox *SeparatePerFolder, *ThumbShadow, *CaptionCenter, *OpenWhenDone, *ChkSaveInSameFolder, *FitToPrintPage;
  QComboBox *BorderShape, *ThumbLayout, *RowMajorOrder, *AutoRotate, *Output_Format, *JpegQuality, *FilenameList,
      *PrintList;
  QRadioButton *ChkCreate, *ChkPrint;
  QLineEdit *HeaderLeft, *HeaderCenter, *HeaderRight, *FooterLeft, *FooterCenter, *FooterRight, *OutputFolder;
  QPlainTextEdit *CaptionText;
  QLabel *HeaderFontStyle, *CaptionFontStyle, *FooterFontStyle; // font samples
  QLabel *CaptionHeightLabel, *CaptionWidthLabel, *BorderWidthLabel, *BorderColorLabel, *QualityLabel,
      *FolderLabel, *FilenameLabel, *SameFolderHint, *PrintListLabel;
  QToolButton *BntFolder, *BntPrintSize, *BntHelp;
  QToolButton *MacroButtons[7];
  // Preview
  TImgView *ImgPreview;
  QComboBox *PageList;
  QToolButton *BntPrev, *BntNext, *BntRefresh, *BntOriginalSize, *BntFit;
  QCheckBox *ChkLoadThumbnails;
  QLabel *TotalPage;
  QTimer *PreviewTimer;
  // Bottom bar
  QPushButton *BntReset, *BntLoad, *BntSave, *BntOK, *BntClose;
  QProgressDialog *ProgressDialog;

  // ---- State
  std::unique_ptr<TCSOptions> FOptions;
  std::unique_ptr<TSheetEngine> FEngine;
  QSet<QString> FExtensionList;
  bool FInputChanged = true;
  int FCurrentPage = -1;
  QString FLastOptionsText;
  QString FImageFolder;
  int FMacroTarget = 0;
  bool FCancelled = false;
  // Tests: every message shown.
  QStringList Messages;

  // ---- Entry points
  void AddPath(const QString &Path);
  void UpdateCounts();
  // The input list as the engine takes it.
  void RenumberInputList();

  // ---- Options (ContactSheetSettings.cpp)
  void LoadOptions(const QString &FileName, bool UseDefaults);
  void SaveOptions(const QString &FileName);
  void ControlsToOptions();
  void OptionsToControls();
  bool ApplySettings(bool ShowMessage);
  void BntResetClick();
  void BntLoadClick();
  void BntSaveClick();
  void ThumbLayoutChange();
  void BorderShapeChange();
  void ChkCreateClick();
  void Output_FormatChange();
  void ChkSaveInSameFolderClick();
  void InsertMacroClick(const QString &Caption);
  void BntPrintSizeClick();
  QString DefaultOptionsFile() const;

  // ---- Window size: 900 x 600, reduced to 800 wide and 520 high on a monitor of at most 800 x 600.
  void ApplyScreenLayout(const QSize &Monitor);

  // ---- File list (ContactSheet.cpp)
  void BntAddClick();
  void BntRemoveClick();
  void BntClearClick();
  void DropFiles(const QStringList &Paths);
  void OpenSourceFolder(const QString &Folder);
  void ParentButtonClick();
  // Thumbnails of the source list's files, in "Thumbnail View" only.
  void MakeSourceThumbnails();
  void StopSourceWork();

  // ---- Preview and outputs (ContactSheetRun.cpp)
  void PagesChange();
  void PreviewTimerTimer();
  void PageListClick();
  int FitZoom() const;
  void ApplyPreviewZoom();
  void BntOKClick();
  void CreatePDF();
  void CreateImages();
  void PrintSheets();
  void EnableControls(bool Enabled);
  // Preview panning: a press (left or right) while the sheet is larger than the fit starts a
  // drag with the closed hand; moves scroll by the cursor's way; the wheel scrolls 100 pixels.
  void PreviewMouseDown(int X, int Y);
  void PreviewMouseMove(int X, int Y);
  void PreviewMouseUp();
  bool PreviewDragging() const;

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  QWidget *BuildFileListPage();
  QWidget *BuildSettingsPage();
  QWidget *BuildPreviewPage();
  int Say(const QString &Text, int DlgType, unsigned Buttons);
  QString MainFolder() const;
  void OpenWhenDoneFolder(const QString &Folder);
  void UpdatePreviewCursor();
  void SyncEngineItems();
  void RunProgress(int Maximum, const QString &Label);
  void EndRun();
  void SetColorPanel(QToolButton *Panel, int Color);
  int PanelColor(QToolButton *Panel) const;
  void SetFontSample(QLabel *Sample, const QString &Name, int Size, int Style, int Color);
  void PickFont(QLabel *Sample);
  void ShowMacroMenu(int Target, QToolButton *Button);

  TAppServices *FApp;
  QString FConfigFolder;
  bool FLoadingLayout = false;
  int FProgress = 0;
  bool FShown = false;
  QLabel *FSeparateLabel = nullptr;
  // Drag start: cursor and scroll position (INT_MAX when not dragging).
  QPoint FDragCursor, FDragScroll;
  // Where a left press on a selected source row was (INT_MAX: none).
  QPoint FSourcePress;
  QThreadPool *FThumbPool = nullptr;
  unsigned FThumbGeneration = 0;
};

// The main frame's "Contact Sheet Builder" command: the window with Paths (files and folders),
// on the "Settings" page, shown modally.
void RunContactSheet(TAppServices &App, const QStringList &Paths);
