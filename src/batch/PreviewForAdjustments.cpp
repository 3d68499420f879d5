/*
 * Shows a picture from the batch input list, lets the user tune the adjustments against it and
 * hands the values back to the options window on closing. FormShow picks and loads the picture,
 * then copies the options into the edit boxes, whose change signals move the sliders. Each change
 * restarts a short timer that rebuilds the small After view from the small Before view. The big
 * view is adjusted only while the preview button is held, with the last result cached under the
 * values that produced it. done() writes the values back before the dialog finishes.
 */
#include "PreviewForAdjustments.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/MainWin.h"
#include "settings/OptionsInfo.h"
#include "settings/ProgramSettings.h"
#include "batch/AOPreview.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchPageWidgets_p.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile_p.h"
#include "batch/InputListModel.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/WindowPlacement.h"
#include "platform/base/TextFormat.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/ZoomLadder.h"

using namespace batchpage;

namespace {

// One adjustment. The row order is a contract: the slider, edit and reset button arrays,
// TKey::Values and the value lists in FormShow, ApplyAdjustments and FormClose are all indexed by
// it, so a new or moved row must be changed in each of them. Neutral is the slider value at which
// the adjustment counts as off; it is 0 except for gamma, where 100 means 1.00.
struct TAdjustRow {
  const char *Name, *Caption;
  int Min, Max, Page, Neutral;
};
// Slider ranges; gamma's slider is gamma x 100.
const TAdjustRow Rows[TPreviewForAdjustments::AdjustCount] = {
    {"Bright", "Brightness:", -255, 255, 51, 0},  {"Contrast", "Contrast:", -100, 100, 20, 0},
    {"Gamma", "Gamma:", 10, 1000, 100, 100},       {"Hue", "Hue:", -100, 100, 36, 0},
    {"Saturation", "Saturation:", -100, 100, 20, 0}, {"Lightness", "Lightness:", -100, 100, 20, 0},
    {"Red", "Red:", -255, 255, 36, 0},             {"Green", "Green:", -255, 255, 20, 0},
    {"Blue", "Blue:", -255, 255, 20, 0},           {"Sharpen", "Sharpen:", -20, 20, 20, 0}};

// Reaches the convert page through the options window's parent. The result is null when there is
// no options window or its parent is not a TBatchConvert, so callers test it before use.
TBatchConvertTab *ConvertPage(TAdvancedOptionsWindow *W) {
  auto *Batch = W ? qobject_cast<TBatchConvert *>(W->parentWidget()) : nullptr;
  return Batch ? Batch->ConvertTab : nullptr;
}

// Sleeps on the calling thread; called from the button handler, it holds up the whole GUI for that
// time.
void Pause(int Ms) {
  QThread::msleep(unsigned(Ms));
}

} // namespace

