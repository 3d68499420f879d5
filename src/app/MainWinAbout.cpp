// The Help menu's About and donation windows.

#include "MainWin.h"

#include "app/AboutWindow.h"
#include "app/DonateWindow.h"
#include "platform/ModalForm.h"

void TMainWin::About1Click(QObject *) {
  TAboutWindow Form(this);
  ShowModal(&Form);
}

void TMainWin::Donate1Click(QObject *) {
  TDonateWindow Form(this);
  ShowModal(&Form);
}
