// The crop board's zoom, keys, overlays and the paper-ratio list dialog.

#include "CropBoard.h"

#include <algorithm>

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "controls/ImgView.h"
#include "editing/CropBoardView.h"
#include "editing/CropSelection.h"
#include "editing/PaperRatio.h"
#include "editing/PaperRatioSettings.h"
#include "imagecore/PxBitmap.h"
#include "platform/ModalForm.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"

namespace {

constexpr int CursorOpenHand = 1225, CursorClosedHand = 1782;

} // namespace

double TCropBoard::FitZoom() {
  return boardview::FitZoom(*ImgView1, true);
}

void TCropBoard::Fit() {
  boardview::Fit(*ImgView1, true);
}

void TCropBoard::ZoomAboutCentre(double Value) {
  boardview::ZoomAboutCentre(*ImgView1, Value);
}

void TCropBoard::ZoomIn() {
  boardview::ZoomStep(*ImgView1, true, true);
}

void TCropBoard::ZoomOut() {
  boardview::ZoomStep(*ImgView1, true, false);
}

// In scroll mode the left button does the dragging, so it alone closes the hand. Outside scroll
// mode only a held right button changes the cursor; without it the current one stays.
void TCropBoard::UpdateHandCursor(Qt::MouseButtons Buttons) {
  if (ImgView1->MouseInteract().testFlag(miScroll))
    ImgView1->SetCursorNumber(Buttons & Qt::LeftButton ? CursorClosedHand : CursorOpenHand);
  else if (Buttons & Qt::RightButton)
    ImgView1->SetCursorNumber(CursorClosedHand);
}

// ReloadImageKeepingSelection clears BoardReady while it swaps the picture, so a toggle arriving
// then changes neither the view nor the stored setting.
void TCropBoard::BntRuleOfThirdsClick() {
  if (!BoardReady)
    return;
  const bool On = BntRuleOfThirds->isChecked();
  ImgView1->Tag = On ? 168 : 0;
  FApp->Settings().CropBoardThumbOfThird = On;
  ImgView1->Invalidate();
}

void TCropBoard::DarkDegreeBarChange() {
  ImgView1->SelectionMask()->SetOuterDarkness(DarkDegreeBar->value());
  ImgView1->Invalidate();
}

// A positive aspect gives the largest rectangle of that shape, a negative one means free-hand and
// takes the whole image. Zero leaves the selection alone and only refreshes the print quality.
void TCropBoard::SelectAll1Click() {
  try {
    const double Aspect = ImgView1->SelectionAspectRatio();
    if (Aspect > 0) {
      SelectLargestWithRatio(Aspect);
    } else if (Aspect < 0) {
      TPxBitmap *B = ImgView1->PxBitmap();
      SelectRect(Bounds(0, 0, B->GetWidth(), B->GetHeight()));
      FillFieldsFromSelection();
    }
    UpdatePrintQuality();
  } catch (...) {
  }
}

void TCropBoard::SelectNone1Click() {
  ImgView1->DeSelect();
  {
    // ChangeSource names the view as the origin while the spin boxes are zeroed, so their change
    // handlers can tell this from typed input. It has to be cleared again afterwards.
    ChangeSource = QStringLiteral("ImgView1");
    SWidth->setValue(0);
    SHeight->setValue(0);
    ChangeSource.clear();
  }
  UpdatePrintQuality();
}

// Returns true when the key was used up here. Escape works with any modifiers, but the letters
// need Ctrl alone: Ctrl+Shift+A returns false.
bool TCropBoard::FormKeyDown(int Key, TShiftState Shift) {
  const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
  if (Key == VK_ESCAPE) {
    reject();
    return true;
  }
  if (Mods != ssCtrl || (Key != 'A' && Key != 'C' && Key != 'D'))
    return false;
  FlushKeyboardMessages();
  if (Key == 'A')
    SelectAll1Click();
  else if (Key == 'C')
    BntCopyClick();
  else
    SelectNone1Click();
  return true;
}

