#pragma once
// TPrintWindow: "Print", a list of images (every page of multi-page files) printed with margins,
// one of nine positions, a size mode, gamma, orientation, copies and the unit inch or cm, with a
// live page preview of the selected image. The main frame's print command creates it, fills the
// list (AddImage), shows it modally and frees it. The layout is the image core's
// (TImgIO::PreviewPrintImage, PrintImage); the options live in the settings object (Print_*).
// A page that cannot be loaded is skipped and named after the job; a printer failure or Cancel
// aborts the job and leaves the window open. GUI thread only.

#include <array>
#include <functional>
#include <utility>

#include <QAbstractSpinBox>
#include <QDialog>
#include <QStringList>

#include "imagecore/ImgIO.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QToolButton;
class TImgMView;
class TImgView;
class TAppServices;
class TMyStringCollection10;
class TProgramSettings;
class TPxBitmap;

// A text box with up and down arrows: the text is free, the arrows (and the Up and Down keys)
// call OnStep.
class TPrintEdit : public QAbstractSpinBox {
  Q_OBJECT

public:
  explicit TPrintEdit(QWidget *Parent = nullptr);
  QString Text() const;
  void SetText(const QString &Value);
  std::function<void(int Steps)> OnStep;
  std::function<void()> OnChange;
  void stepBy(int Steps) override;

protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }
};

namespace printwindow {

// A number typed with either decimal separator; Default when unreadable.
double ReadNumber(const QString &Text, double Default);
// With two decimals, "." as separator.
QString TwoDecimals(double Value);

} // namespace printwindow

class TPrintWindow : public QDialog {
  Q_OBJECT

public:
  // App may be nullptr (files are then loaded by the engine alone).
  explicit TPrintWindow(TAppServices *App, QWidget *Owner = nullptr);
  ~TPrintWindow() override;

  // Printing is possible (the PDF printer is always there).
  static bool PrinterAvailable();

  // ---- Controls
  TImgMView *ImgMView1;
  QPushButton *BntAdd, *BntRemove;
  QComboBox *Printer_List;
  QPushButton *BntSetup;
  QGroupBox *MarginsFrame;
  TPrintEdit *Edit1, *Edit2, *Edit3, *Edit4; // top, left, right, bottom
  QToolButton *SpeedButton[9];               // positions 1..9, row by row
  QButtonGroup *PositionGroup;
  QComboBox *ComboBox1; // size mode
  QLabel *WidthLabel, *HeightLabel, *Label7, *Label8;
  TPrintEdit *Edit5, *Edit6; // specified width and height
  QCheckBox *ChkAspectRatio;
  TPrintEdit *Edit7; // gamma
  QComboBox *ComboBox2; // unit
  QRadioButton *RadPortrait, *RadLandscape;
  TPrintEdit *Edit8; // copies
  TImgView *ImgView1; // page preview
  QCheckBox *ChkPrintCurrentPage;
  QPushButton *Button1, *Button2, *BntReset;
  TImgView *TempImg; // hidden work view
  QProgressDialog *ProgressDialog = nullptr;
  // S01 "No image is selected.", S02 "No image is listed in the list.", S03 "Process",
  // S04 "Collecting Images...", S05 "Print  -  %1% image(s)", S06 "Printing Images...",
  // S07 "%1% - %2% Image(s)", S08 "These images could not be printed:", S09 "Printing failed."
  TMyStringCollection10 *MyStringCollection;

  // ---- State
  QStringList FileList;
  int UnitKind = 2; // 2 inch, 3 centimetre
  bool PreviewReady = false;
  TImgIO *PrintIO;
  // Tests: after each item's progress, with the percentage.
  std::function<void(int Percent)> OnPrintProgress;

  // ---- Entry points and handlers
  // Appends an entry: the file, its picture (nullptr: none) and page count. Returns its index.
  int AddImage(const QString &FileName, TPxBitmap *Picture, int Pages);
  void UpdateCaption();
  void FormShow();
  void FormActivate();
  void ImgMView1ImageSelect(int Index);
  void BntAddClick();
  void RemoveSelected();
  void ComboBox1Change();
  void ComboBox2Change();
  void StepValue(TPrintEdit *Edit, int Steps);
  void StepGamma(int Steps);
  void StepCopies(int Steps);
  void printpreview();
  void PrintImages();
  void BntResetClick();
  void Printer_ListChange();
  void BntSetupClick();
  void FillPrinterList();
  void UpdateUnitCaptions();
  // Loads page Page (from 1) of FileName into the work view (the viewer's image where it is the
  // one shown); false when nothing could be loaded.
  bool LoadImageForPrint(const QString &FileName, int Page, bool Single);
  // The pressed position button, 1..9.
  int PositionNumber() const;
  // The layout in inches the controls give for the work view's image.
  TIOPrintLayout CurrentLayout();
  // The copies Edit8 gives, limited to 1..500 (and shown so).
  int Copies();

protected:
  void showEvent(QShowEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void BuildControls();
  // A message through the frame's message box (the standard one without a frame).
  void Say(const QString &Text, int DlgType);
  void ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell);
  void ApplyAspect(TIOPrintLayout &L);
  void StoreSettings(double Gamma);
  // The length boxes with the settings they are stored in (margins top, left, right, bottom,
  // then width and height).
  std::array<std::pair<TPrintEdit *, qint32 *>, 6> StoredLengths(TProgramSettings &S);
  // Runs the job on the printer; false when it did not end well (the message is shown).
  bool RunJob(int Copies);

  TAppServices *FApp;
  QString FMarginsCaption;
  bool FShown = false;
  bool FActivated = false;
  bool FFilling = false;
  bool FCancelled = false;
};
