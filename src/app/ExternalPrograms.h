#pragma once
// The external programs of the user's list: the arguments a parameter template gives for a
// file, and where the program lives.

#include <QString>
#include <QStringList>

// The template split like a command line (QProcess::splitCommand), then in each argument
// "(filename)" is the file's path, "(filepath)" its folder with a trailing "/",
// "(filebodyWithExt)" its name and "(filebodyWithoutExt)" its name without the last extension,
// case ignored, in one pass (a name that holds a placeholder stays as it is). "(filename)" is
// replaced only when the template holds it in small letters. An empty template or exactly
// "(filename)" gives the path alone. A path with blanks or quotes stays one argument.
QStringList ExternalProgramArguments(const QString &Template, const QString &FileName);

// The program to start: Location when it names an existing executable file, else the bare
// name found on PATH; empty when neither.
QString FindExternalProgram(const QString &Location);
