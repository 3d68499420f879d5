/*
 * Turns a parameter template into the argument list for one file, and a program's stored location
 * into a path that can be started. The template is split before Expand puts the file's values into
 * the pieces, so a blank in a file name cannot break an argument in two. The program lookup shares
 * nothing with this.
 */
#include "ExternalPrograms.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

struct TPlaceholder {
  QLatin1String Name;
  QString Value;
};

QString Expand(const QString &Arg, const std::vector<TPlaceholder> &Table) {
  QString R;
  qsizetype I = 0;
  while (I < Arg.size()) {
    bool Hit = false;
    for (const TPlaceholder &P : Table)
      if (QStringView(Arg).mid(I).startsWith(P.Name, Qt::CaseInsensitive)) {
        R += P.Value;
        I += P.Name.size();
        Hit = true;
        break;
      }
    if (!Hit)
      R += Arg[I++];
  }
  return R;
}

} // namespace

QStringList ExternalProgramArguments(const QString &Template, const QString &FileName) {
  const QLatin1String FileNameHolder("(filename)");
  if (Template.isEmpty() || Template == FileNameHolder)
    return {FileName};
  const QFileInfo FI(FileName);
  // For "/a/b.tar.gz" the values are "/a/", "b.tar.gz" and "b.tar"; a bare "b.txt" gives the
  // folder "./".
  std::vector<TPlaceholder> Table{{QLatin1String("(filepath)"), FI.path() + u'/'},
                                  {QLatin1String("(filebodyWithExt)"), FI.fileName()},
                                  {QLatin1String("(filebodyWithoutExt)"), FI.completeBaseName()}};
  // Expand ignores case, so one "(filename)" in small letters makes a "(FILENAME)" elsewhere in
  // the template expand too.
  if (Template.contains(FileNameHolder, Qt::CaseSensitive))
    Table.push_back({FileNameHolder, FileName});
  QStringList Args;
  for (const QString &A : QProcess::splitCommand(Template))
    Args << Expand(A, Table);
  return Args;
}

QString FindExternalProgram(const QString &Location) {
  if (Location.isEmpty())
    return {};
  if (!Location.contains(u'/'))
    return QStandardPaths::findExecutable(Location);
  const QFileInfo FI(Location);
  return FI.isFile() && FI.isExecutable() ? FI.absoluteFilePath() : QString();
}
