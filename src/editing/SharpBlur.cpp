/*
 * Sharpens or blurs the image by a single slider value, 0 meaning no change, with a preview in the
 * dialog. Preview and final result both go through SharpBlurImage: ApplyChain runs it on a view,
 * FinalOp wraps it for the worker. OK closes at once for 0, hands over the preview if that already
 * is the full result, and otherwise starts the worker with a progress bar. The value can be kept
 * for the next use, in which case the first show restores it and asks for a new preview.
 */
#include "editing/SharpBlur.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "platform/ShellUtils.h"
#include "platform/SkinSlider.h"
#include "platform/base/VirtualKeys.h"

TSharpBlur::TSharpBlur(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("SharpBlur"));
  setWindowTitle(QStringLiteral("Sharpen / Blur"));
  SliderDelay = 1000;
  PlaceOnMonitor();

  Img = new TImgView(this);
  Img->setObjectName(QStringLiteral("Img"));
  SetUpPreviewView(Img, App.Settings().FullBKColor);
  PreviewView = Img;
  CP2 = new QWidget(this);
  CP2->setObjectName(QStringLiteral("CP2"));
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(6);
  BPair = &AddPair(Grid, 0, "Sharpness:", "Label1", "BSlider", "BEdit", "BReset", -20, 20, 2, 0);
  BPair->Slider->setFixedWidth(260);
  BntPreview = new QPushButton(QStringLiteral("Hold Down to See Original Image"), this);
  BntPreview->setObjectName(QStringLiteral("BntPreview"));
  BntOK = new QPushButton(QStringLiteral("OK"), this);
  BntOK->setObjectName(QStringLiteral("BntOK"));
  BntOK->setDefault(true);
  BntCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  for (QPushButton *B : {BntOK, BntCancel})
    B->setMinimumWidth(85);
  ChkKeepSettings = new QCheckBox(QStringLiteral("Keep Settings"), this);
  ChkKeepSettings->setObjectName(QStringLiteral("ChkKeepSettings"));
  ChkKeepSettings->setToolTip(QStringLiteral("Remember settings for next use"));
  const auto Mode = [this](const char *Name, const char *Hint, const char *Text) {
    auto *B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setText(QString::fromLatin1(Text));
    B->setCheckable(true);
    B->setAutoRaise(true);
    B->setMinimumSize(32, 28);
    return B;
  };
  BntOriginalSize1 = Mode("BntOriginalSize1", "Actual Size", "1:1");
  BntBestFit1 = Mode("BntBestFit1", "Best Fit", "Fit");
  // A button group is exclusive by default, so ActualSize and BestFit need only check their own
  // button; the other one is released.
  auto *Group = new QButtonGroup(this);
  Group->addButton(BntOriginalSize1);
  Group->addButton(BntBestFit1);
  BntOriginalSize1->setChecked(true);
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  PBar->setFixedWidth(200);
  PBar->hide();

  auto *Row = new QHBoxLayout;
  Row->setSpacing(8);
  Row->addLayout(Grid);
  Row->addSpacing(12);
  Row->addWidget(BntOriginalSize1);
  Row->addWidget(BntBestFit1);
  Row->addSpacing(12);
  Row->addWidget(BntPreview);
  Row->addWidget(ChkKeepSettings);
  Row->addWidget(PBar);
  Row->addStretch();
  Row->addWidget(BntOK);
  Row->addWidget(BntCancel);
  auto *CPLayout = new QVBoxLayout(CP2);
  CPLayout->setContentsMargins(10, 8, 10, 8);
  CPLayout->addLayout(Row);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(0);
  L->addWidget(Img, 1);
  L->addWidget(CP2);

  // Uses pressed and released rather than clicked, since the original is to be seen only while the
  // button is held.
  connect(BntPreview, &QPushButton::pressed, this, [this] { BntPreviewDown(); });
  connect(BntPreview, &QPushButton::released, this, [this] { BntPreviewUp(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BntOriginalSize1, &QToolButton::clicked, this, [this] { ActualSize(); });
  connect(BntBestFit1, &QToolButton::clicked, this, [this] { BestFit(); });
  // Key 1 toggles: at 100 percent it fits the image, at any other zoom it goes to 100. A key used
  // here is set to 0; one that neither zooms nor scrolls leaves with its value intact.
  Img->OnKeyDown = [this](QObject *, int &Key, TShiftState) {
    const int Digit = DigitOfKey(Key);
    if (Digit == 1)
      Img->Zoom() == 100 ? BestFit() : ActualSize();
    else if (Digit == 0)
      BestFit();
    else if (!ScrollPreviewKey(*Img, Key))
      return;
    Key = 0;
  };
  if (MainWin)
    MainWin->ApplyLanguage(this);
  // The setting is stored inverted: SBKeepSettings false means the box is checked. StoreSettings
  // inverts it again on writing, so both places must change together.
  ChkKeepSettings->setChecked(!App.Settings().SBKeepSettings);
}

TSharpBlur::~TSharpBlur() = default;

// Filters View in place. Both scope objects last until the return, so they cover the whole filter
// run, and the gauge ends before the paint lock.
void TSharpBlur::ApplySharpBlur(TImgView &View, int Value) {
  TPaintLock Lock(View);
  TGaugeScope Gauge(View, PBar);
  SharpBlurImage(*View.Proc(), Value);
}

// Preview and final runs need the same filter, so Final makes no difference. The slider is read at
// the time of the call.
void TSharpBlur::ApplyChain(TImgView &Target, bool Final) {
  Q_UNUSED(Final);
  ApplySharpBlur(Target, BPair->Value());
}

bool TSharpBlur::IsNeutral() const {
  return BPair->Value() == 0;
}

void TSharpBlur::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  ShowOnMonitor(Shown, [this] { FormShow(); }, CP2);
}

