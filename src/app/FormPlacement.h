#pragma once
// Sizing and placing the shared small windows when they are shown: the client size, then
// centred on the main window's monitor (on the first monitor before the main window exists).

#include <QPushButton>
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

// The shared windows' OK (default) and Cancel buttons, named for the language files.
inline void CreateOkCancelButtons(QWidget *Form, QPushButton *&Ok, QPushButton *&Cancel, int MinWidth) {
  Ok = new QPushButton(QStringLiteral("OK"), Form);
  Ok->setObjectName(QStringLiteral("BntOK"));
  Ok->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Cancel"), Form);
  Cancel->setObjectName(QStringLiteral("BntCancel"));
  for (QPushButton *B : {Ok, Cancel})
    B->setMinimumWidth(MinWidth);
}