// Controls are built first, because the sizing and centring below act on the finished dialog.
TPreviewForAdjustments::TPreviewForAdjustments(TAdvancedOptionsWindow *OptionsWindow)
    : QDialog(OptionsWindow), FOptionsWindow(OptionsWindow) {
  setObjectName(QStringLiteral("PreviewForAdjustments"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);
  BuildControls();
  const QScreen *Screen = MainFormScreen();
  // Without a screen the size falls back to 1280 x 960, which gives a restored size of 960 x 720.
  const QSize Monitor = Screen ? Screen->availableGeometry().size() : QSize(1280, 960);
  // Three quarters of the monitor is the size it is restored to; it opens maximised.
  resize(int(std::nearbyint(Monitor.width() * 0.75)), int(std::nearbyint(Monitor.height() * 0.75)));
  CenterWindowOnMainMonitor(this);
  setWindowState(windowState() | Qt::WindowMaximized);
}

TPreviewForAdjustments::~TPreviewForAdjustments() = default;

// Creates the widgets, wires their signals and lays them out. Values are set before the matching
// signals are connected, so no handler runs while the slider and edit arrays are still partly
// filled.
void TPreviewForAdjustments::BuildControls() {
  Img = new TImgView(this);
  Img->setObjectName(QStringLiteral("Img"));
  Img->SetBackground(TColor(0xC8C8C8));
  Img->SetMouseInteract(miScroll);
  // The filter gives the view keyboard focus when the mouse enters it, so the keys in ImgKey work
  // without a click.
  Img->installEventFilter(this);
  Img1 = new TImgView(this);
  Img2 = new TImgView(this);
  Img1->setObjectName(QStringLiteral("Img1"));
  Img2->setObjectName(QStringLiteral("Img2"));
  for (TImgView *V : {Img1, Img2}) {
    V->SetScrollBars(ivsbNone);
    // LoadPreviewImage scales the Before picture to this fixed size.
    V->setFixedSize(200, 150);
  }
  TreeView = new QTreeView(this);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The tree shares the convert page's model but has a selection of its own. selectionModel()
  // exists only once a model is set, so the connect must follow setModel, and without a convert
  // page the tree stays empty.
  if (TBatchConvertTab *Tab = ConvertPage(FOptionsWindow)) {
    TreeView->setModel(Tab->InputList);
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeViewChange(); });
  }
  ImagePreview = std::make_unique<TPxBitmap>();
  StatusText1 = Label(this, "StatusText1", "");
  StatusText2 = Label(this, "StatusText2", "");
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  PBar->setMaximumWidth(160);
  PBar->hide();
  SliderTimer = new QTimer(this);
  // Restarting a running single-shot timer discards its earlier deadline, so a quick run of slider
  // moves costs one refresh, 10 ms after the last of them.
  SliderTimer->setSingleShot(true);
  SliderTimer->setInterval(10);
  connect(SliderTimer, &QTimer::timeout, this, [this] { SliderTimerTimer(); });

  auto *Controls = new QWidget(this);
  auto *Grid = new QGridLayout(Controls);
  Grid->setHorizontalSpacing(6);
  Grid->setVerticalSpacing(4);
  for (int I = 0; I < AdjustCount; ++I) {
    const TAdjustRow &R = Rows[I];
    auto *S = new QSlider(Qt::Horizontal, Controls);
    S->setObjectName(QString::fromLatin1(R.Name) + QStringLiteral("Slide"));
    // The range has to come before the value: a new QSlider spans 0 to 99 and would clamp gamma's
    // neutral 100 to 99.
    S->setRange(R.Min, R.Max);
    S->setPageStep(R.Page);
    S->setValue(R.Neutral);
    S->setMinimumWidth(160);
    S->installEventFilter(this);
    Slides[size_t(I)] = S;
    // Gamma is the one row with a fractional box; its 0.1 to 10 matches the slider's 10 to 1000.
    // The integer boxes need no start value, since they begin at 0, which is their neutral.
    if (I == 2) {
      auto *E = new QDoubleSpinBox(Controls);
      E->setRange(0.1, 10);
      E->setSingleStep(0.01);
      E->setDecimals(2);
      E->setValue(1);
      Edits[size_t(I)] = E;
      connect(E, &QDoubleSpinBox::valueChanged, this, [this, I] { EditChange(I); });
    } else {
      auto *E = new QSpinBox(Controls);
      E->setRange(R.Min, R.Max);
      Edits[size_t(I)] = E;
      connect(E, &QSpinBox::valueChanged, this, [this, I] { EditChange(I); });
    }
    Edits[size_t(I)]->setObjectName(QString::fromLatin1(R.Name) + QStringLiteral("Edit"));
    Edits[size_t(I)]->setMinimumWidth(70);
    auto *X = Button(Controls, "", "x");
    X->setObjectName(QStringLiteral("R%1").arg(I + 1));
    X->setFixedWidth(24);
    // Hidden while the row is neutral; UpdateResetButtons shows it once the value differs.
    X->setVisible(false);
    ResetButtons[size_t(I)] = X;
    connect(S, &QSlider::valueChanged, this, [this, I] { SlideChange(I); });
    connect(X, &QPushButton::clicked, this, [this, I] { R1Click(I + 1); });
    Grid->addWidget(new QLabel(QString::fromLatin1(R.Caption), Controls), I, 0);
    Grid->addWidget(S, I, 1);
    Grid->addWidget(Edits[size_t(I)], I, 2);
    Grid->addWidget(X, I, 3);
  }
  ChkGrayScale = Check(Controls, "ChkGrayScale", "Gray");
  ChkNegative = Check(Controls, "ChkNegative", "Negative");
  ChkSepia = Check(Controls, "ChkSepia", "Sepia");
  auto *Ticks = new QHBoxLayout;
  for (QCheckBox *C : {ChkGrayScale, ChkNegative, ChkSepia}) {
    Ticks->addWidget(C);
    // The tick boxes have no paired edit, so they start the refresh timer directly instead of
    // going through SlideChange.
    connect(C, &QCheckBox::toggled, this, [this] { SliderTimer->start(); });
  }
  Ticks->addStretch(1);
  Grid->addLayout(Ticks, AdjustCount, 0, 1, 4);

  BntPreview = Button(this, "BntPreview", "Hold Down to Preview");
  skSkinButton2 = Button(this, "skSkinButton2", "Reset");
  skSkinButton1 = Button(this, "skSkinButton1", "Close");
  BntZI = Button(this, "BntZI", "Zoom In");
  BntZO = Button(this, "BntZO", "Zoom Out");
  BntFit = Button(this, "BntFit", "Fit");
  Bnt100 = Button(this, "Bnt100", "Actual Size");
  // Pressed and released are used rather than clicked, because the adjusted picture stays up only
  // while the button is down.
  connect(BntPreview, &QPushButton::pressed, this, [this] { BntPreviewMouseDown(); });
  connect(BntPreview, &QPushButton::released, this, [this] { BntPreviewMouseUp(); });
  connect(skSkinButton2, &QPushButton::clicked, this, [this] { ResetClick(); });
  connect(skSkinButton1, &QPushButton::clicked, this, [this] { accept(); });
  connect(BntZI, &QPushButton::clicked, this, [this] { ZoomInStep(Img); });
  connect(BntZO, &QPushButton::clicked, this, [this] { ZoomOutStep(Img); });
  connect(BntFit, &QPushButton::clicked, this, [this] {
    // FActualSize also decides how the next loaded picture opens: fitted when false, at 100 % when
    // true.
    FActualSize = false;
    FitPreview();
  });
  connect(Bnt100, &QPushButton::clicked, this, [this] {
    FActualSize = true;
    if (Img->Zoom() != 100)
      Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, 100);
  });
  // Runs on view changes, so the title's zoom figure and the cursor follow zooming from whichever
  // control caused it.
  Img->OnViewChange = [this](QObject *, int) { UpdateCaption(); };
  Img->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ZoomInStep(Img);
    Handled = true;
  };
  Img->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ZoomOutStep(Img);
    Handled = true;
  };
  // While this is set SetCursor leaves the cursor alone; the mouse-up handler clears it first and
  // then brings the cursor up to date.
  Img->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int, int) { FDragging = true; };
  Img->OnMouseUp = [this](QObject *, TMouseButton, TShiftState, int, int) {
    FDragging = false;
    SetCursor();
  };
  Img->OnKeyDown = [this](QObject *, int &Key, TShiftState) {
    ImgKey(Key);
    Key = 0;
  };

  // Left: the input list; right: the big view over the sliders with the small pair.
  auto *Left = new QWidget(this);
  auto *LeftL = new QVBoxLayout(Left);
  LeftL->setContentsMargins(0, 0, 0, 0);
  LeftL->addWidget(new QLabel(QStringLiteral("Input List:"), Left));
  LeftL->addWidget(TreeView, 1);
  auto *Right = new QWidget(this);
  auto *RightL = new QVBoxLayout(Right);
  RightL->setContentsMargins(0, 0, 0, 0);
  RightL->addWidget(Img, 1);
  auto *Lower = new QHBoxLayout;
  Lower->setSpacing(12);
  Lower->addWidget(Controls);
  auto *Pair = new QGridLayout;
  Pair->addWidget(new QLabel(QStringLiteral("Before"), Right), 0, 0, Qt::AlignHCenter);
  Pair->addWidget(new QLabel(QStringLiteral("After"), Right), 0, 1, Qt::AlignHCenter);
  Pair->addWidget(Img1, 1, 0);
  Pair->addWidget(Img2, 1, 1);
  Pair->addWidget(BntPreview, 2, 0, 1, 2);
  Pair->setRowStretch(3, 1);
  Lower->addLayout(Pair);
  Lower->addStretch(1);
  RightL->addLayout(Lower);
  auto *Split = new QSplitter(this);
  Split->addWidget(Left);
  Split->addWidget(Right);
  // Only the right pane has a stretch factor, so extra width goes to the picture and the list
  // keeps its size.
  Split->setStretchFactor(1, 1);
  Split->setSizes({220, 900});
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(skSkinButton2);
  Buttons->addStretch(1);
  for (QPushButton *B : {Bnt100, BntFit, BntZI, BntZO, skSkinButton1})
    Buttons->addWidget(B);
  auto *Status = new QHBoxLayout;
  Status->addWidget(StatusText1);
  Status->addSpacing(20);
  Status->addWidget(StatusText2, 1);
  Status->addWidget(PBar);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(10, 10, 10, 6);
  Main->addWidget(Split, 1);
  Main->addLayout(Buttons);
  Main->addLayout(Status);
}

