#pragma once
// TWallPaperWindow: "Wallpaper". Sets the viewer's image (else the selected file) as the desktop
// wallpaper in one of four styles (Center, Fit, Cover, Tile) on a desktop colour, or clears the
// wallpaper. Shows a scaled model of the primary screen with the image placed as the style
// places it and the taskbar lightened; in Cover the user drags and zooms the part that fills
// the screen. The files are written and set by the main frame's wallpaper makers. Created,
// shown modally and freed by TMainFrame::SetWallpaper1Click. GUI thread.

#include <memory>

#include <QDialog>

#include "platform/base/Colors.h"
#include "platform/base/Types.h"
#include "tools/wallpaper/WallpaperModel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TColorSelectPanel;
class TImgView;
class TAppServices;
class TMyStringCollection10;
class TPxBitmap;

class TWallPaperWindow : public QDialog {
  Q_OBJECT

public:
  TWallPaperWindow(TAppServices *App, QWidget *Owner = nullptr);
  ~TWallPaperWindow() override;

  // ---- Controls
  QWidget *PreviewBox; // the design box the model is centred in
  TImgView *Img1;
  QLabel *Label4, *Tips, *BKLabel;
  QComboBox *StyleList;
  TColorSelectPanel *BKColor;
  QPushButton *BntOK, *BntClear, *BntClose;
  TMyStringCollection10 *MyStringCollection;

  // ---- Fields
  std::unique_ptr<TImgView> ImageView, WorkView;
  wallpaper::TTaskbar Taskbar;
  int PreviewAreaWidth = 629, PreviewAreaHeight = 407;
  double InitialZoom = 0;

  // The taskbar of the screen (first monitor bounds, taskbar rectangle or (-1, -1, -1, -1)).
  void SetTaskbar(const TRect &Screen, const TRect &TaskbarRect);
  // The background colour shown by BKColor.
  TColor BackgroundColor() const { return FColor; }
  void SetBackgroundColor(TColor Color);

  // ---- Handlers
  void FormShow();
  void LoadPreview();
  void StyleListChange();
  void BKColorClick();
  void BntOKClick();
  void BntClearClick();
  // Keys of the form and the model; true when taken.
  bool FormKeyDown(int Key);
  void Img1MouseWheel(bool Up);
  void Img1DrawBackBuffer();

  // The model's size (the model bitmap before a style replaced it) and the screen it stands for.
  QSize ModelSize() const { return FModel; }
  QSize ScreenSize() const;

protected:
  void showEvent(QShowEvent *E) override;
  void done(int R) override;
  void keyPressEvent(QKeyEvent *E) override;
  bool eventFilter(QObject *Watched, QEvent *E) override;

private:
  void BuildControls();
  // Resamples ImageView into WorkView as R asks (a copy when unchanged), 24-bit.
  void ResampleIntoWork(const wallpaper::TResample &R);
  void Report(bool Done);

  TAppServices *FApp;
  TColor FColor = clBlack;
  QSize FModel;
  bool FShownOnce = false;
};
