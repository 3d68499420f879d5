#pragma once
// TOutputFormatOptions: "Output Format Options", the writer parameters of the batch converter's
// output formats, one tab per format (JPEG, BMP, GIF, PNG, JPEG 2000, TIFF, in the order of the
// convert page's format list). It edits the batch window's TIOParas (not owned) control by
// control: each showing loads the controls, OK writes them back, Cancel and Escape leave the
// object alone. GUI thread.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TColorPanel;
class TIOParas;

class TOutputFormatOptions : public QDialog {
  Q_OBJECT

public:
  TOutputFormatOptions(TIOParas *Paras, QWidget *Owner);
  ~TOutputFormatOptions() override;

  enum TTab { tabJPEG, tabBMP, tabGIF, tabPNG, tabJPEG2000, tabTIFF };
  // Only the tab Index (clamped to 0..5) shows and is active.
  void ShowOnlyTab(int Index);

  QTabWidget *PageControl;
  // JPEG
  QSlider *JPEGSlide;
  QSpinBox *JPEGEdit, *JPEGSmoothing;
  QCheckBox *ChkUseOriginalJPEGQuality, *JPEGOptimalHuffman, *JPEGProgressive, *JPEGKeepEXIF;
  QComboBox *JPEGPhotometric, *JPEGSubSampling;
  // BMP
  QRadioButton *BMPUncompr, *BMPRLE;
  QComboBox *BMPColor;
  // GIF
  QComboBox *GifColor;
  QCheckBox *ChkGIFTransparent, *GIFInterlaced;
  QLabel *LabelGifTransparent;
  TColorPanel *GifTransparentColor;
  // PNG
  QComboBox *PNGColor, *PNGCompression;
  QRadioButton *PNGNone, *PNGSub, *PNGPaeth;
  QCheckBox *PNGInterlaced;
  TColorPanel *PNGBackgroundColor;
  // JPEG 2000
  QSlider *JPEG2000Slide;
  QSpinBox *JPEG2000Edit;
  QRadioButton *JPEG2000RGB, *JPEG2000GrayScale;
  // TIFF
  QRadioButton *TIFFCommpress[7];
  QLabel *LabelTIFFPhotometric;
  QComboBox *TIFFPhotometric;

  QPushButton *BntOK, *BntCancel, *BntEffectsReset;

  void FormShow();
  void LoadFromParas();
  void SaveToParas();
  void BntOKClick();
  void BntCancelClick();
  void BntEffectsResetClick();
  void JPEGSlideChange();
  void JPEGEditChange();
  void JPEG2000SlideChange();
  void JPEG2000EditChange();
  void ChkGIFTransparentClick();
  void GifTransparentColorClick();
  void PNGBackgroundColorClick();
  void TIFFCommpress0Click();

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  QWidget *BuildJpegTab();
  QWidget *BuildBmpTab();
  QWidget *BuildGifTab();
  QWidget *BuildPngTab();
  QWidget *BuildJpeg2000Tab();
  QWidget *BuildTiffTab();

  TIOParas *FParas;
};
