#pragma once
// The names of the files handed to the mail program, all in the e-mail work folder: letters,
// digits, space, ".", "-", "_", "(" and ")" stay, anything else becomes "_"; no leading "." or
// "-"; "_2", "_3", ... before the extension when the name is taken.

#include <QSet>
#include <QString>

QString SafeAttachmentName(const QString &Name);

// Hands out names unique among those already given and the files in Folder.
class TAttachmentNamer {
public:
  explicit TAttachmentNamer(const QString &Folder) : FFolder(Folder) {}
  // Folder + the safe form of Name, made unique.
  QString Take(const QString &Name);

private:
  QString FFolder;
  QSet<QString> FTaken;
};

// The e-mail work folder "<settings folder>Email/" made ready: created with mode 0700 (an
// existing folder set to 0700). False when it cannot be made or is a symlink or no folder, with
// the reason in Why.
bool PrepareEmailFolder(const QString &Folder, QString *Why = nullptr);
// Removes the files a mail handed over earlier left in the work folder (the program's start does
// this). Nothing when Folder is missing, a symlink or no folder.
void EmptyEmailFolder(const QString &Folder);
