#pragma once
// Opens the edit dialog Window modally on the viewer and answers its modal result.

#include "editing/ToolWindow.h"

class QWidget;
class TAppServices;

int RunEditDialog(TAppServices &App, QWidget *Owner, TToolWindow Window);
