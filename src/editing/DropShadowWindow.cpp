/*
 * Adds a soft shadow to a picture, first in a preview and on OK through the base class's
 * OkWithChain. The first show loads the stored settings and the viewer's picture, then keeps that
 * unprocessed state. The Preview button returns to it before running ApplyShadow again, while
 * moving a slider changes nothing by itself. ApplyChain runs the same ApplyShadow on the view it
 * is given, so both follow the same steps. Settings are stored only after OK has succeeded.
 */
#include "editing/DropShadowWindow.h"

#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/SkinSlider.h"

// Cuts away beforehand the room the shadow will add, B pixels per direction. Radius 3 and depth 3
// give B = 21 and C = 10, as 10.5 rounds to even; 800 x 600 then keeps 10,10 to 788,588, which is
// 779 x 579. The -1 is there because QRect's second corner is the last pixel inside. Both sides
// must exceed B for anything to remain.
QRect PreserveSizeCrop(int Width, int Height, int Radius, int Depth) {
  const int B = 5 * Radius + 2 * Depth;
  const int C = int(std::nearbyint(B / 2.0));
  return QRect(QPoint(C, C), QPoint(Width - B + C - 1, Height - B + C - 1));
}

TDropShadowWindow::TDropShadowWindow(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("DropShadowWindow"));
  setWindowTitle(QStringLiteral("Drop Shadow"));
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  Grid->setVerticalSpacing(6);
  // The address of the returned pair is kept, so the pairs must stay where they are for the
  // dialog's lifetime.
  Radius = &AddPair(Grid, 0, QStringLiteral("Radius:"), QStringLiteral("RadiusLabel"), QStringLiteral("RadiusSlide"),
                    QStringLiteral("RadiusEdit"), QStringLiteral("RadiusReset"), 1, 10, 1, 3);
  Depth = &AddPair(Grid, 1, QStringLiteral("Depth:"), QStringLiteral("DepthLabel"), QStringLiteral("DepthSlide"),
                   QStringLiteral("DepthEdit"), QStringLiteral("DepthReset"), 1, 10, 1, 3);
  const auto Color = [this](const char *Name, const char *Hint) {
    auto *C = new TColorPanel(this);
    C->setObjectName(QString::fromLatin1(Name));
    C->setToolTip(QString::fromLatin1(Hint));
    C->setMinimumSize(48, 22);
    // C is captured by value: it is a local pointer, and the click comes long after this lambda
    // has returned.
    C->OnClick = [this, C] { PickColor(C); };
    return C;
  };
  ShadowColor = Color("ShadowColor", "Shadow");
  ShadowColor->SetColor(clBlack);
  BackgroundColor = Color("BackgroundColor", "Background");
  BackgroundColor->SetColor(clWhite);
  auto *Colors = new QHBoxLayout;
  Colors->setSpacing(6);
  Colors->addWidget(new QLabel(QStringLiteral("Shadow"), this));
  Colors->addWidget(ShadowColor);
  Colors->addSpacing(12);
  Colors->addWidget(new QLabel(QStringLiteral("Background"), this));
  Colors->addWidget(BackgroundColor);
  Colors->addStretch(1);
  ChkPreserveSize = new QCheckBox(QStringLiteral("Preserve Original Size"), this);
  ChkPreserveSize->setObjectName(QStringLiteral("ChkPreserveSize"));
  ImgView1 = new TImgView(this);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  SetUpPreviewView(ImgView1, clAppWorkSpace);
  // The preview keeps the open hand it is opened with, also at the zoom that fits.
  ImgView1->OnMouseMove = nullptr;
  ImgView1->setMinimumSize(300, 220);
  // Zooms about the view's centre, not the mouse. The limit is tested before the step, so 4900
  // still goes to 6125.
  ImgView1->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    if (ImgView1->Zoom() < 5000)
      ImgView1->ZoomAt(ImgView1->ClientWidth() / 2, ImgView1->ClientHeight() / 2, ImgView1->Zoom() * 1.25);
    Handled = true;
  };
  ImgView1->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    // Not the exact reverse of a step up: 100 goes to 125 and back to 93.75.
    if (ImgView1->Zoom() > 2)
      ImgView1->ZoomAt(ImgView1->ClientWidth() / 2, ImgView1->ClientHeight() / 2, ImgView1->Zoom() * 0.75);
    Handled = true;
  };
  // A child of the preview and in no layout, so SetBusy has to size and centre it.
  ProcessPanel = new QLabel(QStringLiteral("Processing..."), ImgView1);
  ProcessPanel->setObjectName(QStringLiteral("ProcessPanel"));
  ProcessPanel->setAutoFillBackground(true);
  ProcessPanel->setMargin(8);
  ProcessPanel->hide();
  BntTry = new QPushButton(QStringLiteral("Preview"), this);
  BntTry->setObjectName(QStringLiteral("BntTry"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  connect(BntTry, &QPushButton::clicked, this, [this] { BntTryClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(BntTry);
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(8);
  L->addWidget(ImgView1, 1);
  L->addLayout(Grid);
  L->addLayout(Colors);
  L->addWidget(ChkPreserveSize);
  L->addLayout(Bottom);
  PreviewView = ImgView1;
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TDropShadowWindow::~TDropShadowWindow() = default;

// Qt sends this on each show; FShown lets only the first one fill the dialog.
void TDropShadowWindow::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  if (!FShown)
    FormShow();
}

void TDropShadowWindow::FormShow() {
  if (FShown)
    return;
  FShown = true;
  // Taken after the constructor has applied the language, so UpdateCaption adds the size to the
  // translated title.
  FDesignedCaption = windowTitle();
  const TProgramSettings &S = App().Settings();
  // A stored value outside the sliders' 1 to 10, such as 0 or 25, falls back to 3.
  const auto InRange = [](int V) { return V >= 1 && V <= 10 ? V : 3; };
  SetPairValue(*Radius, InRange(S.DropShadowRadius));
  SetPairValue(*Depth, InRange(S.DropShadowDepth));
  ChkPreserveSize->setChecked(S.DropShadowPOS);
  BackgroundColor->SetColor(S.DropShadowBC);
  ShadowColor->SetColor(S.DropShadowSC);
  PlaceSharedForm(this, 451, 394);
  // Settles the widget sizes now, since the opening zoom below is worked out for this view.
  layout()->activate();
  try {
    ImgView1->PxBitmap()->Assign(Viewer().PxBitmap());
    ImgView1->Update();
    ImgView1->SetZoomDirect(Document().GetOpenZoom(ImgView1));
    ImgView1->SetCursorNumber(1225);
    // Must follow the loading of the picture, as this is the state BntTryClick restores.
    KeepUnprocessed(*ImgView1);
  } catch (...) {
  }
  UpdateCaption();
}

void TDropShadowWindow::PairChanged(TSliderPair &Pair) {
  Q_UNUSED(Pair); // the preview waits for "Preview"
}

// Reads the size from the preview, so after a preview the title shows the dimensions with the
// shadow.
void TDropShadowWindow::UpdateCaption() {
  TPxBitmap *B = ImgView1->PxBitmap();
  setWindowTitle(QStringLiteral("%1   %2 x %3").arg(FDesignedCaption).arg(B->GetWidth()).arg(B->GetHeight()));
}

// The order matters: the background colour is set first, the optional crop makes room, and the
// shadow comes last. Cropping afterwards would cut into the shadow instead.
void TDropShadowWindow::ApplyShadow(TImgView &View) {
  const int R = Radius->Value(), D = Depth->Value();
  TBackgroundScope Background(View);
  TPaintLock Lock(View);
  View.Proc()->AssignBackground(BackgroundColor->Color());
  TImgProc *P = View.Proc();
  if (ChkPreserveSize->isChecked()) {
    TPxBitmap *B = View.PxBitmap();
    const QRect C = PreserveSizeCrop(B->GetWidth(), B->GetHeight(), R, D);
    // The + 1 turns QRect's last inside pixel into an outer edge; the 800 x 600 example selects
    // 10,10 to 789,589.
    View.Select(C.left(), C.top(), C.right() + 1, C.bottom() + 1);
    P->CropSel();
    View.DeSelect();
  }
  // The alpha stays: outside the picture and its shadow the image is see-through.
  View.SetEnableAlphaChannel(true);
  // The depth is passed twice, so one slider sets both values.
  P->AddSoftShadow(R, D, D, true, ShadowColor->Color(), 100, false);
  View.Update();
}

void TDropShadowWindow::ApplyChain(TImgView &Target, bool Final) {
  Q_UNUSED(Final);
  ApplyShadow(Target);
}

void TDropShadowWindow::SetBusy(bool Busy) {
  // The casts give the list a single element type, which the braces need.
  for (QWidget *W : {static_cast<QWidget *>(BntTry), static_cast<QWidget *>(BntOK), static_cast<QWidget *>(BntCancel)})
    W->setEnabled(!Busy);
  // Sized before it is moved, because centring uses its width and height.
  ProcessPanel->adjustSize();
  ProcessPanel->move((ImgView1->width() - ProcessPanel->width()) / 2, (ImgView1->height() - ProcessPanel->height()) / 2);
  ProcessPanel->setVisible(Busy);
  // The work that follows holds up the event loop, so the notice is painted at once.
  if (Busy)
    ProcessPanel->repaint();
}

void TDropShadowWindow::BntTryClick() {
  SetBusy(true);
  TBusyScope Cursor;
  try {
    // An undo entry is taken as the sign of an earlier preview. Without going back, a second press
    // would put a shadow around the already shadowed picture.
    if (ImgView1->Proc()->UndoCount() > 0)
      RestoreUnprocessed(*ImgView1);
    ApplyShadow(*ImgView1);
    ShowBottomRightAt100(*ImgView1);
  } catch (...) {
  }
  UpdateCaption();
  SetBusy(false);
}

void TDropShadowWindow::BntOKClick() {
  SetBusy(true);
  bool Done = false;
  {
    TBusyScope Cursor;
    // Set before OkWithChain; the viewer's position is chosen below by ShowBottomRightAt100.
    RefitAfterOk = false;
    Done = OkWithChain();
  }
  SetBusy(false);
  // On failure the dialog stays open with its buttons enabled again, and the stored settings keep
  // their old values.
  if (!Done)
    return;
  ShowBottomRightAt100(Viewer());
  TProgramSettings &S = App().Settings();
  S.DropShadowRadius = Radius->Value();
  S.DropShadowDepth = Depth->Value();
  S.DropShadowPOS = ChkPreserveSize->isChecked();
  S.DropShadowBC = BackgroundColor->Color();
  S.DropShadowSC = ShadowColor->Color();
  ForegroundIfFullScreen();
  accept();
}

// A shows the preview at 100 percent and the digits 1 to 9 at that many hundreds, so 3 gives 300.
// Other keys go to the base class.
bool TDropShadowWindow::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_A) {
    ImgView1->SetZoom(100);
    return true;
  }
  if (Key >= Qt::Key_1 && Key <= Qt::Key_9) {
    ImgView1->SetZoom(100.0 * (Key - Qt::Key_0));
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}
