// The viewer's keys: the one table that binds keys of Img (and of the navigator) to commands,
// the magnifier's subset, the temporary mouse modes of Shift and Ctrl and their release.

#include "viewer/ViewerInput.h"
#include "viewer/Viewer.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/FolderList.h"
#include "browser/ListTags.h"
#include "browser/FileCommands.h"

#include <optional>

#include <QComboBox>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput_p.h"

namespace {

// The key tables compare these masks for equality, so Ctrl+Shift matches neither Ctrl nor Shift_.
constexpr TShiftState NoMods{};
const TShiftState Ctrl = ssCtrl;
// The underscore keeps it apart from the Shift parameter of the key handlers, which would hide it.
const TShiftState Shift_ = ssShift;
const TShiftState Alt = ssAlt;
const TShiftState CtrlShift = ssCtrl | ssShift;
const TShiftState CtrlAlt = ssCtrl | ssAlt;

// Locks a view's painting for a scope when asked.
class TPaintLock {
public:
  // The choice is stored as a null or set pointer, so the destructor unlocks exactly when the
  // constructor locked, even if the caller's condition has changed since.
  TPaintLock(TImgView &View, bool Lock) : FView(Lock ? &View : nullptr) {
    if (FView)
      FView->LockUpdate();
  }
  ~TPaintLock() {
    if (FView)
      FView->UnlockUpdate();
  }
  // A copy would unlock the same view a second time.
  TPaintLock(const TPaintLock &) = delete;
  TPaintLock &operator=(const TPaintLock &) = delete;

private:
  TImgView *FView;
};

} // namespace

// Drops the other state bits, such as held mouse buttons, which would make the equality tests
// against the masks above fail.
TShiftState ModifiersOf(TShiftState Shift) {
  return Shift & (ssShift | ssCtrl | ssAlt);
}

// The page steps leave the file themselves past the first or last page.
void TViewerInput::ShowPreviousPageOrImage() {
  if (R.View().IsMultiPageTiff())
    R.View().ShowPreviousPage();
  else
    R.App().Viewer().ShowPreviousImage(R.App().Settings().RepeatMode);
}

void TViewerInput::ShowNextPageOrImage() {
  if (R.View().IsMultiPageTiff())
    R.View().ShowNextPage();
  else
    R.App().Viewer().ShowNextImage(R.App().Settings().RepeatMode);
}

void TViewerInput::PreviousMenuClick() {
  ShowPreviousPageOrImage();
}

void TViewerInput::NextMenuClick() {
  ShowNextPageOrImage();
}

// The navigator shares the view's table, so a key typed there acts on Img.
void TViewerInput::NavImgKeyDown(QObject *Sender, int &Key, TShiftState Shift) {
  ImgKeyDown(Sender, Key, Shift);
}

void TViewerInput::ZoomComboboxKeyUp(int Key) {
  if (Key == VK_RETURN)
    R.View().ZoomComboboxClick();
}

// Space: back to the open zoom first, then the next image.
void TViewerInput::SpaceKey() {
  FlushKeyboardMessages();
  const TProgramSettings &S = R.App().Settings();
  const double Open = R.App().Viewer().GetOpenZoom(&R.W().Img);
  // With an open zoom of 40 and the picture at 100, the first Space sets 40 and the second moves
  // on. The comparison is exact. BestFitWhenOpen 0 and 5 skip the zoom step, so there each Space
  // moves on directly.
  if (R.W().Img.Zoom() != Open && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5)
    R.W().Img.SetZoom(Open);
  else
    ShowNextPageOrImage();
}

