// The frame's parts of the interfaces the other windows use that are more than a field.

#include "MainFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/ViewerInput.h"

bool TMainFrame::IsFullScreen() const {
  return FFull && FFull->IsFullScreen();
}

void TMainFrame::RepaintHostWindow() {
  FFull->RepaintHostWindow();
}

void TMainFrame::UpdateMagnifierSource(bool Force) {
  FViewInput->UpdateMagnifierSource(Force);
}

void TMainFrame::InvalidateMagnifierSource() {
  FViewInput->InvalidateMagnifierSource();
}

bool TMainFrame::NameBeingEdited() const {
  // An item's name editor is a focused child of the list's viewport.
  const QAbstractItemView *List = ListView->ActiveView();
  const QWidget *Focus = QApplication::focusWidget();
  return (List && Focus && List->viewport()->isAncestorOf(Focus)) || DirTree->IsEditing();
}

QWidget *TMainFrame::GetFullScreenWindow() const {
  return FRooms.Full().FullScreenWindow();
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

TAppServices *AppServicesOf(const TMainWin *Window) {
  return Window ? Window->MainFrame() : nullptr;
}
