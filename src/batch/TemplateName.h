#pragma once
// The name a rename template gives a file, without its extension; both batch pages use it (each
// appends its own extension). Codes ignore letter case: "*" the name without folder and
// extension, "$Y $M $D $H $N $S" the image date (only when the template holds one of them and
// the file exists; else they stay), "$P" the parent folder's name, the first run of "#" the
// counter padded to the run's length (never cut), at most 100 characters kept after that run.

#include <QString>

// NameSource gives "*"; DateSource the date and "$P" (the same file, or where it has moved).
QString TemplateBaseName(const QString &Template, int Counter, const QString &NameSource, const QString &DateSource);

// The file name's parts at its last dot: "a.b.jpg" -> "a.b" and ".jpg"; no dot: no extension.
QString NameWithoutExt(const QString &Path);
QString ExtOf(const QString &Path);