// Magnifier keys: navigation only, the lens follows the new file.
void TViewerInput::MagnifierKeyDown(int Key) {
  // Kept to tell afterwards whether the key changed the file; only then is the lens source updated
  // and the box repainted.
  const QString Before = R.App().Viewer().GetCurrentFile();
  {
    // The inner braces end this guard before the lens is refreshed below.
    TModalToolGuard Modal(R.Editing());
    // True when arrows are set to scroll and the picture is larger than its fit, for example a fit
    // of 50 at zoom 100. Left and Right then do nothing here, since the lens keys include no
    // scrolling.
    const bool ScrollsInstead = R.App().Settings().ArrowKeysForScroll && !R.W().Img.IsEmpty() &&
                                R.View().GetStretchFitZoom(&R.W().Img) < R.W().Img.Zoom();
    switch (Key) {
    case VK_SPACE: SpaceKey(); break;
    case VK_HOME: R.View().ShowFirstImage(); break;
    case VK_END: R.View().ShowLastImage(); break;
    case VK_PRIOR:
    case VK_BACK: ShowPreviousPageOrImage(); break;
    case VK_NEXT: ShowNextPageOrImage(); break;
    case VK_LEFT:
      if (!ScrollsInstead)
        ShowPreviousPageOrImage();
      break;
    case VK_RIGHT:
      if (!ScrollsInstead)
        ShowNextPageOrImage();
      break;
    default: break;
    }
  }
  if (R.App().Viewer().GetCurrentFile() != Before) {
    UpdateMagnifierSource(false);
    if (FPaintBox)
      FPaintBox->update();
  }
}

