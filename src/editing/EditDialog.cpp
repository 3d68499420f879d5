/*
 * Keeps an edit dialog's preview, its slider pairs and the viewer in step. FillPreview puts the
 * viewer's image into a preview and saves it there as the one undo entry. A moved slider restarts
 * a one-shot timer; when it fires, Recompute goes back to that entry and runs the dialog's chain
 * from there, so effects do not pile up. The comparison button swaps the same entry with a result
 * parked in redo. A viewer hold changes the viewer's own image instead and later puts back a copy
 * kept here. Filling comes before the first recompute, and without PreviewView the timer and the
 * button do nothing.
 */
#include "editing/EditDialog.h"

#include <cmath>
#include <tuple>
#include <utility>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/MainWin.h"
#include "app/SettingsWindow.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/SelectionBox.h"
#include "platform/ClampSpinEdit.h"
#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/ShellUtils.h"
#include "platform/SkinSlider.h"
#include "platform/base/Stream.h"
#include "platform/base/VirtualKeys.h"

// ---- Scope guards

TBusyScope::TBusyScope() {
  if (MainWin)
    MainWin->ShowBusyCursor();
}

TBusyScope::~TBusyScope() {
  if (MainWin)
    MainWin->HideBusyCursor();
}

TPaintLock::TPaintLock(TImgView &View) : FView(View) {
  FView.LockUpdate();
}

TPaintLock::~TPaintLock() {
  FView.UnlockUpdate();
}

TGaugeScope::TGaugeScope(TImgView &View, QProgressBar *Gauge) : FView(View), FGauge(Gauge) {
  // The old handler is read before it is replaced, so nested scopes unwind in reverse order, each
  // putting back what it found.
  FOld = FView.Proc()->OnProgress;
  if (FGauge) {
    FGauge->setValue(0);
    FGauge->show();
  }
  // The handler lets waiting messages run, and one of them may delete the gauge. The guarded
  // pointer then reads null and the step is skipped.
  QPointer<QProgressBar> G = FGauge;
  FView.Proc()->OnProgress = [G](QObject *, int Percent) {
    if (G)
      G->setValue(Percent);
    KeepMessageQueueAlive();
  };
}

TGaugeScope::~TGaugeScope() {
  FView.Proc()->OnProgress = FOld;
  if (FGauge)
    FGauge->hide();
}

// The colour is read at construction, so the scope has to be opened before the background is
// changed.
TBackgroundScope::TBackgroundScope(TImgView &View) : FView(View), FOld(View.Proc()->ReadBackground()) {}

TBackgroundScope::~TBackgroundScope() {
  FView.Proc()->AssignBackground(FOld);
}

// ---- Pairs

int TSliderPair::Value() const {
  return Slider->value();
}

double TSliderPair::EditValue() const {
  return Edit->value();
}

// ---- TEditDialog

TEditDialog::TEditDialog(TAppServices &App, QWidget *Owner)
    : QDialog(Owner), FApp(App), FDocument(App.Viewer()) {
  SliderTimer = new QTimer(this);
  SliderTimer->setSingleShot(true);
  connect(SliderTimer, &QTimer::timeout, this, [this] { SliderTimerTimer(); });
  // The filter sits on the application, not on the dialog, because eventFilter must also see
  // events sent to child controls and to the viewer, which is outside this dialog.
  qApp->installEventFilter(this);
}

TEditDialog::~TEditDialog() {
  // The derived part of the dialog is already destroyed here. The filter goes first, and the
  // callback is cleared so that ending a hold restores the viewer without calling into that part.
  qApp->removeEventFilter(this);
  FClosed = true;
  OnViewerHoldEnd = nullptr;
  EndViewerHold();
}

TImgView &TEditDialog::Viewer() const {
  return FDocument.GetImg();
}

