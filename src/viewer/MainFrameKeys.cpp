// The viewer's keys: the one table that binds keys of Img (and of the navigator) to commands,
// the magnifier's subset, the temporary mouse modes of Shift and Ctrl and their release.

#include "browser/FileCommands.h"
#include "browser/MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ListTags.h"
#include "browser/FolderList.h"
#include "editing/Editing.h"

#include <optional>

#include <QComboBox>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput_p.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// Turns key presses in the image view, and those the navigator passes on, into commands.
// ImgKeyDown goes from the special to the general: a visible magnifier takes the key first, then
// come digits with their modifiers, then a switch on single keys, and last one table for each
// exact set of modifiers. Whatever matches returns at once, so a key taken early cannot be bound
// again further down. Shift and Ctrl change the mouse mode of Img while held, and ImgKeyUp brings
// scrolling back, directly in pan mode and otherwise through a timer that gives way to a selection
// being changed.
constexpr TShiftState NoMods{};
const TShiftState Ctrl = ssCtrl;
const TShiftState Shift_ = ssShift;
const TShiftState Alt = ssAlt;
const TShiftState CtrlShift = ssCtrl | ssShift;
const TShiftState CtrlAlt = ssCtrl | ssAlt;

// The digit 0 to 9 of a top-row or keypad key, -1 for any other key.
int DigitOf(int Key) {
  // Top-row digits have the codes of their characters, so '7' gives 7; VK_NUMPAD7 reaches the same
  // 7 through the second range.
  if (Key >= '0' && Key <= '9')
    return Key - '0';
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
    return Key - VK_NUMPAD0;
  return -1;
}

// Locks a view's painting for a scope when asked.
class TPaintLock {
public:
  // Without Lock the pointer stays null and the destructor does nothing, so a caller can put its
  // condition in the declaration.
  TPaintLock(TImgView &View, bool Lock) : FView(Lock ? &View : nullptr) {
    if (FView)
      FView->LockUpdate();
  }
  ~TPaintLock() {
    if (FView)
      FView->UnlockUpdate();
  }
  // A copy would unlock the view a second time for a single lock.
  TPaintLock(const TPaintLock &) = delete;
  TPaintLock &operator=(const TPaintLock &) = delete;

private:
  // Not owned; null means that nothing was locked.
  TImgView *FView;
};

} // namespace

// Drops button and double-click bits, so that callers can compare the result with == against an
// exact set such as CtrlShift.
TShiftState ModifiersOf(TShiftState Shift) {
  return Shift & (ssShift | ssCtrl | ssAlt);
}

// Pages of a multi-page TIFF come first; the previous image is shown only when ShowPreviousPage
// reports false or the file has no pages to turn.
void TMainFrame::ShowPreviousPageOrImage() {
  if (!FRooms.View().IsMultiPageTiff() || !FRooms.View().ShowPreviousPage())
    ShowPreviousImage(Settings().RepeatMode);
}

void TMainFrame::ShowNextPageOrImage() {
  if (!FRooms.View().IsMultiPageTiff() || !FRooms.View().ShowNextPage())
    ShowNextImage(Settings().RepeatMode);
}

void TMainFrame::PreviousMenuClick() {
  ShowPreviousPageOrImage();
}

void TMainFrame::NextMenuClick() {
  ShowNextPageOrImage();
}

// The navigator has no bindings of its own: its keys run through the same table and act on Img,
// not on the navigator.
void TMainFrame::NavImgKeyDown(QObject *Sender, int &Key, TShiftState Shift) {
  ImgKeyDown(Sender, Key, Shift);
}

void TMainFrame::ZoomComboboxKeyUp(int Key) {
  if (Key == VK_RETURN)
    FRooms.View().ZoomComboboxClick();
}

