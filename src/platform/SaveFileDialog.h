#pragma once
// The save-file dialog (non-native, the process's current folder left as it is) and the font
// dialog with a colour button. An answer hook (tests) replaces each; without a hook and without
// a screen a dialog answers Cancel. GUI thread only.

#include <functional>

#include <QFont>
#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"

class QWidget;

struct TSaveDialogRequest {
  QString Title;
  QStringList Filters;  // Qt name filters, the first selected
  QString DefaultSuffix; // added to a name typed without one
  QString InitialDir;
};

// The chosen absolute path, empty on Cancel. The dialog asks nothing about an existing file:
// the caller does.
QString ExecuteSaveDialog(const TSaveDialogRequest &Request, QWidget *Parent = nullptr);
using TSaveDialogHook = std::function<QString(const TSaveDialogRequest &Request)>;
void SetSaveDialogHook(TSaveDialogHook Hook);

// Lets the user pick a font and its colour, starting at Font and Color; true (both changed) on OK.
bool ExecuteFontDialog(QFont &Font, TColor &Color, QWidget *Parent = nullptr);
using TFontDialogHook = std::function<bool(QFont &Font, TColor &Color)>;
void SetFontDialogHook(TFontDialogHook Hook);