QSize TEditDialog::OriginalImageSize() const {
  if (FDocument.GetReducedFromWidth() >= 1 && FDocument.GetReducedFromHeight() >= 1)
    return QSize(FDocument.GetReducedFromWidth(), FDocument.GetReducedFromHeight());
  TPxBitmap *B = Viewer().PxBitmap();
  return QSize(B->GetWidth(), B->GetHeight());
}

QString TEditDialog::Msg(int Number) const {
  // Numbers count from 1: Msg(1) is Texts[0]. A number out of range gives an empty string.
  return Number >= 1 && Number <= Texts.size() ? Texts[Number - 1] : QString();
}

// 4000 x 3000 into 800 x 800: 3000 * 800 is below 4000 * 800, so the width decides and the result
// is 800 x 600. 3000 x 4000 gives 600 x 800. A strip of 5000 x 2 in 500 x 500 would round to
// height 0, which the lower limit raises to 1. A client without area gives the source size back,
// as does a source that fits.
QSize TEditDialog::FitSize(int SourceW, int SourceH, int ClientW, int ClientH) {
  if (ClientW < 1 || ClientH < 1 || (ClientW >= SourceW && ClientH >= SourceH))
    return {SourceW, SourceH};
  // Source height x view width below source width x view height: the width decides.
  if (double(SourceH) * ClientW < double(SourceW) * ClientH)
    return {ClientW, std::max(1, int(std::nearbyint(double(SourceH) * ClientW / SourceW)))};
  return {std::max(1, int(std::nearbyint(double(SourceW) * ClientH / SourceH))), ClientH};
}

bool TEditDialog::FillPreview(TImgView &Preview, bool FullSize) {
  TImgView &V = Viewer();
  if (V.IsEmpty())
    return false;
  TPaintLock Lock(Preview);
  std::unique_ptr<TPxBitmap> Box = SelectionBoxBitmap(*V.Proc());
  TPxBitmap *Source = Box ? Box.get() : V.PxBitmap();
  const QSize Size = FullSize ? QSize(Source->GetWidth(), Source->GetHeight())
                              : FitSize(Source->GetWidth(), Source->GetHeight(), Preview.ClientWidth(),
                                        Preview.ClientHeight());
  if (Size == QSize(Source->GetWidth(), Source->GetHeight())) {
    Preview.PxBitmap()->Assign(Source);
  } else if (Box) {
    // The box is a bare bitmap without an engine, so it is copied into the preview at full size
    // and reduced there by the preview's engine. The branch below needs no such copy: the viewer's
    // engine writes the reduced image straight into the preview.
    Preview.PxBitmap()->Assign(Box.get());
    TNoAutoUndo NoUndo(Preview.Proc());
    Preview.Proc()->Resample(Size.width(), Size.height(), rfFastLinear);
  } else {
    TNoAutoUndo NoUndo(V.Proc());
    V.Proc()->ResampleTo(Preview.PxBitmap(), Size.width(), Size.height(), rfFastLinear);
  }
  Preview.Update();
  // Only after the reduction, so that the undo entry has the preview's size and each recompute
  // starts from the small image.
  KeepUnprocessed(Preview);
  FPreviewCurrent = false;
  return true;
}

// The old entries are cleared before the current image is saved, which makes it the only one.
// Automatic undo has to stay off: with a limit of 1, an entry recorded by a chain operation would
// compete with the unprocessed image.
void TEditDialog::KeepUnprocessed(TImgView &Preview) {
  TImgProc *P = Preview.Proc();
  P->SetUndoLocation(pxInMemory);
  P->SetAutoUndo(false);
  P->SetUndoLimit(1);
  P->ClearUndo();
  P->ClearRedo();
  P->SaveUndo(1);
}

void TEditDialog::RestoreUnprocessed(TImgView &Preview) {
  Preview.Proc()->Undo();
}

