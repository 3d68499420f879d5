#pragma once
// TfIOPreviews: "File Format Options", the writer parameters of one image with their effect:
// "Before Saving" beside the image encoded in memory and decoded again ("After Saving"), the old
// and new file size, synchronised zoom, an overlay button and the full-screen compare. The I/O
// engine opens it through the factory RegisterIOPreviewsDialog installs; OK writes the active
// tab's values into Params (not owned). GUI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>

#include "batch/ViewSync.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class TImgView;
class TIOParamsVals;
class TPxBitmap;
struct TIOPreviewsRequest;

// The tabs, in page-bit order (bit 2 + tab).
enum TIOPreviewTab { iptJPEG, iptTIFF, iptGIF, iptBMP, iptPCX, iptPNG, iptTGA, iptJ2000, iptCount };

namespace iopreviews {
// The page set to show for Pages and the image's file type; false when only bit 1 remains.
bool SelectPages(int Pages, int FileType, int &Result);
// The tab of a file type, -1 for none.
int TabOfFileType(int FileType);
// TIFF compression combo index <-> TIFF_COMPRESSION code, with or without the LZW item.
int TIFFCompressionToIndex(int Code, bool Lzw);
int IndexToTIFFCompression(int Index, bool Lzw);
// Colours combo index from samples and bits (TIFF adjusts Photometric; PCX keeps Previous when
// nothing matches).
int TiffColorsIndex(int Samples, int Bits, int &Photometric);
int BmpColorsIndex(int Samples, int Bits);
int PcxColorsIndex(int Samples, int Bits, int Previous);
int PngTgaColorsIndex(int Samples, int Bits);
// Samples and bits of a colours index (Tab decides the item list; TIFF "CMYK" gives 4 and 8).
void ColorsToSamplesBits(int Tab, int Index, int Photometric, int &Samples, int &Bits);
// "N/A", "1,234 bytes" or "11 KB" ("11KB" when Compact).
QString FormatSizeText(int64_t Size, bool Compact = false);
// The size in the directory entry, -1 when it cannot be found.
int64_t GetFileSize(const QString &Path);
// The fit zoom of a view: 100 when empty or fitting, else the smaller ratio x 100, at most 5000.
double FitZoom(const TImgView &View);
// The zoom commands of the dialog and its full-screen compare on their pair of views: one step
// of the ladder (the fit zoom in its nearest step's place) about the centre; the left view's fit
// (at most 100 %); both views at 100 %; the keys A, B, Space, + - and, without modifiers, 1 to 9
// and 0 acting on the left view.
void ZoomStep(TImgView &View, bool In);
void FitLeft(TImgView &Left);
void ActualSize(TImgView &Left, TImgView &Right);
void ZoomKey(TImgView &Left, TImgView &Right, int Key, bool Modifiers);
// The pair's mouse and keys: the wheel zooms the view under it, keys as ZoomKey, a double click
// or a middle-button press runs Full, moving over a view focuses it.
void WireViews(TImgView &Left, TImgView &Right, const std::function<void()> &Full);
// The five speed buttons (actual size, fit, zoom in, zoom out, overlay) and a bold size text.
void ZoomButtons(QWidget *Parent, QToolButton *&Original, QToolButton *&Fit, QToolButton *&In, QToolButton *&Out,
                 QToolButton *&Overlay);
QLabel *SizeLabel(QWidget *Parent, const char *Name);
// The four zoom buttons acting on the pair (zoom in and out on a press, on the left view).
void ConnectZoomButtons(QToolButton *Original, QToolButton *Fit, QToolButton *In, QToolButton *Out, TImgView &Left,
                        TImgView &Right);
// Overlay over the left view: Right's zoom and position, shown in front.
void ShowOverlay(TImgView &Overlay, TImgView &Right);
} // namespace iopreviews

class TfIOPreviews : public QDialog {
  Q_OBJECT

public:
  explicit TfIOPreviews(QWidget *Owner = nullptr);
  ~TfIOPreviews() override;

