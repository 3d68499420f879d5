// The settings window's parts that need the desktop's dialogs and audio output.

#include "SettingsWindow.h"

#include <QCheckBox>
#include <QPushButton>

bool TSettingsWindow::CanPlayAudio() {
  return false;
}

bool TSettingsWindow::PickPanelColor(TColorPanel *) {
  return false;
}

bool TSettingsWindow::HasBrowseFolderCommand() const {
  return false;
}

void TSettingsWindow::SetBrowseFolderCommand(bool) {}

void TSettingsWindow::BntExAddClick() {}
void TSettingsWindow::EPEditTimerTimer() {}
void TSettingsWindow::BntMp3AddClick() {}
void TSettingsWindow::BntMp3PlayClick() {}
void TSettingsWindow::ListViewMp3DblClick() {}
void TSettingsWindow::TrackBarChange() {}
void TSettingsWindow::StopPlayback() {}
