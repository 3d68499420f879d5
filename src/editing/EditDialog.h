#pragma once
// TEditDialog: what the modal edit dialogs share. A dialog supplies its controls, its chain of
// engine operations (ApplyChain), its neutral test and its settings; this class fills previews
// from the viewer (the selection's box or the whole image), keeps each preview's unprocessed
// image as its one in-memory undo entry and re-applies the chain after a change, links slider
// and edit pairs, runs the comparison button and the three forms of OK, and shows a result in
// the viewer itself while a button is held. Every change of the viewer's state is undone by a
// guard when an operation fails. GUI thread only.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QRect>

#include "platform/base/Colors.h"

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TImgProc;
class TImgView;
class TMemoryStream;
class TAppServices;
class TViewerDocument;
class TColorPanel;
class TPxBitmap;
class TSkinSlider;

// A slider with its spin edit and reset button ("x"). The edit shows slider ÷ Scale.
struct TSliderPair {
  TSkinSlider *Slider = nullptr;
  QDoubleSpinBox *Edit = nullptr;
  QToolButton *Reset = nullptr;
  QLabel *Label = nullptr;
  int Neutral = 0; // slider units
  double Scale = 1;
  int Value() const;
  double EditValue() const;
};

class TEditDialog : public QDialog {
  Q_OBJECT

public:
  // App: the application whose viewer (its shown image) the dialog changes; Owner: the parent
  // window.
  TEditDialog(TAppServices &App, QWidget *Owner);
  ~TEditDialog() override;

  TAppServices &App() const { return FApp; }
  TViewerDocument &Document() const { return FDocument; }
  TImgView &Viewer() const;
  // The shown image's own size: the size it had before the viewer reduced it, if it did.
  QSize OriginalImageSize() const;

  // ---- What a dialog supplies.
  // Applies the operations with the current values to Target (a preview, or the viewer on OK:
  // Final). Raises on failure.
  virtual void ApplyChain(TImgView &Target, bool Final) = 0;
  // An engine operation with the current values, for any engine on any thread.
  using TEngineOp = std::function<void(TImgProc &Proc)>;
  // The chain OK runs on a worker (OkOnWorker), in the values of now.
  virtual TEngineOp FinalOp() const { return {}; }
  // True when OK would change nothing.
  virtual bool IsNeutral() const { return false; }
  // Called once when the dialog closes, by any way.
  virtual void StoreSettings() {}

  // ---- Previews.
  // Fills Preview from the viewer: its selection's box (unselected pixels in the viewer's
  // background colour) or the whole image; reduced with rfFastLinear to fit Preview unless
  // FullSize or the source fits already. The unprocessed image becomes Preview's one undo entry.
  // False when the viewer holds no image.
  bool FillPreview(TImgView &Preview, bool FullSize);
  // The source size the preview fill scales into a client of ClientW x ClientH (equal when the
  // source fits).
  static QSize FitSize(int SourceW, int SourceH, int ClientW, int ClientH);
  // Preview's undo in memory, automatic undo off, and its image as the only undo entry.
  static void KeepUnprocessed(TImgView &Preview);
  static void RestoreUnprocessed(TImgView &Preview);
  // The view the timer, the comparison button and OK's copy act on.
  TImgView *PreviewView = nullptr;
  // A monitor-sized preview: Background, rfFastLinear, no scroll bars, panned by the mouse,
  // alpha shown, the focus when the mouse enters, the open hand while it can be panned.
  void SetUpPreviewView(TImgView *View, TColor Background);
  // Key (a program key code, as a view's OnKeyDown gives it): Page Up/Down scroll 500 pixels,
  // the arrows 60; false for other keys.
  static bool ScrollPreviewKey(TImgView &View, int Key);
  // Restores PreviewView and applies the chain; false (the preview left unprocessed) on failure.
  bool Recompute();
  // True while PreviewView holds the finished result of the current values.
  bool PreviewCurrent() const { return FPreviewCurrent && !FComparing && !SliderTimerPending(); }

  // ---- Slider and edit pairs, on the dialog's slider timer.
  TSliderPair &AddPair(QGridLayout *Grid, int Row, const QString &Caption, const QString &Name,
                       const QString &SliderName, const QString &EditName, const QString &ResetName, int Min,
                       int Max, int PageStep, int Neutral, double Scale = 1, int Decimals = 0);
  std::vector<std::unique_ptr<TSliderPair>> Pairs;
  void SetPairValue(TSliderPair &Pair, int SliderValue);
  // Every pair at its neutral value, the timer stopped, the unprocessed preview back.
  void ResetAllPairs();
  QTimer *SliderTimer = nullptr;
  int SliderDelay = 10;
  bool SliderTimerPending() const;
  void RestartSliderTimer(int Delay = -1);
  void SliderTimerTimer();
  // A value changed: the preview no longer holds it.
  void ValuesChanged();
  // After a pair's slider moved: the slider timer again; dialogs without the timer override.
  virtual void PairChanged(TSliderPair &Pair);

  // ---- The comparison button: held, PreviewView shows the unprocessed image.
  QPushButton *BntPreview = nullptr;
  void BntPreviewDown();
  void BntPreviewUp();
  bool Comparing() const { return FComparing; }

