#pragma once
// Writing freedesktop desktop entries (freedesktop.org format, version 1.5): an application entry
// whose Exec line runs one program with the file as its argument.

#include <QString>
#include <QStringList>

// One Exec argument: quoted unless it holds only letters, digits and "/._+,=:@%-", with
// '"', '`', '$' and '\' escaped inside the quotes; '%' doubled (a literal percent sign). Plain
// paths stay unquoted, as simple readers (xdg-utils) take the first word as the program.
QString QuoteExecArgument(const QString &Argument);
// A string value as the file stores it: '\' doubled, newline, tab and CR as \n \t \r, a leading
// blank as \s.
QString EscapeDesktopValue(const QString &Value);

struct TDesktopEntry {
  QString Name;
  QString Comment;
  QString Icon;
  QString Program; // absolute path of the executable
  QString FieldCode = QStringLiteral("%f");
  QStringList MimeTypes;
  QStringList Categories;
  bool NoDisplay = false;
};

// The entry's text: [Desktop Entry], Type=Application, then the filled keys.
QString DesktopEntryText(const TDesktopEntry &Entry);
// Writes the entry through a temporary file renamed over FileName (folders made as needed); an
// unchanged file is left alone. False when the file could not be written.
bool WriteDesktopEntry(const QString &FileName, const TDesktopEntry &Entry);
