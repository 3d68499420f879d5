#pragma once
// TEffectDialog: what the bump map, lens and morph dialogs share. "Before" and "After" previews
// of the viewer's selection or image, slider pairs that re-apply the effect to the "After" view
// at once, a press on the "After" view that sets X and Y, "Hold Down to Preview" showing the
// full-size result in the viewer, and a cache of that result which OK reuses while the values
// are unchanged. A dialog supplies its pairs (ranges and defaults at show) and RunEffect.
// GUI thread.

#include <memory>
#include <vector>

#include "editing/EditDialog.h"

class TEffectDialog : public TEditDialog {
  Q_OBJECT

public:
  TEffectDialog(TAppServices &App, QWidget *Owner, const QString &Name, const QString &Caption, QSize Client);
  ~TEffectDialog() override;

  TImgView *Img1, *Img2;
  QLabel *ProcessingLabel;
  QPushButton *BntOK, *BntCancel;
  // The last full-size result and the values it was computed with.
  std::unique_ptr<TPxBitmap> ImagePreview;
  bool CacheValid = false;
  std::vector<int> CacheKey;
  bool Applied = false;
  bool Shown() const { return FShown; }

  // The effect with the current values, scaled by Scale where the effect says so, for any
  // engine on any thread.
  virtual TEngineOp Effect(double Scale) const = 0;
  // Ranges and defaults for an image of W x H.
  virtual void SetDefaults(int W, int H) = 0;
  // The values the cache is keyed on (the pairs' values, and more where a dialog has more).
  virtual std::vector<int> CurrentKey() const;
  // The effect on View (the "After" preview: scaled to it).
  void ApplyTo(TImgView &View);
  void ApplyChain(TImgView &Target, bool Final) override;
  TEngineOp FinalOp() const override { return Effect(1); }
  void PairChanged(TSliderPair &Pair) override;
  // Restores the unprocessed "After" view and applies the effect again.
  void RefreshAfter();
  // A press at client X, Y of the "After" view: X and Y of the whole image (dialogs with X, Y).
  void Img2MouseDown(int X, int Y);
  void BntPreviewDown();
  void BntOKClick();
  void FormShow();
  void StoreSettings() override;

protected:
  void showEvent(QShowEvent *Event) override;
  // Adds the pairs' grid (rows from 0) beside the views.
  QGridLayout *ParamGrid;
  // The X and Y pairs, when the dialog has them.
  TSliderPair *XPair = nullptr, *YPair = nullptr;
  void SetPairRange(TSliderPair &Pair, int Min, int Max, int Value);
  // A pair in row Row of ParamGrid, its controls named Prefix + "Label", "Slide", "Edit", "Reset".
  TSliderPair *AddEffectPair(int Row, const char *Caption, const char *Prefix, int Min = 0, int Max = 100,
                             int Neutral = 0);

private:
  // The cached or freshly computed full-size result in the viewer.
  void FullSizeInViewer(TImgView &V);
  QSize FClient;
  bool FShown = false;
};