// The order of the tests decides what a key does: the lens takes everything while it is shown,
// then come digits with their modifiers, then a switch on the key alone, and last one table for
// each modifier set. A key put in the first switch is therefore out of reach of the later tables.
void TViewerInput::ImgKeyDown(QObject *Sender, int &Key, TShiftState Shift) {
  if (!R.Form().MainWinReady())
    return;
  try {
    const TShiftState M = ModifiersOf(Shift);
    TProgramSettings &S = R.App().Settings();
    // No key goes past this while the lens is open, so commands such as F or Delete are ignored
    // until it closes.
    if (MagnifierShown()) {
      MagnifierKeyDown(Key);
      return;
    }

    // Browsing and scrolling keys hold ModalToolOpen and, while the navigator is linked (full
    // screen or the second-monitor preview), its painting.
    const bool Moves = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP ||
                       Key == VK_DOWN;
    // Differs from Moves: Space and Back change the image without being movement keys, while Up
    // and Down only scroll or zoom and need no guard.
    const bool Modal = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT ||
                       Key == VK_SPACE || Key == VK_BACK;
    // Declared at this level so that it lasts until the handler returns, through whichever branch.
    // It goes after ModalGuard, which is declared later and so destroyed first.
    TPaintLock NavLock(R.W().NavImg, Moves && R.Full().FullScreenWindow() && R.W().NavImg.Tag == 1);
    // The optional lets a guard made under a condition live on to the end of the handler; one
    // declared inside the if would end at once.
    std::optional<TModalToolGuard> ModalGuard;
    if (Modal)
      ModalGuard.emplace(R.Editing());

    // Keys that are not digits must give a negative value here, because 0 stands for the digit
    // zero and is tested below.
    const int Digit = DigitOfKey(Key);
    // With a stretch fit of 80, zooms of 80 and 50 count as fitted and 120 does not; only the last
    // leaves the arrows something to scroll.
    const bool Fitted = R.View().GetStretchFitZoom(&R.W().Img) >= R.W().Img.Zoom();
    const bool ArrowScroll = S.ArrowKeysForScroll && !Fitted && !R.W().Img.IsEmpty();
    auto ScrollBy = [this](int DX, int DY) { R.W().Img.SetViewXY(R.W().Img.ViewX() + DX, R.W().Img.ViewY() + DY); };
    // Arrows scroll diagonally while the crossing arrow is held.
    auto ArrowScrollBy = [&](int DX, int DY, bool Horizontal) {
      TPaintLock Lock(R.W().Img, true);
      // The pressed key sets one axis and the keys held down set the other, replacing the 0 passed
      // in: Left with Up held scrolls by -60, -60. If both crossing keys are down, Up wins over
      // Down and Right over Left.
      if (Horizontal)
        DY = IsKeyDown(VK_UP) ? -60 : IsKeyDown(VK_DOWN) ? 60 : 0;
      else
        DX = IsKeyDown(VK_RIGHT) ? 60 : IsKeyDown(VK_LEFT) ? -60 : 0;
      ScrollBy(DX, DY);
    };
    const bool CtrlOrShift = M == Ctrl || M == Shift_;

    // Digits 1 to 9 give zooms of 100 to 900. With the preview minimized the key does nothing, but
    // it is still used up here.
    if (Digit >= 1 && M == NoMods) {
      if (!R.App().Viewer().PreviewIsMinimized())
        R.View().ZoomTo(Digit * 100, true);
      return;
    }
    if (Digit == 0 && M == NoMods) {
      if (!R.App().Viewer().PreviewIsMinimized())
        R.App().Viewer().ZoomBestFit(true);
      return;
    }
    // Favorites count from 0, so Ctrl+Alt+1 opens number 0. The focus then goes back to the view
    // so that the next key arrives here again.
    if (Digit >= 1 && M == CtrlAlt) {
      R.Nav().GoToFavorite(Digit - 1);
      if (R.W().Img.isVisible() && !R.W().Img.hasFocus())
        R.W().Img.setFocus();
      return;
    }
    // Programs count from 0 as well. In the browser view the selected files are edited; otherwise
    // the program gets the file being shown.
    if (Digit >= 1 && M == Alt) {
      FlushKeyboardMessages();
      if (R.App().Viewer().IsBrowserView())
        R.Files().EditSelectedWithProgram(Digit - 1);
      else
        R.Files().RunExternalProgram(Digit - 1, R.App().Viewer().GetCurrentFile());
      return;
    }
    // The digit is the bit depth: 1 gives 2 colors, 4 gives 16 and 8 gives 256. 9 is left out, as
    // 512 would not fit an 8-bit palette.
    if (Digit >= 1 && Digit <= 8 && M == CtrlShift) {
      R.Editing().ReduceColors(1 << Digit);
      return;
    }
    // Shift+8 types an asterisk on a US keyboard, so it does the same as the keypad's multiply key
    // below.
    if (Key == '8' && M == Shift_) {
      R.App().Viewer().ZoomBestFit(true);
      return;
    }

    // Modifiers are not part of the match here: F toggles full screen with Ctrl held too, and a
    // case that cares about them tests M itself.
    switch (Key) {
    case VK_SPACE: SpaceKey(); return;
    case VK_F12: R.App().OwnerWindow()->Settings1Click(Sender); return;
    // Ctrl borrows a selecting mouse mode until its release, which ImgKeyUp handles: a zoom
    // selection while panning, else the chosen kind, with the rectangle for any value but 2 and 3.
    case VK_CONTROL:
      if (FPanMode) {
        // A held Ctrl can repeat its key-down; the mode is then already set, and neither it nor
        // the cursor is touched again.
        if (R.W().Img.MouseInteract() != TPxMouseInteract(miSelectZoom)) {
          R.W().Img.SetMouseInteract(miSelectZoom);
          R.W().Img.SetCursorNumber(1780);
        }
      } else {
        const TPxMouseInteract Mode = FSelectKind == 2 ? miSelectCircle : FSelectKind == 3 ? miSelectPolygon : miSelect;
        if (R.W().Img.MouseInteract() != Mode) {
          R.W().Img.SetMouseInteract(Mode);
          R.W().Img.SetCursorNumber(1780);
        }
      }
      return;
    case VK_SHIFT:
      // With LeftRightForNextPrev off, Shift turns the mouse to zooming, and the pop-up menu is
      // taken off the view so that the right button doesn't open it. With it on, only the cursor
      // changes and the mouse mode stays.
      if (!S.LeftRightForNextPrev) {
        R.W().Img.SetMouseInteract(miZoom);
        R.W().Img.SetCursorNumber(1228);
        R.W().Img.SetPopupMenu(nullptr);
      } else {
        R.W().Img.SetCursorNumber(Fitted ? 1226 : 1225);
      }
      return;
    case VK_HOME:
      if (CtrlOrShift)
        R.W().Img.SetViewXY(R.W().Img.ViewX(), 0);
      else
        R.View().ShowFirstImage();
      return;
    case VK_END:
      // Far below the bottom of ordinary pictures; this counts on the view to hold the position at
      // its lowest point.
      if (CtrlOrShift)
        R.W().Img.SetViewXY(R.W().Img.ViewX(), 1000000);
      else
        R.View().ShowLastImage();
      return;
    case VK_PRIOR:
      if (CtrlOrShift)
        ScrollBy(0, -500);
      else
        ShowPreviousPageOrImage();
      return;
    case VK_NEXT:
      if (CtrlOrShift)
        ScrollBy(0, 500);
      else
        ShowNextPageOrImage();
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      const int Sign = Key == VK_LEFT ? -1 : 1;
      // Ctrl or Shift scrolls sideways whatever the settings. Otherwise a picture larger than its
      // fit scrolls if arrows are set to do so, and Alt gets round that to change the image.
      if (CtrlOrShift)
        ScrollBy(60 * Sign, 0);
      else if (ArrowScroll && M != Alt)
        ArrowScrollBy(60 * Sign, 0, true);
      else if (Key == VK_LEFT)
        ShowPreviousPageOrImage();
      else
        ShowNextPageOrImage();
      return;
    }
    case VK_UP:
      if (!R.App().Viewer().IsBrowserView())
        R.App().Viewer().FlushDelayedImageUpdates(false);
      // The setting swaps the roles: off, Up zooms and Ctrl+Up scrolls; on, Up scrolls and
      // Shift+Up zooms. Down follows the same rule.
      if (!S.ArrowKeysForScroll) {
        if (M == Ctrl)
          ScrollBy(0, -60);
        else
          R.View().ZoomIn();
      } else if (M == Shift_) {
        R.View().ZoomIn();
      } else if (R.W().Img.Zoom() <= R.View().GetFitHeightZoom(&R.W().Img) && R.W().Img.Zoom() < 100 && !R.App().Viewer().IsBrowserView()) {
        // Below 100 and no taller than the view, there is nothing to scroll vertically, so Up
        // enlarges instead: with a fit-height zoom of 60, a picture at 45 goes to its original
        // size. Down has no such case.
        R.App().Viewer().ZoomToOriginalSize(false);
      } else {
        ArrowScrollBy(0, -60, false);
      }
      return;
    case VK_DOWN:
      if (!S.ArrowKeysForScroll) {
        if (M == Ctrl)
          ScrollBy(0, 60);
        else
          R.View().ZoomOut();
      } else if (M == Shift_) {
        R.View().ZoomOut();
      } else {
        ArrowScrollBy(0, 60, false);
      }
      return;
    case VK_OEM_PLUS:
    case VK_ADD: R.View().ZoomIn(); return;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: R.View().ZoomOut(); return;
    case VK_RETURN:
      // Ctrl+Enter leaves full screen, and outside it calls BntTreeClick. Enter without Ctrl does
      // the latter only in LaunchMode 2 outside full screen; in all other cases it toggles full
      // screen.
      if (M == Ctrl) {
        if (R.Full().IsFullScreen())
          R.Full().ToggleFullScreen();
        else
          R.Form().BntTreeClick(Sender);
      } else if (S.LaunchMode == 2 && !R.Full().IsFullScreen()) {
        R.Form().BntTreeClick(Sender);
      } else {
        R.Full().ToggleFullScreen();
      }
      return;
    case 'F': R.Full().ToggleFullScreen(); return;
    case VK_BACK: ShowPreviousPageOrImage(); return;
    case VK_DELETE:
      R.Files().Delete2Click();
      // Takes the focus back if the deletion moved it, so that repeated Delete presses keep coming
      // here.
      if (!R.W().Img.hasFocus())
        R.W().Img.setFocus();
      return;
    case VK_OEM_2:
    case VK_DIVIDE: R.App().Viewer().ZoomToOriginalSize(false); return;
    case VK_MULTIPLY: R.App().Viewer().ZoomBestFit(true); return;
    case VK_F1:
      if (R.Full().IsFullScreen())
        R.App().OwnerWindow()->Help3Click(Sender);
      return;
    case VK_F2:
      // The tests run left to right: a file must be shown, it must exist on disk, and the list
      // must manage to select it before its name is opened for editing.
      if (!R.App().Viewer().GetCurrentFile().isEmpty() && FileExistsNotDir(R.App().Viewer().GetCurrentFile()) && R.View().SelectAndShowFileNoScroll(R.App().Viewer().GetCurrentFile()))
        R.Files().ListViewEditTimerTimer();
      return;
    case VK_OEM_5:
      if (!S.EnableImageTagging)
        return;
      FlushKeyboardMessages();
      // Each branch wants its exact modifiers, so a set not listed, such as Ctrl+Alt, does
      // nothing.
      if (M == NoMods) {
        if (R.App().Viewer().IsBrowserView())
          R.Tags().TagUntagSelected();
        else
          R.Tags().ToggleTagOfShownImage();
      } else if (M == Ctrl) {
        R.Tags().SelectTagged(true);
      } else if (M == Shift_) {
        R.Tags().SelectTagged(false);
      } else if (M == CtrlShift) {
        R.Tags().UntagAll();
      } else if (M == Alt) {
        R.Tags().BntTagClick(Sender);
      }
      return;
    default: break;
    }

    // From here each modifier set has its own table, and each table's default returns, so a key
    // not bound in one never falls through to the next.
    if (M == NoMods) {
      switch (Key) {
      case VK_F3: R.App().OwnerWindow()->ShowBatchConvertWindow(1); return;
      case VK_F4: R.App().OwnerWindow()->ShowBatchConvertWindow(2); return;
      case VK_F5: R.Nav().BntRefreshFolderClick(); return;
      case VK_F6: R.Tools().EmailImages1Click(); return;
      case VK_F7: R.List().Shuffletheorder1Click(); return;
      case 'I': R.Info().Properties1Click(); return;
      case 'L':
      case VK_OEM_COMMA: R.Editing().RotateLeft1Click(); return;
      case 'R':
      case VK_OEM_PERIOD: R.Editing().RotateRight1Click(); return;
      case 'H': R.Editing().FlipHorizontal1Click(); return;
      case 'V': R.Editing().FlipVertical1Click(); return;
      case 'D': R.Editing().OpenDrawBoard(); return;
      case 'T': R.Info().Comment1Click(); return;
      case 'X': R.Editing().BntCropClick(); return;
      case 'C':
        R.Files().CopytoFolder1Click();
        if (R.W().Img.isVisible())
          R.W().Img.setFocus();
        return;
      case 'E':
        if (R.App().Viewer().IsBrowserView())
          R.Files().EditSelectedWithProgram(0);
        else
          R.Files().EditWithFirstProgram();
        return;
      case 'M':
        R.Files().MovetoFolder1Click();
        if (R.W().Img.isVisible())
          R.W().Img.setFocus();
        return;
      case 'P':
        // Comparing works from the browser view only; elsewhere P is used up without effect.
        if (R.App().Viewer().IsBrowserView())
          R.Tools().BntCompareImageClick();
        return;
      case 'A': R.View().ShowActualSize(); return;
      case 'B': R.App().Viewer().ZoomBestFit(true); return;
      case 'S': R.Tools().Slideshow1Click(); return;
      case 'W': R.Files().Folder_ExplorerClick(Sender); return;
      default: return;
      }
    }
    if (M == Ctrl) {
      switch (Key) {
      case 'H': R.Info().Histogram1Click(); return;
      case 'I': R.Editing().Nagetive1Click(); return;
      case 'O': R.View().BntOpenClick(); return;
      case 'Q': R.Full().FastResize(S.LastUsedFastResizeCaption); return;
      case 'R': R.Editing().ImageResize1Click(); return;
      case 'K': R.Editing().ImageCanvasSizeClick(); return;
      case 'C': R.Editing().CopytoClip1Click(); return;
      case 'D': R.Editing().ClearSelection1Click(); return;
      case 'E': R.Editing().EnhanceColors1Click(); return;
      case 'L': R.Editing().SharpenBlur1Click(); return;
      case 'N': R.App().Viewer().PrepareNewImage(0, 0, 0); return;
      case 'X': R.Editing().CuttoClipboard1Click(); return;
      case 'A':
        // Select All needs a selection mode; while panning, Ctrl+A does nothing.
        if (!FPanMode)
          R.App().OwnerWindow()->All1Click(Sender);
        return;
      case 'S': R.Editing().BntSaveAsClick(); return;
      case 'P': R.Editing().BntImagePrintClick(); return;
      case 'V': R.Editing().Paste1Click(); return;
      case 'W': R.Tools().SetWallpaper1Click(Sender); return;
      case 'Y':
        // The count is checked first so that the redo command is not run on an empty history; undo
        // below does the same.
        if (R.W().Img.Proc()->RedoCount() > 0)
          R.Editing().ImageRedoClick();
        return;
      case 'Z':
        if (R.W().Img.Proc()->UndoCount() > 0)
          R.Editing().ImageUndoClick();
        return;
      default: return;
      }
    }
    if (M == CtrlShift) {
      switch (Key) {
      case 'I': R.App().OwnerWindow()->InvertSelection1Click(Sender); return;
      case 'O': R.Editing().ObscureBlur1Click(); return;
      case 'L':
      // L, R, H and V go to the file commands here, for the selected files, while the same letters
      // without modifiers go to the editing room.
      case VK_OEM_COMMA: R.Files().LosslessTransformSelected(QStringLiteral("L"), 0); return;
      case 'R':
      case VK_OEM_PERIOD: R.Files().LosslessTransformSelected(QStringLiteral("R"), 0); return;
      case 'H': R.Files().LosslessTransformSelected(QStringLiteral("H"), 0); return;
      case 'V': R.Files().LosslessTransformSelected(QStringLiteral("V"), 0); return;
      case 'T': R.Editing().CountColors1Click(); return;
      default: return;
      }
    }
    if (M == Alt) {
      switch (Key) {
      case 'Q': R.Full().ResizeToView(); return;
      case 'S': R.Tools().OpenSlideshowBuilder(); return;
      case 'R':
        FlushKeyboardMessages();
        R.Editing().ImageRotate1Click();
        return;
      case 'C':
        FlushKeyboardMessages();
        R.Tools().OpenContactSheet();
        return;
      case 'M': R.Tools().OpenMultipageBuilder(0); return;
      case 'P': R.Tools().OpenMultipageBuilder(1); return;
      case 'W': R.Tools().OpenWallpaperAnywhere(); return;
      default: return;
      }
    }
    // The last binding: combinations matched nowhere above end here with no effect.
    if (M == Shift_ && Key == 'R')
      R.View().Reload1Click();
  } catch (...) {
  }
}