void TEditDialog::SetUpPreviewView(TImgView *View, TColor Background) {
  View->SetBackground(Background);
  View->SetZoomFilter(rfFastLinear);
  View->SetScrollBars(ivsbNone);
  View->SetMouseInteract(miScroll);
  View->SetEnableAlphaChannel(true);
  View->setFrameShape(QFrame::NoFrame);
  View->OnMouseEnter = [View](QObject *) { View->setFocus(); };
  // The cursor changes only while no mouse button is down, so a drag keeps its own. The margin of
  // 2 absorbs small zoom differences: with an open zoom of 40, a zoom of 42 still gives cursor 0
  // and 43 gives 1225.
  View->OnMouseMove = [this, View](QObject *, TShiftState, int, int) {
    if (QApplication::mouseButtons() == Qt::NoButton)
      View->SetCursorNumber(FDocument.GetOpenZoom(View) + 2 < View->Zoom() ? 1225 : 0);
  };
}

bool TEditDialog::ScrollPreviewKey(TImgView &View, int Key) {
  switch (Key) {
  case VK_PRIOR: View.SetViewY(View.ViewY() - 500); return true;
  case VK_NEXT: View.SetViewY(View.ViewY() + 500); return true;
  case VK_UP: View.SetViewY(View.ViewY() - 60); return true;
  case VK_DOWN: View.SetViewY(View.ViewY() + 60); return true;
  case VK_LEFT: View.SetViewX(View.ViewX() - 60); return true;
  case VK_RIGHT: View.SetViewX(View.ViewX() + 60); return true;
  default: return false;
  }
}

bool TEditDialog::Recompute() {
  if (!PreviewView)
    return false;
  // Cleared first and set only after the chain has returned, so an exception at any step leaves
  // the preview marked as out of date.
  FPreviewCurrent = false;
  try {
    // Without the lock the unprocessed image could flash up between the restore and the end of the
    // chain.
    TPaintLock Lock(*PreviewView);
    RestoreUnprocessed(*PreviewView);
    ApplyChain(*PreviewView, false);
    FPreviewCurrent = true;
  } catch (...) {
    // Drops a half-applied chain. This restore may raise as well, and no exception may escape,
    // since the timer calls this from Qt's event loop.
    try {
      RestoreUnprocessed(*PreviewView);
    } catch (...) {
    }
  }
  return FPreviewCurrent;
}

// ---- Pairs