// ---- Values

TPreviewForAdjustments::TKey TPreviewForAdjustments::CurrentKey() const {
  // Read from the sliders, not the edits, so gamma is already the integer x 100 and two keys can
  // be compared exactly.
  TKey K;
  for (int I = 0; I < AdjustCount; ++I)
    K.Values[size_t(I)] = Slides[size_t(I)]->value();
  K.Gray = ChkGrayScale->isChecked();
  K.Negative = ChkNegative->isChecked();
  K.Sepia = ChkSepia->isChecked();
  return K;
}

// True when applying the key would leave the picture as it is: each slider at its row's Neutral
// and no tick box set.
bool TPreviewForAdjustments::IsNeutral(const TKey &K) {
  for (int I = 0; I < AdjustCount; ++I)
    if (K.Values[size_t(I)] != Rows[I].Neutral)
      return false;
  return !K.Gray && !K.Negative && !K.Sepia;
}

// Returns the box's value in slider units. Gamma is rounded, not truncated: 0.29 * 100 comes out
// just below 29 in floating point, and a cut to 28 would make slider and edit disagree.
int TPreviewForAdjustments::EditValue(int Index) const {
  if (auto *D = qobject_cast<QDoubleSpinBox *>(Edits[size_t(Index)]))
    return int(std::lround(D->value() * 100));
  return static_cast<QSpinBox *>(Edits[size_t(Index)])->value();
}

