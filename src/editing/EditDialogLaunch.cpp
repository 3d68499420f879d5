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
#include "platform/Messager.h"

int RunEditDialog(TMainFrame &Frame, TMainFrame::TToolWindow Window) {
  using TW = TMainFrame::TToolWindow;
  QWidget *Owner = Frame.window();
  std::unique_ptr<QDialog> Dialog;
  switch (Window) {
  case TW::ResizeImage: Dialog = std::make_unique<TResizeImage>(Frame, Owner); break;
  case TW::ExpandCanvas: Dialog = std::make_unique<TExpandCanvas>(Frame, Owner); break;
  case TW::EnhanceColors: Dialog = std::make_unique<TEnhanceColors>(Frame, Owner); break;
  case TW::RotateWindow: Dialog = std::make_unique<TRotateWindow>(Frame, Owner); break;
  case TW::SharpBlur: Dialog = std::make_unique<TSharpBlur>(Frame, Owner); break;
  case TW::BorderEffects: Dialog = std::make_unique<TBorderEffectsWin>(Frame, Owner); break;
  case TW::FrameMasks: Dialog = std::make_unique<TFrameMarks>(Frame, Owner); break;
  case TW::DropShadow: Dialog = std::make_unique<TDropShadowWindow>(Frame, Owner); break;
  case TW::BumpMap: Dialog = std::make_unique<TBumpMapEffect>(Frame, Owner); break;
  case TW::Lens: Dialog = std::make_unique<TLensEffect>(Frame, Owner); break;
  case TW::Morph: Dialog = std::make_unique<TMorphEffect>(Frame, Owner); break;
  case TW::RedEyeRemoval: Dialog = std::make_unique<TRedEyeRemoval>(Frame, Owner); break;
  case TW::SetDPI: Dialog = std::make_unique<TSetDPI>(Frame, Owner); break;
  }
  if (!Dialog)
    return mrCancel;
  return Frame.ShowModalForm(Dialog.get());
}