void TSharpBlur::FormShow() {
  if (Shown)
    return;
  Shown = true;
  // Settles the layout first, because the centring below uses the view's client size.
  layout()->activate();
  try {
    FillPreview(*Img, true);
    Img->SetZoomDirect(100);
    // Centres the image: 3000 zoomed pixels in a view 1000 wide start at x = 1000, leaving 1000
    // hidden on each side.
    Img->SetViewXY((Img->ZoomedWidth() - Img->ClientWidth()) / 2, (Img->ZoomedHeight() - Img->ClientHeight()) / 2);
    if (ChkKeepSettings->isChecked()) {
      BPair->Slider->setValue(App().Settings().LastSharpBlur);
      // The restored value still has to reach the preview; 100 is much shorter than the
      // SliderDelay of 1000, as nobody is dragging the slider now.
      RestartSliderTimer(100);
    }
  } catch (...) {
  }
}

void TSharpBlur::ActualSize() {
  // Checked before the early return, because the keyboard also leads here and a key press does not
  // check the button.
  BntOriginalSize1->setChecked(true);
  if (Img->Zoom() == 100)
    return;
  // Zooms about the middle of the view, so the part being looked at stays in place.
  Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, 100);
}

void TSharpBlur::BestFit() {
  BntBestFit1->setChecked(true);
  Img->SetZoom(Document().GetOpenZoom(Img));
}

// These keys work with any modifiers held; everything else goes to the base dialog.
bool TSharpBlur::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_A) {
    ActualSize();
    return true;
  }
  if (Key == Qt::Key_B || Key == Qt::Key_Space) {
    BestFit();
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}

void TSharpBlur::BntOKClick() {
  // A value of 0 closes the dialog without touching the image.
  if (IsNeutral()) {
    accept();
    return;
  }
  // A second OK during a run is ignored.
  if (OkRunning())
    return;
  QWidget *Controls[] = {BntOK, BntCancel, BntPreview, ChkKeepSettings};
  for (QWidget *W : Controls)
    W->setEnabled(false);
  // The common ending of both routes: failure makes the dialog usable again, success closes it.
  // Controls is captured by copy, so the lambda stays valid even when it is called after this
  // function has returned.
  const auto Ended = [this, Controls](bool Done) {
    PBar->hide();
    if (!Done) {
      for (QWidget *W : Controls)
        W->setEnabled(true);
      return;
    }
    ForegroundIfFullScreen();
    accept();
  };
  // The preview is handed over only when it holds the finished current value of the whole
  // image; a selection's preview holds only its box. Else the filter runs on a worker.
  const bool Copy = !Viewer().Selected() && PreviewCurrent();
  // A waiting preview run must not start while the result is being produced.
  SliderTimer->stop();
  if (Copy) {
    TBusyScope Busy;
    Ended(OkWithPreviewCopy());
    return;
  }
  PBar->setValue(0);
  PBar->show();
  // If the worker route reports false, the failure ending is run here; otherwise the bar would
  // stay and the buttons would remain disabled.
  if (!OkOnWorker(true, Ended))
    Ended(false);
}

// Takes the value by copy now, so the operation never reads the slider, a widget that belongs to
// the GUI thread.
TEditDialog::TEngineOp TSharpBlur::FinalOp() const {
  return [Value = BPair->Value()](TImgProc &P) { SharpBlurImage(P, Value); };
}

// With the box checked and the slider at 7 this stores false and 7; unchecked it stores true and
// 0, so no old value lingers.
void TSharpBlur::StoreSettings() {
  TProgramSettings &S = App().Settings();
  S.SBKeepSettings = !ChkKeepSettings->isChecked();
  S.LastSharpBlur = ChkKeepSettings->isChecked() ? BPair->Value() : 0;
}
