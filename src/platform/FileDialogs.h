#pragma once
// The open-file and colour dialogs. An answer hook (tests) replaces each dialog; without a hook
// and without a screen (offscreen platform) a dialog answers Cancel, so nothing blocks. GUI
// thread only.

#include <functional>

#include <QColor>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

struct TOpenDialogRequest {
  QString Title;
  // Qt name filters, first one selected: "All Audio (*.mp3 *.wav)", "All files (*)".
  QStringList Filters;
  QString InitialDir; // empty: the dialog's own choice
  bool MultiSelect = false;
  // Files the dialog may return (all existing files when empty); the dialog refuses the others.
  std::function<bool(const QString &FileName)> Accepts;
};

// The chosen files (absolute paths), empty on Cancel. A hook's answers are filtered by Accepts.
QStringList ExecuteOpenDialog(const TOpenDialogRequest &Request, QWidget *Parent = nullptr);
using TOpenDialogHook = std::function<QStringList(const TOpenDialogRequest &Request)>;
// Replaces every open dialog of the process (nullptr restores the dialog).
void SetOpenDialogHook(TOpenDialogHook Hook);

struct TFolderDialogRequest {
  QString Title;
  QString InitialDir; // empty: the user's home folder
  bool ShowHidden = false;
};

// The desktop's folder dialog (a path can be typed or pasted); the chosen existing folder as an
// absolute path without a trailing "/", empty on Cancel.
QString ExecuteFolderDialog(const TFolderDialogRequest &Request, QWidget *Parent = nullptr);
using TFolderDialogHook = std::function<QString(const TFolderDialogRequest &Request)>;
// Replaces every folder dialog of the process (nullptr restores the dialog).
void SetFolderDialogHook(TFolderDialogHook Hook);

// The detail list of Qt's own file dialog: the size, type and date columns as wide as their
// texts, the name column taking the rest. Call once the dialog's widgets exist (at show).
void FitFileDialogColumns(QFileDialog *Dialog);

// Lets the user pick a colour starting at Color; true (and Color changed) on OK.
bool ExecuteColorDialog(QColor &Color, const QString &Title = {}, QWidget *Parent = nullptr);
using TColorDialogHook = std::function<bool(QColor &Color)>;
// Replaces every colour dialog of the process (nullptr restores the dialog).
void SetColorDialogHook(TColorDialogHook Hook);
