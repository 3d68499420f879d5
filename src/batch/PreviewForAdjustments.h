#pragma once
// TPreviewForAdjustments: "Preview for Adjustments", opened by "Design and Preview" of the
// advanced options window, which owns it until it closes. The user picks a file of the convert
// page's input list and sets the ten adjustments and three ticks; a small "Before"/"After" pair
// follows the sliders, and "Hold Down to Preview" shows the whole image adjusted (cached while
// no value changes). The image is resized first as the batch would (the options window's Resize
// controls), the adjustments going before the resize when the window says so. Closing writes
// the values back into the options window's Adjustments controls. GUI thread.

#include <array>
#include <functional>
#include <memory>

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QTreeView;
class TAdvancedOptionsWindow;
class TImgView;
class TPxBitmap;

class TPreviewForAdjustments;
// Test hook: runs the window in place of the modal loop.
std::function<void(TPreviewForAdjustments &)> &PreviewForAdjustmentsRunner();

class TPreviewForAdjustments : public QDialog {
  Q_OBJECT

public:
  explicit TPreviewForAdjustments(TAdvancedOptionsWindow *OptionsWindow);
  ~TPreviewForAdjustments() override;

  // The ten values in table order: brightness, contrast, gamma (x 100), hue, saturation,
  // lightness, red, green, blue, sharpen.
  enum { AdjustCount = 10 };
  struct TKey {
    std::array<int, AdjustCount> Values{};
    bool Gray = false, Negative = false, Sepia = false;
    friend bool operator==(const TKey &, const TKey &) = default;
  };

  TAdvancedOptionsWindow *FOptionsWindow;
  std::unique_ptr<TPxBitmap> FPreResizeBitmap;
  bool FResultValid = false;
  TKey FResultKey;
  bool FActualSize = true;
  bool FResizeChanged = false;
  bool FDragging = false;
  // Counts full-size recomputations (the held preview's cache).
  int FComputeCount = 0;

  TImgView *Img, *Img1, *Img2;
  std::unique_ptr<TPxBitmap> ImagePreview;
  QTreeView *TreeView;
  QLabel *StatusText1, *StatusText2;
  QProgressBar *PBar;
  QTimer *SliderTimer;
  std::array<QSlider *, AdjustCount> Slides{};
  std::array<QWidget *, AdjustCount> Edits{};
  std::array<QPushButton *, AdjustCount> ResetButtons{};
  QCheckBox *ChkGrayScale, *ChkNegative, *ChkSepia;
  QPushButton *BntPreview, *skSkinButton2, *skSkinButton1, *BntZI, *BntZO, *BntFit, *Bnt100;

  TKey CurrentKey() const;
  static bool IsNeutral(const TKey &Key);
  int EditValue(int Index) const;
  void SetEditValue(int Index, int Value);

  void FormShow();
  void LoadPreviewImage(const QString &Path);
  void ApplyBatchResize(bool KeepCopy);
  void ApplyAdjustments(TImgView *View);
  void SliderTimerTimer();
  void SlideChange(int Index);
  void EditChange(int Index);
  void UpdateResetButtons();
  void ResetClick();
  void R1Click(int Tag);
  void BntPreviewMouseDown();
  void BntPreviewMouseUp();
  void FitPreview();
  void ZoomInStep(TImgView *View);
  void ZoomOutStep(TImgView *View);
  void ToggleZoom(double Z);
  void FormClose();

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void BuildControls();
  void TreeViewChange();
  void ImgKey(int Key);
  void UpdateCaption();
  void SetCursor();
  double FitZoom() const;
  std::unique_ptr<TPxBitmap> FBeforeFull;
  QString FLoadedPath;
};
