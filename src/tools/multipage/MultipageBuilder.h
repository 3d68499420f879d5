#pragma once
// TMultipageBuilder: "Multi-Page File Builder" (a PDF, a multi-page TIFF or an animated GIF of the
// listed images) and, in strip mode, "Image Strip Builder" (the images joined side by side or
// stacked). The main frame fills the list (AddFile), shows it modally and frees it. Options live
// in the settings object (MP* and Pan*); the work is MultipageWriter's. GUI thread only.

#include <functional>

#include <QDialog>
#include <QStringList>

#include "tools/multipage/MultipageWriter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class TImgMView;
class TAppServices;
class TPxBitmap;

class TMultipageBuilder : public QDialog {
  Q_OBJECT

public:
  // App may be nullptr (tests): the files are then loaded from disk alone.
  TMultipageBuilder(TAppServices *App, bool StripMode, QWidget *Owner = nullptr);
  ~TMultipageBuilder() override;

  // ---- Controls
  TImgMView *ImgMView1;
  QPushButton *BntAdd, *BntRemove, *BntCreate, *BntClose;
  QLabel *LabelFormat; // "Format:" or "Direction:"
  QComboBox *MPOutputFormat;
  QLabel *CompressTxt;
  QComboBox *CompressionList;
  QLabel *LabelQuality;
  QSpinBox *MPQuality, *GifInterval;
  QLabel *LabelInterval; // "1/100 sec"
  QCheckBox *ChkShadow, *ChkResize, *ChkSN;
  QLabel *Label4, *LabelX;
  QSpinBox *SWidth, *SHeight;
  QComboBox *StandardSize;
  QProgressDialog *ProgressDialog;

  // ---- State
  bool FStripMode;
  QStringList FFileList;
  bool FCancelled = false;
  // Tests: the message of the last run ("" when none was shown).
  QString LastMessage;

  // ---- Entry points and handlers
  // Appends an entry with its picture (nullptr: none) and page count; returns its index.
  int AddFile(const QString &FileName, TPxBitmap *Picture, int Pages);
  // Adds files the way the main frame and "Add" do: a reduced picture and the page count each.
  // False when cancelled.
  bool AddFiles(const QStringList &Files);
  void UpdateCaption();
  // Client size 818 x 228, 760 wide on a main-window monitor at most 800 pixels wide.
  void ApplyScreenLayout(const QSize &Monitor);
  void MPOutputFormatChange();
  void ChkResizeClick();
  void StandardSizeChange();
  void BntAddClick();
  void BntRemoveClick();
  void BntCreateClick();
  void CreateMultiPageFile();
  void BuildStripAndSave();
  // The options the controls give.
  TMultipageOptions Options() const;
  std::vector<TMultipageEntry> Entries() const;

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void BuildControls();
  void ShowSettings();
  void StoreSettings();
  void ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell);
  int Say(const QString &Text, int DlgType, int Buttons);
  // The last save folder when set and existing, else the browser's folder.
  QString ProposedFolder() const;
  void RememberSaveFolder(const QString &FileName, bool ClearWhenBrowserFolder);
  TMultipageHooks Hooks();

  TAppServices *FApp;
  bool FShown = false;
};

// The main frame's "Multi-Page File Builder" (Strip false) and "Image Strip Builder" commands:
// the window with Files, shown modally unless the collecting was cancelled.
void RunMultipageBuilder(TAppServices &App, const QStringList &Files, bool Strip);
