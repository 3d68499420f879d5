/*
 * Turns or flips the viewer's image from a dialog that tries the operation on a reduced copy
 * first. Each choice becomes one number, the code from CurrentCode, which RotationOfCode
 * translates and RunRotateOp carries out, so the After view, the held preview and the final run
 * share one path. FormShow has to come before any effect is drawn: it fills Img1 and Img2 and
 * keeps the unprocessed After view that later changes start from. It also records the viewer's tag
 * and auto-undo state, which StoreSettings puts back.
 */
#include "editing/RotateWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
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
#include "platform/Canvas.h"
#include "platform/SkinSlider.h"

// The two flip codes lie far outside the -180 to 180 of the angle edit, so no typed angle can be
// taken for a flip.
TRotateOp RotationOfCode(double Code, bool AutoCrop) {
  if (Code == 10000)
    return {TRotateOp::FlipHorizontal, 0};
  if (Code == -10000)
    return {TRotateOp::FlipVertical, 0};
  if (Code == 0)
    return {};
  // Quarter and half turns leave no slanted corners to cut off, so they stay plain turns even with
  // Auto Crop. The sign changes on the way to the engine: code 12.5 with Auto Crop gives
  // RotateAndCrop by -12.5, code 90 gives Rotate by -90.
  const bool Right = Code == 90 || Code == -90 || Code == 180 || Code == -180;
  return {AutoCrop && !Right ? TRotateOp::RotateAndCrop : TRotateOp::Rotate, -Code};
}

double RoundAngle(double Angle) {
  // 12.34 goes through 123.4 and 123 to 12.3. A tiny remainder such as 0.00001 becomes exactly 0,
  // the value that RotationOfCode and BntOKClick test for.
  return std::nearbyint(Angle * 10) / 10;
}

