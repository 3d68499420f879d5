// The frame's parts of the interfaces the other windows use that are more than a field.

#include "MainFrame.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "app/MainWin.h"
#include "browser/PreviewSwitch.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenWindow.h"
#include "browser/FolderNav.h"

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

QString TMainFrame::GetCurrentFolder() const {
  return FNav->CurrentFolder();
}

void TMainFrame::OpenFolderAfterClose(const QString &Folder) {
  Rooms().Nav().OpenFolderSoon(Folder, 300);
}

TAppServices *AppServicesOf(const TMainWin *Window) {
  return Window ? Window->MainFrame() : nullptr;
}
