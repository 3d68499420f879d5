#pragma once
// TExpandCanvas ("Resize Canvas" / "Expand Canvas"): a new canvas size with the image anchored
// at one of nine places, or margins added on each side, new areas in a chosen colour. No
// preview. GUI thread.

#include <vector>

#include "editing/EditDialog.h"

class QCheckBox;
class QSpinBox;
class QStackedLayout;
class TColorPanel;

// One canvas change: the new size and where the old content goes (0 left/top, 1 centre,
// 2 right/bottom).
struct TCanvasStep {
  int Width, Height, HorizAlign, VertAlign;
  bool operator==(const TCanvasStep &) const = default;
};
// The steps that add margins L, R, T, B (in this order, each only when above 0) to W x H.
std::vector<TCanvasStep> ExpandCanvasSteps(int W, int H, int L, int R, int T, int B);
// The content alignment of anchor Pos 1..9 (row by row from top left); false for another value.
bool CanvasAnchorAlign(int Pos, int &HorizAlign, int &VertAlign);

class TExpandCanvas : public TEditDialog {
  Q_OBJECT

public:
  TExpandCanvas(TAppServices &App, QWidget *Owner);

  QCheckBox *ChkExpand;
  QSpinBox *PixelWidth, *PixelHeight, *TopV, *LeftV, *RightV, *BottomV;
  QToolButton *SpeedButton[9];
  TColorPanel *CanvasBK1, *CanvasBK2;
  QLabel *LBLOriginalSize, *OldMP, *LBLNewSize, *NewMP;
  QPushButton *BntOK, *BntCancel;
  int W0 = 0, H0 = 0;
  bool Shown = false;

  void FormShow();
  void ChkExpandClick();
  void UpdateNewSize();
  void CanvasBKClick();
  void BntOKClick();
  // The number 1..9 of the pressed anchor.
  int AnchorPos() const;

  void ApplyChain(TImgView &Target, bool Final) override;
  void StoreSettings() override;

protected:
  void showEvent(QShowEvent *Event) override;
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  QWidget *FResizePage = nullptr, *FExpandPage = nullptr;
  QStackedLayout *FPages = nullptr;
};
