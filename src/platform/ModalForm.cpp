#include "ModalForm.h"

#include <QDialog>

#include "platform/Messager.h"

namespace {
TModalFormHook &Hook() {
  static TModalFormHook H;
  return H;
}
} // namespace

void SetModalFormHook(TModalFormHook H) {
  Hook() = std::move(H);
}

int ShowModal(QDialog *Form) {
  if (!Form)
    return mrCancel;
  if (Hook())
    return Hook()(Form);
  if (!CanShowModalDialogs())
    return mrCancel;
  const int R = Form->exec();
  return R == QDialog::Rejected ? mrCancel : R;
}
