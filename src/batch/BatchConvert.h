#pragma once
// TBatchConvert: the window "Batch Image Convert / Rename" with its pages "Batch Convert"
// (TBatchConvertTab) and "Batch Rename" (TBatchRenameTab). The main window
// creates it once and shows it modally on the page it requests (TMainWin::FBatchMode: 1 convert,
// 2 rename, 0 the active page). The window owns the batch settings (TResizerSettings with its
// TIOParas and TOptionsInfo), restores them from the program settings when created and stores
// them back in SaveSettings. Each page is built on first need, from a short timer after the
// window shows. GUI thread.

#include <memory>
#include <vector>

#include <QDialog>
#include <QSize>

class QProgressBar;
class QTabWidget;
class QTimer;
class TBatchConvertTab;
class TBatchListPage;
class TBatchRenameTab;
class TAppServices;
struct TConvertChoices;
class TMainWin;
class TResizerSettings;

// The window's size when it opens: the stored size when it was stored on a monitor of exactly
// this size and fits it, else the default client size for the monitor.
struct TBatchWindowSize {
  QSize Size;
  bool Stored = false;
};
TBatchWindowSize BatchWindowSize(QSize Monitor, const TResizerSettings &Settings);

class TBatchConvert : public QDialog {
  Q_OBJECT

public:
  // Owner and App may be null (tests); the settings then start from defaults.
  TBatchConvert(TMainWin *Owner, TAppServices *App);
  ~TBatchConvert() override;

  QWidget *TopPanel;
  QTabWidget *Pages;
  QWidget *Page1, *Page2;
  QProgressBar *TabSheetLoading, *TabSheetLoading2;
  QTimer *LoadingTimer;

  std::unique_ptr<TResizerSettings> Settings;
  TBatchConvertTab *ConvertTab = nullptr;
  TBatchRenameTab *RenameTab = nullptr;

  bool PagesReady = false;
  bool FoldersCreated = false;
  bool ShownFileReplaced = false;
  bool RefreshFolder = false;
  int PreviewIndex = 0;
  int ViewScrollX = 0, ViewScrollY = 0, ConvScrollX = 0, ConvScrollY = 0;
  double LastConvZoom = 0;
  bool CentreViewOnce = true, CentreConvOnce = true;
  bool previewZ0_100 = false, previewZ1_100 = false, previewZ0_Force100 = false, previewZ1_Force100 = false;
  int SourceWidth = 0, SourceHeight = 0;

  TMainWin *MainWindow() const { return FOwner; }
  TAppServices *App() const { return FApp; }
  // The page the main window asks for (1 convert, 2 rename, 0 none).
  int RequestedPage() const;
  void SetRequestedPage(int Page);

  // Copies the pages' choices into Settings and stores the three texts in the program settings.
  void SaveSettings();
  // Releases the pages and the settings (before the main window frees the window).
  void FreeTabs();

  void FormCreate();
  void LoadSettings();
  void FormShow();
  void LoadingTimerTimer();
  void BuildConvertTab();
  void BuildRenameTab();
  // After a conversion run: Done closes the window; the browser and the source list learn of
  // new files in the folders they show.
  void RunEnded(TBatchConvertTab &Page, const TConvertChoices &Choices, bool Finished);
  // The pages built so far.
  std::vector<TBatchListPage *> Tabs() const;
  void PagesChange();
  void FormClose();

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  TMainWin *FOwner;
  TAppServices *FApp;
  bool FInLoadingTimer = false;
};
