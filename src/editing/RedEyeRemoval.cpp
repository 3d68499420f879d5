/*
 * Removes red eyes on a private copy of the viewer's image and copies the result back on OK. The
 * constructor takes the copy and wires a work view to a navigator; the user selects a circle and
 * runs a removal, which pushes one undo entry. That undo count drives the dialog: it enables Undo
 * and OK and decides whether OK changes the viewer. FRemovedSelections runs alongside the undo
 * stack, oldest first, so that undoing can bring back the selection that was used. Keys, panning
 * and cursors go through eventFilter, and both views' keys and wheel act on the work view.
 */
#include "editing/RedEyeRemoval.h"

#include <cmath>

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "controls/ImgView.h"
#include "editing/CropSelection.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "platform/base/Stream.h"
#include "viewer/ViewerDocument.h"
#include "viewer/ZoomLadder.h"

namespace {
constexpr int CrossCursor = 1780, OpenHand = 1225, ClosedHand = 1782;
}

TRedEyeRemoval::TRedEyeRemoval(TAppServices &App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("RedEyeRemoval"));
  setWindowTitle(QStringLiteral("Red-Eye Removal"));
  Texts << QStringLiteral(
      "No red-eye area is selected. Use the mouse to select an area first in the left-hand-side window.");
  ImgView1 = new TImgView(this);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  ImgView2 = new TImgView(this);
  ImgView2->setObjectName(QStringLiteral("ImgView2"));
  for (TImgView *V : {ImgView1, ImgView2})
    V->SetBackground(clSilver);
  // Selecting is the work view's resting mode. Holding Ctrl swaps it for miScroll, and a double
  // click removes red eyes only in this mode.
  ImgView1->SetMouseInteract(miSelectCircle);
  ImgView1->SetEnableAlphaChannel(true);
  ImgView1->setMinimumSize(420, 360);
  ImgView2->setFixedSize(220, 170);
  // The navigator keeps no undo; the work view up to 10 removals.
  ImgView2->Proc()->SetAutoUndo(false);
  ImgView1->SetNavigator(ImgView2);
  TImgProc *P = ImgView1->Proc();
  P->SetUndoLocation(pxInMemory);
  P->SetUndoLimit(10);
  P->SetAutoUndo(true);
  // The undo count stands for the removals made, so the stack has to start empty.
  P->ClearUndo();
  P->ClearRedo();

  ZoomCombobox = new QComboBox(this);
  ZoomCombobox->setObjectName(QStringLiteral("ZoomCombobox"));
  ZoomCombobox->setEditable(true);
  ZoomCombobox->setCompleter(nullptr); // what is typed stays as typed
  ZoomCombobox->setInsertPolicy(QComboBox::NoInsert);
  for (const char *T : {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%", "500%"})
    ZoomCombobox->addItem(QString::fromLatin1(T));
  ZoomCombobox->setCurrentIndex(3);
  ZoomCombobox->setToolTip(
      QStringLiteral("Image Zoom Ratio (Hold CTRL key down and scroll mouse WHEEL, or Press +/- or 0,1,2...9)"));
  connect(ZoomCombobox, &QComboBox::textActivated, this, [this] { ZoomComboboxClick(); });

  skSkinButton1 = new QPushButton(QStringLiteral("Remove Red-Eye"), this);
  skSkinButton1->setObjectName(QStringLiteral("skSkinButton1"));
  BntUndo = new QPushButton(QStringLiteral("Undo"), this);
  BntUndo->setObjectName(QStringLiteral("BntUndo"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  // Both flags are cleared so that the Enter key is not taken as a press of OK.
  BntOK->setDefault(false);
  BntOK->setAutoDefault(false);
  BntUndo->setEnabled(false);
  BntOK->setEnabled(false);
  connect(skSkinButton1, &QPushButton::clicked, this, [this] { skSkinButton1Click(); });
  connect(BntUndo, &QPushButton::clicked, this, [this] { BntUndoClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  ImgView1->OnViewChange = [this](QObject *, int) { ImgView1ViewChange(); };
  // The callback passes no position, so it is taken from the mouse pointer and mapped to the
  // viewport, which is what ImgView1DblClick expects.
  ImgView1->OnDblClick = [this](QObject *) {
    const QPoint P = ImgView1->viewport()->mapFromGlobal(QCursor::pos());
    ImgView1DblClick(P.x(), P.y());
  };
  // Makes one handler for each wheel direction; setting Handled reports the turn as used.
  const auto Wheel = [this](bool In) {
    return [this, In](QObject *, TShiftState, TPoint, bool &Handled) {
      In ? ZoomInStep() : ZoomOutStep();
      Handled = true;
    };
  };
  // The views' keys are read here as Qt keys; a key they do not take (Escape) goes on to the
  // dialog.
  for (TImgView *V : {ImgView1, ImgView2}) {
    V->OnMouseWheelUp = Wheel(true);
    V->OnMouseWheelDown = Wheel(false);
    V->installEventFilter(this);
    V->viewport()->installEventFilter(this);
  }

  auto *Steps = new QVBoxLayout;
  Steps->setSpacing(6);
  Steps->addWidget(new QLabel(QStringLiteral("Steps:"), this));
  for (const QString &T :
       {QStringLiteral("1. Use mouse to select the red-eye area in the left-hand-side window"),
        QStringLiteral("2. Double click on the selected red-eye area or click on \"Remove Red-Eye\" button"),
        QStringLiteral("3. Repeat Steps 1 and 2 to fix other red-eye problems")}) {
    auto *L = new QLabel(T, this);
    L->setWordWrap(true);
    Steps->addWidget(L);
  }
  auto *Zoom = new QHBoxLayout;
  Zoom->addWidget(new QLabel(QStringLiteral("Zoom Ratio:"), this));
  Zoom->addWidget(ZoomCombobox, 1);
  auto *Side = new QVBoxLayout;
  Side->setSpacing(8);
  Side->addWidget(new QLabel(QStringLiteral("Navigator"), this));
  Side->addWidget(ImgView2);
  Side->addLayout(Zoom);
  Side->addSpacing(8);
  Side->addLayout(Steps);
  Side->addSpacing(8);
  Side->addWidget(skSkinButton1);
  Side->addWidget(BntUndo);
  Side->addStretch(1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  Side->addLayout(Buttons);
  auto *L = new QHBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(12);
  L->addWidget(ImgView1, 1);
  L->addLayout(Side);

  // The launcher's part: a copy of the viewer's image, the cross, zoom 100.
  try {
    // Automatic undo is off while the copy is put in. An entry pushed here would count as a
    // removal and enable Undo and OK before any work was done.
    TNoAutoUndo NoUndo(ImgView1->Proc());
    ImgView1->PxBitmap()->Assign(FApp.Viewer().GetImg().PxBitmap());
    ImgView1->Update();
    ImgView1->SetCursorNumber(CrossCursor);
    ImgView1->SetZoomDirect(100);
  } catch (...) {
  }
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TRedEyeRemoval::~TRedEyeRemoval() {
  // The views are children and are deleted later, by the base class; the link is cut before either
  // of them goes.
  ImgView1->SetNavigator(nullptr);
}

void TRedEyeRemoval::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // A dialog can be shown again after being hidden; placing and centring happen the first time
  // only, so the user's view is kept.
  if (!FShown)
    FormShow();
}

void TRedEyeRemoval::FormShow() {
  FShown = true;
  PlaceSharedForm(this, 774, 500);
  // The layout must be applied now, because the centring below needs the work view's final client
  // size.
  layout()->activate();
  ImgView1->SetCursorNumber(CrossCursor);
  ImgView2->SetCursorNumber(0);
  TPxBitmap *B = ImgView1->PxBitmap();
  // At zoom 100 one bitmap pixel is one view pixel, so half the difference centres the image: a
  // width of 1600 in a view of 500 starts at X 550.
  if (!B->IsEmpty())
    ImgView1->SetViewXY((B->GetWidth() - ImgView1->ClientWidth()) / 2, (B->GetHeight() - ImgView1->ClientHeight()) / 2);
  ImgView1ViewChange();
}

// Call this after each change to the undo stack. Undoing the last removal disables OK again, as
// nothing is left to hand over.
void TRedEyeRemoval::UpdateButtons() {
  const bool Any = ImgView1->Proc()->UndoCount() > 0;
  BntUndo->setEnabled(Any);
  BntOK->setEnabled(Any);
}

void TRedEyeRemoval::skSkinButton1Click() {
  try {
    if (!ImgView1->Selected()) {
      FApp.GetMessager()->MessageDlg(Texts.value(0), mtInformation, mbOKOnly);
      return;
    }
    // The selection is saved before the removal because DeSelect clears it afterwards;
    // BntUndoClick loads it back from this stream.
    auto Selection = std::make_unique<TMemoryStream>();
    ImgView1->SaveSelectionToStream(Selection.get());
    TImgProc *P = ImgView1->Proc();
    const int Before = P->UndoCount();
    P->RemoveRedEyes();
    ImgView1->DeSelect();
    // An entry was pushed (at the limit the oldest went for it).
    if (P->UndoCount() > Before || Before == P->UndoLimit())
      FRemovedSelections.push_back(std::move(Selection));
    // Keeps the list no longer than the undo stack. With 10 entries at the limit of 10, the next
    // removal leaves the count at 10 but makes the list 11 long, so the front one is dropped along
    // with the oldest entry.
    while (int(FRemovedSelections.size()) > P->UndoCount())
      FRemovedSelections.erase(FRemovedSelections.begin());
    UpdateButtons();
  } catch (...) {
  }
}

// X and Y are viewport pixels. The removal itself is left to skSkinButton1Click, so both ways of
// starting it keep the same records.
void TRedEyeRemoval::ImgView1DblClick(int X, int Y) {
  if (!ImgView1->Selected() || ImgView1->MouseInteract() != miSelectCircle)
    return;
  // Only over the selection, where the view shows its move cursor.
  const int Bx = ImgView1->ScrToBmpX(X), By = ImgView1->ScrToBmpY(Y);
  TPxBitmap *B = ImgView1->PxBitmap();
  // The bounds are tested before the mask is read, since a click beside the image maps to a point
  // outside the bitmap.
  if (Bx < 0 || By < 0 || Bx >= B->GetWidth() || By >= B->GetHeight() ||
      !ImgView1->SelectionMask()->IsPixelSet(Bx, By))
    return;
  skSkinButton1Click();
}

void TRedEyeRemoval::BntUndoClick() {
  try {
    TImgProc *P = ImgView1->Proc();
    if (P->UndoCount() == 0)
      return;
    // The view stays where it is; the selection the user has made stays, else the removal's
    // own comes back.
    TImgView *V = ImgView1;
    // Read before the undo, which may change the zoom or the position along with the image.
    const double Zoom = V->Zoom();
    const int X = V->ViewX(), Y = V->ViewY();
    std::unique_ptr<TMemoryStream> Selection;
    if (V->Selected()) {
      Selection = std::make_unique<TMemoryStream>();
      V->SaveSelectionToStream(Selection.get());
    } else if (!FRemovedSelections.empty()) {
      Selection = std::move(FRemovedSelections.back());
    }
    // This also runs when the user's own selection is kept, so that the list loses one item with
    // the undo entry. After a move the last item is an empty pointer, and the stream lives on in
    // Selection.
    if (!FRemovedSelections.empty())
      FRemovedSelections.pop_back();
    // The order matters: the redo copy must be taken while the image still shows the removal, and
    // the undo entry may go only after Undo has used it.
    P->SaveRedo(1);
    P->Undo();
    P->DiscardLastUndo();
    if (Selection) {
      // Saving leaves the stream at its end, so it is rewound before loading.
      Selection->SetPosition(0);
      V->LoadSelectionFromStream(Selection.get());
    }
    // The zoom goes first and the position last, so a zoom change cannot shift the restored
    // position.
    if (V->Zoom() != Zoom)
      V->SetZoomDirect(Zoom);
    V->SetViewXY(X, Y);
    UpdateButtons();
  } catch (...) {
  }
}

void TRedEyeRemoval::BntOKClick() {
  // With all removals undone the copy holds no work, and the viewer's image and history are left
  // alone.
  if (ImgView1->Proc()->UndoCount() > 0) {
    TImgView &V = FApp.Viewer().GetImg();
    try {
      // Automatic undo is off so that the one entry saved by hand is the only one. It must be
      // saved before Assign replaces the image, and it covers all removals of the session as a
      // single step in the viewer.
      TNoAutoUndo NoUndo(V.Proc());
      V.Proc()->SaveUndoWithCaption(QString(), 1);
      V.PxBitmap()->Assign(ImgView1->PxBitmap());
      V.Update();
    } catch (...) {
    }
    // A separate block, so the magnifier and the undo commands are still refreshed if the copying
    // above throws.
    try {
      FApp.Viewer().UpdateMagnifierSource(true);
      FApp.Viewer().UpdateUndoRedoCommands();
    } catch (...) {
    }
  }
  accept();
}

void TRedEyeRemoval::ImgView1ViewChange() {
  // Shows the zoom as a whole percentage, so 66.7 reads "67%". Setting the text from code does not
  // emit textActivated, so this cannot start another zoom.
  ZoomCombobox->setEditText(QStringLiteral("%1%").arg(int(std::nearbyint(ImgView1->Zoom()))));
}

void TRedEyeRemoval::ZoomAroundCentre(double Zoom) {
  ImgView1->ZoomAt(ImgView1->ClientWidth() / 2, ImgView1->ClientHeight() / 2, Zoom);
  ImgView1ViewChange();
}

void TRedEyeRemoval::ZoomComboboxClick() {
  const int Value = zoomladder::ComboTextValue(ZoomCombobox->currentText());
  // A value outside 2 to 5000 changes no zoom; the box gets the current percentage back.
  if (Value >= 2 && Value <= 5000)
    ZoomAroundCentre(Value);
  else
    ImgView1ViewChange();
}

double TRedEyeRemoval::FitZoom() const {
  TPxBitmap *B = ImgView1->PxBitmap();
  // An empty bitmap has no size to fit, so 100 stands in.
  if (B->IsEmpty())
    return 100;
  return cropsel::FitZoom(B->GetWidth(), B->GetHeight(), ImgView1->ClientWidth(), ImgView1->ClientHeight(), false);
}

void TRedEyeRemoval::ZoomInStep() {
  const double Z = zoomladder::NextZoomInLevel(FitZoom(), ImgView1->Zoom());
  // An unchanged level means there is no step to make, and the view is left alone.
  if (Z != ImgView1->Zoom())
    ZoomAroundCentre(Z);
}

void TRedEyeRemoval::ZoomOutStep() {
  const double Z = zoomladder::NextZoomOutLevel(FitZoom(), ImgView1->Zoom());
  if (Z != ImgView1->Zoom())
    ZoomAroundCentre(Z);
}

// Returns true for a key it has used, which keeps the event from the view itself, and false to let
// the key go on.
bool TRedEyeRemoval::ImgView1KeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  TImgView *V = ImgView1;
  if (Key == Qt::Key_Control) {
    V->SetMouseInteract(miScroll);
    // A closed hand means a drag is under way, and a repeated Ctrl press must not open it.
    if (V->CursorNumber() != OpenHand && V->CursorNumber() != ClosedHand)
      V->SetCursorNumber(OpenHand);
    return true;
  }
  // Tested before the switch and with Ctrl as the only modifier. The key counts as used even when
  // there is nothing to undo.
  if (Key == Qt::Key_Z && Modifiers == Qt::ControlModifier) {
    if (V->Proc()->UndoCount() > 0)
      BntUndoClick();
    return true;
  }
  switch (Key) {
  case Qt::Key_A:
    if (V->Zoom() != 100)
      ZoomAroundCentre(100);
    return true;
  case Qt::Key_B:
  case Qt::Key_Space:
  // Fits the image but never enlarges it: a fit of 40 gives 40, while a fit of 250 gives 100.
  case Qt::Key_0: ZoomAroundCentre(std::min(FitZoom(), 100.0)); return true;
  case Qt::Key_Plus:
  case Qt::Key_Equal: ZoomInStep(); return true;
  case Qt::Key_Minus: ZoomOutStep(); return true;
  case Qt::Key_Left: V->SetViewX(V->ViewX() - 100); return true;
  case Qt::Key_Right: V->SetViewX(V->ViewX() + 100); return true;
  case Qt::Key_Up: V->SetViewY(V->ViewY() - 100); return true;
  case Qt::Key_Down: V->SetViewY(V->ViewY() + 100); return true;
  case Qt::Key_PageUp: V->SetViewY(V->ViewY() - 500); return true;
  case Qt::Key_PageDown: V->SetViewY(V->ViewY() + 500); return true;
  default: break;
  }
  // Qt numbers the digit keys in sequence, so the difference is the digit itself: 3 gives 300
  // percent.
  if (Key >= Qt::Key_1 && Key <= Qt::Key_9) {
    const double Z = 100.0 * (Key - Qt::Key_0);
    if (V->Zoom() != Z)
      ZoomAroundCentre(Z);
    return true;
  }
  return false;
}

// Ends the scroll mode that pressing Ctrl began and returns to selecting with the cross.
void TRedEyeRemoval::ImgView1KeyUp(int Key) {
  if (Key != Qt::Key_Control)
    return;
  ImgView1->SetMouseInteract(miSelectCircle);
  ImgView1->SetCursorNumber(CrossCursor);
}

// The dragging button depends on the mode: left while Ctrl has the view scrolling, right while
// selecting. The closed hand shows only while that button is down.
void TRedEyeRemoval::UpdateViewCursor(Qt::MouseButtons Buttons) {
  if (ImgView1->MouseInteract() == miScroll)
    ImgView1->SetCursorNumber(Buttons & Qt::LeftButton ? ClosedHand : OpenHand);
  else
    ImgView1->SetCursorNumber(Buttons & Qt::RightButton ? ClosedHand : CrossCursor);
}

// Key events are watched on the views themselves and mouse events on their viewports, so the two
// kinds are told apart by the object. Returning true withholds an event from the view.
bool TRedEyeRemoval::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == ImgView1 || Watched == ImgView2) {
    if (Event->type() == QEvent::KeyPress) {
      auto *K = static_cast<QKeyEvent *>(Event);
      // Keys pressed in the navigator steer the work view as well. The keypad flag is removed
      // because the Ctrl+Z test compares the modifiers exactly.
      return ImgView1KeyDown(K->key(), K->modifiers() & ~Qt::KeypadModifier);
    }
    if (Event->type() == QEvent::KeyRelease && Watched == ImgView1)
      ImgView1KeyUp(static_cast<QKeyEvent *>(Event)->key());
    return false;
  }
  const bool Work = Watched == ImgView1->viewport();
  if (!Work && Watched != ImgView2->viewport())
    return false;
  switch (Event->type()) {
  case QEvent::MouseButtonPress: {
    auto *M = static_cast<QMouseEvent *>(Event);
    // Only the right button on its own starts a pan. The press is withheld from the view, and the
    // starting pointer and view positions are kept for the moves that follow.
    if (Work && M->buttons() == Qt::RightButton) {
      FPanning = true;
      FPanStart = M->globalPosition().toPoint();
      FPanView = QPoint(ImgView1->ViewX(), ImgView1->ViewY());
      ImgView1->SetCursorNumber(ClosedHand);
      return true;
    }
    break;
  }
  case QEvent::MouseMove: {
    auto *M = static_cast<QMouseEvent *>(Event);
    // Focus follows the pointer, so the keys work without a click, which in the work view could
    // begin a selection.
    SafeSetFocus(Work ? static_cast<QWidget *>(ImgView1) : static_cast<QWidget *>(ImgView2));
    if (!Work)
      break;
    // A move with neither button down ends a pan whose release did not arrive here.
    if (!(M->buttons() & (Qt::LeftButton | Qt::RightButton))) {
      FPanning = false;
      UpdateViewCursor(M->buttons());
    } else if (FPanning) {
      // Measured from the start of the pan, not from the last move, so no error adds up. A pointer
      // going from 300 to 250 gives 50, and a view that began at 120 moves to 170: the image
      // follows the hand.
      const QPoint D = FPanStart - M->globalPosition().toPoint();
      ImgView1->SetViewXY(FPanView.x() + D.x(), FPanView.y() + D.y());
      return true;
    }
    break;
  }
  case QEvent::MouseButtonRelease:
    if (Work) {
      // Remembered before it is cleared: the view did not get the press that began the pan, so it
      // does not get the release either.
      const bool Was = FPanning;
      FPanning = false;
      UpdateViewCursor(static_cast<QMouseEvent *>(Event)->buttons());
      if (Was)
        return true;
    }
    break;
  default: break;
  }
  return false;
}
