// The main window's routines whose behaviour comes with the settings and batch windows and the
// small shared windows. Until then they note their calls.

#include "MainWin.h"

#include "app/StubLog.h"

void TMainWin::ShowBatchConvertWindow(int Mode) {
  if (FMainFrame)
    NoteStub("TMainWin::ShowBatchConvertWindow", QString::number(Mode));
}

void TMainWin::Settings1Click(QObject *) {
  NoteStub("TMainWin::Settings1Click");
}

void TMainWin::OrganizeFavorites1Click(QObject *) {
  NoteStub("TMainWin::OrganizeFavorites1Click");
}
