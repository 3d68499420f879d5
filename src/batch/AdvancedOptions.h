#pragma once
// TAdvancedOptionsWindow: "Advanced Options", the batch chain's options in ten pages (Resize,
// Rotate, Crop, Canvas, Color Depth, Adjustments, DPI, Text, Watermark, Border). It edits the
// batch settings' TOptionsInfo (FInfo, not owned: TResizerSettings owns it) in place: each
// showing loads the controls, OK checks and stores them, Cancel leaves FInfo alone. Option files
// (".ccf") are saved from and loaded into the controls. The Text and Watermark pages preview
// their layer over a gradient, the Border page its frames. GUI thread.

#include <memory>

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class TColorPanel;
class TImgView;
class TAppServices;
class TOptionsInfo;
class TPreviewForAdjustments;
class TPxBitmap;

class TAdvancedOptionsWindow : public QDialog {
  Q_OBJECT

public:
  // Info is the options object edited (not owned); App (may be null) gives the sample
  // pictures and the image open dialog.
  TAdvancedOptionsWindow(TOptionsInfo *Info, TAppServices *App, QWidget *Owner);
  ~TAdvancedOptionsWindow() override;

  enum TPage { pgResize, pgRotate, pgCrop, pgCanvas, pgColorDepth, pgAdjustments, pgDPI, pgText, pgWatermark, pgBorder };

  TOptionsInfo *FInfo;
  bool FLoading = false;
  bool FCreated = false;

  QTabWidget *Pages;
  // Page 0, Resize
  QCheckBox *ChkApplyResize;
  QRadioButton *ChkInPixel, *ChkInPercentage, *ChkSmartResize;
  QLabel *LabelWidth, *LabelHeight, *LabelPercentage, *LabelPercent, *LabelSide, *LabelExactly, *LabelPixels,
      *LabelAspectNote, *LabelFilter;
  QSpinBox *ResizeWidth, *ResizeHeight, *SmartSize;
  QDoubleSpinBox *ResizePercentage;
  QCheckBox *ResizeChkAspect, *ResizeChkSmartCropping, *ResizeChkLarger, *ResizeChkSwitchWH;
  QComboBox *StandardSize, *StandardPercentage, *SmartNo, *SmartStandardSize, *ResizeFilterList;
  // Page 1, Rotate
  QCheckBox *ChkApplyFlip, *ChkFlipH, *ChkFlipV, *ChkRotate;
  QRadioButton *Chk90, *Chk180, *Chk270;
  // Page 2, Crop
  QCheckBox *ChkApplyCrop, *CropUseXY, *CropChkSwitchWH, *CropLossless;
  QRadioButton *ChkCropInPixels, *ChkCropInPaper, *ChkCropInRatio;
  QSpinBox *CropX, *CropY, *CropW, *CropH;
  QDoubleSpinBox *CropRW, *CropRH, *CropPW, *CropPH;
  QComboBox *CropUnit, *StandardSize2;
  QLabel *LabelCropW, *LabelCropH, *LabelCropSep, *LabelCropX, *LabelCropY;
  // Page 3, Canvas
  QCheckBox *ChkApplyReCanvas, *ChkExpand, *ChkPortrait;
  QRadioButton *ChkCanvasPixels, *ChkCanvasPercentage;
  QSpinBox *ReCanvasW, *ReCanvasH;
  QDoubleSpinBox *ReCanvasW2, *ReCanvasH2;
  TColorPanel *ReCanvasBackgroundColor;
  QComboBox *CanWAlign, *CanHAlign, *StandardSize3;
  QLabel *LabelCanvasW, *LabelCanvasH, *LabelCanvasColor, *LabelPercentW, *LabelPercentH;
  // Page 4, Color Depth: 16.7 million, 256, 128, 64, 32, 16, 8, 4, 2
  QCheckBox *ChkApplyColorDepth;
  QRadioButton *ColorDepthRadio[9];
  // Page 5, Adjustments
  QCheckBox *ChkApplyColorEffects, *ChkGrayScale, *ChkNegative, *ChkSepia, *ChkAdjustBeforeResize;
  QSpinBox *BrightEdit, *ContrastEdit, *HueEdit, *SaturationEdit, *LightnessEdit, *RedEdit, *GreenEdit, *BlueEdit,
      *SharpEdit;
  QDoubleSpinBox *GammaEdit;
  QPushButton *R[10];
  QPushButton *BntEffectsReset, *BntEffectsPreview;
  QWidget *AdjustPanel;
  // Page 6, DPI
  QCheckBox *ChkApplyDPI;
  QSpinBox *DPIX, *DPIY;
  QWidget *DpiPanel;
  // Page 7, Text
  QCheckBox *ChkApplyText, *ChkTextShadow, *ChkTextUseBackGround, *ChkTextRound;
  QTextEdit *MemoText;
  QPushButton *BntLeft, *BntCenter, *BntRight, *TextInsertVariable, *BntTextFont;
  QComboBox *TextPositionList;
  TColorPanel *TextColor, *TextBackground;
  QSpinBox *TextX, *TextY, *TextTransparentEdit;
  QSlider *TextTransparentSlide;
  QLabel *MemoText1, *FontStyleLabel;
  QWidget *TextControls, *TextPanel;
  TImgView *ImgView1;
  // Page 8, Watermark
  QCheckBox *ChkApplyWatermark, *ChkWaterShadow, *ChkWaterBackGround, *ChkWaterRound;
  QLineEdit *ImageFileName;
  QPushButton *BntWaterFN;
  QComboBox *WaterPositionList;
  QSpinBox *WaterX, *WaterY, *WaterTransparentEdit;
  QSlider *WaterTransparentSlide;
  QWidget *WaterControls, *WaterPanel;
  TImgView *ImgView2;
  // Page 9, Border
  QCheckBox *ChkApplyBorder, *Frame1, *Frame2, *Frame3, *InFrame, *BorderShadow;
  QSpinBox *F1W, *F2W, *F3W, *InFD, *InFW, *InFO, *RadiusEdit, *DepthEdit;
  TColorPanel *F1C, *F2C, *F3C, *InFC, *InFFC, *ShadowBK, *ShadowColor;
  QPushButton *BntReset2;
  QWidget *BorderControls, *F1Box, *F2Box, *F3Box, *InFBox, *ShadowBox;
  QLabel *Img3;
  // Bottom bar
  QPushButton *BntOK, *BntCancel, *ResetAll, *LoadFromFile, *SaveToFile, *BntPreview;

