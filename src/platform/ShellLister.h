#pragma once
// TShellLister: the shell-browser object the frame's file commands load with a folder and its
// objects, then hand a verb to. Copy and cut go to the clipboard, paste and delete through
// ShellFileOps, Properties to the desktop's file manager. GUI thread only.

#include <QString>
#include <QStringList>

class QWidget;

class TShellLister {
public:
  explicit TShellLister(QWidget *Owner = nullptr);

  QWidget *Owner;           // owner of questions and progress
  QString Folder;           // the folder verbs act in ("paste" pastes into it)
  QString ObjectName;       // one object, used when MultiObjects is empty
  QStringList MultiObjects; // full paths
  int Tag = 0;              // the frame's use: number of folders among MultiObjects

  // Runs "copy", "cut", "paste", "delete" or "Properties" (case ignored). True when accepted;
  // "delete": false when the first object still exists afterwards. Unknown verbs: false.
  bool InvokeVerb(const QString &Verb);
  // MultiObjects, else ObjectName alone, else nothing.
  QStringList Objects() const;
};
