#pragma once
// Sizing and placing the shared small windows when they are shown: the client size, then
// centred on the main window's monitor (on the first monitor before the main window exists).

#include <QWidget>

#include "app/MainWin.h"
#include "platform/WindowPlacement.h"

inline void PlaceSharedForm(QWidget *Form, int ClientWidth, int ClientHeight) {
  if (!MainWin) {
    Form->resize(ClientWidth, ClientHeight);
    CenterWindowOnMainMonitor(Form);
    return;
  }
  MainWin->SetFormClientSize(Form, ClientWidth, ClientHeight);
  MainWin->CenterOnMainMonitor(Form);
}
