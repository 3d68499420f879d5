/*
 * Asks the user for files, a folder or a colour, and checks the answer before returning it. Each
 * Execute function first looks for its hook, then for whether a modal dialog can be shown, and
 * only then opens the Qt dialog. File and folder answers pass the same checks whether a hook or
 * the dialog gave them. The hooks are shared by the whole process.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/Messager.h"
#include "platform/ModalForm.h"

namespace {

// Returns a reference, so the setter assigns through it; an empty function means the real dialog
// is used.
TOpenDialogHook &OpenHook() {
  static TOpenDialogHook H;
  return H;
}

TFolderDialogHook &FolderHook() {
  static TFolderDialogHook H;
  return H;
}

TColorDialogHook &ColorHook() {
  static TColorDialogHook H;
  return H;
}

bool Acceptable(const TOpenDialogRequest &Request, const QString &FileName) {
  return QFileInfo(FileName).isFile() && (!Request.Accepts || Request.Accepts(FileName));
}

// A file dialog that stays open while a chosen file is not acceptable.
class TCheckedFileDialog : public QFileDialog {
public:
  TCheckedFileDialog(QWidget *Parent, const TOpenDialogRequest &Request)
      : QFileDialog(Parent, Request.Title, Request.InitialDir), FRequest(Request) {}

  void accept() override {
    for (const QString &F : selectedFiles())
      if (QFileInfo(F).isFile() && !Acceptable(FRequest, F)) {
        QMessageBox::information(this, windowTitle(),
                                 QFileDialog::tr("%1 cannot be chosen here.").arg(QFileInfo(F).fileName()));
        return;
      }
    QFileDialog::accept();
  }

protected:
  void showEvent(QShowEvent *Event) override {
    QFileDialog::showEvent(Event);
    FitFileDialogColumns(this);
  }

private:
  // A reference, not a copy: the request must outlive the dialog.
  const TOpenDialogRequest &FRequest;
};

} // namespace

void FitFileDialogColumns(QFileDialog *Dialog) {
  for (QTreeView *View : Dialog->findChildren<QTreeView *>()) {
    QHeaderView *Header = View->header();
    if (Header->count() < 2)
      continue;
    // A stretched last section would compete with the name column for the spare width.
    Header->setStretchLastSection(false);
    Header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int I = 1; I < Header->count(); ++I)
      Header->setSectionResizeMode(I, QHeaderView::ResizeToContents);
  }
}

QStringList ExecuteOpenDialog(const TOpenDialogRequest &Request, QWidget *Parent) {
  QStringList Chosen;
  if (OpenHook()) {
    Chosen = OpenHook()(Request);
  } else {
    if (!CanShowModalDialogs())
      return {};
    TCheckedFileDialog Dialog(Parent ? Parent : QApplication::activeWindow(), Request);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(Request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    Dialog.setNameFilters(Request.Filters.isEmpty() ? QStringList{QStringLiteral("All files (*)")}
                                                    : Request.Filters);
    if (ExecOverOwner(&Dialog) != QDialog::Accepted)
      return {};
    Chosen = Dialog.selectedFiles();
  }
  QStringList R;
  // Filters again because a hook's answer has not been through the dialog's accept. Missing files
  // and folders drop out here too.
  for (const QString &F : Chosen)
    if (Acceptable(Request, F))
      R << QFileInfo(F).absoluteFilePath();
  // Cut after the filter, so a single choice is the first acceptable file: a refused one followed
  // by two good ones gives the first good one.
  if (!Request.MultiSelect && R.size() > 1)
    R = R.mid(0, 1);
  return R;
}

void SetOpenDialogHook(TOpenDialogHook Hook) {
  OpenHook() = std::move(Hook);
}

QString ExecuteFolderDialog(const TFolderDialogRequest &Request, QWidget *Parent) {
  QString Chosen;
  if (FolderHook()) {
    Chosen = FolderHook()(Request);
  } else {
    if (!CanShowModalDialogs())
      return {};
    // An InitialDir that is empty or no longer a folder falls back to the home folder.
    QFileDialog Dialog(Parent ? Parent : QApplication::activeWindow(), Request.Title,
                       QFileInfo(Request.InitialDir).isDir() ? Request.InitialDir : QDir::homePath());
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setOption(QFileDialog::ShowDirsOnly);
    if (Request.ShowHidden)
      Dialog.setFilter(Dialog.filter() | QDir::Hidden);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
      return {};
    Chosen = Dialog.selectedFiles().front();
  }
  const QFileInfo Info(Chosen);
  // Cleaning removes a trailing slash: "/music/" becomes "/music". An answer that is not an
  // existing folder counts as Cancel.
  return !Chosen.isEmpty() && Info.isDir() ? QDir::cleanPath(Info.absoluteFilePath()) : QString();
}

void SetFolderDialogHook(TFolderDialogHook Hook) {
  FolderHook() = std::move(Hook);
}

bool ExecuteColorDialog(QColor &Color, const QString &Title, QWidget *Parent) {
  if (ColorHook()) {
    // The hook works on a copy, so Color keeps its value when the hook declines or leaves an
    // invalid colour.
    QColor C = Color;
    if (!ColorHook()(C) || !C.isValid())
      return false;
    Color = C;
    return true;
  }
  if (!CanShowModalDialogs())
    return false;
  const QColor C = QColorDialog::getColor(Color, Parent ? Parent : QApplication::activeWindow(), Title);
  // QColorDialog reports Cancel as an invalid colour.
  if (!C.isValid())
    return false;
  Color = C;
  return true;
}

void SetColorDialogHook(TColorDialogHook Hook) {
  ColorHook() = std::move(Hook);
}
