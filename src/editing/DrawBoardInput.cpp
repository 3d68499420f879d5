// The draw board's keys, mouse, zoom and object menu.

#include "editing/DrawBoard.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "controls/ImgVect.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Turns keys and mouse actions on the board into closing, deleting, zooming, panning, moving and
// resizing, and opens the object menu. A press stores the global mouse point and the view's
// origin; later moves compute the new view from that pair, and a release clears the point. A right
// press that hardly moved before its release counts as a click and may bring up the menu. The zoom
// methods also check their tool buttons, whose state the space bar reads to switch between the
// two. While a text is being edited, the key handlers here return at once.
constexpr int crMyCloseHand = 1782;

} // namespace

// Escape closes the board as rejected. If there are changes, an answer other than Yes keeps it
// open.
void TDrawBoard::FormKeyDown(int Key) {
  if (Key != Qt::Key_Escape || ImgV->IsTextEditing())
    return;
  if (HasChanges()) {
    const QString Text = MyStringCollection->S01();
    const int Answer = FApp && FApp->GetMessager()
                           ? FApp->GetMessager()->MessageDlg(Text, mtConfirmation, mbYesNo)
                           : MessageDlg(Text, mtConfirmation, mbYesNo);
    if (Answer != mrYes)
      return;
  }
  done(QDialog::Rejected);
}

void TDrawBoard::ImgVKeyDown(int &Key, TShiftState Shift) {
  if (ImgV->IsTextEditing())
    return;
  const bool None = !(Shift & (ssShift | ssCtrl | ssAlt));
  const bool Arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
  // A unit step: Up gives (0, -1), which becomes 50 pixels of scrolling or one unit of object
  // movement.
  const int DX = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0, DY = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : 0;
  if (Key == VK_DELETE) {
    BntDeleteClick();
  } else if ((Key == 'A' && None) || Key == VK_DIVIDE || Key == VK_OEM_2) {
    ZoomToActualSize();
  } else if (Key == '1' || Key == VK_NUMPAD1) {
    // Rounding lets a zoom of 99.7 pass for actual size, so the key then switches to fit.
    if (std::lround(ImgV->Zoom()) != 100)
      ZoomToActualSize();
    else
      ZoomToFit();
  } else if ((Key == 'B' && None) || Key == VK_MULTIPLY || Key == '0' ||
             Key == VK_NUMPAD0 || (Key == '8' && Shift.testFlag(ssShift))) {
    ZoomToFit();
  } else if (Key == VK_SPACE) {
    if (BntOriginalSize->isChecked())
      ZoomToFit();
    else
      ZoomToActualSize();
  } else if (Arrow && None) {
    if (ImgV->SelectedObjectsCount() == 0)
      ImgV->SetViewXY(ImgV->ViewX() + 50 * DX, ImgV->ViewY() + 50 * DY);
    else
      MoveSelected(DX, DY);
  } else if (Arrow && Shift.testFlag(ssCtrl)) {
    // Ctrl is tested before Shift, so an arrow with both keys held moves the objects and does not
    // resize them.
    MoveSelected(DX, DY);
  } else if (Arrow && Shift.testFlag(ssShift)) {
    ResizeSelected(DX, DY);
  }
}

// Shifts the selected objects and takes a callout's text along with its shape. The reverse does
// not hold: a text selected alone moves within its callout.
void TDrawBoard::MoveSelected(int DX, int DY) {
  for (int N = 0; N < ImgV->SelectedObjectsCount(); ++N) {
    const int H = ImgV->GetSelectedObject(N);
    ImgV->SetObjectLeft(H, ImgV->GetObjectLeft(H) + DX);
    ImgV->SetObjectTop(H, ImgV->GetObjectTop(H) + DY);
    const int Shape = CalloutShapeOf(H);
    if (Shape == H && ImgV->GetObjectGroup(H) > 0) {
      const int Text = FindCalloutText(ImgV->GetObjectGroup(H));
      // A text that is selected too gets its own turn in the loop; without this test a step of 1
      // would move it by 2.
      if (Text >= 0 && !ImgV->IsObjectSelected(Text)) {
        ImgV->SetObjectLeft(Text, ImgV->GetObjectLeft(Text) + DX);
        ImgV->SetObjectTop(Text, ImgV->GetObjectTop(Text) + DY);
      }
    }
  }
  if (ImgV->SelectedObjectsCount() > 0) {
    FModified = true;
    ImgV->Invalidate();
  }
}

void TDrawBoard::ResizeSelected(int DW, int DH) {
  for (int N = 0; N < ImgV->SelectedObjectsCount(); ++N) {
    const int H = ImgV->GetSelectedObject(N);
    // Width and height stop at 1, so repeated shrinking cannot reach zero or turn negative.
    ImgV->SetObjectWidth(H, std::max(1, ImgV->GetObjectWidth(H) + DW));
    ImgV->SetObjectHeight(H, std::max(1, ImgV->GetObjectHeight(H) + DH));
  }
  if (ImgV->SelectedObjectsCount() > 0) {
    FModified = true;
    ImgV->Invalidate();
  }
}

