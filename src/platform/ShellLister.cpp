/*
 * Turns a verb and a set of paths into clipboard or file operations. Callers fill the public
 * fields, then call InvokeVerb, which reads them at that moment. Paste needs only Folder, while
 * the other verbs work on the list from Objects and fail when it is empty.
 */
#include "ShellLister.h"

#include <QFileInfo>

#include "Clipboard.h"
#include "DesktopBackend.h"
#include "Messager.h"
#include "ShellFileOps.h"

TShellLister::TShellLister(QWidget *Owner) : Owner(Owner) {}

QStringList TShellLister::Objects() const {
  if (!MultiObjects.isEmpty())
    return MultiObjects;
  return ObjectName.isEmpty() ? QStringList() : QStringList{ObjectName};
}

namespace {

// QFileInfo::exists() follows links, so a link with a missing target needs the second test to
// count as present.
bool Exists(const QString &P) {
  const QFileInfo FI(P);
  return FI.exists() || FI.isSymLink();
}

// The clipboard's files into Folder: a cut moves them and empties the clipboard.
bool PasteInto(QWidget *Owner, const QString &Folder) {
  bool Cut = false;
  const QStringList Files = Clipboard()->Files(&Cut);
  if (Files.isEmpty() || Folder.isEmpty() || !QFileInfo(Folder).isDir())
    return false;
  // A cut pasted where it already lies would move nothing: said, and the clipboard kept.
  if (Cut && AllLieIn(Files, Folder)) {
    MessageDlg(SameFolderMoveText(Files.front()), mtError, mbOKOnly);
    return false;
  }
  bool Aborted = false;
  const uint32_t Flags = Files.size() == 1 ? FOF_SILENT : 0;
  const bool Ok = ShellFileOperation(Owner, Files, {Folder}, Aborted, Flags, Cut ? FO_MOVE : FO_COPY);
  // The clipboard is emptied only after a successful move, so a failed or refused one can be
  // pasted again.
  if (Ok && Cut)
    Clipboard()->Clear();
  return Ok;
}

} // namespace

bool TShellLister::InvokeVerb(const QString &Verb) {
  const QString V = Verb.toLower();
  if (V == u"paste")
    return PasteInto(Owner, Folder);
  const QStringList Items = Objects();
  if (Items.isEmpty())
    return false;
  if (V == u"copy" || V == u"cut") {
    QStringList Paths;
    // Made absolute so that the paths on the clipboard do not depend on the current folder.
    for (const QString &P : Items)
      Paths << QFileInfo(P).absoluteFilePath();
    Clipboard()->SetFiles(Paths, V == u"cut");
    return true;
  }
  if (V == u"delete") {
    ShellDeleteFiles(Owner, Items);
    return !Exists(Items.front());
  }
  if (V == u"properties")
    return DesktopBackend().ShowItemProperties(Items);
  return false;
}
