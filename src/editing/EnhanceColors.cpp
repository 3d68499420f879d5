/*
 * Builds a colour adjustment dialog in which eight slider pairs feed one colour chain, used for
 * the preview and for the result applied on OK. FormShow fills Img, copies it to Img0 for side by
 * side, then restores stored values; SetMode repeats the fill and the copy when the layout
 * changes. In both, Img0 is copied before the adjustments run, because afterwards Img no longer
 * holds the unprocessed pixels. ApplyChain reads the pairs and passes them to the static
 * ApplyAdjustments. Neutral values skip that work on show and on OK.
 */
#include "editing/EnhanceColors.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "controls/ImgView.h"
#include "imagecore/ColorChain.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/ShellUtils.h"
#include "platform/SkinSlider.h"
#include "platform/base/VirtualKeys.h"

// Brightness is a shared shift of all three channels, so it is added before clamping, not after.
// Brightness 100 with Red 200 gives 300, which is cut to 255, while Green -30 in the same call
// gives 70.
TColorOffsets ColorOffsets(int Brightness, int Red, int Green, int Blue) {
  const auto Clamp = [](int V) { return std::clamp(V, -255, 255); };
  return {Clamp(Brightness + Red), Clamp(Brightness + Green), Clamp(Brightness + Blue)};
}

namespace {

QToolButton *ModeButton(QWidget *Parent, const char *Name, const char *Hint, const char *Text) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(QString::fromLatin1(Hint));
  B->setText(QString::fromLatin1(Text));
  B->setCheckable(true);
  B->setAutoRaise(true);
  B->setMinimumSize(32, 28);
  return B;
}

} // namespace