TSliderPair &TEditDialog::AddPair(QGridLayout *Grid, int Row, const QString &Caption, const QString &Name,
                                  const QString &SliderName, const QString &EditName, const QString &ResetName,
                                  int Min, int Max, int PageStep, int Neutral, double Scale, int Decimals) {
  // The pair lives on the heap, so the pointer captured by the connections below stays valid when
  // Pairs grows and moves its elements.
  auto P = std::make_unique<TSliderPair>();
  TSliderPair *Pair = P.get();
  Pair->Neutral = Neutral;
  Pair->Scale = Scale;
  Pair->Label = new QLabel(Caption, this);
  Pair->Label->setObjectName(Name);
  Pair->Slider = new TSkinSlider(this);
  Pair->Slider->setObjectName(SliderName);
  Pair->Slider->setRange(Min, Max);
  Pair->Slider->setPageStep(PageStep);
  Pair->Slider->setSingleStep(1);
  Pair->Slider->setValue(Neutral);
  Pair->Slider->setMinimumWidth(95);
  Pair->Edit = new TClampSpinEdit(this);
  Pair->Edit->setObjectName(EditName);
  Pair->Edit->setDecimals(Decimals);
  // The edit works in slider units divided by Scale: a slider from -50 to 50 with Scale 10 gives
  // an edit from -5 to 5, and one decimal gives a step of 0.1.
  Pair->Edit->setRange(Min / Scale, Max / Scale);
  Pair->Edit->setSingleStep(Decimals > 0 ? std::pow(10.0, -Decimals) : 1);
  Pair->Edit->setValue(Neutral / Scale);
  Pair->Edit->setMinimumWidth(70);
  // A typed number is reported when the entry is finished, not after each digit, so half-typed
  // values do not reach the slider.
  Pair->Edit->setKeyboardTracking(false);
  Pair->Reset = new QToolButton(this);
  Pair->Reset->setObjectName(ResetName);
  Pair->Reset->setText(QStringLiteral("x"));
  Pair->Reset->setFixedSize(20, 20);
  // Its room stays when hidden, so that the controls do not move when it appears.
  QSizePolicy Keep = Pair->Reset->sizePolicy();
  Keep.setRetainSizeWhenHidden(true);
  Pair->Reset->setSizePolicy(Keep);
  Pair->Reset->setVisible(false);
  // The pair is not in the list yet, so size + 1 is its position counted from 1.
  Pair->Reset->setProperty("Tag", int(Pairs.size()) + 1);
  Pair->Label->setBuddy(Pair->Edit);
  if (Grid) {
    Grid->addWidget(Pair->Label, Row, 0);
    Grid->addWidget(Pair->Slider, Row, 1);
    Grid->addWidget(Pair->Edit, Row, 2);
    Grid->addWidget(Pair->Reset, Row, 3);
  }
  // Connected after the starting values were set, so building a pair does not start the timer.
  connect(Pair->Slider, &QSlider::valueChanged, this, [this, Pair](int V) {
    // The slider's rounded value into the edit when they differ, then the timer again.
    if (std::nearbyint(Pair->Edit->value() * Pair->Scale) != V) {
      // The blocker stops the edit from answering back to the slider. Comparing rounded values
      // keeps finer input: with Scale 10 and two decimals, a typed 1.26 moves the slider to 13,
      // 12.6 also rounds to 13, and the edit stays at 1.26.
      const QSignalBlocker B(Pair->Edit);
      Pair->Edit->setValue(V / Pair->Scale);
    }
    Pair->Reset->setVisible(V != Pair->Neutral);
    ValuesChanged();
    PairChanged(*Pair);
  });
  connect(Pair->Edit, &QDoubleSpinBox::valueChanged, this, [Pair](double V) {
    const int S = int(std::nearbyint(V * Pair->Scale));
    Pair->Reset->setVisible(S != Pair->Neutral);
    if (S != Pair->Slider->value())
      Pair->Slider->setValue(S);
  });
  // Goes through the slider, whose handler then updates the edit, hides this button and reports
  // the change.
  connect(Pair->Reset, &QToolButton::clicked, this, [this, Pair] { SetPairValue(*Pair, Pair->Neutral); });
  Pairs.push_back(std::move(P));
  return *Pair;
}

void TEditDialog::SetPairValue(TSliderPair &Pair, int SliderValue) {
  Pair.Slider->setValue(SliderValue);
}

void TEditDialog::ResetAllPairs() {
  for (auto &P : Pairs) {
    // With signals blocked the handlers do not run, so no recompute is scheduled per pair, but the
    // edit and the reset button have to be set by hand here.
    const QSignalBlocker B(P->Slider), E(P->Edit);
    P->Slider->setValue(P->Neutral);
    P->Edit->setValue(P->Neutral / P->Scale);
    P->Reset->setVisible(false);
  }
  SliderTimer->stop();
  if (PreviewView) {
    try {
      RestoreUnprocessed(*PreviewView);
      // At neutral values the unprocessed image itself counts as the result, so the chain is not
      // run.
      FPreviewCurrent = true;
    } catch (...) {
      FPreviewCurrent = false;
    }
  }
}

bool TEditDialog::SliderTimerPending() const {
  return SliderTimer->isActive();
}

void TEditDialog::RestartSliderTimer(int Delay) {
  // Each call starts the wait anew, so quick slider moves end in one recompute after the last of
  // them. A negative Delay means SliderDelay.
  SliderTimer->stop();
  SliderTimer->start(Delay >= 0 ? Delay : SliderDelay);
}

void TEditDialog::SliderTimerTimer() {
  SliderTimer->stop();
  // During a comparison the finished result waits in redo; recomputing now would disturb the swap
  // that BntPreviewUp completes.
  if (FComparing)
    return;
  TBusyScope Busy;
  Recompute();
}

