/*
 * File dialogs for opening and saving images, built on Qt's dialog and driven by a filter text of
 * "description|patterns" pairs and a FilterIndex that counts from 1. The caller sets the filter,
 * index, folder and name, then Execute shows the dialog and writes the choice back to Files,
 * FileName and FilterIndex. A hook, when set, answers in place of the dialog. The save dialog adds
 * an options button that follows the chosen format, which comes from the typed extension or else
 * from the filter.
 */
#include "ImgDialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"

namespace {

// One hook for all dialogs, built at its first use and so independent of the order in which static
// objects are set up.
TImgFileDialog::THook &Hook() {
  static TImgFileDialog::THook H;
  return H;
}

} // namespace

// Takes the parts in pairs and drops a last description without patterns. "JPEG Format
// (*.jpg;*.jpeg)|*.jpg;*.jpeg" becomes "JPEG Format (*.jpg *.jpeg)".
QStringList ImgDialogNameFilters(const QString &Filter) {
  const QStringList Parts = Filter.split(u'|');
  QStringList R;
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    QString Desc = Parts[I].trimmed();
    const QString Patterns = Parts[I + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
    // "JPEG Format (*.jpg;*.jpeg)" names its patterns already: Qt reads them from the brackets.
    const int Open = Desc.lastIndexOf(u'(');
    // Above 0, not from 0: a description that is nothing but a bracket is kept instead of becoming
    // empty.
    if (Open > 0 && Desc.endsWith(u')'))
      Desc = Desc.left(Open).trimmed();
    R << QStringLiteral("%1 (%2)").arg(Desc, Patterns);
  }
  return R;
}

TImgFileDialog::TImgFileDialog(QWidget *Owner) : QFileDialog(Owner) {
  // The save dialog puts its button into this dialog's layout and looks for its name field, which
  // a native dialog would not offer.
  setOption(QFileDialog::DontUseNativeDialog, true);
  resize(820, 520);
  connect(this, &QFileDialog::filterSelected, this, [this](const QString &F) { ApplyFilterSuffix(F); });
}

void TImgFileDialog::showEvent(QShowEvent *Event) {
  QFileDialog::showEvent(Event);
  FitFileDialogColumns(this);
}

void TImgFileDialog::SetFilter(const QString &Filter) {
  FFilter = Filter;
  FNameFilters = ImgDialogNameFilters(Filter);
  setNameFilters(FNameFilters);
}

// Index counts from 1: filter 2 has its patterns in part 3. Only plain "*.ext" patterns count, in
// lower case and without the dot; "*.*" has a second star and is left out. An index out of range
// gives an empty list.
QStringList TImgFileDialog::FilterExtensions(int Index) const {
  const QStringList Parts = FFilter.split(u'|');
  const int At = (Index - 1) * 2 + 1;
  QStringList R;
  if (Index < 1 || At >= Parts.size())
    return R;
  for (QString P : Parts[At].split(u';', Qt::SkipEmptyParts)) {
    P = P.trimmed();
    if (P.startsWith(QLatin1String("*.")) && P.indexOf(u'*', 2) < 0)
      R << P.mid(2).toLower();
  }
  return R;
}

// The first filter with the extension wins, so the order of the filters matters. Without a match
// FilterIndex stays as it was.
void TImgFileDialog::SelectFilterOf(const QString &FileName) {
  const QString Ext = QFileInfo(FileName).suffix().toLower();
  for (int I = 1; I <= FNameFilters.size(); ++I)
    if (!Ext.isEmpty() && FilterExtensions(I).contains(Ext)) {
      FilterIndex = I;
      return;
    }
}

// A typed name without an extension takes the chosen filter's first one.
void TImgFileDialog::ApplyFilterSuffix(const QString &NameFilter) {
  // An unknown filter text gives index 0, for which there are no extensions, and the default
  // suffix is cleared.
  const QStringList Ext = FilterExtensions(int(FNameFilters.indexOf(NameFilter)) + 1);
  setDefaultSuffix(Ext.isEmpty() ? QString() : Ext.first());
}

