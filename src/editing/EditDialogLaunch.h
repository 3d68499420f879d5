#pragma once
// Opens the edit dialog of a tool window modally on the frame's viewer; Handled false for the
// windows that are not edit dialogs. Answers the dialog's modal result.

#include "browser/MainFrame.h"

int RunEditDialog(TMainFrame &Frame, TMainFrame::TToolWindow Window, bool &Handled);