void TEditDialog::ValuesChanged() {
  FPreviewCurrent = false;
}

void TEditDialog::PairChanged(TSliderPair &Pair) {
  Q_UNUSED(Pair);
  RestartSliderTimer();
}

// ---- Comparison button

void TEditDialog::BntPreviewDown() {
  if (!PreviewView || FComparing)
    return;
  try {
    // A change still waiting for the timer is computed now, so that the result parked below
    // belongs to the current values.
    if (SliderTimerPending()) {
      SliderTimer->stop();
      Recompute();
    }
    SliderTimer->stop();
    FComparing = true;
    TPaintLock Lock(*PreviewView);
    // The result must be in redo before the undo replaces it on screen. BntPreviewUp then fetches
    // it back without running the chain again.
    PreviewView->Proc()->ClearRedo();
    PreviewView->Proc()->SaveRedo(1);
    RestoreUnprocessed(*PreviewView);
  } catch (...) {
  }
  PreviewView->Invalidate();
}

void TEditDialog::BntPreviewUp() {
  if (!PreviewView || !FComparing)
    return;
  SliderTimer->stop();
  // Cleared before the swap back, so that the timer works again even if Redo raises.
  FComparing = false;
  try {
    TPaintLock Lock(*PreviewView);
    PreviewView->Proc()->Redo();
    PreviewView->Proc()->ClearRedo();
  } catch (...) {
    FPreviewCurrent = false;
  }
  PreviewView->Invalidate();
}

void TEditDialog::ViewerChanged(bool SizeChanged, bool Refit) {
  try {
    FDocument.UpdateMagnifierSource(true);
    if (SizeChanged) {
      FDocument.UpdateImageSizeInfo();
      if (Refit)
        FDocument.ZoomBestFit(true);
    }
    FDocument.UpdateUndoRedoCommands();
  } catch (...) {
  }
}

bool TEditDialog::ViewerAtFit() const {
  // Less than one unit of zoom apart counts as fitted: 49.5 against 50 does, 51 against 50 does
  // not.
  return std::abs(FDocument.GetOpenZoom(&Viewer()) - Viewer().Zoom()) < 1;
}

void TEditDialog::ShowBottomRightAt100(TImgView &View) {
  View.SetZoomDirect(100);
  View.SetViewXY(View.PxBitmap()->GetWidth() - 1, View.PxBitmap()->GetHeight() - 1);
}

void TEditDialog::ForegroundIfFullScreen() {
  if (FDocument.IsFullScreen() && MainWin)
    ForceForegroundWindow(MainWin);
}

// ---- Holding a result in the viewer

void TEditDialog::KeepPlaceForHold() {
  FHeldGeometry = geometry();
}

