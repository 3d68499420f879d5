#pragma once
// A source browser's list (the browser's file-list model) filled with one folder: sub-folders
// first, then the files of the given extensions, each in name order. GUI thread.

#include <QSet>
#include <QString>

class TFileListModel;

// Extensions upper-case with the dot; ShowHidden lists dot-names too.
void ListFolderRows(TFileListModel &Model, const QString &Folder, const QSet<QString> &Extensions, bool ShowHidden);