  // Set by the engine before showing.
  TIOParamsVals *Params = nullptr;
  int Pages = 1;
  int BWConversionMode = 1;
  // The engine's lock-preview default (kept for the caller; no control of this dialog reads it).
  bool LockPreview = false;
  int64_t SourceSize = 0, NewSize = 0;
  // Time of the last preview's encode (to NewSize) and of the whole update (to the decoded
  // "After"), in milliseconds.
  double EncodeMs = 0, UpdateMs = 0;
  bool Ready = false;
  TViewSync Sync;

  // Puts the engine's image into Img1 (a copy).
  void SetImage(TPxBitmap *Bitmap);
  bool SelectPages(int PageSet);

  QTabWidget *PageControl1;
  // Grows the page control, and the dialog with it, until every page's controls show whole.
  void FitPages();
  QWidget *TabSheet[iptCount];
  TImgView *Img1, *Img2, *Img3;
  QLabel *Label1, *Label2, *ZoomLabel, *Label3, *Label4, *SizeBefore, *SizeAfter, *Tips;
  QProgressBar *ProgressBar1;
  QToolButton *BntOriginalSize, *BestFit, *BntZoomIn, *BntZoomOut, *BntOverPreview, *BntLargePreview2;
  QPushButton *Button1, *Button2, *BntReset, *BntLargePreview1;
  QTimer *UpdateTimer, *MouseInteractTimer;
  // JPEG
  QLabel *Label23, *OriginalQuality;
  QLineEdit *Edit22;
  QSlider *TrackBar13;
  QComboBox *ComboBox13, *ComboBox1;
  QCheckBox *CheckBox2, *CheckBox3;
  // TIFF, GIF, BMP, PCX, PNG, TGA
  QComboBox *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox7, *ComboBox8, *ComboBox9,
      *ComboBox10, *ComboBox11, *ComboBox12, *ComboBox14;
  QCheckBox *CheckBox5, *CheckBox6, *CheckBox1;
  // JPEG 2000
  QLineEdit *Edit15;
  QSlider *TrackBar1;
  QComboBox *ComboBox15;

  int ActiveTab() const;
  // The working copy (loaded from Params) and the engine parameters of a tab.
  TIOParamsVals &Work() { return *FWork; }
  void GetParams();
  void SetControls();
  void UpdatePreview();
  void ScheduleUpdate(bool On, bool Slow);
  bool IsLZWAvailable() const;
  void FormActivate();
  void PageControl1Change();
  // The change handlers of the tabs.
  void JpegChange(QObject *Sender);
  void Edit22Change();
  void J2000Change(QObject *Sender);
  void Edit15Change();
  void TiffChange(QObject *Sender);
  void SimpleTabChange(int Tab);
  void Button1Click();
  void BntResetClick();
  // Views and zoom.
  void ZoomIn(TImgView *View);
  void ZoomOut(TImgView *View);
  void BestFitClick();
  void BntOriginalSizeClick();
  void ViewKeyDown(int Key, bool Modifiers);
  void BntOverPreviewMouseDown();
  void BntOverPreviewMouseUp();
  void BntLargePreview1Click();
  // Test hooks: run the window in place of its modal loop (Runner answers the dialog's result).
  static std::function<void(QDialog &)> &FullPreviewRunner();
  static std::function<int(TfIOPreviews &)> &Runner();

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;

private:
  void BuildViews();
  void BuildTabs();
  void ApplyTexts();
  void Connect();
  void EnableRules();
  void SetEngineParams(TIOParamsVals &Engine, int Tab) const;
  void StoreParams(int Tab);
  void AttachViews(bool On);

  std::unique_ptr<TIOParamsVals> FWork;
  QString FLeftCaption;
  bool FActivated = false;
  bool FPreviewsAllowed = false;
  bool FRateMarked = false;
};

// Installs the dialog as the I/O engines' format-options dialog (at program start).
void RegisterIOPreviewsDialog();
// Runs the dialog for a request (the factory).
bool RunIOPreviewsDialog(TIOPreviewsRequest &Request);