bool TImgFileDialog::Execute() {
  if (FilterIndex < 1 || FilterIndex > FNameFilters.size())
    FilterIndex = 1;
  // Asked before the check for modal dialogs, so a hook also answers where none can be shown. It
  // has to leave a FileName: Files alone does not count as success.
  if (Hook()) {
    Files.clear();
    if (!Hook()(*this))
      return false;
    if (Files.isEmpty() && !FileName.isEmpty())
      Files << FileName;
    return !FileName.isEmpty();
  }
  if (!CanShowModalDialogs())
    return false;
  setWindowTitle(Title);
  if (!InitialDir.isEmpty())
    setDirectory(InitialDir);
  // The dialog is not visible yet, so the button's first state comes from FilterIndex.
  if (auto *Save = qobject_cast<TSaveImgDialog *>(this))
    Save->UpdateAdvanced(FilterIndex);
  if (!FNameFilters.isEmpty()) {
    selectNameFilter(FNameFilters.value(FilterIndex - 1));
    // Called directly because filterSelected reports the user's choices, not a filter selected by
    // code.
    ApplyFilterSuffix(FNameFilters.value(FilterIndex - 1));
  }
  // Only the name is passed on; a path in FileName does not change the folder.
  if (!FileName.isEmpty())
    selectFile(QFileInfo(FileName).fileName());
  if (ExecOverOwner(this) != QDialog::Accepted || selectedFiles().isEmpty())
    return false;
  Files = selectedFiles();
  FileName = Files.first();
  FilterIndex = int(FNameFilters.indexOf(selectedNameFilter())) + 1;
  if (FilterIndex < 1)
    FilterIndex = 1;
  return true;
}

void TImgFileDialog::SetTestHook(THook H) {
  Hook() = std::move(H);
}

TSaveImgDialog::TSaveImgDialog(QWidget *Owner) : TImgFileDialog(Owner) {
  setObjectName(QStringLiteral("SaveImgDialog"));
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  // Made before the connections below, since UpdateAdvanced uses the button.
  FAdvanced = new QPushButton(tr("Options…"), this);
  FAdvanced->setObjectName(QStringLiteral("AdvancedButton"));
  FAdvanced->setEnabled(false);
  connect(FAdvanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
  connect(this, &QFileDialog::filterSelected, this, [this] { UpdateAdvanced(CurrentFilterIndex()); });
  // The name that Qt gives the field inside its own dialog. If it is not found, the filter alone
  // decides the format.
  FNameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  if (FNameEdit)
    connect(FNameEdit, &QLineEdit::textChanged, this, [this] { UpdateAdvanced(CurrentFilterIndex()); });
  // Below the file type row, right-aligned with the dialog's buttons.
  if (auto *Grid = qobject_cast<QGridLayout *>(layout()))
    Grid->addWidget(FAdvanced, Grid->rowCount(), Grid->columnCount() - 1);
}

// The first extension of the filter that the format registry knows decides; 0 when it knows none.
int TSaveImgDialog::FilterFileType(int Index) const {
  for (const QString &Ext : FilterExtensions(Index))
    if (const TPxFileFormatEntry *E = FindFormatEntryByExt(Ext))
      return E->FileType;
  return 0;
}

int TSaveImgDialog::CurrentFilterIndex() const {
  // Until the dialog is shown, its selected filter need not match FilterIndex, so the property
  // counts.
  if (!isVisible())
    return FilterIndex;
  const int I = int(nameFilters().indexOf(selectedNameFilter())) + 1;
  return I >= 1 ? I : FilterIndex;
}

// "photo.v2" has an extension too, but one without a registry entry falls through to the filter.
int TSaveImgDialog::ChosenFileType(int Index) const {
  // A typed name with a known extension names the type; else the filter does.
  if (isVisible() && FNameEdit)
    if (const QString Ext = QFileInfo(FNameEdit->text().trimmed()).suffix().toLower(); !Ext.isEmpty())
      if (const TPxFileFormatEntry *E = FindFormatEntryByExt(Ext))
        return E->FileType;
  return FilterFileType(Index);
}

void TSaveImgDialog::UpdateAdvanced(int Index) {
  const TPxFileFormatEntry *E = FindFormatEntryByType(ChosenFileType(Index));
  FAdvanced->setEnabled(AttachedImgIO && E && E->DialogPage != 0);
}

bool TSaveImgDialog::AdvancedClick() {
  const TPxFileFormatEntry *E = FindFormatEntryByType(ChosenFileType(CurrentFilterIndex()));
  if (!AttachedImgIO || !E || E->DialogPage == 0)
    return false;
  // Set before the previews open, so that the parameters already name the format whose page is
  // shown.
  AttachedImgIO->IOParams()->FILETYPE = E->FileType;
  return AttachedImgIO->DoPreviews(E->DialogPage);
}

void TSaveImgDialog::SetOverwritePrompt(bool Prompt) {
  // Qt's option is the negative one, hence the inversion here and in OverwritePrompt.
  setOption(QFileDialog::DontConfirmOverwrite, !Prompt);
}

bool TSaveImgDialog::OverwritePrompt() const {
  return !testOption(QFileDialog::DontConfirmOverwrite);
}

TOpenImgDialog::TOpenImgDialog(QWidget *Owner) : TImgFileDialog(Owner) {
  setObjectName(QStringLiteral("OpenImgDialog"));
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

void TOpenImgDialog::SetMultiSelect(bool Multi) {
  setFileMode(Multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}
