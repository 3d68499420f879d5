// Frame routines the main window's keys and message hook call, until the browser's file
// operations replace them.

#include "MainFrame.h"

#include "app/ProgramSettings.h"
#include "app/StubLog.h"
#include "platform/Messager.h"

// Asks without the box for not asking again, which comes with the frame's question dialog.
bool TMainFrame::ConfirmEscExit() {
  NoteStub("TMainFrame::ConfirmEscExit");
  if (!Settings().ConfirmOnESCExit)
    return true;
  return Messager->MessageDlg(QStringLiteral("Do you want to exit Tallowick Image Viewer ?"), mtConfirmation,
                              mbYesNo) == mrYes;
}

bool TMainFrame::WrapToNextRow() {
  NoteStub("TMainFrame::WrapToNextRow");
  return false;
}

bool TMainFrame::WrapToPreviousRow() {
  NoteStub("TMainFrame::WrapToPreviousRow");
  return false;
}

void TMainFrame::Delete2Click() {
  NoteStub("TMainFrame::Delete2Click");
}

void TMainFrame::CopytoFolder1Click() {
  NoteStub("TMainFrame::CopytoFolder1Click");
}

void TMainFrame::MovetoFolder1Click() {
  NoteStub("TMainFrame::MovetoFolder1Click");
}