// Takes slider units, so 220 sets the gamma box to 2.20. A real change fires valueChanged, and
// EditChange then moves the slider; setting the same value again does nothing.
void TPreviewForAdjustments::SetEditValue(int Index, int Value) {
  if (auto *D = qobject_cast<QDoubleSpinBox *>(Edits[size_t(Index)]))
    D->setValue(Value / 100.0);
  else
    static_cast<QSpinBox *>(Edits[size_t(Index)])->setValue(Value);
}

// Slider and edit update each other, and the comparison ends the loop. Dragging gamma to 150 sets
// the box to 1.50, EditChange finds both equal and stops, and the timer is started here.
void TPreviewForAdjustments::SlideChange(int Index) {
  if (EditValue(Index) != Slides[size_t(Index)]->value())
    SetEditValue(Index, Slides[size_t(Index)]->value());
  SliderTimer->start();
}

// Typing 1.50 moves the slider to 150, which enters SlideChange; the values already match there,
// so it only starts the timer.
void TPreviewForAdjustments::EditChange(int Index) {
  if (Slides[size_t(Index)]->value() != EditValue(Index))
    Slides[size_t(Index)]->setValue(EditValue(Index));
  UpdateResetButtons();
}

void TPreviewForAdjustments::UpdateResetButtons() {
  for (int I = 0; I < AdjustCount; ++I)
    ResetButtons[size_t(I)]->setVisible(EditValue(I) != Rows[I].Neutral);
}

// Goes through the edits, so sliders, reset buttons and the After view follow by signal. Rows
// already neutral emit nothing.
void TPreviewForAdjustments::ResetClick() {
  for (int I = 0; I < AdjustCount; ++I)
    SetEditValue(I, Rows[I].Neutral);
  for (QCheckBox *C : {ChkGrayScale, ChkNegative, ChkSepia})
    C->setChecked(false);
}

void TPreviewForAdjustments::R1Click(int Tag) {
  if (Tag >= 1 && Tag <= AdjustCount)
    SetEditValue(Tag - 1, Rows[Tag - 1].Neutral);
}

// ---- Showing and loading