// Space: back to the open zoom first, then the next image.
static void SpaceKey(TMainFrame &F) {
  FlushKeyboardMessages();
  const TProgramSettings &S = F.Settings();
  // An image opened at 40 and now at 200 first returns to 40; once both zooms are equal, the next
  // Space moves on. With BestFitWhenOpen at 0 or 5 the first step is left out and Space always
  // browses.
  const double Open = F.GetOpenZoom(&F.Img);
  if (F.Img.Zoom() != Open && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5)
    F.Img.SetZoom(Open);
  else
    F.ShowNextPageOrImage();
}

// Magnifier keys: navigation only, the lens follows the new file.
static void MagnifierKeyDown(TMainFrame &F, int Key) {
  // Compared after the step, because a key may browse nowhere, for instance at the end of the
  // list.
  const QString Before = F.GetCurrentFile();
  {
    // The inner block ends the guard before the lens source is refreshed below.
    TModalToolGuard Modal(F.Rooms().Editing());
    TImgView &Img = F.Img;
    // When the arrows are set to scroll and the image exceeds the view, Left and Right do nothing
    // here: they neither browse nor scroll under the lens.
    const bool ScrollsInstead = F.Settings().ArrowKeysForScroll && !Img.IsEmpty() &&
                                F.Rooms().View().GetStretchFitZoom(&Img) < Img.Zoom();
    switch (Key) {
    case VK_SPACE: SpaceKey(F); break;
    case VK_HOME: F.Rooms().View().ShowFirstImage(); break;
    case VK_END: F.Rooms().View().ShowLastImage(); break;
    case VK_PRIOR:
    case VK_BACK: F.ShowPreviousPageOrImage(); break;
    case VK_NEXT: F.ShowNextPageOrImage(); break;
    case VK_LEFT:
      if (!ScrollsInstead)
        F.ShowPreviousPageOrImage();
      break;
    case VK_RIGHT:
      if (!ScrollsInstead)
        F.ShowNextPageOrImage();
      break;
    default: break;
    }
  }
  if (F.GetCurrentFile() != Before) {
    // Not forced, so the scaled copy is rebuilt only if MagnifierSourceValid has been cleared
    // meanwhile.
    F.UpdateMagnifierSource(false);
    if (F.PaintBox)
      F.PaintBox->update();
  }
}