  QMenu *FVariableMenu;
  std::unique_ptr<TPxBitmap> FWatermarkBitmap;

  // The window's texts S01..S19 (and S20, S21 for files that fail).
  QString Msg(int N) const;

  void LoadOptions(TOptionsInfo *Info);
  bool ApplyOptions();
  // The Resize page's controls into I.
  void StoreResizeControls(TOptionsInfo &I) const;
  // The Border page's controls into I.
  void StoreBorderControls(TOptionsInfo &I) const;

  void FormShow();
  // Frees the adjustments preview; the convert page's list counts as changed for the next one.
  void FormClose();
  void BntOKClick();
  // The conversion preview with the controls' values; FInfo comes back unchanged.
  void BntPreviewClick();
  // "Design and Preview": the adjustments preview (made on first use, kept with this window).
  void BntEffectsPreviewClick();
  TPreviewForAdjustments *FAdjustPreview = nullptr;
  void BntCancelClick();
  void ResetAllClick();
  void SaveToFileClick();
  void LoadFromFileClick();
  void BntEffectsResetClick();
  void R1Click(int Tag);
  void BrightEditChange();
  void PagesChange();
  void TextColorClick(TColorPanel *Panel);
  void StandardSizeChange();
  void StandardSize2Change();
  void StandardSize3Change();
  void StandardPercentageChange();
  void SmartStandardSizeChange();

  // Text, watermark and border pages.
  // Every page's visibility rules, after any box or radio changed.
  void UpdateVisibility();
  void ChkApplyWatermarkClick();
  void InsertVariableClick(const QString &Caption);
  void SetTextAlign(int Align);
  void BntTextFontClick();
  void BntWaterFNClick();
  void BntReset2Click();
  void UpdateTextPreview(bool Render);
  void UpdateWatermarkPreview(bool Reload);
  void UpdateBorderPreview();
  void LoadWatermarkImage();
  QPoint GetTextLayerPos(bool WithOffsets = true);
  QPoint GetWatermarkLayerPos(bool WithOffsets = true);
  void ImgView1LayerNotify();
  void ImgView2LayerNotify();
  // Arrow keys move the layer of a view by one pixel (offset boxes follow).
  void MoveLayerByKey(bool Text, int Key);
  // The sample label's font (name, style, size) as the options store it.
  void SetSampleFont(const QString &Name, int Style, int Size);
  int TextAlign() const;

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  QWidget *BuildResizePage();
  QWidget *BuildRotatePage();
  QWidget *BuildCropPage();
  QWidget *BuildCanvasPage();
  QWidget *BuildColorDepthPage();
  QWidget *BuildAdjustmentsPage();
  QWidget *BuildDpiPage();
  QWidget *BuildTextPage();
  QWidget *BuildWatermarkPage();
  QWidget *BuildBorderPage();
  void ConnectHandlers();
  void ConnectPreviewHandlers();
  void BuildVariableMenu();
  void UpdatePreviewVisibility();
  static bool LoadWatermarkFile(const QString &FileName, TPxBitmap &Into, QString &Reason);
  void UpdateTabIcons();
  bool AskPage(int Page, int Text);
  void ShowFileError(int Text, const QString &FileName, const QString &Reason);

  TAppServices *FApp;
  // The text's font as the options store it (the sample label's font is sized in pixels).
  QString FFontName;
  int FFontStyle = 0, FFontSize = 28;
  QImage FTextBlock;
};