void TPreviewForAdjustments::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TPreviewForAdjustments::FormShow() {
  // Drops the cached result, so the first press after showing computes afresh.
  FResultValid = false;
  FResultKey = {};
  TBatchConvertTab *Tab = ConvertPage(FOptionsWindow);
  if (Tab) {
    const QModelIndex Selected = Tab->TreeView->currentIndex();
    const TInputNode *N = Selected.isValid() ? Tab->InputList->Node(Selected) : nullptr;
    const bool Changed = Tab->InputList->ListChanged;
    // The flag is consumed here: a later showing reloads for a list change only if the list has
    // changed again.
    Tab->InputList->ListChanged = false;
    // If none of these holds, the picture already loaded is kept, which saves decoding it again.
    if (Changed || FResizeChanged || !N || FLoadedPath.isEmpty()) {
      // A selected folder cannot be previewed; the search below then takes the first entry that is
      // a file present on disk. If there is none, nothing is loaded.
      QModelIndex Pick = N && !N->Entry.IsFolder ? Selected : QModelIndex();
      if (!Pick.isValid())
        for (TInputNode *E : TAOPreview::ListEntries(Tab->InputList->Root()))
          if (!E->Entry.IsFolder && QFileInfo(E->Entry.Path).isFile()) {
            Pick = Tab->InputList->IndexOf(E);
            break;
          }
      if (Pick.isValid()) {
        // With signals on, setCurrentIndex would run TreeViewChange and the picture would be
        // loaded twice.
        const QSignalBlocker Block(TreeView->selectionModel());
        TreeView->selectionModel()->setCurrentIndex(Pick, QItemSelectionModel::ClearAndSelect);
        TreeView->scrollTo(Pick);
        if (const TInputNode *P = Tab->InputList->Node(Pick))
          LoadPreviewImage(P->Entry.Path);
      }
    }
  }
  // The options window's values into the sliders.
  if (FOptionsWindow) {
    const TAdvancedOptionsWindow &W = *FOptionsWindow;
    // In row order, with gamma brought to slider units. This runs after the load, which drew the
    // After view with the old slider values; any value that changes here starts the timer and so
    // redraws it.
    const int Values[AdjustCount] = {W.BrightEdit->value(),     W.ContrastEdit->value(),
                                     int(std::lround(W.GammaEdit->value() * 100)),
                                     W.HueEdit->value(),        W.SaturationEdit->value(),
                                     W.LightnessEdit->value(),  W.RedEdit->value(),
                                     W.GreenEdit->value(),      W.BlueEdit->value(),
                                     W.SharpEdit->value()};
    for (int I = 0; I < AdjustCount; ++I)
      SetEditValue(I, Values[I]);
    ChkGrayScale->setChecked(W.ChkGrayScale->isChecked());
    ChkNegative->setChecked(W.ChkNegative->isChecked());
    ChkSepia->setChecked(W.ChkSepia->isChecked());
  }
  FDragging = false;
}

void TPreviewForAdjustments::TreeViewChange() {
  TBatchConvertTab *Tab = ConvertPage(FOptionsWindow);
  const QModelIndex I = TreeView->currentIndex();
  const TInputNode *N = Tab && I.isValid() ? Tab->InputList->Node(I) : nullptr;
  // Folders and files no longer on disk leave the current picture in place.
  if (!N || N->Entry.IsFolder || !QFileInfo(N->Entry.Path).isFile())
    return;
  // Override cursors stack, so each set needs its restore. Exceptions from the load are caught
  // inside LoadPreviewImage, so the restore is reached.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LoadPreviewImage(N->Entry.Path);
  QApplication::restoreOverrideCursor();
}

// Loads Path into the big view, applies the batch resize if it is on, and derives from that the
// full-size Before copy and both small views.
void TPreviewForAdjustments::LoadPreviewImage(const QString &Path) {
  if (!QFileInfo(Path).isFile())
    return;
  FResizeChanged = false;
  FResultValid = false;
  TProgramSettings *S = MainWin ? MainWin->ProgramSettings() : nullptr;
  const int RawSize = S ? S->CanonRawViewSize : 0;
  // Changed for this load only. The old value goes back after the try block, and since the catch
  // swallows all exceptions, it does so after a failed load too.
  if (S)
    S->CanonRawViewSize = S->ProcessRaw;
  try {
    TBatchConvert *Batch = FOptionsWindow ? qobject_cast<TBatchConvert *>(FOptionsWindow->parentWidget()) : nullptr;
    if (TAppServices *App = Batch ? Batch->App() : nullptr)
      App->Viewer().LoadFileIntoView(Path, Img, 1);
    else
      Img->IO()->LoadFromFileAuto(Path);
    // Must be cleared before the resize, which fills it only under certain options; a leftover
    // copy would make the held preview show the previous picture.
    FPreResizeBitmap.reset();
    ApplyBatchResize(true);
    if (FActualSize)
      Img->SetZoom(100);
    else
      FitPreview();
    // Centres the view: a zoomed width of 3000 in a client width of 1000 starts at 1000. A picture
    // smaller than the view starts at 0.
    Img->SetViewXY(std::max(0, (Img->ZoomedWidth() - Img->ClientWidth()) / 2),
                   std::max(0, (Img->ZoomedHeight() - Img->ClientHeight()) / 2));
    // Taken after the resize and before any adjustment; releasing the preview button restores the
    // big view from it.
    FBeforeFull = std::make_unique<TPxBitmap>();
    FBeforeFull->Assign(Img->PxBitmap());
    // Before: resampled to the small view's width or height.
    TPxBitmap *B = Img->PxBitmap();
    // The side that is larger relative to the view fills it and the other follows the aspect
    // ratio. For 3000 x 1000 in 200 x 150, 15 is above 6.67, so the result is 200 x 67. The
    // minimum of 1 keeps very long, thin pictures from rounding to a zero side. Small pictures are
    // enlarged the same way.
    const int VW = Img1->width(), VH = Img1->height();
    int W = VW, H = VH;
    if (double(B->GetWidth()) / VW >= double(B->GetHeight()) / VH)
      H = std::max(1, int(std::lround(double(B->GetHeight()) * VW / B->GetWidth())));
    else
      W = std::max(1, int(std::lround(double(B->GetWidth()) * VH / B->GetHeight())));
    Img1->PxBitmap()->Assign(B);
    Img1->Proc()->Resample(W, H, rfFastLinear);
    Img1->Update();
    Img2->PxBitmap()->Assign(Img1->PxBitmap());
    ApplyAdjustments(Img2);
    StatusText1->setText(QStringLiteral("%1 x %2").arg(B->GetWidth()).arg(B->GetHeight()));
    StatusText2->setText(Path);
    // Set last, so it names a picture that got through all the steps above.
    FLoadedPath = Path;
  } catch (...) {
  }
  if (S)
    S->CanonRawViewSize = RawSize;
  Img->Update();
}

