// The main window's routines whose behaviour comes with the language and skin support, the
// settings and batch windows and the small shared windows. Until then they note their calls.

#include "MainWin.h"

#include "app/StubLog.h"

void TMainWin::ApplyLanguage(QWidget *) {
  NoteStub("TMainWin::ApplyLanguage");
}

void TMainWin::ApplySkin(int SkinNo) {
  NoteStub("TMainWin::ApplySkin", QString::number(SkinNo));
}

void TMainWin::CopySavePreviewTexts() {
  NoteStub("TMainWin::CopySavePreviewTexts");
}

void TMainWin::SelectLanguage(int LanguageNo) {
  if (FMainFrame)
    NoteStub("TMainWin::SelectLanguage", QString::number(LanguageNo));
}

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

void TMainWin::SkinMenuClick(QObject *) {
  NoteStub("TMainWin::SkinMenuClick");
}

void TMainWin::SkinWinBorderClick(QObject *) {
  NoteStub("TMainWin::SkinWinBorderClick");
}