TEnhanceColors::TEnhanceColors(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("EnhanceColors"));
  setWindowTitle(QStringLiteral("Enhance Colors"));
  Texts = {QStringLiteral("Before"), QStringLiteral("After")};
  SliderDelay = 10;
  PlaceOnMonitor();
  // Decided before the controls are built, since it picks the slider width (95 or 170) and whether
  // the tip is shown.
  FCompact = MonitorRect().width() <= 800;

  ViewPanel = new QWidget(this);
  ViewPanel->setObjectName(QStringLiteral("ViewPanel"));
  Img0 = new TImgView(ViewPanel);
  Img0->setObjectName(QStringLiteral("Img0"));
  Img = new TImgView(ViewPanel);
  Img->setObjectName(QStringLiteral("Img"));
  SetUpPreviewView(Img, App.Settings().FullBKColor);
  SetUpPreviewView(Img0, clBlack);
  Img0->hide();
  ProcessPanel = new QLabel(QStringLiteral("Processing..."), Img);
  ProcessPanel->setObjectName(QStringLiteral("ProcessPanel"));
  ProcessPanel->setAlignment(Qt::AlignCenter);
  ProcessPanel->setAutoFillBackground(true);
  ProcessPanel->setFrameShape(QFrame::StyledPanel);
  ProcessPanel->resize(160, 40);
  ProcessPanel->hide();
  PreviewView = Img;

  CP2 = new QWidget(this);
  CP2->setObjectName(QStringLiteral("CP2"));
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(6);
  Grid->setVerticalSpacing(4);
  // Three columns: brightness, contrast, gamma; red, green, blue; hue, saturation.
  const auto Column = [&](int Col) {
    auto *G = new QGridLayout;
    G->setHorizontalSpacing(6);
    G->setVerticalSpacing(4);
    Grid->addLayout(G, 0, Col);
    return G;
  };
  QGridLayout *G1 = Column(0), *G2 = Column(1), *G3 = Column(2);
  B = &AddPair(G1, 0, "Brightness:", "Label1", "BSlider", "BEdit", "BReset", -100, 100, 10, 0);
  C = &AddPair(G1, 1, "Contrast:", "Label2", "CSlider", "CEdit", "CReset", -50, 50, 5, 0);
  // Gamma is the one pair with a fractional value: the slider counts hundredths, so 10..1000
  // stands for 0.10..10.00 and the neutral 100 for 1.00.
  G = &AddPair(G1, 2, "Gamma:", "Label3", "GSlider", "GEdit", "GReset", 10, 1000, 45, 100, 100, 2);
  Red = &AddPair(G2, 0, "Red:", "Label4", "RedSlider", "RedEdit", "RReset", -255, 255, 25, 0);
  Gr = &AddPair(G2, 1, "Green:", "Label5", "GrSlider", "GrEdit", "GrReset", -255, 255, 25, 0);
  Blue = &AddPair(G2, 2, "Blue:", "Label6", "BlueSlider", "BlueEdit", "BlueReset", -255, 255, 25, 0);
  H = &AddPair(G3, 0, "Hue:", "Label7", "HSlider", "HEdit", "HReset", -180, 180, 18, 0);
  S = &AddPair(G3, 1, "Saturation:", "Label8", "SSlider", "SEdit", "SReset", -100, 100, 10, 0);
  for (auto &P : Pairs)
    P->Slider->setFixedWidth(FCompact ? 95 : 170);

  BntReset = new QPushButton(QStringLiteral("Reset"), this);
  BntReset->setObjectName(QStringLiteral("BntReset"));
  BntPreview = new QPushButton(QStringLiteral("Hold Down to See Original Image"), this);
  BntPreview->setObjectName(QStringLiteral("BntPreview"));
  BntOK = new QPushButton(QStringLiteral("OK"), this);
  BntOK->setObjectName(QStringLiteral("BntOK"));
  BntOK->setDefault(true);
  BntCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  for (QPushButton *Btn : {BntOK, BntCancel, BntReset})
    Btn->setMinimumWidth(85);
  ChkKeepSettings = new QCheckBox(QStringLiteral("Keep Settings"), this);
  ChkKeepSettings->setObjectName(QStringLiteral("ChkKeepSettings"));
  ChkKeepSettings->setToolTip(QStringLiteral("Remember settings for next use"));
  BntOriginalSize1 = ModeButton(this, "BntOriginalSize1", "Actual Size", "1:1");
  BntBestFit1 = ModeButton(this, "BntBestFit1", "Best Fit", "Fit");
  BntSideBySide = ModeButton(this, "BntSideBySide", "Side by Side", "||");
  // The group is exclusive by default, so checking one mode button releases the other two and no
  // code has to uncheck them.
  auto *Modes = new QButtonGroup(this);
  for (QToolButton *Btn : {BntOriginalSize1, BntBestFit1, BntSideBySide})
    Modes->addButton(Btn);
  BntBestFit1->setChecked(true);
  TipLabel = new QLabel(QStringLiteral("Tip: Scroll mouse wheel on sliders for minor adjustments"), this);
  TipLabel->setObjectName(QStringLiteral("TipLabel"));
  TipLabel->setVisible(!FCompact);

  auto *ModeRow = new QHBoxLayout;
  ModeRow->setSpacing(2);
  for (QToolButton *Btn : {BntOriginalSize1, BntBestFit1, BntSideBySide})
    ModeRow->addWidget(Btn);
  auto *Side = new QGridLayout;
  Side->setSpacing(6);
  Side->addLayout(ModeRow, 0, 0);
  Side->addWidget(BntReset, 0, 1);
  Side->addWidget(BntPreview, 1, 0, 1, 2);
  Side->addWidget(ChkKeepSettings, 2, 0);
  auto *OkCancel = new QHBoxLayout;
  OkCancel->addWidget(BntOK);
  OkCancel->addWidget(BntCancel);
  Side->addLayout(OkCancel, 2, 1);
  Grid->addLayout(Side, 0, 3);
  Grid->setColumnStretch(4, 1);
  auto *CPLayout = new QVBoxLayout(CP2);
  CPLayout->setContentsMargins(10, 8, 10, 8);
  CPLayout->setSpacing(4);
  CPLayout->addLayout(Grid);
  CPLayout->addWidget(TipLabel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(0);
  L->addWidget(ViewPanel, 1);
  L->addWidget(CP2);

  // Uses pressed and released instead of clicked, because the original has to stay visible for
  // just as long as the button is held.
  connect(BntPreview, &QPushButton::pressed, this, [this] { BntPreviewDown(); });
  connect(BntPreview, &QPushButton::released, this, [this] { BntPreviewUp(); });
  connect(BntReset, &QPushButton::clicked, this, [this] { ResetAllPairs(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Connected to clicked, which setChecked does not emit, so SetMode can check the buttons itself
  // without calling itself again.
  connect(BntOriginalSize1, &QToolButton::clicked, this, [this] { SetMode(pmActual); });
  connect(BntBestFit1, &QToolButton::clicked, this, [this] { SetMode(pmFit); });
  connect(BntSideBySide, &QToolButton::clicked, this, [this] { SetMode(pmSideBySide); });
  // Img shows either state, so its caption is looked up at each draw: "Before" while Comparing()
  // holds, else "After". Img0 is never processed and keeps "Before".
  Img->OnDrawBackBuffer = [this](QObject *) { DrawCaption(Img, Comparing()); };
  Img0->OnDrawBackBuffer = [this](QObject *) { DrawCaption(Img0, true); };
  for (TImgView *V : {Img, Img0})
    V->OnKeyDown = [this](QObject *, int &Key, TShiftState) { ViewKeyDown(Key); };
  if (MainWin)
    MainWin->ApplyLanguage(this);
  const TProgramSettings &St = App.Settings();
  // The stored flag has the opposite sense of the check box: true means the values are not kept.
  // StoreSettings inverts it in the same way.
  ChkKeepSettings->setChecked(!St.BCGKeepSettings);
}

TEnhanceColors::~TEnhanceColors() = default;

// Static and free of dialog state, so it works on a view without an open dialog. Brightness is
// folded into the channel offsets first and is therefore not passed to the chain as a value of its
// own. The paint lock lasts until the chain has finished.
void TEnhanceColors::ApplyAdjustments(TImgView &View, int Brightness, int Contrast, int Hue, int Saturation,
                                      double Gamma, int R, int G, int B) {
  TPaintLock Lock(View);
  const TColorOffsets O = ColorOffsets(Brightness, R, G, B);
  ApplyColorChain(*View.Proc(), {O.R, O.G, O.B, Contrast, Hue, Saturation, Gamma});
}

// Preview and final run take identical values, as none of them depends on the image size; Final is
// therefore ignored. The gamma slider is divided by 100.0, so 45 becomes 0.45 and not an integer
// 0.
void TEnhanceColors::ApplyChain(TImgView &Target, bool Final) {
  Q_UNUSED(Final);
  ApplyAdjustments(Target, B->Value(), C->Value(), H->Value(), S->Value(), G->Value() / 100.0, Red->Value(),
                   Gr->Value(), Blue->Value());
}

// Compares each pair with its own neutral value, not with 0, because gamma rests at 100.
bool TEnhanceColors::IsNeutral() const {
  for (const auto &P : Pairs)
    if (P->Value() != P->Neutral)
      return false;
  return true;
}

void TEnhanceColors::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  ShowOnMonitor(Shown, [this] { FormShow(); }, CP2);
}

void TEnhanceColors::resizeEvent(QResizeEvent *Event) {
  TEditDialog::resizeEvent(Event);
  PlaceViews();
}

// Side by side, each view gets W / 2 - 1 pixels and Img is aligned to the right edge, which leaves
// a gap in the middle: 2 pixels for W = 1000 (499 each), 3 for W = 1001. ProcessPanel is a child
// of Img, so it is centred in Img's coordinates and has to be moved after Img has its new size.
void TEnhanceColors::PlaceViews() {
  const int W = ViewPanel->width(), Ht = ViewPanel->height();
  if (Mode == pmSideBySide) {
    const int Half = W / 2 - 1;
    Img0->setGeometry(0, 0, Half, Ht);
    Img->setGeometry(W - Half, 0, Half, Ht);
    Img0->show();
  } else {
    Img0->hide();
    Img->setGeometry(0, 0, W, Ht);
  }
  ProcessPanel->move((Img->width() - ProcessPanel->width()) / 2, Img->height() / 2);
}

// Runs once; Shown is set at the start so that a second show event during the set-up returns at
// once.
void TEnhanceColors::FormShow() {
  if (Shown)
    return;
  Shown = true;
  // Forces the layout now, so that ViewPanel has its real size when PlaceViews divides it and the
  // preview is filled.
  layout()->activate();
  const TProgramSettings &St = App().Settings();
  // Just side by side is remembered between uses. A dialog closed at actual size opens fitted.
  Mode = St.LastSideBySide ? pmSideBySide : pmFit;
  (Mode == pmSideBySide ? BntSideBySide : BntBestFit1)->setChecked(true);
  PlaceViews();
  // An exception from filling or computing the preview ends the set-up here, as it must not travel
  // through Qt's event handling.
  try {
    FillPreview(*Img, false);
    if (Mode == pmSideBySide)
      Img0->PxBitmap()->Assign(Img->PxBitmap());
    Img->SetZoomDirect(100);
    Img0->SetZoomDirect(100);
    Img0->Update();
    if (!St.BCGKeepSettings) {
      // Setting seven sliders and gamma would otherwise let the delayed recompute fire for values
      // that are half restored. The timer's signals are blocked, the timer is stopped at the end,
      // and one Recompute covers all values.
      const QSignalBlocker Timer(SliderTimer);
      const std::pair<TSliderPair *, int> Values[] = {{B, St.LastBrightness}, {C, St.LastContrast},
                                                      {H, St.LastHue},        {S, St.LastSaturation},
                                                      {Red, St.LastRed},      {Gr, St.LastGreen},
                                                      {Blue, St.LastBlue}};
      for (const auto &[P, V] : Values)
        P->Slider->setValue(V);
      // LastGamma is in thousandths while the slider counts hundredths: 2200 sets the slider to
      // 220 and the edit to 2.2. The edit is written separately from the unrounded value, with its
      // signals blocked so that it does not count as another change.
      G->Slider->setValue(int(std::nearbyint(St.LastGamma / 10.0)));
      const QSignalBlocker Edit(G->Edit);
      G->Edit->setValue(St.LastGamma / 1000.0);
      SliderTimer->stop();
      if (!IsNeutral())
        Recompute();
    }
  } catch (...) {
  }
}

// Switches the layout and rebuilds the preview for it. The button is checked before the test for
// an unchanged mode, so a switch made by key also shows on the buttons.
void TEnhanceColors::SetMode(TPreviewMode NewMode) {
  (NewMode == pmActual ? BntOriginalSize1 : NewMode == pmFit ? BntBestFit1 : BntSideBySide)->setChecked(true);
  if (NewMode == Mode)
    return;
  // Read before Mode is overwritten. Leaving side by side freezes the whole panel, so the views
  // are not seen jumping to their new places; the other switches show the "Processing..." label.
  const bool EndsSideBySide = Mode == pmSideBySide;
  TBusyScope Busy;
  TPaintLock Lock(*Img);
  if (EndsSideBySide)
    ViewPanel->setUpdatesEnabled(false);
  else
    ProcessPanel->show();
  // Painted immediately, because the work below keeps the event loop from delivering an ordinary
  // update.
  ProcessPanel->repaint();
  Mode = NewMode;
  PlaceViews();
  try {
    // Drops a recompute still waiting from a slider move; the one below already uses the current
    // values.
    SliderTimer->stop();
    FillPreview(*Img, Mode == pmActual);
    if (Mode == pmSideBySide) {
      Img0->PxBitmap()->Assign(Img->PxBitmap());
      Img0->SetZoomDirect(100);
      Img0->Update();
    }
    Recompute();
    Img->SetZoomDirect(100);
    // Centring needs the zoom set first, since the zoomed size depends on it. An image 3000 wide
    // in a client area of 1000 starts at X = 1000.
    if (Mode == pmActual)
      Img->SetViewXY((Img->ZoomedWidth() - Img->ClientWidth()) / 2, (Img->ZoomedHeight() - Img->ClientHeight()) / 2);
  } catch (...) {
  }
  // Placed after the handler so that the label is hidden and the panel paints again even when the
  // preview failed.
  ProcessPanel->hide();
  ViewPanel->setUpdatesEnabled(true);
}

void TEnhanceColors::DrawCaption(TImgView *View, bool Before) {
  if (Mode != pmSideBySide)
    return;
  QPainter *P = View->BackBuffer()->Canvas()->Painter();
  if (!P)
    return;
  P->save();
  QFont F(QStringLiteral("Verdana"), 10);
  F.setBold(true);
  P->setFont(F);
  P->setPen(ToQColor(App().Settings().FilenameInFullColor));
  // Both corners of a QRect made from points are inclusive, hence the - 1: a client width of 500
  // gives columns 2..493 and rows 10..39. The lower bound of 10 keeps the rectangle from turning
  // inside out in a very narrow view.
  const QRect R(QPoint(2, 10), QPoint(std::max(10, View->ClientWidth() - 6) - 1, 40 - 1));
  P->drawText(R, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Msg(Before ? 1 : 2));
  P->restore();
}

// Key 1 toggles between actual size and fitted, and goes to actual size from side by side; 0 fits.
// Setting Key to 0 marks it as used, so a key that did not scroll either returns early and stays
// available to others.
void TEnhanceColors::ViewKeyDown(int &Key) {
  switch (DigitOfKey(Key)) {
  case 1: SetMode(Mode == pmActual ? pmFit : pmActual); break;
  case 0: SetMode(pmFit); break;
  default:
    if (!ScrollPreviewKey(*Img, Key))
      return;
  }
  Key = 0;
}

bool TEnhanceColors::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_A) {
    SetMode(pmActual);
    return true;
  }
  if (Key == Qt::Key_B || Key == Qt::Key_Space) {
    SetMode(pmFit);
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}

// Neutral values close the dialog without touching the image. Otherwise the buttons stay disabled
// during the full-size run and are enabled again only if it did not succeed, leaving the dialog
// open with its values for another try.
void TEnhanceColors::BntOKClick() {
  if (IsNeutral()) {
    accept();
    return;
  }
  QWidget *Controls[] = {BntOK, BntCancel, BntPreview, BntReset, ChkKeepSettings};
  for (QWidget *W : Controls)
    W->setEnabled(false);
  bool Done = false;
  {
    TBusyScope Busy;
    ProcessPanel->show();
    ProcessPanel->repaint();
    Done = OkWithChain();
    ProcessPanel->hide();
  }
  if (!Done) {
    for (QWidget *W : Controls)
      W->setEnabled(true);
    return;
  }
  ForegroundIfFullScreen();
  accept();
}

// Without "Keep Settings" the neutral values are written, which for gamma is 1000 (1.000), so the
// next use starts unadjusted. The side by side choice is stored either way.
void TEnhanceColors::StoreSettings() {
  TProgramSettings &St = App().Settings();
  const bool Keep = ChkKeepSettings->isChecked();
  St.BCGKeepSettings = !Keep;
  St.LastSideBySide = Mode == pmSideBySide;
  St.LastBrightness = Keep ? B->Value() : 0;
  St.LastContrast = Keep ? C->Value() : 0;
  // Rounded, not truncated, as the product of a decimal fraction can land just below the whole
  // number.
  St.LastGamma = Keep ? int(std::nearbyint(G->EditValue() * 1000)) : 1000;
  St.LastSaturation = Keep ? S->Value() : 0;
  St.LastHue = Keep ? H->Value() : 0;
  St.LastRed = Keep ? Red->Value() : 0;
  St.LastGreen = Keep ? Gr->Value() : 0;
  St.LastBlue = Keep ? Blue->Value() : 0;
}