// Runs one command at most per key. An exception from a command ends in the catch below; by then
// unwinding has destroyed NavLock and ModalGuard, so neither outlives the key.
void TMainFrame::ImgKeyDown(QObject *Sender, int &Key, TShiftState Shift) {
  if (!MainWinReady())
    return;
  try {
    const TShiftState M = ModifiersOf(Shift);
    TProgramSettings &S = Settings();
    // The lens takes the key even if it has no binding for it, so no editing or file command can
    // start while it is visible.
    if (MagnifierShown()) {
      MagnifierKeyDown(*this, Key);
      return;
    }

    // Browsing and scrolling keys hold ModalToolOpen and, while linked in full screen, the
    // navigator's painting.
    const bool Moves = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP ||
                       Key == VK_DOWN;
    // Not the same set as Moves: Up and Down zoom or scroll and need no modal guard, while Space
    // and Backspace browse but do not lock the navigator.
    const bool Modal = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT ||
                       Key == VK_SPACE || Key == VK_BACK;
    TPaintLock NavLock(NavImg, Moves && IsFullScreen() && NavImg.Tag == 1);
    // Filled only for browsing keys, yet declared at this level so that it lasts until the handler
    // returns and covers the image change made in the switch.
    std::optional<TModalToolGuard> ModalGuard;
    if (Modal)
      ModalGuard.emplace(FRooms.Editing());

    const int Digit = DigitOf(Key);
    // True when the image does not exceed the view: with a stretch-fit zoom of 50 it holds at 40
    // and 50, but not at 80. Arrow scrolling needs it false, otherwise Left and Right browse.
    const bool Fitted = FRooms.View().GetStretchFitZoom(&Img) >= Img.Zoom();
    const bool ArrowScroll = S.ArrowKeysForScroll && !Fitted && !Img.IsEmpty();
    auto ScrollBy = [this](int DX, int DY) { Img.SetViewXY(Img.ViewX() + DX, Img.ViewY() + DY); };
    // Arrows scroll diagonally while the crossing arrow is held.
    auto ArrowScrollBy = [&](int DX, int DY, bool Horizontal) {
      TPaintLock Lock(Img, true);
      // The axis of the pressed key is kept and the other is read from the keyboard: Left with
      // Down held gives DX -60 and DY 60. If both crossing arrows are down, Up wins over Down and
      // Right over Left.
      if (Horizontal)
        DY = IsKeyDown(VK_UP) ? -60 : IsKeyDown(VK_DOWN) ? 60 : 0;
      else
        DX = IsKeyDown(VK_RIGHT) ? 60 : IsKeyDown(VK_LEFT) ? -60 : 0;
      ScrollBy(DX, DY);
    };
    // Exactly one of the two: Ctrl+Shift+Home does not count and goes to the first image.
    const bool CtrlOrShift = M == Ctrl || M == Shift_;

    // Key 3 zooms to 300. The key is used up even while the preview is minimized, so it cannot
    // fall through to the tables.
    if (Digit >= 1 && M == NoMods) {
      if (!PreviewIsMinimized())
        FRooms.View().ZoomTo(Digit * 100, true);
      return;
    }
    if (Digit == 0 && M == NoMods) {
      if (!PreviewIsMinimized())
        ZoomBestFit(true);
      return;
    }
    // Favorites count from 0, so Ctrl+Alt+1 opens number 0. The view then takes the focus back, or
    // the next keys would go elsewhere.
    if (Digit >= 1 && M == CtrlAlt) {
      Rooms().Nav().GoToFavorite(Digit - 1);
      if (Img.isVisible() && !Img.hasFocus())
        Img.setFocus();
      return;
    }
    // Programs also count from 0. The browser view hands over the selected files, any other view
    // the file being shown.
    if (Digit >= 1 && M == Alt) {
      FlushKeyboardMessages();
      if (IsBrowserView())
        Rooms().Files().EditSelectedWithProgram(Digit - 1);
      else
        Rooms().Files().RunExternalProgram(Digit - 1, GetCurrentFile());
      return;
    }
    // The digit is a bit depth: 1 gives 2 colors, 4 gives 16 and 8 gives 256. 9 is left out
    // because it would ask for 512.
    if (Digit >= 1 && Digit <= 8 && M == CtrlShift) {
      FRooms.Editing().ReduceColors(1 << Digit);
      return;
    }
    // Shift+8 types the star on a US keyboard, so it acts like VK_MULTIPLY below.
    if (Key == '8' && M == Shift_) {
      ZoomBestFit(true);
      return;
    }

    // Modifiers count here only where a case tests M. Ctrl+F therefore toggles full screen like F,
    // and a binding for it in the Ctrl table would never be reached.
    switch (Key) {
    case VK_SPACE: SpaceKey(*this); return;
    case VK_F12: FOwner->Settings1Click(Sender); return;
    // A held Ctrl repeats this event, so mode and cursor are set only if the mode differs. Pan
    // mode gets the zoom rectangle, otherwise Ctrl starts selecting.
    case VK_CONTROL:
      if (PanMode) {
        if (Img.MouseInteract() != TPxMouseInteract(miSelectZoom)) {
          Img.SetMouseInteract(miSelectZoom);
          Img.SetCursorNumber(1780);
        }
      } else {
        // SelectKind 2 is a circle, 3 a polygon, and any other value the plain rectangle.
        const TPxMouseInteract Mode = SelectKind == 2 ? miSelectCircle : SelectKind == 3 ? miSelectPolygon : miSelect;
        if (Img.MouseInteract() != Mode) {
          Img.SetMouseInteract(Mode);
          Img.SetCursorNumber(1780);
        }
      }
      return;
    case VK_SHIFT:
      // With click to browse Shift changes only the cursor. Otherwise it starts zoom mode, which
      // also goes without the popup menu; ImgMouseDown opens none either while miZoom is set.
      if (!S.LeftRightForNextPrev) {
        Img.SetMouseInteract(miZoom);
        Img.SetCursorNumber(1228);
        Img.SetPopupMenu(nullptr);
      } else {
        Img.SetCursorNumber(Fitted ? 1226 : 1225);
      }
      return;
    case VK_HOME:
      if (CtrlOrShift)
        Img.SetViewXY(Img.ViewX(), 0);
      else
        FRooms.View().ShowFirstImage();
      return;
    case VK_END:
      if (CtrlOrShift)
        Img.SetViewXY(Img.ViewX(), 1000000);
      else
        FRooms.View().ShowLastImage();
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
      // Ctrl or Shift alone scrolls by 60 whatever the settings. A plain arrow scrolls if
      // ArrowScroll holds, and Alt is then the way to browse without changing the zoom.
      const int Sign = Key == VK_LEFT ? -1 : 1;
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
      if (!IsBrowserView())
        FlushDelayedImageUpdates(false);
      if (!S.ArrowKeysForScroll) {
        if (M == Ctrl)
          ScrollBy(0, -60);
        else
          FRooms.View().ZoomIn();
      } else if (M == Shift_) {
        // An image no higher than the view has nothing to scroll vertically, so outside the
        // browser view Up enlarges it first: at a fit-height zoom of 60 and a zoom of 60 it goes
        // to the original size. From zoom 100 on Up scrolls.
        FRooms.View().ZoomIn();
      } else if (Img.Zoom() <= FRooms.View().GetFitHeightZoom(&Img) && Img.Zoom() < 100 && !IsBrowserView()) {
        ZoomToOriginalSize(false);
      } else {
        ArrowScrollBy(0, -60, false);
      }
      return;
    case VK_DOWN:
      // Mirrors Up except for the step to the original size: with arrow scrolling on, Down without
      // Shift always scrolls.
      if (!S.ArrowKeysForScroll) {
        if (M == Ctrl)
          ScrollBy(0, 60);
        else
          FRooms.View().ZoomOut();
      } else if (M == Shift_) {
        FRooms.View().ZoomOut();
      } else {
        ArrowScrollBy(0, 60, false);
      }
      return;
    case VK_OEM_PLUS:
    case VK_ADD: FRooms.View().ZoomIn(); return;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: FRooms.View().ZoomOut(); return;
    case VK_RETURN:
      // Ctrl+Enter leaves full screen but never enters it. Plain Enter toggles full screen, except
      // that LaunchMode 2 outside full screen makes it do the same as Ctrl+Enter.
      if (M == Ctrl) {
        if (IsFullScreen())
          ToggleFullScreen();
        else
          BntTreeClick(Sender);
      } else if (S.LaunchMode == 2 && !IsFullScreen()) {
        BntTreeClick(Sender);
      } else {
        ToggleFullScreen();
      }
      return;
    case 'F': ToggleFullScreen(); return;
    case VK_BACK: ShowPreviousPageOrImage(); return;
    case VK_DELETE:
      Rooms().Files().Delete2Click();
      if (!Img.hasFocus())
        Img.setFocus();
      return;
    case VK_OEM_2:
    case VK_DIVIDE: ZoomToOriginalSize(false); return;
    case VK_MULTIPLY: ZoomBestFit(true); return;
    case VK_F1:
      // Outside full screen the key is used up here without an effect.
      if (IsFullScreen())
        FOwner->Help3Click(Sender);
      return;
    case VK_F2:
      // The tests depend on their order: the list is asked to select the file only if the name is
      // set and exists as a file, and editing starts only if that succeeded.
      if (!GetCurrentFile().isEmpty() && FileExistsNotDir(GetCurrentFile()) && FRooms.View().SelectAndShowFileNoScroll(GetCurrentFile()))
        Rooms().Files().ListViewEditTimerTimer();
      return;
    case VK_OEM_5:
      // With tagging switched off the key does nothing under any modifier.
      if (!S.EnableImageTagging)
        return;
      FlushKeyboardMessages();
      if (M == NoMods) {
        if (IsBrowserView())
          FRooms.Tags().TagUntagSelected();
        else
          FRooms.Tags().ToggleTagOfShownImage();
      } else if (M == Ctrl) {
        FRooms.Tags().SelectTagged(true);
      } else if (M == Shift_) {
        FRooms.Tags().SelectTagged(false);
      } else if (M == CtrlShift) {
        FRooms.Tags().UntagAll();
      } else if (M == Alt) {
        FRooms.Tags().BntTagClick(Sender);
      }
      return;
    default: break;
    }

    // From here on the modifiers must match exactly, so Shift+L or Ctrl+Alt+L finds no table. Each
    // table returns for unknown keys as well.
    if (M == NoMods) {
      switch (Key) {
      case VK_F3: FOwner->ShowBatchConvertWindow(1); return;
      case VK_F4: FOwner->ShowBatchConvertWindow(2); return;
      case VK_F5: Rooms().Nav().BntRefreshFolderClick(); return;
      case VK_F6: FRooms.Tools().EmailImages1Click(); return;
      case VK_F7: FRooms.List().Shuffletheorder1Click(); return;
      case 'I': FRooms.Info().Properties1Click(); return;
      case 'L':
      case VK_OEM_COMMA: FRooms.Editing().RotateLeft1Click(); return;
      case 'R':
      case VK_OEM_PERIOD: FRooms.Editing().RotateRight1Click(); return;
      case 'H': FRooms.Editing().FlipHorizontal1Click(); return;
      case 'V': FRooms.Editing().FlipVertical1Click(); return;
      case 'D': FRooms.Editing().OpenDrawBoard(); return;
      case 'T': FRooms.Info().Comment1Click(); return;
      case 'X': FRooms.Editing().BntCropClick(); return;
      case 'C':
        Rooms().Files().CopytoFolder1Click();
        // The view takes the focus back after the command, so that the next key arrives here
        // again.
        if (Img.isVisible())
          Img.setFocus();
        return;
      case 'E':
        if (IsBrowserView())
          Rooms().Files().EditSelectedWithProgram(0);
        else
          Rooms().Files().EditWithFirstProgram();
        return;
      case 'M':
        Rooms().Files().MovetoFolder1Click();
        if (Img.isVisible())
          Img.setFocus();
        return;
      case 'P':
        if (IsBrowserView())
          FRooms.Tools().BntCompareImageClick();
        return;
      case 'A': FRooms.View().ShowActualSize(); return;
      case 'B': ZoomBestFit(true); return;
      case 'S': FRooms.Tools().Slideshow1Click(); return;
      case 'W': Rooms().Files().Folder_ExplorerClick(Sender); return;
      default: return;
      }
    }
    if (M == Ctrl) {
      switch (Key) {
      case 'H': FRooms.Info().Histogram1Click(); return;
      case 'I': FRooms.Editing().Nagetive1Click(); return;
      case 'O': FRooms.View().BntOpenClick(); return;
      case 'Q': FastResize(S.LastUsedFastResizeCaption); return;
      case 'R': FRooms.Editing().ImageResize1Click(); return;
      case 'K': FRooms.Editing().ImageCanvasSizeClick(); return;
      case 'C': FRooms.Editing().CopytoClip1Click(); return;
      case 'D': FRooms.Editing().ClearSelection1Click(); return;
      case 'E': FRooms.Editing().EnhanceColors1Click(); return;
      case 'L': FRooms.Editing().SharpenBlur1Click(); return;
      case 'N': PrepareNewImage(0, 0, 0); return;
      case 'X': FRooms.Editing().CuttoClipboard1Click(); return;
      case 'A':
        // No select-all in pan mode, where ImgMouseDown drops a selection on the next press
        // anyway.
        if (!PanMode)
          FOwner->All1Click(Sender);
        return;
      case 'S': FRooms.Editing().BntSaveAsClick(); return;
      case 'P': FRooms.Editing().BntImagePrintClick(); return;
      case 'V': FRooms.Editing().Paste1Click(); return;
      case 'W': FRooms.Tools().SetWallpaper1Click(Sender); return;
      case 'Y':
        // Redo, like undo below, is called only if the image has a step to take.
        if (Img.Proc()->RedoCount() > 0)
          FRooms.Editing().ImageRedoClick();
        return;
      case 'Z':
        if (Img.Proc()->UndoCount() > 0)
          FRooms.Editing().ImageUndoClick();
        return;
      default: return;
      }
    }
    if (M == CtrlShift) {
      switch (Key) {
      case 'I': FOwner->InvertSelection1Click(Sender); return;
      case 'O': FRooms.Editing().ObscureBlur1Click(); return;
      // The same letters as in the table without modifiers, but here they go to the lossless
      // transform of the selected files, with the letter as the operation.
      case 'L':
      case VK_OEM_COMMA: Rooms().Files().LosslessTransformSelected(QStringLiteral("L"), 0); return;
      case 'R':
      case VK_OEM_PERIOD: Rooms().Files().LosslessTransformSelected(QStringLiteral("R"), 0); return;
      case 'H': Rooms().Files().LosslessTransformSelected(QStringLiteral("H"), 0); return;
      case 'V': Rooms().Files().LosslessTransformSelected(QStringLiteral("V"), 0); return;
      case 'T': FRooms.Editing().CountColors1Click(); return;
      default: return;
      }
    }
    if (M == Alt) {
      switch (Key) {
      case 'Q': ResizeToView(); return;
      case 'S': FRooms.Tools().OpenSlideshowBuilder(); return;
      case 'R':
        FlushKeyboardMessages();
        FRooms.Editing().ImageRotate1Click();
        return;
      case 'C':
        FlushKeyboardMessages();
        FRooms.Tools().OpenContactSheet();
        return;
      case 'M': FRooms.Tools().OpenMultipageBuilder(0); return;
      case 'P': FRooms.Tools().OpenMultipageBuilder(1); return;
      case 'W': FRooms.Tools().OpenWallpaperAnywhere(); return;
      default: return;
      }
    }
    if (M == Shift_ && Key == 'R')
      FRooms.View().Reload1Click();
  } catch (...) {
  }
}

