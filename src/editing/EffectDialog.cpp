/*
 * Shared dialog for image effects with a before view, an after view and slider pairs. FormShow
 * fills both small views and keeps the after view's unprocessed image; a changed slider restores
 * that image and runs Effect on it again. Holding the preview button runs the effect at full size
 * in the viewer and keeps the result with the slider values that made it. OK reuses that result if
 * the values are still the same, and otherwise hands the work to a worker. FShown guards these
 * steps: until FormShow has found an image and set it, they do nothing.
 */
#include "editing/EffectDialog.h"

#include <cmath>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/SkinSlider.h"
#include "viewer/ViewerDocument.h"

TEffectDialog::TEffectDialog(TAppServices &App, QWidget *Owner, const QString &Name, const QString &Caption,
                             QSize Client)
    : TEditDialog(App, Owner), FClient(Client) {
  setObjectName(Name);
  setWindowTitle(Caption);
  Img1 = new TImgView(this);
  Img1->setObjectName(QStringLiteral("Img1"));
  Img2 = new TImgView(this);
  Img2->setObjectName(QStringLiteral("Img2"));
  for (TImgView *V : {Img1, Img2}) {
    V->SetScrollBars(ivsbNone);
    V->SetEnableAlphaChannel(true);
    V->SetMouseInteract({});
    V->SetZoomFilter(rfFastLinear);
    V->setMinimumSize(230, 170);
  }
  // Clicks are taken on the after view only, to set a position in the image.
  Img2->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int X, int Y) { Img2MouseDown(X, Y); };
  ProcessingLabel = new QLabel(QStringLiteral("Processing:"), this);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  ProcessingLabel->hide();
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  PBar->hide();
  BntPreview = new QPushButton(QStringLiteral("Hold Down to Preview"), this);
  BntPreview->setObjectName(QStringLiteral("BntPreview"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  connect(BntPreview, &QPushButton::pressed, this, [this] { BntPreviewDown(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Hides the progress when a hold ends.
  OnViewerHoldEnd = [this] {
    ProcessingLabel->hide();
    PBar->hide();
  };

  QGridLayout *Views = BeforeAfterLayout(Img1, Img2);
  ParamGrid = new QGridLayout;
  ParamGrid->setHorizontalSpacing(8);
  ParamGrid->setVerticalSpacing(4);
  ParamGrid->setColumnStretch(1, 1);
  LayOutBeforeAfter(Views, ParamGrid, {ProcessingLabel}, {BntPreview, BntOK, BntCancel});
}

TEffectDialog::~TEffectDialog() = default;

void TEffectDialog::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  // With an empty viewer FormShow leaves FShown false, so the next show event tries again.
  if (!FShown)
    FormShow();
}

void TEffectDialog::SetPairRange(TSliderPair &Pair, int Min, int Max, int Value) {
  // Both signals are blocked, since setRange may clamp the old value and setValue changes it, and
  // each would start a preview with the pair half set.
  const QSignalBlocker S(Pair.Slider), E(Pair.Edit);
  Pair.Slider->setRange(Min, Max);
  Pair.Edit->setRange(Min, Max);
  Pair.Slider->setValue(Value);
  Pair.Edit->setValue(Value);
  Pair.Neutral = Value;
  // The value just set is the neutral one, so there is nothing to reset yet.
  Pair.Reset->setVisible(false);
}

// Prefix gives the four object names. The argument before Neutral is a tenth of the range but at
// least 1: -100 to 100 gives 20, while 0 to 5 would give 0 and becomes 1.
TSliderPair *TEffectDialog::AddEffectPair(int Row, const char *Caption, const char *Prefix, int Min, int Max,
                                          int Neutral) {
  const QString N = QString::fromLatin1(Prefix);
  return &AddPair(ParamGrid, Row, QString::fromLatin1(Caption), N + QStringLiteral("Label"),
                  N + QStringLiteral("Slide"), N + QStringLiteral("Edit"), N + QStringLiteral("Reset"), Min, Max,
                  std::max(1, (Max - Min) / 10), Neutral);
}

void TEffectDialog::FormShow() {
  if (FShown)
    return;
  PlaceSharedForm(this, FClient.width(), FClient.height());
  if (const QScreen *Screen = Viewer().window()->screen(); Document().IsFullScreen() && Screen)
    move(Screen->geometry().topLeft());
  // Lays the dialog out now, so the two views have their final size before the previews are made
  // for them.
  layout()->activate();
  Applied = false;
  TImgView &V = Viewer();
  if (V.IsEmpty())
    return;
  Document().FillEffectPreviews(Img1, Img2);
  // Must come before the first ApplyTo: RefreshAfter returns to this copy for each new setting.
  KeepUnprocessed(*Img2);
  // Gets the size of the full image, not of the preview.
  SetDefaults(V.PxBitmap()->GetWidth(), V.PxBitmap()->GetHeight());
  // Set after SetDefaults, so that slider changes made there start no preview, and before ApplyTo,
  // which returns at once without it.
  FShown = true;
  try {
    ApplyTo(*Img2);
  } catch (...) {
  }
  CacheValid = false;
  CacheKey.assign(CurrentKey().size(), -1);
}

// The slider values in the order of Pairs; equal keys mean the full-size result can be used again.
std::vector<int> TEffectDialog::CurrentKey() const {
  std::vector<int> Key;
  for (const auto &P : Pairs)
    Key.push_back(P->Value());
  return Key;
}

void TEffectDialog::ApplyTo(TImgView &View) {
  if (!FShown)
    return;
  TPxBitmap *Whole = Viewer().PxBitmap();
  // Tells the effect how much smaller the preview is: 300 pixels for an image 3000 wide gives 0.1.
  // Any other view gets 1. The max avoids a division by zero.
  const double Scale = &View == Img2 ? double(Img2->PxBitmap()->GetWidth()) / std::max(Whole->GetWidth(), 1) : 1;
  // The bar follows only work on the viewer's image; small previews run without it.
  TGaugeScope Gauge(Viewer(), &View == &Viewer() ? PBar : nullptr);
  Effect(Scale)(*View.Proc());
  View.Update();
}

void TEffectDialog::ApplyChain(TImgView &Target, bool Final) {
  if (Final && &Target == &Viewer())
    FullSizeInViewer(Target);
  else
    ApplyTo(Target);
}

void TEffectDialog::RefreshAfter() {
  if (!FShown)
    return;
  try {
    TPaintLock Lock(*Img2);
    // Each pass starts from the unprocessed image, otherwise every slider move would add the
    // effect on top of the last one.
    RestoreUnprocessed(*Img2);
    ApplyTo(*Img2);
  } catch (...) {
  }
}

void TEffectDialog::PairChanged(TSliderPair &Pair) {
  Q_UNUSED(Pair); // no timer: the small preview follows at once
  RefreshAfter();
}

void TEffectDialog::Img2MouseDown(int X, int Y) {
  // Effects without a position leave the two pairs null, and a click then does nothing.
  if (!XPair || !YPair || !FShown)
    return;
  TPxBitmap *Whole = Viewer().PxBitmap(), *B = Img2->PxBitmap();
  if (B->IsEmpty())
    return;
  // From view to preview pixels, zoom being in percent: X 130 with offset 10 at zoom 50 gives 240.
  // In a preview 300 wide of an image 3000 wide, that sets 2400 below.
  const double Bx = (X - Img2->OffsetX()) * 100.0 / Img2->Zoom(), By = (Y - Img2->OffsetY()) * 100.0 / Img2->Zoom();
  XPair->Edit->setValue(std::nearbyint(Whole->GetWidth() * Bx / B->GetWidth()));
  YPair->Edit->setValue(std::nearbyint(Whole->GetHeight() * By / B->GetHeight()));
}

void TEffectDialog::FullSizeInViewer(TImgView &V) {
  const std::vector<int> Key = CurrentKey();
  if (CacheValid && ImagePreview && Key == CacheKey) {
    // The quick progress of a cached result.
    for (int Step : {0, 20, 35}) {
      PBar->setValue(Step);
      PBar->repaint();
      QThread::msleep(10);
    }
    V.PxBitmap()->Assign(ImagePreview.get());
    PBar->setValue(75);
    PBar->repaint();
    QThread::msleep(10);
    PBar->setValue(90);
    PBar->repaint();
    V.Update();
    PBar->setValue(100);
    PBar->repaint();
    return;
  }
  ApplyTo(V);
  // The copy is finished before it replaces ImagePreview and the key is stored last, so an
  // exception on the way leaves the older result with its own key.
  auto Copy = std::make_unique<TPxBitmap>();
  Copy->SetLocation(pxInMemory);
  Copy->Assign(V.PxBitmap());
  ImagePreview = std::move(Copy);
  CacheValid = true;
  CacheKey = Key;
}

void TEffectDialog::BntPreviewDown() {
  // A second press during a hold is ignored.
  if (!FShown || ViewerHoldActive() || Viewer().IsEmpty())
    return;
  KeepPlaceForHold();
  ProcessingLabel->show();
  PBar->setValue(0);
  PBar->show();
  BeginViewerHold([this](TImgView &V) { FullSizeInViewer(V); }, Viewer().Tag);
  ProcessingLabel->hide();
  PBar->hide();
}

void TEffectDialog::BntOKClick() {
  // A further click while OK is still working must not start the effect twice.
  if (OkRunning())
    return;
  QWidget *Controls[] = {BntOK, BntCancel, BntPreview};
  for (QWidget *W : Controls)
    W->setEnabled(false);
  ProcessingLabel->show();
  PBar->setValue(0);
  PBar->show();
  PBar->repaint();
  RefitAfterOk = false;
  // Ends every path of OK. Controls is captured by value because the worker may call this after
  // BntOKClick has returned. Without success the dialog stays open and can be used again.
  const auto Ended = [this, Controls](bool Done) {
    ProcessingLabel->hide();
    PBar->hide();
    for (QWidget *W : Controls)
      W->setEnabled(true);
    if (!Done)
      return;
    Viewer().Proc()->SetAutoUndo(true);
    Applied = true;
    ForegroundIfFullScreen();
    accept();
  };
  if (!FShown) {
    Ended(false);
  } else if (CacheValid && ImagePreview && CurrentKey() == CacheKey) {
    // The held preview's result: no work left.
    TBusyScope Busy;
    Ended(OkWithChain());
  } else if (!OkOnWorker(true, Ended)) {
    Ended(false);
  }
}

void TEffectDialog::StoreSettings() {
  Viewer().Proc()->SetAutoUndo(true);
  Document().UpdateUndoRedoCommands();
}
