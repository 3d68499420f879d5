#pragma once
// Opens the edit dialog Window modally on the frame's viewer and answers its modal result.

#include "browser/MainFrame.h"

int RunEditDialog(TMainFrame &Frame, TMainFrame::TToolWindow Window);