TRotateWindow::TRotateWindow(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("RotateWindow"));
  setWindowTitle(QStringLiteral("Rotate"));
  auto *Choices = new QButtonGroup(this);
  const auto Radio = [&](const char *Name, const char *Text) {
    auto *R = new QRadioButton(QString::fromLatin1(Text), this);
    R->setObjectName(QString::fromLatin1(Name));
    Choices->addButton(R);
    // The clicked signal is sent for the user's clicks but not for setChecked, so checking a
    // button from code does not start a turn.
    connect(R, &QRadioButton::clicked, this, [this, R] { ChoiceClick(R); });
    return R;
  };
  AngleAny = Radio("AngleAny", "Any Angle");
  Angle_90 = Radio("Angle_90", "-90");
  Angle90 = Radio("Angle90", "90");
  Angle180 = Radio("Angle180", "180");
  FlipH = Radio("FlipH", "Flip Horizontally");
  FlipV = Radio("FlipV", "Flip Vertically");
  // Together with the edit's starting value of 0 this makes the first code 0, so an untouched
  // dialog changes nothing.
  AngleAny->setChecked(true);
  BrightSlide = new TSkinSlider(this);
  BrightSlide->setObjectName(QStringLiteral("BrightSlide"));
  BrightSlide->setRange(-180, 180);
  BrightSlide->setPageStep(90);
  BrightSlide->setTickPosition(QSlider::TicksBelow);
  BrightSlide->setTickInterval(90);
  // The wheel steps the edit by a tenth of a degree instead of moving the slider, which knows
  // whole degrees only; BrightEditChange then moves the slider along.
  BrightSlide->OnWheelStep = [this](int Step) { BrightEdit->setValue(BrightEdit->value() + 0.1 * Step); };
  BrightEdit = new QDoubleSpinBox(this);
  BrightEdit->setObjectName(QStringLiteral("BrightEdit"));
  BrightEdit->setRange(-180, 180);
  BrightEdit->setDecimals(1);
  BrightEdit->setSingleStep(0.1);
  // Without keyboard tracking the value changes when typing is finished, so typing 125 does not
  // first turn the view by 1 and by 12.
  BrightEdit->setKeyboardTracking(false);
  BrightEdit->setSuffix(QStringLiteral("°"));
  ChkAutoCrop = new QCheckBox(QStringLiteral("Auto Crop"), this);
  ChkAutoCrop->setObjectName(QStringLiteral("ChkAutoCrop"));
  ChkAutoCrop->setChecked(true);
  ColorSelector = new TColorPanel(this);
  ColorSelector->setObjectName(QStringLiteral("ColorSelector"));
  ColorSelector->SetColor(clWhite);
  ColorSelector->OnClick = [this] { ColorSelectorClick(); };
  ColorLabel = new QLabel(QStringLiteral("Background"), this);
  ColorLabel->setObjectName(QStringLiteral("ColorLabel"));
  Img1 = new TImgView(this);
  Img1->setObjectName(QStringLiteral("Img1"));
  Img2 = new TImgView(this);
  Img2->setObjectName(QStringLiteral("Img2"));
  for (TImgView *V : {Img1, Img2}) {
    V->SetScrollBars(ivsbNone);
    V->SetMouseInteract({});
    V->SetZoomFilter(rfFastLinear);
    V->setMinimumSize(300, 250);
    V->OnMouseMove = [this, V](QObject *, TShiftState Shift, int X, int Y) {
      if (V == Img2)
        Img2MouseMove(Shift.testFlag(ssLeft) || Shift.testFlag(ssRight), X, Y);
      // Passing the mouse over either view with nothing pressed gives the slider the focus, so
      // that its keys work. A disabled slider, with a fixed turn or a flip chosen, is left alone.
      if (QApplication::mouseButtons() == Qt::NoButton && QApplication::keyboardModifiers() == Qt::NoModifier &&
          BrightSlide->isEnabled())
        BrightSlide->setFocus();
    };
  }
  Img2->SetCursorNumber(1780);
  Img2->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int X, int Y) { Img2MouseDown(X, Y); };
  Img2->OnDrawBackBuffer = [this](QObject *) { DrawLines(); };
  BntPreview = new QPushButton(QStringLiteral("Hold Down to Preview"), this);
  BntPreview->setObjectName(QStringLiteral("BntPreview"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  Tips = new QLabel(QStringLiteral("Tip: Click on the image to move the referencing lines"), this);
  Tips->setObjectName(QStringLiteral("Tips"));
  ProcessingLabel = new QLabel(QStringLiteral("Processing:"), this);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  PBar = new QProgressBar(this);
  PBar->setObjectName(QStringLiteral("PBar"));
  PBar->setRange(0, 100);
  ProcessingLabel->hide();
  PBar->hide();

  QGridLayout *Views = BeforeAfterLayout(Img1, Img2);
  auto *Angle = new QGridLayout;
  Angle->setSpacing(6);
  Angle->addWidget(AngleAny, 0, 0);
  Angle->addWidget(BrightSlide, 0, 1, 1, 3);
  Angle->addWidget(BrightEdit, 0, 4);
  Angle->addWidget(Angle_90, 1, 0);
  Angle->addWidget(Angle90, 1, 1);
  Angle->addWidget(Angle180, 1, 2);
  Angle->addWidget(FlipH, 2, 0);
  Angle->addWidget(FlipV, 2, 1, 1, 2);
  Angle->addWidget(ChkAutoCrop, 1, 4);
  auto *ColorRow = new QHBoxLayout;
  ColorRow->addWidget(ColorLabel);
  ColorRow->addWidget(ColorSelector);
  Angle->addLayout(ColorRow, 2, 4);
  Angle->setColumnStretch(3, 1);
  LayOutBeforeAfter(Views, Angle, {Tips, ProcessingLabel}, {BntPreview, BntOK, BntCancel});

  connect(BrightSlide, &QSlider::valueChanged, this, [this] { BrightSlideChange(); });
  connect(BrightEdit, &QDoubleSpinBox::valueChanged, this, [this] { BrightEditChange(); });
  connect(ChkAutoCrop, &QCheckBox::clicked, this, [this] { ChkAutoCropClick(); });
  connect(BntPreview, &QPushButton::pressed, this, [this] { BntPreviewDown(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Also called directly by BntPreviewDown when no hold is active after the attempt, so it must
  // work without one.
  OnViewerHoldEnd = [this] {
    ProcessingLabel->hide();
    PBar->hide();
    Tips->show();
    BrightSlide->setFocus();
  };

  // The stored settings go in before SetColorPanelVisibility, which reads the crop box.
  const TProgramSettings &S = App.Settings();
  ColorSelector->SetColor(S.RotateBKColor);
  ChkAutoCrop->setChecked(S.RotateCrop);
  if (MainWin)
    MainWin->ApplyLanguage(this);
  SetColorPanelVisibility();
}

TRotateWindow::~TRotateWindow() = default;

void TRotateWindow::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  // A window can get more than one show event; Shown keeps the set-up to the first.
  if (!Shown)
    FormShow();
}

void TRotateWindow::SetColorPanelVisibility() {
  // The background colour matters only where corners stay uncovered: at a free angle that is not
  // cropped.
  ColorSelector->setVisible(AngleAny->isChecked() && !ChkAutoCrop->isChecked());
  // isVisibleTo answers as if the dialog were already on screen; isVisible would be false while
  // the constructor runs.
  ColorLabel->setVisible(ColorSelector->isVisibleTo(this));
}

void TRotateWindow::FormShow() {
  if (Shown)
    return;
  Shown = true;
  TImgView &V = Viewer();
  // Both values must be read before SetAutoUndo below changes the viewer, since StoreSettings
  // restores them.
  FTagWas = V.Tag;
  FAutoUndoWas = V.Proc()->AutoUndo();
  PlaceSharedForm(this, 739, 428);
  // In full screen the viewer lives in the full-screen window.
  if (const QScreen *Screen = V.window()->screen(); Document().IsFullScreen() && Screen)
    move(Screen->geometry().topLeft());
  // The layout must be worked out now, because the line positions and the size of the reduced copy
  // below depend on the client size of the views.
  layout()->activate();
  LineX = Img2->ClientWidth() / 2;
  LineY = Img2->ClientHeight() / 2;
  V.Proc()->SetAutoUndo(false);
  Img2->Proc()->SetAutoUndo(false);
  if (V.IsEmpty())
    return;
  try {
    TPxBitmap *B = V.PxBitmap();
    const int W = B->GetWidth(), H = B->GetHeight();
    const int CW = std::max(Img1->ClientWidth(), 1), CH = std::max(Img1->ClientHeight(), 1);
    TNoAutoUndo NoUndo(V.Proc());
    // An image wider than 4:3 is reduced to the view's width, others to its height. 3000 x 2000
    // compares 8000 with 9000 and takes the width; 2000 x 2000 compares 8000 with 6000 and takes
    // the height.
    if (double(H) * 4 < double(W) * 3)
      V.Proc()->ResampleTo(Img1->PxBitmap(), CW, -1, rfFastLinear);
    else
      V.Proc()->ResampleTo(Img1->PxBitmap(), -1, CH, rfFastLinear);
    Img1->Update();
    Img1->SetZoomDirect(Document().GetOpenZoom(Img1));
    Img2->PxBitmap()->Assign(Img1->PxBitmap());
    Img2->Update();
    Img2->SetZoomDirect(Document().GetOpenZoom(Img2));
    // Has to follow the copy and the zoom and come before any turn, as this is the state
    // RestoreAfterView goes back to.
    KeepUnprocessed(*Img2);
  } catch (...) {
  }
}

double TRotateWindow::CurrentCode() const {
  if (AngleAny->isChecked())
    return RoundAngle(BrightEdit->value());
  if (Angle_90->isChecked())
    return -90;
  if (Angle90->isChecked())
    return 90;
  if (Angle180->isChecked())
    return 180;
  if (FlipH->isChecked())
    return 10000;
  if (FlipV->isChecked())
    return -10000;
  return 0;
}

// Works on the engine alone and uses no member of the window, which lets FinalOp run it away from
// the dialog.
void RunRotateOp(TImgProc &P, const TRotateOp &Op, int Quality, TColor Background) {
  switch (Op.Kind) {
  case TRotateOp::None: break;
  case TRotateOp::FlipHorizontal: P.Flip(0); break;
  case TRotateOp::FlipVertical: P.Flip(1); break;
  case TRotateOp::Rotate: P.Rotate(Op.Angle, true, Quality, Background); break;
  case TRotateOp::RotateAndCrop: P.RotateAndCrop(Op.Angle, true, Quality, Background); break;
  }
}

void TRotateWindow::ApplyRotation(TImgView &View, bool HighQuality, double Code) {
  RunRotateOp(*View.Proc(), RotationOfCode(Code, ChkAutoCrop->isChecked()), HighQuality ? 2 : 0,
              ColorSelector->Color());
  // A turn can change the bitmap's size, so the After view is fitted again; other views keep their
  // zoom.
  if (&View == Img2)
    Img2->SetZoomDirect(Document().GetOpenZoom(Img2));
  View.Invalidate();
}

TEditDialog::TEngineOp TRotateWindow::FinalOp() const {
  // The operation and the colour are worked out here and captured by value, so the returned
  // function reads no widget when it runs later.
  return [Op = RotationOfCode(CurrentCode(), ChkAutoCrop->isChecked()),
          Background = ColorSelector->Color()](TImgProc &P) { RunRotateOp(P, Op, 2, Background); };
}

void TRotateWindow::ApplyChain(TImgView &Target, bool Final) {
  ApplyRotation(Target, Final, CurrentCode());
}

void TRotateWindow::RestoreAfterView() {
  RestoreUnprocessed(*Img2);
}

void TRotateWindow::BrightSlideChange() {
  // The slider holds whole degrees. If BrightEditChange sets it to 12 for an edit value of 12.4,
  // passing that back would turn the edit into 12.0.
  if (FSettingSlider)
    return;
  BrightEdit->setValue(BrightSlide->value());
}

void TRotateWindow::BrightEditChange() {
  const int Rounded = int(std::nearbyint(BrightEdit->value()));
  if (Rounded != BrightSlide->value()) {
    FSettingSlider = true;
    BrightSlide->setValue(Rounded);
    FSettingSlider = false;
  }
  // The slider follows the edit even before the first show, but there is no After view to turn
  // until FormShow has run.
  if (!Shown)
    return;
  try {
    TPaintLock Lock(*Img2);
    // Each change starts from the unprocessed image, so turns do not add up: 10 and then 20
    // degrees show 20, not 30, and the quality does not suffer from repeated turns.
    RestoreAfterView();
    ApplyRotation(*Img2, true, RoundAngle(BrightEdit->value()));
  } catch (...) {
  }
}

void TRotateWindow::ChoiceClick(QRadioButton *Choice) {
  if (!Choice->isEnabled())
    return;
  // Needed for callers other than a click, since CurrentCode and the colour panel go by the
  // checked button.
  Choice->setChecked(true);
  const bool Any = Choice == AngleAny;
  BrightSlide->setEnabled(Any);
  BrightEdit->setEnabled(Any);
  SetColorPanelVisibility();
  if (!Shown)
    return;
  try {
    TPaintLock Lock(*Img2);
    RestoreAfterView();
    // "Any Angle" keeps the edit's tenth of a degree.
    ApplyRotation(*Img2, false, CurrentCode());
  } catch (...) {
  }
  if (Any && BrightSlide->isVisible())
    BrightSlide->setFocus();
}

void TRotateWindow::ChkAutoCropClick() {
  SetColorPanelVisibility();
  if (!Shown)
    return;
  // Runs the chosen turn again with the new crop setting. The flips are left out because cropping
  // does not affect them.
  for (QRadioButton *R : {AngleAny, Angle_90, Angle90, Angle180})
    if (R->isChecked())
      ChoiceClick(R);
}

void TRotateWindow::ColorSelectorClick() {
  // The colour panel shows only with "Any Angle" checked, so the edit's value is the angle to draw
  // again.
  if (PickColor(ColorSelector))
    BrightEditChange();
}

void TRotateWindow::Img2MouseDown(int X, int Y) {
  // A drag can leave the view, so the position is kept inside it. The inner max holds the upper
  // limit at 0 for a view without size, as clamp needs its limits in order.
  LineX = std::clamp(X, 0, std::max(Img2->ClientWidth() - 1, 0));
  LineY = std::clamp(Y, 0, std::max(Img2->ClientHeight() - 1, 0));
  Img2->Invalidate();
}

void TRotateWindow::Img2MouseMove(bool ButtonDown, int X, int Y) {
  if (ButtonDown)
    Img2MouseDown(X, Y);
}

void TRotateWindow::DrawLines() {
  if (!AngleAny->isChecked())
    return;
  // The lines go into the paint buffer and not into the bitmap, so they never become part of the
  // image.
  QPainter *P = Img2->BackBuffer()->Canvas()->Painter();
  if (!P)
    return;
  P->save();
  // The mode combines the pen with the inverted pixel, which keeps the lines visible on light and
  // dark: white 0xFF gives 0xC0, black 0x00 gives 0xFF.
  P->setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
  P->setPen(QColor(0xC0, 0xC0, 0xC0));
  P->drawLine(LineX, 0, LineX, Img2->ClientHeight() - 1);
  P->drawLine(0, LineY, Img2->ClientWidth() - 1, LineY);
  P->restore();
}

void TRotateWindow::BntPreviewDown() {
  if (ViewerHoldActive() || Viewer().IsEmpty())
    return;
  KeepPlaceForHold();
  const double Code = CurrentCode();
  const bool Any = AngleAny->isChecked();
  ProcessingLabel->show();
  Tips->hide();
  {
    TGaugeScope Gauge(Viewer(), PBar);
    TPxBitmap *B = Img2->PxBitmap();
    // The lines are handed over as fractions of the After image, so they fit the viewer's image at
    // its own size: column 150 of 600 becomes 0.25. The max avoids dividing by zero.
    Document().SetGuideLines(double(Img2->ScrToBmpX(LineX)) / std::max(B->GetWidth(), 1),
                             double(Img2->ScrToBmpY(LineY)) / std::max(B->GetHeight(), 1));
    // Only a free angle shows the guide lines in the viewer; for the other choices the tag it had
    // at the start is used.
    BeginViewerHold([&](TImgView &V) { ApplyRotation(V, false, Code); },
                    Any ? TViewerDocument::GuideLinesTag : FTagWas);
    PBar->setValue(100);
  }
  if (ViewerHoldActive()) {
    ProcessingLabel->hide();
    Tips->show();
  } else {
    // No hold is active, so no end of one will tidy up; the labels and the bar are reset here.
    OnViewerHoldEnd();
  }
}

void TRotateWindow::BntOKClick() {
  if (OkRunning())
    return;
  const double Code = CurrentCode();
  // With nothing to turn the dialog closes as accepted without running the engine.
  if (Code == 0) {
    accept();
    return;
  }
  QWidget *Controls[] = {BntOK, BntCancel, BntPreview};
  for (QWidget *W : Controls)
    W->setEnabled(false);
  ProcessingLabel->show();
  Tips->hide();
  PBar->setValue(0);
  PBar->show();
  // Captures the window pointer and the array by value, because it may be called after BntOKClick
  // has returned. With Done false, also when the worker could not be started, the buttons come
  // back and the dialog stays open; with true it closes, so they stay disabled.
  const auto Ended = [this, Controls](bool Done) {
    if (Done) {
      PBar->setValue(100);
      // Painted at once, as the sleep below blocks the GUI thread and the full bar would otherwise
      // not be seen.
      PBar->repaint();
      QThread::msleep(30);
    }
    PBar->hide();
    ProcessingLabel->hide();
    Tips->show();
    if (!Done) {
      for (QWidget *W : Controls)
        W->setEnabled(true);
      return;
    }
    Document().ZoomBestFit(true);
    ForegroundIfFullScreen();
    accept();
  };
  // The turn runs on a worker; the viewer takes the result when it is done.
  if (!OkOnWorker(false, Ended))
    Ended(false);
}

void TRotateWindow::StoreSettings() {
  TProgramSettings &S = App().Settings();
  S.RotateBKColor = ColorSelector->Color();
  S.RotateCrop = ChkAutoCrop->isChecked();
  TImgView &V = Viewer();
  // Without FormShow the remembered value is only the member's default and must not reach the
  // viewer.
  if (Shown)
    V.Proc()->SetAutoUndo(FAutoUndoWas);
  // Only the guide-line tag is taken back; a tag set by something else in the meantime stays.
  if (V.Tag == TViewerDocument::GuideLinesTag)
    V.Tag = FTagWas;
  Document().UpdateUndoRedoCommands();
}