void TPreviewForAdjustments::ApplyBatchResize(bool KeepCopy) {
  // Does nothing unless the options window has resizing ticked.
  if (!FOptionsWindow || !FOptionsWindow->ChkApplyResize->isChecked())
    return;
  TOptionsInfo I;
  FOptionsWindow->StoreResizeControls(I);
  // At most one mode holds: pixels take precedence over percentage, and the based size counts only
  // when neither is chosen. A chosen mode with a size of 0 does not fall through to another; the
  // picture simply stays unresized.
  const bool Pixels = I.InPixel && I.resizeWidth > 0 && I.resizeHeight > 0;
  const bool Percent = !I.InPixel && I.InPercentage && I.ResizePercentage > 0;
  const bool Side = !I.InPixel && !I.InPercentage && I.BasedSize > 0;
  if (!Pixels && !Percent && !Side)
    return;
  // Keeps the unresized pixels when adjustments are to come before the resize, since the held
  // preview must then start from them.
  if (KeepCopy && FOptionsWindow->ChkAdjustBeforeResize->isChecked()) {
    FPreResizeBitmap = std::make_unique<TPxBitmap>();
    FPreResizeBitmap->Assign(Img->PxBitmap());
  }
  TConvertWork Work;
  Work.Bitmap()->Assign(Img->PxBitmap());
  ResizeImage(Work, I);
  Img->PxBitmap()->Assign(Work.Bitmap());
  Img->Update();
}

// Uses the view's bitmap as both input and output, so a second call would adjust the adjusted
// picture again. Callers put unadjusted pixels in the view first.
void TPreviewForAdjustments::ApplyAdjustments(TImgView *View) {
  const TKey K = CurrentKey();
  if (IsNeutral(K)) {
    View->Update();
    return;
  }
  TOptionsInfo I;
  I.brightness = K.Values[0];
  I.contrast = K.Values[1];
  // Back from slider units: 220 becomes 2.2.
  I.gamma = K.Values[2] / 100.0;
  I.hue = K.Values[3];
  I.saturation = K.Values[4];
  I.lightness = K.Values[5];
  I.red = K.Values[6];
  I.green = K.Values[7];
  I.blue = K.Values[8];
  I.Sharpen = K.Values[9];
  I.grayScale = K.Gray;
  I.Negative = K.Negative;
  I.Sepia = K.Sepia;
  TConvertWork Work;
  Work.Bitmap()->Assign(View->PxBitmap());
  AdjustImage(Work, I);
  View->PxBitmap()->Assign(Work.Bitmap());
  View->Update();
}

void TPreviewForAdjustments::SliderTimerTimer() {
  SliderTimer->stop();
  // Starts again from the unadjusted small picture, so successive slider moves do not add up.
  Img2->PxBitmap()->Assign(Img1->PxBitmap());
  ApplyAdjustments(Img2);
}

// ---- Held preview

