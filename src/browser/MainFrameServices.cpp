// The frame's parts of the interfaces the other windows use that are more than a field.

#include "MainFrame.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "controls/ImgDialogs.h"
#include "editing/Editing.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"

QWidget *TMainFrame::GetFullScreenWindow() const {
  return FFullScreenWindow.get();
}

QString TMainFrame::InfoPanelText(TInfoText Which) const {
  switch (Which) {
  case TInfoText::Attributes: return Info_Attributes->text();
  case TInfoText::Size: return Info_Size->text();
  case TInfoText::DateTime: return Info_DateTime->text();
  case TInfoText::Comment: return Info_Description->toPlainText();
  }
  return {};
}

QString TMainFrame::ExifGridValue(int Row) const {
  const QTableWidgetItem *Item = Grid && Row < Grid->rowCount() ? Grid->item(Row, 1) : nullptr;
  return Item ? Item->text() : QString();
}

void TMainFrame::RollUpPreview() {
  if (PreviewSwitch)
    PreviewSwitch->SetRolled(true);
}

void TMainFrame::OpenFolderAfterClose(const QString &Folder) {
  FDeferredFolder = Folder;
  ListViewFocusTimer->SetInterval(300);
  ListViewFocusTimer->SetEnabled(true);
}

std::map<QString, std::unique_ptr<TMemoryStream>> &TMainFrame::GetKeptObjectStreams() {
  return FEditing->GetKeptObjectStreams();
}

bool TMainFrame::HasUnsavedChanges() const {
  return FEditing->HasUnsavedChanges();
}

bool TMainFrame::SaveChangesPrompt() {
  return FEditing->SaveChangesPrompt();
}

void TMainFrame::UpdateUndoRedoCommands() {
  FEditing->UpdateUndoRedoCommands();
}

void TMainFrame::UpdateImageSizeInfo() {
  FEditing->UpdateImageSizeInfo();
}

void TMainFrame::ShowProcessingPanel(bool Show) {
  FEditing->ShowProcessingPanel(Show);
}

std::unique_ptr<TOpenImgDialog> TMainFrame::CreateOpenDialog(QWidget *Owner, bool MultiSelect) {
  return FEditing->CreateOpenDialog(Owner, MultiSelect);
}

std::unique_ptr<TSaveImgDialog> TMainFrame::CreateSaveDialog(QWidget *Owner) {
  return FEditing->CreateSaveDialog(Owner);
}

void TMainFrame::PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View) {
  FEditing->PrepareSaveDialog(Dialog, Title, View);
}

void TMainFrame::ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext) {
  FEditing->ProposeSelectionName(Dialog, Ext);
}

void TMainFrame::RememberSelectionFolder(const QString &Target) {
  FEditing->RememberSelectionFolder(Target);
}

void TMainFrame::AfterImageSaved() {
  FEditing->AfterImageSaved();
}

QString TMainFrame::NewImageExtension(const QString &Ext) const {
  return FEditing->NewImageExtension(Ext);
}

QString TMainFrame::GetLastSaveFolder() const {
  return FEditing->GetLastSaveFolder();
}

void TMainFrame::SetLastSaveFolder(const QString &Folder) {
  FEditing->SetLastSaveFolder(Folder);
}

TAppServices *AppServicesOf(const TMainWin *Window) {
  return Window ? Window->MainFrame() : nullptr;
}
