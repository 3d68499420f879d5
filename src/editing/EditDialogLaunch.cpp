#include "editing/EditDialogLaunch.h"

#include <memory>

#include "editing/EnhanceColors.h"
#include "editing/ExpandCanvas.h"
#include "editing/ResizeImage.h"
#include "editing/RotateWindow.h"
#include "editing/SharpBlur.h"
#include "platform/Messager.h"

int RunEditDialog(TMainFrame &Frame, TMainFrame::TToolWindow Window, bool &Handled) {
  using TW = TMainFrame::TToolWindow;
  QWidget *Owner = Frame.window();
  std::unique_ptr<TEditDialog> Dialog;
  switch (Window) {
  case TW::ResizeImage: Dialog = std::make_unique<TResizeImage>(Frame, Owner); break;
  case TW::ExpandCanvas: Dialog = std::make_unique<TExpandCanvas>(Frame, Owner); break;
  case TW::EnhanceColors: Dialog = std::make_unique<TEnhanceColors>(Frame, Owner); break;
  case TW::RotateWindow: Dialog = std::make_unique<TRotateWindow>(Frame, Owner); break;
  case TW::SharpBlur: Dialog = std::make_unique<TSharpBlur>(Frame, Owner); break;
  default: Handled = false; return mrCancel;
  }
  Handled = true;
  return Frame.ShowModalForm(Dialog.get());
}