void TPreviewForAdjustments::BntPreviewMouseDown() {
  // Nothing to show when all values are neutral or no picture has been loaded.
  const TKey K = CurrentKey();
  if (IsNeutral(K) || !FBeforeFull)
    return;
  PBar->setValue(0);
  PBar->show();
  // The same values on the same picture reuse the cached bitmap; loading a picture, showing the
  // dialog and closing it all clear FResultValid.
  if (FResultValid && FResultKey == K) {
    // The steps and pauses only let the bar be seen to move, as the copy itself is a single call.
    PBar->setValue(20);
    Pause(10);
    PBar->setValue(35);
    Img->PxBitmap()->Assign(ImagePreview.get());
    PBar->setValue(75);
    Pause(10);
    PBar->setValue(90);
    Img->Update();
  } else {
    // Holds back repainting, so the unresized and half-finished stages do not flash up.
    Img->LockUpdate();
    // With a kept copy the order is adjust, then resize; without one, the picture in the view has
    // already had its resize, if any, and is only adjusted.
    if (FPreResizeBitmap)
      Img->PxBitmap()->Assign(FPreResizeBitmap.get());
    ApplyAdjustments(Img);
    // Passes false because the view now holds adjusted pixels, which must not replace the kept
    // unadjusted copy.
    if (FPreResizeBitmap)
      ApplyBatchResize(false);
    ImagePreview->Assign(Img->PxBitmap());
    Img->UnlockUpdate();
    // Counts real computations; presses served from the cache do not raise it.
    ++FComputeCount;
    FResultValid = true;
    FResultKey = K;
  }
  PBar->setValue(100);
  Pause(10);
  PBar->hide();
  PBar->setValue(0);
}

void TPreviewForAdjustments::BntPreviewMouseUp() {
  // Puts the unadjusted picture back, which the next computed press relies on as its starting
  // point. After a neutral press this copies the same pixels again.
  if (FBeforeFull) {
    Img->PxBitmap()->Assign(FBeforeFull.get());
    Img->Update();
  }
}

// ---- Zoom

double TPreviewForAdjustments::FitZoom() const {
  // Prefers the viewer's own fit calculation; the code below is used when no application services
  // can be reached.
  TBatchConvert *Batch = FOptionsWindow ? qobject_cast<TBatchConvert *>(FOptionsWindow->parentWidget()) : nullptr;
  if (TAppServices *App = Batch ? Batch->App() : nullptr)
    return App->Viewer().GetPreviewFitZoom(Img);
  TPxBitmap *B = Img->PxBitmap();
  // Leaves 4 pixels free in each direction and never enlarges. A 1600 x 1200 picture in an 804 x
  // 604 client area gives min(600 / 1200, 800 / 1600) * 100 = 50.
  if (Img->IsEmpty() || (B->GetWidth() <= Img->ClientWidth() - 4 && B->GetHeight() <= Img->ClientHeight() - 4))
    return 100;
  return std::min(double(Img->ClientHeight() - 4) / B->GetHeight(), double(Img->ClientWidth() - 4) / B->GetWidth()) *
         100;
}

void TPreviewForAdjustments::SetCursor() {
  // The 2 points of slack absorb small differences around the fit: at a fit of 50, a zoom of 52
  // still gets cursor 0 and 53 gets 1225.
  if (!FDragging)
    Img->SetCursorNumber(FitZoom() + 2 >= Img->Zoom() ? 0 : 1225);
}

void TPreviewForAdjustments::FitPreview() {
  Img->SetZoom(FitZoom());
  SetCursor();
}

void TPreviewForAdjustments::ZoomInStep(TImgView *View) {
  // The fit zoom is handed to the ladder along with the current zoom. An unchanged result means
  // there is no further step, and the view is left alone; otherwise the zoom is anchored at the
  // view's centre.
  const double Z = zoomladder::NextZoomInLevel(FitZoom(), View->Zoom());
  if (Z != View->Zoom())
    View->ZoomAt(View->ClientWidth() / 2, View->ClientHeight() / 2, Z);
}

void TPreviewForAdjustments::ZoomOutStep(TImgView *View) {
  const double Z = zoomladder::NextZoomOutLevel(FitZoom(), View->Zoom());
  if (Z != View->Zoom())
    View->ZoomAt(View->ClientWidth() / 2, View->ClientHeight() / 2, Z);
}

// Goes to Z, or back to the fit if the view is already at Z, so pressing the same key twice
// returns. Going back also clears FActualSize, so the next picture opens fitted.
void TPreviewForAdjustments::ToggleZoom(double Z) {
  if (Img->Zoom() != Z)
    Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, Z);
  else {
    FActualSize = false;
    FitPreview();
  }
}

void TPreviewForAdjustments::UpdateCaption() {
  setWindowTitle(FillMessageArgs(QStringLiteral("Preview for Adjustments %1% %"),
                                 QString::number(std::lround(Img->Zoom()))));
  SetCursor();
}