void TViewerInput::ImgKeyUp(QObject *, int &Key, TShiftState) {
  if (!R.Form().MainWinReady() || MagnifierShown())
    return;
  try {
    // Only Shift and Ctrl set a temporary mouse mode, so the release of another key has nothing to
    // undo.
    if (Key != VK_SHIFT && Key != VK_CONTROL)
      return;
    // Cleared before the timer starts, so that only a selection change reported after this release
    // can hold the timer's handler back.
    FSelectionChanging = false;
    if (FPanMode) {
      R.W().Img.SetMouseInteract(miScroll);
      UpdateViewCursor();
    } else {
      // In select mode the return to scrolling waits briefly. If the view reports a changing
      // selection meanwhile, the handler leaves the mouse mode alone, and the drag is not cut off.
      FCtrlUpInSelectModeTimer->SetInterval(10);
      FCtrlUpInSelectModeTimer->SetEnabled(true);
    }
  } catch (...) {
  }
}

void TViewerInput::CtrlUpInSelectModeTimerTimer(QObject *) {
  // Makes the timer fire once for each release; ImgKeyUp enables it again.
  FCtrlUpInSelectModeTimer->SetEnabled(false);
  if (FSelectionChanging)
    return;
  // Select mode, too, rests in scrolling: a selecting mode is set only by Ctrl, and this ends it.
  // The cursor then depends on whether it is over the selection.
  R.W().Img.SetMouseInteract(miScroll);
  if (IsCursorInSelection())
    R.W().Img.SetCursorNumber(1228);
  else
    UpdateViewCursor();
}

void TViewerInput::ImgSelectionChanging() {
  // Stays set until SelectionChanged reports the new bounds or Shift or Ctrl is released.
  FSelectionChanging = true;
}

void TViewerInput::SelectionChanged(const TRect &Bounds) {
  FSelectionChanging = false;
  // Kept for SelectionDownBounds, so other code can read the last reported selection.
  FSelectionDownBounds = Bounds;
}
