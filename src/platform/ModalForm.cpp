#include "ModalForm.h"

#include <QDialog>
#include <QPointer>

#include "platform/Messager.h"

namespace {
TModalFormHook &Hook() {
  static TModalFormHook H;
  return H;
}

// The form's own owner, unless it has none or a window that stays on top covers that owner;
// then the window a message box would open over.
QWidget *OwnerFor(QDialog *Form) {
  QWidget *Given = Form->parentWidget();
  QWidget *Over = DialogOwnerWindow();
  if (Over == Form)
    Over = nullptr;
  if (!Given)
    return Over;
  // Only a window that stays on top (full screen) hides what it does not own.
  if (!StaysOnTop(Over))
    return Given;
  for (QWidget *W = Given; W; W = W->parentWidget())
    if (W == Over)
      return Given;
  return Over;
}

// Gives the form the owner it opens over while it is shown, and its own back after.
class TOwnerWhileShown {
public:
  explicit TOwnerWhileShown(QDialog *Form) : FForm(Form), FGiven(Form->parentWidget()) {
    if (QWidget *Owner = OwnerFor(Form); Owner != FGiven)
      Form->setParent(Owner, Form->windowFlags());
  }
  ~TOwnerWhileShown() {
    if (FForm && FForm->parentWidget() != FGiven)
      FForm->setParent(FGiven, FForm->windowFlags());
  }
  TOwnerWhileShown(const TOwnerWhileShown &) = delete;
  TOwnerWhileShown &operator=(const TOwnerWhileShown &) = delete;

private:
  QPointer<QDialog> FForm;
  QPointer<QWidget> FGiven;
};
} // namespace

void SetModalFormHook(TModalFormHook H) {
  Hook() = std::move(H);
}

int ShowModal(QDialog *Form) {
  if (!Form || (!Hook() && !CanShowModalDialogs()))
    return mrCancel;
  if (Hook()) {
    TOwnerWhileShown Owner(Form);
    return Hook()(Form);
  }
  const int R = ExecOverOwner(Form);
  return R == QDialog::Rejected ? mrCancel : R;
}

int ExecOverOwner(QDialog *Form) {
  TOwnerWhileShown Owner(Form);
  return Form->exec();
}