void TPreviewForAdjustments::ImgKey(int Key) {
  switch (Key) {
  case 'A': ToggleZoom(100); return;
  case 'B':
  // Fits the picture but caps the zoom at 100, whatever fit the viewer reports.
  case VK_SPACE: Img->SetZoom(std::min(FitZoom(), 100.0)); return;
  case VK_OEM_PLUS:
  case VK_ADD: ZoomInStep(Img); return;
  case VK_OEM_MINUS:
  case VK_SUBTRACT: ZoomOutStep(Img); return;
  case VK_LEFT: Img->SetViewXY(Img->ViewX() - 100, Img->ViewY()); return;
  case VK_RIGHT: Img->SetViewXY(Img->ViewX() + 100, Img->ViewY()); return;
  case VK_UP: Img->SetViewXY(Img->ViewX(), Img->ViewY() - 100); return;
  case VK_DOWN: Img->SetViewXY(Img->ViewX(), Img->ViewY() + 100); return;
  case VK_PRIOR: Img->SetViewXY(Img->ViewX(), Img->ViewY() - 500); return;
  case VK_NEXT: Img->SetViewXY(Img->ViewX(), Img->ViewY() + 500); return;
  default: break;
  }
  // 0 acts like B, and 1 to 9 toggle 100 to 900 %: 3 goes to 300 and a second 3 back to the fit.
  // Negative results are ignored.
  if (const int Digit = DigitOfKey(Key); Digit == 0)
    Img->SetZoom(std::min(FitZoom(), 100.0));
  else if (Digit > 0)
    ToggleZoom(Digit * 100.0);
}

void TPreviewForAdjustments::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Escape is not an undo: reject() ends in done(), which writes the values back just as Close
    // does.
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

bool TPreviewForAdjustments::eventFilter(QObject *Watched, QEvent *Event) {
  // Focus follows the mouse over the big view and the sliders, so keys act on whatever is under
  // the pointer.
  if (Event->type() == QEvent::Enter)
    if (auto *W = qobject_cast<QWidget *>(Watched))
      W->setFocus();
  if (Event->type() == QEvent::Wheel)
    for (int I = 0; I < AdjustCount; ++I)
      if (Watched == Slides[size_t(I)]) {
        // Down +1, up -1.
        const auto *Wheel = static_cast<QWheelEvent *>(Event);
        // One unit per wheel event, whatever the page step; setValue clamps at the ends of the
        // range. Returning true keeps QSlider from adding its own wheel step.
        Slides[size_t(I)]->setValue(Slides[size_t(I)]->value() + (Wheel->angleDelta().y() < 0 ? 1 : -1));
        return true;
      }
  return QDialog::eventFilter(Watched, Event);
}

// ---- Closing

void TPreviewForAdjustments::FormClose() {
  if (FOptionsWindow) {
    TAdvancedOptionsWindow &W = *FOptionsWindow;
    // Row order again. Gamma's slot is null because its box holds a fraction, so it is written
    // separately below, divided by 100.
    QSpinBox *Boxes[] = {W.BrightEdit, W.ContrastEdit, nullptr,     W.HueEdit,  W.SaturationEdit,
                         W.LightnessEdit, W.RedEdit,   W.GreenEdit, W.BlueEdit, W.SharpEdit};
    for (int I = 0; I < AdjustCount; ++I)
      if (Boxes[I])
        Boxes[I]->setValue(Slides[size_t(I)]->value());
    W.GammaEdit->setValue(Slides[2]->value() / 100.0);
    W.ChkGrayScale->setChecked(ChkGrayScale->isChecked());
    W.ChkNegative->setChecked(ChkNegative->isChecked());
    W.ChkSepia->setChecked(ChkSepia->isChecked());
  }
  // Replaces the cached full-size result with an empty bitmap. The flag must be cleared with it,
  // or the next press could show the empty one.
  ImagePreview = std::make_unique<TPxBitmap>();
  FResultValid = false;
  // The convert page's selection follows when both lists are alike.
  TBatchConvertTab *Tab = ConvertPage(FOptionsWindow);
  const QModelIndex I = TreeView->currentIndex();
  // A QModelIndex is valid only in the model that made it, so the index is passed on only if both
  // trees use the same model object.
  if (Tab && I.isValid() && Tab->TreeView->model() == TreeView->model()) {
    Tab->TreeView->selectionModel()->clearSelection();
    Tab->TreeView->selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect);
    Tab->TreeView->scrollTo(I);
  }
}

void TPreviewForAdjustments::done(int Result) {
  // Accept and reject both come through here. The values are written first, so the options window
  // is up to date when the finished signal goes out.
  FormClose();
  QDialog::done(Result);
}