void TEditDialog::BeginViewerHold(const std::function<void(TImgView &)> &Apply, int Tag) {
  if (ViewerHoldActive())
    return;
  TImgView &V = Viewer();
  if (V.IsEmpty())
    return;
  // Held in a local until the whole state is saved. FHeldOriginal is what marks a hold as active,
  // so an exception while copying leaves no half-started hold behind.
  auto Original = std::make_unique<TPxBitmap>();
  Original->SetLocation(pxInMemory);
  Original->Assign(V.PxBitmap());
  FHeldTag = V.Tag;
  FHeldZoom = V.Zoom();
  FHeldViewX = V.ViewX();
  FHeldViewY = V.ViewY();
  FHeldAutoUndo = V.Proc()->AutoUndo();
  FHeldSelection.reset();
  if (V.Selected()) {
    FHeldSelection = std::make_unique<TMemoryStream>();
    V.SaveSelectionToStream(FHeldSelection.get());
  }
  FHeldOriginal = std::move(Original);
  try {
    TPaintLock Lock(V);
    TNoAutoUndo NoUndo(V.Proc());
    Apply(V);
    V.Tag = Tag;
    FDocument.ZoomBestFit(true);
  } catch (...) {
    EndViewerHold();
    return;
  }
  V.Invalidate();
  // Out of sight, not hidden: hiding a modal dialog ends its modal loop. The window stays where
  // it is with no frame and an empty shape, so the pointer stays with the pressed button of this
  // dialog and its release arrives here: a grab by the viewer, which the modal dialog blocks,
  // would lose it. (A window manager keeps part of a window moved off screen in view.)
  if (QWindow *W = windowHandle()) {
    FHeldFlags = W->flags();
    W->setFlags(*FHeldFlags | Qt::FramelessWindowHint);
  }
  // The region is one pixel outside the window, so nothing of the dialog shows. A truly empty
  // region would not do, as Qt takes it as removing the mask.
  setMask(QRegion(-1, -1, 1, 1));
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void TEditDialog::EndViewerHold() {
  if (!FHeldOriginal)
    return;
  // Moving the copy out ends the hold at once: an event arriving during the restore, or a second
  // call from done or the destructor, finds nothing to do.
  std::unique_ptr<TPxBitmap> Original = std::move(FHeldOriginal);
  TImgView &V = Viewer();
  QGuiApplication::restoreOverrideCursor();
  try {
    TPaintLock Lock(V);
    V.Tag = FHeldTag;
    V.PxBitmap()->Assign(Original.get());
    V.Proc()->SetAutoUndo(FHeldAutoUndo);
    V.Update();
    // The selection was saved against the original image, so it is loaded only once that image is
    // back.
    if (FHeldSelection) {
      FHeldSelection->SetPosition(0);
      V.LoadSelectionFromStream(FHeldSelection.get());
      FHeldSelection.reset();
    }
    // Fit first, then the saved zoom if it differs, and the scroll position last, because it was
    // read at that zoom.
    FDocument.ZoomBestFit(true);
    if (V.Zoom() != FHeldZoom)
      V.SetZoomDirect(FHeldZoom);
    V.SetViewXY(FHeldViewX, FHeldViewY);
  } catch (...) {
  }
  V.Invalidate();
  // While the dialog is closing, the viewer is still restored but the callback is skipped.
  if (!FClosed) {
    if (OnViewerHoldEnd)
      OnViewerHoldEnd();
  }
  // The progress shown for the hold grew the dialog: its size and place as before, once the
  // layout has let go of the progress's room.
  if (layout())
    layout()->activate();
  clearMask();
  if (QWindow *W = windowHandle(); W && FHeldFlags)
    W->setFlags(*FHeldFlags);
  FHeldFlags.reset();
  // The kept place is used up here, so a later hold that did not call KeepPlaceForHold cannot
  // bring back an old one.
  if (FHeldGeometry.isValid())
    setGeometry(std::exchange(FHeldGeometry, QRect()));
}

QGridLayout *TEditDialog::BeforeAfterLayout(TImgView *Before, TImgView *After) {
  auto *Views = new QGridLayout;
  Views->setHorizontalSpacing(10);
  // Named, so that a language file can translate them.
  for (const auto &[Name, Text, Column] :
       {std::tuple("LabelBefore", "Before", 0), std::tuple("LabelAfter", "After", 1)}) {
    auto *Caption = new QLabel(QString::fromLatin1(Text), this);
    Caption->setObjectName(QString::fromLatin1(Name));
    Views->addWidget(Caption, 0, Column);
  }
  Views->addWidget(Before, 1, 0);
  Views->addWidget(After, 1, 1);
  return Views;
}

void TEditDialog::LayOutBeforeAfter(QLayout *Views, QLayout *Controls, std::initializer_list<QWidget *> Lead,
                                    std::initializer_list<QWidget *> Buttons) {
  auto *Bottom = new QHBoxLayout;
  for (QWidget *W : Lead)
    Bottom->addWidget(W);
  // PBar has to be set before this call. The stretch after it takes the free room while the gauge
  // is hidden, which keeps the buttons on the right.
  Bottom->addWidget(PBar, 1);
  Bottom->addStretch();
  for (QWidget *W : Buttons)
    Bottom->addWidget(W);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(10);
  L->addLayout(Views, 1);
  L->addLayout(Controls);
  L->addLayout(Bottom);
}

bool TEditDialog::PickColor(TColorPanel *Panel) {
  QColor C = ToQColor(Panel->Color());
  if (!ExecuteColorDialog(C, QString(), this))
    return false;
  // Runs only after a colour was chosen; on cancel the panel keeps its colour. Just red, green and
  // blue are carried over.
  Panel->SetColor(RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())));
  return true;
}