void TDrawBoard::ZoomToFit() {
  if (!ImgV->IsEmpty()) {
    // Doubles keep the ratios below from being cut to whole numbers. A picture of 2000 x 1000 in a
    // 1000 x 800 client area gives the smaller of 0.5 and 0.8, a zoom of 50; one that already fits
    // is shown at 100 and not enlarged.
    const double IW = ImgV->PxBitmap()->GetWidth(), IH = ImgV->PxBitmap()->GetHeight();
    double Z = 100;
    if (IW > ImgV->ClientWidth() || IH > ImgV->ClientHeight())
      Z = std::min(5000.0, std::min(ImgV->ClientWidth() / IW, ImgV->ClientHeight() / IH) * 100);
    ImgV->SetZoom(Z);
  }
  UpdateCaption();
  BntFit->setChecked(true);
}

void TDrawBoard::ZoomToActualSize() {
  // The exact comparison catches a zoom such as 99.8, which rounds to 100 but is not yet actual
  // size.
  if (std::lround(ImgV->Zoom()) != 100 || ImgV->Zoom() != 100)
    ImgV->ZoomAt(ImgV->ClientWidth() / 2, ImgV->ClientHeight() / 2, 100);
  UpdateCaption();
  BntOriginalSize->setChecked(true);
}

void TDrawBoard::ImgVMouseDown(TMouseButton Button, int X, int Y) {
  if (Button != mbLeft && Button != mbRight)
    return;
  FPanPoint = ImgV->viewport()->mapToGlobal(QPoint(X, Y));
  FPanOrigin = QPoint(ImgV->ViewX(), ImgV->ViewY());
  if (Button == mbRight) {
    // The release handler clears FPanPoint before it measures the distance, so the right press
    // needs its own copy.
    FRightPress = FPanPoint;
    ImgV->SetCursorNumber(crMyCloseHand);
  }
}

void TDrawBoard::ImgVMouseMove(TShiftState Shift, int X, int Y) {
  if (!ImgV->IsTextEditing() && !ImgV->hasFocus())
    ImgV->setFocus(Qt::MouseFocusReason);
  const QPoint P = ImgV->viewport()->mapToGlobal(QPoint(X, Y));
  if (!Shift.testFlag(ssLeft) && !Shift.testFlag(ssRight)) {
    // INT_MAX in both coordinates stands for no press. It is set here as well, in case the release
    // went elsewhere, and the closed hand is then replaced too.
    FPanPoint = QPoint(INT_MAX, INT_MAX);
    if (ImgV->CursorNumber() == crMyCloseHand)
      UpdateToolCursor();
    return;
  }
  if (PanStateEmpty())
    return;
  if (Shift.testFlag(ssRight)) {
    // With the origin at (100, 50), a press at (400, 300) and the mouse now at (390, 300), the
    // view goes to (110, 50): the picture follows the hand.
    const QPoint O = FPanOrigin + FPanPoint - P;
    ImgV->SetViewXY(O.x(), O.y());
  } else if ((ImgV->GetObjectMouseMode() & vmSelect) && ImgV->SelectedObjectsCount() == 0) {
    const QPoint O = FPanOrigin + FPanPoint - P;
    ImgV->SetViewXY(O.x(), O.y());
    // Left dragging starts afresh from the view's real position after each move, so a view that
    // stopped short of the requested point leaves no distance to make up.
    FPanPoint = P;
    FPanOrigin = QPoint(ImgV->ViewX(), ImgV->ViewY());
  }
}

void TDrawBoard::ImgVMouseUp(TMouseButton Button, int X, int Y) {
  FPanPoint = QPoint(INT_MAX, INT_MAX);
  if (Button != mbRight)
    return;
  const QPoint P = ImgV->viewport()->mapToGlobal(QPoint(X, Y));
  UpdateToolCursor();
  // Up to 2 pixels of movement on either axis still count as a click; 3 make it a drag without a
  // menu.
  if (std::abs(P.x() - FRightPress.x()) > 2 || std::abs(P.y() - FRightPress.y()) > 2)
    return;
  if (ImgV->SelectedObjectsCount() != 1 || ObjectPage(ImgV->GetSelectedObject(0)) <= pgReady)
    return;
  PrepareObjectMenu();
  ObjectMenu->popup(P);
}

void TDrawBoard::PrepareObjectMenu() {
  const int H = ImgV->GetSelectedObject(0);
  const int Page = ObjectPage(H);
  EditText1->setEnabled((Page == pgText || Page == pgCallout) && !ImgV->IsTextEditing());
  const int Shape = CalloutShapeOf(H);
  // A callout takes two places in the stacking order. Its text decides whether it can come further
  // forward and its shape whether it can go further back: with five objects, a shape at index 3
  // and its text at 4, only sending back is enabled.
  int Top = H, Bottom = H;
  if (Shape >= 0) {
    const int Text = FindCalloutText(ImgV->GetObjectGroup(Shape));
    Top = Text >= 0 ? Text : Shape;
    Bottom = Shape;
  }
  BringtoFront1->setEnabled(ImgV->GetObjectIndex(Top) != ImgV->ObjectsCount() - 1);
  SendtoBack1->setEnabled(ImgV->GetObjectIndex(Bottom) != 0);
}

void TDrawBoard::ImgVActivateTextEdit() {
  TextOptions->ShowCharInfo();
  TextOptions->show();
  TextOptions->PlaceAwayFromEditor();
  // Showing the options window may take the focus, so it is handed back to let typing reach the
  // text.
  ImgV->setFocus(Qt::OtherFocusReason);
}

void TDrawBoard::ImgVDeactivateTextEdit() {
  TextOptions->hide();
}