  // ---- OK. Each answers true when the viewer holds the result; on false the viewer is as before.
  // The chain on the viewer behind one empty-caption undo entry.
  bool OkWithChain();
  // Op on the viewer with automatic undo on, so the engine records its own entry.
  bool OkWithEngine(const std::function<void()> &Op);
  // The finished preview copied into the viewer behind one empty-caption entry.
  bool OkWithPreviewCopy();
  // FinalOp on an engine of its own on a worker thread, working on a copy of the viewer's image
  // (with InSelection and a selection: of the selection's box, merged back through it). The
  // result goes into the viewer on this thread behind one empty-caption entry, then
  // Finished(true); Finished(false) when the operation raised (the viewer as before). PBar
  // follows the progress. False when nothing started. Closing the dialog meanwhile drops the
  // result.
  bool OkOnWorker(bool InSelection, std::function<void(bool Done)> Finished);
  bool OkRunning() const { return FWorkerOk != nullptr; }
  // After a change of the viewer: magnifier, size information and, with Refit, the fit when the
  // size changed. The OK forms refit as RefitAfterOk says.
  void ViewerChanged(bool SizeChanged, bool Refit);
  bool RefitAfterOk = true;
  // The viewer shows its image at the zoom that fits it.
  bool ViewerAtFit() const;
  // View at 100 %, scrolled to the bottom-right corner of its image.
  static void ShowBottomRightAt100(TImgView &View);
  // In the full-screen layout the application window comes to the front.
  void ForegroundIfFullScreen();

  // ---- Holding a button to show a result in the viewer itself (the original stays here).
  // Apply runs on the viewer (automatic undo off); Tag is the viewer's tag meanwhile; the dialog
  // waits out of sight. The hold ends at the release, or at focus loss, deactivation, Escape or
  // close, once, and the dialog comes back with the place and size KeepPlaceForHold took at the
  // press, before the progress shows.
  void KeepPlaceForHold();
  void BeginViewerHold(const std::function<void(TImgView &)> &Apply, int Tag);
  void EndViewerHold();
  bool ViewerHoldActive() const { return FHeldOriginal != nullptr; }
  // Called after a hold ended (the dialog is visible again).
  std::function<void()> OnViewerHoldEnd;

  // ---- Long work on a view: the gauge follows its progress, messages stay alive.
  QProgressBar *PBar = nullptr;

  // ---- Placement: the whole monitor holding the main window, without a border.
  QRect MonitorRect() const;
  void PlaceOnMonitor();
  // A show of a dialog that covers the monitor: the first one (Shown false) places it and runs
  // FormShow; each hides the frame's busy panel, repaints Panel and brings the dialog to the front.
  void ShowOnMonitor(bool Shown, const std::function<void()> &FormShow, QWidget *Panel);

  // "Before" and "After" captions over the two views, side by side.
  QGridLayout *BeforeAfterLayout(TImgView *Before, TImgView *After);
  // The dialog's layout: the views over its controls, and a bottom row of the Lead widgets, the
  // gauge and then the Buttons on the right.
  void LayOutBeforeAfter(QLayout *Views, QLayout *Controls, std::initializer_list<QWidget *> Lead,
                         std::initializer_list<QWidget *> Buttons);

  // Opens the colour dialog at Panel's colour; true (and Panel changed) when one was chosen.
  bool PickColor(TColorPanel *Panel);

  // Texts S01.. of the dialog.
  QStringList Texts;
  QString Msg(int Number) const;

protected:
  void done(int Result) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  // Keys of the window (key preview); true when taken.
  virtual bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);

private:
  struct TWorkerOk;
  // Change on the viewer behind one entry (EmptyCaptionEntry: saved here, automatic undo off;
  // else the engine's own); a failure takes the entry back.
  bool ChangeViewer(bool EmptyCaptionEntry, const std::function<void(TImgView &)> &Change);
  std::shared_ptr<TWorkerOk> FWorkerOk;
  TAppServices &FApp;
  TViewerDocument &FDocument;
  bool FPreviewCurrent = false;
  bool FComparing = false;
  bool FClosed = false;
  // The held preview: the viewer's image, tag and cursor before it.
  std::unique_ptr<TPxBitmap> FHeldOriginal;
  std::unique_ptr<TMemoryStream> FHeldSelection;
  int FHeldTag = 0;
  double FHeldZoom = 0;
  int FHeldViewX = 0, FHeldViewY = 0;
  QRect FHeldGeometry; // invalid: no place kept
  std::optional<Qt::WindowFlags> FHeldFlags; // the window's flags before a hold made it frameless
  bool FHeldAutoUndo = true;
};

// Scope guards the dialogs use around work on a view.
// Shows the busy cursor for the scope.
class TBusyScope {
public:
  TBusyScope();
  ~TBusyScope();
  TBusyScope(const TBusyScope &) = delete;
  TBusyScope &operator=(const TBusyScope &) = delete;
};

// Locks a view's painting for the scope; the last unlock paints.
class TPaintLock {
public:
  explicit TPaintLock(TImgView &View);
  ~TPaintLock();
  TPaintLock(const TPaintLock &) = delete;
  TPaintLock &operator=(const TPaintLock &) = delete;

private:
  TImgView &FView;
};

// Feeds Gauge (shown at 0, may be nullptr) from View's progress for the scope, letting waiting
// messages through; the gauge is hidden and the old handler back afterwards.
class TGaugeScope {
public:
  TGaugeScope(TImgView &View, QProgressBar *Gauge);
  ~TGaugeScope();
  TGaugeScope(const TGaugeScope &) = delete;
  TGaugeScope &operator=(const TGaugeScope &) = delete;

private:
  TImgView &FView;
  QProgressBar *FGauge;
  std::function<void(QObject *, int)> FOld;
};

// Restores a view's engine background colour at the end of the scope.
class TBackgroundScope {
public:
  explicit TBackgroundScope(TImgView &View);
  ~TBackgroundScope();
  TBackgroundScope(const TBackgroundScope &) = delete;
  TBackgroundScope &operator=(const TBackgroundScope &) = delete;

private:
  TImgView &FView;
  TColor FOld;
};
