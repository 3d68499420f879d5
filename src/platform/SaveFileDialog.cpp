/*
 * Runs two modal Qt dialogs and hands back the user's answer. Both Execute functions go the same
 * way: an installed hook answers first, then CanShowModalDialogs may turn the request into a
 * Cancel, and only after that is a dialog built on the stack and run through ExecOverOwner. The
 * hooks live in function-local statics that the setters replace; setting an empty function brings
 * the real dialog back.
 */
#include "SaveFileDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"

namespace {

TSaveDialogHook &SaveHook() {
  static TSaveDialogHook H;
  return H;
}

TFontDialogHook &FontHook() {
  static TFontDialogHook H;
  return H;
}

void PaintSwatch(QPushButton *B, TColor C) {
  QPixmap P(28, 14);
  P.fill(ToQColor(C));
  B->setIcon(QIcon(P));
}

} // namespace

void SetSaveDialogHook(TSaveDialogHook Hook) {
  SaveHook() = std::move(Hook);
}

void SetFontDialogHook(TFontDialogHook Hook) {
  FontHook() = std::move(Hook);
}

QString ExecuteSaveDialog(const TSaveDialogRequest &Request, QWidget *Parent) {
  if (SaveHook())
    return SaveHook()(Request);
  if (!CanShowModalDialogs())
    return {};
  QFileDialog Dialog(Parent ? Parent : QApplication::activeWindow(), Request.Title, Request.InitialDir);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setNameFilters(Request.Filters.isEmpty() ? QStringList{QStringLiteral("All files (*)")} : Request.Filters);
  Dialog.setDefaultSuffix(Request.DefaultSuffix);
  FitFileDialogColumns(&Dialog);
  // An accepted dialog with no selection counts as Cancel too; constFirst below needs a list that
  // is not empty.
  if (ExecOverOwner(&Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return {};
  return Dialog.selectedFiles().constFirst();
}

bool ExecuteFontDialog(QFont &Font, TColor &Color, QWidget *Parent) {
  if (FontHook())
    return FontHook()(Font, Color);
  if (!CanShowModalDialogs())
    return false;
  QFontDialog Dialog(Font, Parent ? Parent : QApplication::activeWindow());
  Dialog.setOption(QFontDialog::DontUseNativeDialog);
  // The colour goes with the font, as the text's own setting.
  TColor Chosen = Color;
  // The button works on Chosen, a copy, so Cancel leaves the caller's Color as it was.
  auto *ColorButton = new QPushButton(QFontDialog::tr("Color..."), &Dialog);
  PaintSwatch(ColorButton, Chosen);
  // The locals are captured by reference, which holds because clicks arrive while the dialog runs
  // further down in this function.
  QObject::connect(ColorButton, &QPushButton::clicked, &Dialog, [&] {
    QColor C = ToQColor(Chosen);
    if (ExecuteColorDialog(C, QString(), &Dialog)) {
      Chosen = RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
      PaintSwatch(ColorButton, Chosen);
    }
  });
  // The colour row goes below what the dialog already has. In a grid of 3 rows (0 to 2) rowCount
  // gives 3, the first free row, and the row spans every column.
  if (QLayout *L = Dialog.layout()) {
    auto *Row = new QHBoxLayout;
    Row->addWidget(new QLabel(QFontDialog::tr("Color:"), &Dialog));
    Row->addWidget(ColorButton);
    Row->addStretch(1);
    if (auto *Box = qobject_cast<QBoxLayout *>(L))
      Box->addLayout(Row);
    else if (auto *Grid = qobject_cast<QGridLayout *>(L))
      Grid->addLayout(Row, Grid->rowCount(), 0, 1, Grid->columnCount());
  }
  if (ExecOverOwner(&Dialog) != QDialog::Accepted)
    return false;
  Font = Dialog.selectedFont();
  Color = Chosen;
  return true;
}
