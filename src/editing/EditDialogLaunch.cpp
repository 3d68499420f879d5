/*
 * Opens the modal edit dialog that belongs to a tool value and returns its modal result. The
 * switch builds the matching class for the given application and parent, and App.ShowModalForm
 * runs it. The dialog lives only for the duration of the call.
 */
#include "editing/EditDialogLaunch.h"

#include <memory>

#include "editing/BorderEffectsWin.h"
#include "editing/BumpMapEffect.h"
#include "editing/DropShadowWindow.h"
#include "editing/EnhanceColors.h"
#include "editing/ExpandCanvas.h"
#include "editing/FrameMarks.h"
#include "editing/LensEffect.h"
#include "editing/MorphEffect.h"
#include "editing/RedEyeRemoval.h"
#include "editing/ResizeImage.h"
#include "editing/RotateWindow.h"
#include "editing/SetDPI.h"
#include "editing/SharpBlur.h"
#include "app/AppServices.h"
#include "platform/Messager.h"

int RunEditDialog(TAppServices &App, QWidget *Owner, TToolWindow Window) {
  using TW = TToolWindow;
  // Owned here although it also gets a parent: a deleted QObject leaves its parent's child list,
  // so it is not deleted twice.
  std::unique_ptr<QDialog> Dialog;
  switch (Window) {
  case TW::ResizeImage: Dialog = std::make_unique<TResizeImage>(App, Owner); break;
  case TW::ExpandCanvas: Dialog = std::make_unique<TExpandCanvas>(App, Owner); break;
  case TW::EnhanceColors: Dialog = std::make_unique<TEnhanceColors>(App, Owner); break;
  case TW::RotateWindow: Dialog = std::make_unique<TRotateWindow>(App, Owner); break;
  case TW::SharpBlur: Dialog = std::make_unique<TSharpBlur>(App, Owner); break;
  case TW::BorderEffects: Dialog = std::make_unique<TBorderEffectsWin>(App, Owner); break;
  case TW::FrameMasks: Dialog = std::make_unique<TFrameMarks>(App, Owner); break;
  case TW::DropShadow: Dialog = std::make_unique<TDropShadowWindow>(App, Owner); break;
  case TW::BumpMap: Dialog = std::make_unique<TBumpMapEffect>(App, Owner); break;
  case TW::Lens: Dialog = std::make_unique<TLensEffect>(App, Owner); break;
  case TW::Morph: Dialog = std::make_unique<TMorphEffect>(App, Owner); break;
  case TW::RedEyeRemoval: Dialog = std::make_unique<TRedEyeRemoval>(App, Owner); break;
  case TW::SetDPI: Dialog = std::make_unique<TSetDPI>(App, Owner); break;
  }
  // The switch has no default, so a value without a case leaves the pointer null and counts as
  // cancelled.
  if (!Dialog)
    return mrCancel;
  return App.ShowModalForm(Dialog.get());
}