void TMainFrame::ImgKeyUp(QObject *, int &Key, TShiftState) {
  if (!MainWinReady() || MagnifierShown())
    return;
  try {
    if (Key != VK_SHIFT && Key != VK_CONTROL)
      return;
    // Cleared at the release, so that CtrlUpInSelectModeTimerTimer sees only changes reported
    // after it.
    SelectionChanging = false;
    if (PanMode) {
      Img.SetMouseInteract(miScroll);
      UpdateViewCursor();
    } else {
      // Scrolling comes back a moment later, which gives a selection still in progress time to
      // report itself.
      CtrlUpInSelectModeTimer->SetInterval(10);
      CtrlUpInSelectModeTimer->SetEnabled(true);
    }
  } catch (...) {
  }
}

// Runs once per release, as it switches itself off first. If ImgSelectionChanging was called since
// the key went up, the select mode stays and the drag can go on; ImgMouseMove returns to scrolling
// later.
void TMainFrame::CtrlUpInSelectModeTimerTimer(QObject *) {
  CtrlUpInSelectModeTimer->SetEnabled(false);
  if (SelectionChanging)
    return;
  Img.SetMouseInteract(miScroll);
  if (IsCursorInSelection())
    Img.SetCursorNumber(1228);
  else
    UpdateViewCursor();
}

void TMainFrame::ImgSelectionChanging() {
  SelectionChanging = true;
}
