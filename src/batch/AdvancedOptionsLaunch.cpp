// The advanced options window's two previews: the conversion preview and "Design and Preview".

#include "AdvancedOptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "app/MainWin.h"
#include "settings/OptionsInfo.h"
#include "batch/AOPreview.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/ConvertFile_p.h"
#include "batch/InputListModel.h"
#include "batch/PreviewForAdjustments.h"
#include "app/AppServices.h"
#include "platform/Messager.h"

namespace {

TBatchConvertTab *ConvertPage(QWidget *Owner) {
  auto *Window = qobject_cast<TBatchConvert *>(Owner);
  return Window ? Window->ConvertTab : nullptr;
}

// A parent that is not a TBatchConvert counts as an empty list: Tab is then null, and the short
// circuit keeps InputList from being read through it.
bool InputListEmpty(QWidget *Owner) {
  TBatchConvertTab *Tab = ConvertPage(Owner);
  return !Tab || Tab->InputList->Root()->Count() == 0;
}

void SayEmpty(const QString &Text) {
  if (TAppServices *App = AppServicesOf(MainWin); App && App->GetMessager())
    App->GetMessager()->MessageDlg(Text, mtInformation, mbOKOnly);
  else
    MessageDlg(Text, mtInformation, mbOKOnly);
}

} // namespace

void TAdvancedOptionsWindow::BntPreviewClick() {
  if (InputListEmpty(parentWidget())) {
    SayEmpty(Msg(13));
    return;
  }
  // Kept is a snapshot from before the preview. The catch swallows failures so that the copy back
  // below is reached after success, refusal and exception alike, and the preview leaves *FInfo as
  // it was.
  TOptionsInfo Kept;
  CopyOptions(*FInfo, Kept);
  try {
    if (ApplyOptions())
      TAOPreview::RunConversionPreview(qobject_cast<TBatchConvert *>(parentWidget()), BntPreview->toolTip());
  } catch (...) {
  }
  CopyOptions(Kept, *FInfo);
  // Back to the Text or Watermark page's view.
  PagesChange();
}

void TAdvancedOptionsWindow::BntEffectsPreviewClick() {
  if (InputListEmpty(parentWidget())) {
    SayEmpty(Msg(13));
    return;
  }
  // Created on the first click and owned by this window. The two connections are made in the same
  // branch, so further clicks do not stack up duplicates.
  if (!FAdjustPreview) {
    FAdjustPreview = new TPreviewForAdjustments(this);
    // Another resize makes the next showing load the image again.
    connect(Pages, &QTabWidget::currentChanged, FAdjustPreview, [this](int Page) {
      if (Page == pgResize)
        FAdjustPreview->FResizeChanged = true;
    });
    connect(ChkAdjustBeforeResize, &QCheckBox::toggled, FAdjustPreview,
            [this] { FAdjustPreview->FResizeChanged = true; });
  }
  if (PreviewForAdjustmentsRunner())
    PreviewForAdjustmentsRunner()(*FAdjustPreview);
  else
    FAdjustPreview->exec();
}

// Returns a reference to one shared function object, so a caller can assign to it. While it is
// empty it tests false, and the click handler opens the dialog modally itself.
std::function<void(TPreviewForAdjustments &)> &PreviewForAdjustmentsRunner() {
  static std::function<void(TPreviewForAdjustments &)> R;
  return R;
}
