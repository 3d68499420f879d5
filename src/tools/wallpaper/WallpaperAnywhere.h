#pragma once
// TWallpaperAnywhere: "Set Wallpaper Anywhere on Desktop". Pictures placed on a canvas of the
// screen's size (picture objects of a vector-object view), moved and resized with the mouse,
// each with an opacity and a shape mask from the program's "Mask" folder, on a background
// colour; previewed full screen while a button is held, then set as the desktop wallpaper or
// saved as an image file. Nothing of the composition is kept after closing. Created, filled
// with addAFile, shown modally and freed by TMainFrame::OpenWallpaperAnywhere. GUI thread.

#include <memory>

#include <QDialog>
#include <QRect>
#include <QStringList>

#include "platform/base/Colors.h"

class QLabel;
class QProgressDialog;
class QPushButton;
class QSlider;
class QTimer;
class QVBoxLayout;
class TColorSelectPanel;
class TImgMView;
class TImgVect;
class TImgView;
class TAppServices;
class TMyStringCollection10;

class TWallpaperAnywhere : public QDialog {
  Q_OBJECT

public:
  TWallpaperAnywhere(TAppServices *App, QWidget *Owner = nullptr);
  ~TWallpaperAnywhere() override;

  // ---- Controls
  TImgVect *ImgV;
  TImgMView *MView2;
  TColorSelectPanel *BackgroundColor;
  QLabel *BackgroundLabel;
  QSlider *TransSlider;
  QLabel *TransLabel;
  QPushButton *Bnt_Add, *Bnt_Remove, *BntPreView, *BntClearWallpaper, *BntSave, *BntSetWallPaper, *BntClose;
  QLabel *ProcessingLabel;
  std::unique_ptr<TImgView> tmpImgx;
  QTimer *Timer1;
  TMyStringCollection10 *MyStringCollection;

  // ---- State
  QStringList MaskFiles;
  bool Shown = false;
  bool MouseDownOnCanvas = false;
  bool SyncingSlider = false;

  TColor Background() const { return FColor; }
  void SetBackground(TColor Color);
  // The canvas's size: the screen's.
  QSize CanvasSize() const;

  // Adds one image file as a new picture (ignored when missing; errors swallowed).
  void addAFile(const QString &FileName);
  // Re-renders picture H from its file at its current size, with its mask.
  void updateImageObject(int H);
  // The composition as the wallpaper gets it: background and pictures, 24-bit, screen-sized.
  bool RenderComposition(TImgView &Target);

  // ---- Handlers
  void FormShow();
  void FillMaskList();
  void Bnt_AddClick();
  void Bnt_RemoveClick();
  void ImgVSelectObject();
  void MView2ImageSelect(int Index);
  void TransSliderChange(int Value);
  void BackgroundColorClick();
  void BntPreViewMouseDown();
  void BntPreViewMouseUp();
  void BntSetWallPaperClick();
  void BntClearWallpaperClick();
  void BntSaveClick();
  void Timer1Timer();
  void ZoomCanvasToFit();
  bool PreviewOpen() const { return FPreview != nullptr; }

protected:
  void showEvent(QShowEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  void resizeEvent(QResizeEvent *E) override;
  bool eventFilter(QObject *Watched, QEvent *E) override;

private:
  void BuildControls();
  void LoadImageToTemp(const QString &FileName);
  // Mask N (1 and up) composited into the scratch picture.
  void ApplyMask(int N, bool HighQuality);
  int SingleSelected() const;
  void PlaceProcessingLabel();
  // Runs Work with a waiting window showing Text; Work's result.
  bool WithWaitingMessage(const QString &Text, const std::function<bool()> &Work);

  TAppServices *FApp;
  TColor FColor = clBlack;
  bool FTickRunning = false;
  bool FSyncingMask = false;
  bool FAddCancelled = false;
  QWidget *FCanvasHolder = nullptr;
  QVBoxLayout *FCanvasLayout = nullptr;
  // The full-screen preview and what it changed on the canvas.
  std::unique_ptr<QWidget> FPreview;
  double FSavedZoom = 100;
  int FSavedX = 0, FSavedY = 0, FSavedObject = -1;
};