// ---- Placement

QRect TEditDialog::MonitorRect() const {
  // The position comes from the main window's screen, else from the primary screen, else it is the
  // origin; the size comes from the application.
  const QWidget *Main = FApp.OwnerWindow();
  const QScreen *Screen = Main && Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
  const QPoint TopLeft = Screen ? Screen->geometry().topLeft() : QPoint();
  return QRect(TopLeft, FApp.MonitorSize());
}

void TEditDialog::PlaceOnMonitor() {
  setWindowFlag(Qt::FramelessWindowHint, true);
  setGeometry(MonitorRect());
}

void TEditDialog::ShowOnMonitor(bool Shown, const std::function<void()> &FormShow, QWidget *Panel) {
  if (!Shown) {
    // Placed first, so that FormShow already finds the dialog at its monitor size.
    PlaceOnMonitor();
    FormShow();
  }
  try {
    FDocument.ShowProcessingPanel(false);
    if (Panel)
      Panel->repaint();
    ForceForegroundWindow(this);
  } catch (...) {
  }
}

// ---- Closing and keys

void TEditDialog::done(int Result) {
  // Setting the flag first makes the settings store once even if done runs again, and keeps
  // EndViewerHold from calling back. The hold ends before closing so that the viewer has its own
  // image again, and a failure in StoreSettings does not stop the dialog from closing.
  if (!FClosed) {
    FClosed = true;
    EndViewerHold();
    SliderTimer->stop();
    try {
      StoreSettings();
    } catch (...) {
    }
  }
  QDialog::done(Result);
}

bool TEditDialog::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  Q_UNUSED(Modifiers);
  if (Key == Qt::Key_Escape) {
    reject();
    // True makes eventFilter swallow the key, so the focused control does not get it too.
    return true;
  }
  return false;
}

bool TEditDialog::eventFilter(QObject *Watched, QEvent *Event) {
  const QEvent::Type T = Event->type();
  // A held result ends however the hold ends: release, focus loss, deactivation, Escape.
  if (ViewerHoldActive()) {
    const bool Escape = T == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape;
    if (T == QEvent::MouseButtonRelease || T == QEvent::ApplicationDeactivate ||
        (T == QEvent::FocusOut && Watched == &Viewer()) || Escape) {
      EndViewerHold();
      // Escape closes every dialog, holding or not.
      if (Escape) {
        reject();
        return true;
      }
    }
    // The event is passed on even when it ended the hold: the pressed button still needs its
    // release to come up again.
    return false;
  }
  if (T == QEvent::KeyPress && isVisible()) {
    auto *W = qobject_cast<QWidget *>(Watched);
    // For the dialog itself both sides of the comparison are true, for a control inside it both
    // are false. A child that is a window of its own, such as an open popup, does not match and
    // keeps its keys.
    if (W && (W == this || isAncestorOf(W)) && W->isWindow() == (W == this)) {
      auto *K = static_cast<QKeyEvent *>(Event);
      // Spin boxes keep their keys for typing and stepping; only Escape is taken from them.
      if (K->key() == Qt::Key_Escape || !qobject_cast<QAbstractSpinBox *>(W))
        return FormKeyDown(K->key(), K->modifiers());
    }
  }
  return false;
}