// The order of the tests matters: plain arrows scroll by 50, and only arrows with a modifier reach
// the selection branch. The zoom keys for plus and minus accept any modifiers.
void TCropBoard::ImgView1KeyDown(int &Key, TShiftState Shift) {
  try {
    const TShiftState Mods = Shift & (ssShift | ssCtrl | ssAlt);
    const bool Plain = Mods == TShiftState();
    TPxBitmap *B = ImgView1->PxBitmap();
    const int W = B->GetWidth(), H = B->GetHeight();
    const bool Arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
    const int Digit = DigitOfKey(Key);
    if (Key == 'A' && Plain) {
      ZoomAboutCentre(100);
    } else if ((Key == 'B' || Key == VK_SPACE) && Plain) {
      Fit();
    } else if (Key == VK_OEM_PLUS || Key == VK_ADD) {
      ZoomIn();
    } else if (Key == VK_OEM_MINUS || Key == VK_SUBTRACT) {
      ZoomOut();
    } else if (Arrow && Plain) {
      const int DX = Key == VK_LEFT ? -50 : Key == VK_RIGHT ? 50 : 0;
      const int DY = Key == VK_UP ? -50 : Key == VK_DOWN ? 50 : 0;
      ImgView1->SetViewXY(ImgView1->ViewX() + DX, ImgView1->ViewY() + DY);
    } else if (Arrow && ImgView1->Selected()) {
      TRect S = ImgView1->SelectionRect(); // inclusive
      bool Moved = false;
      // Ctrl shifts the selection by one pixel, and only if the whole of it stays inside. With W =
      // 100 and Right = 99, Ctrl+Right is refused because 100 > 99.
      if (Mods & ssCtrl) {
        const int DX = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0;
        const int DY = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : 0;
        if (S.Left + DX >= 0 && S.Right + DX <= W - 1 && S.Top + DY >= 0 && S.Bottom + DY <= H - 1) {
          S = Rect(S.Left + DX, S.Top + DY, S.Right + DX, S.Bottom + DY);
          Moved = true;
        }
      }
      // Shift moves just the right or bottom edge, and only for a free-hand selection (-1).
      // Shrinking needs at least 3 pixels, so 2 always remain. It also runs when Ctrl+Shift was
      // held and the move was refused: at the left edge, Ctrl+Shift+Left narrows the selection
      // instead.
      if (!Moved && (Mods & ssShift) && ImgView1->SelectionAspectRatio() == -1) {
        if (Key == VK_UP && S.Bottom - S.Top + 1 >= 3)
          --S.Bottom;
        else if (Key == VK_DOWN && S.Bottom < H - 1)
          ++S.Bottom;
        else if (Key == VK_LEFT && S.Right - S.Left + 1 >= 3)
          --S.Right;
        else if (Key == VK_RIGHT && S.Right < W - 1)
          ++S.Right;
      }
      // SelectionRect is inclusive while Select takes exclusive right and bottom edges, hence the
      // + 1; without it each key press would lose a row and a column.
      ImgView1->Select(S.Left, S.Top, S.Right + 1, S.Bottom + 1);
      ImgView1SelectionChanging();
    } else if ((Key == VK_PRIOR || Key == VK_NEXT) && Plain) {
      QToolButton *Step = Key == VK_PRIOR ? BntPrev : BntNext;
      // Page keys change the image only when the zoom is no larger than the fit and the step
      // button is usable; otherwise they scroll by 500.
      if (ImgView1->Zoom() <= FitZoom() && !Step->isHidden() && Step->isEnabled())
        StepImage(Key == VK_NEXT);
      else
        ImgView1->SetViewY(ImgView1->ViewY() + (Key == VK_PRIOR ? -500 : 500));
    } else if (Digit >= 1 && Plain) {
      // A digit zooms to that many hundred percent, and pressing it again returns to the fit: 3
      // gives 300, a second 3 fits.
      if (ImgView1->Zoom() == Digit * 100.0)
        Fit();
      else
        ZoomAboutCentre(Digit * 100.0);
    } else if (Digit == 0 && Plain) {
      Fit();
    }
  } catch (...) {
  }
}

void TCropBoard::BntPaperSizeClick() {
  try {
    TProgramSettings &S = FApp->Settings();
    // S refers to the live settings, so the old text is copied before the dialog can change it;
    // comparing the two later shows whether the list was edited.
    const QString Before = QString(S.PaperSizeList);
    const int Previous = PaperSizeList->currentIndex();
    TPaperRatioSettings Dialog(FApp, this);
    Dialog.FormShow();
    ShowModal(&Dialog);
    // Entry 0 of the combo box is the extra Msg(3) item, so the dialog's index 0 is entry 1 here.
    const int Chosen = Dialog.SelectedIndex + 1;
    if (QString(S.PaperSizeList) != Before) {
      PaperSizeList->clear();
      PaperSizeList->addItem(Msg(3));
      PaperSizeList->addItems(PaperListLines(QString(S.PaperSizeList)));
      if (Dialog.SelectedIndex >= 0 && Chosen < PaperSizeList->count())
        PaperSizeList->setCurrentIndex(Chosen);
      else
        PaperSizeList->setCurrentIndex(Previous >= 0 && Previous < PaperSizeList->count() ? Previous : 0);
      PaperSizeListClick();
    } else if (Dialog.SelectedIndex >= 0 && Chosen < PaperSizeList->count()) {
      PaperSizeList->setCurrentIndex(Chosen);
      PaperSizeListClick();
    }
  } catch (...) {
  }
}
