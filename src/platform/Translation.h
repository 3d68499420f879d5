#pragma once
// Language files: UTF-8 text, one "Form.Component.Property = text" per line ("Form.Property"
// for the form itself), "#" comments, "\n" and "\\" escapes in the text. A file is applied to a
// window by objectName; English is built into the windows, so unknown keys are skipped. A
// damaged file (not UTF-8, a line without "=", a bad key) is refused whole. GUI thread only.

#include <vector>

#include <QByteArray>
#include <QString>

class QObject;

struct TLanguageEntry {
  QString Form;
  QString Component; // empty: the form's own property
  QString Property;  // Caption, Hint, Items, Text or a published text property (S01 ...)
  QString Text;
};

struct TLanguageFile {
  QString FileName;
  std::vector<TLanguageEntry> Entries;
};

enum class TLanguageLoad { Ok, Missing, Damaged };

// Parses the text of a language file. On a damaged text: false, ErrorLine (from 1) and Reason.
bool ParseLanguageText(const QByteArray &Data, TLanguageFile &File, int &ErrorLine, QString &Reason);

// Reads and parses FileName. Missing when it is not a file; Damaged with Error naming the file
// and line (or the read failure).
TLanguageLoad LoadLanguageFile(const QString &FileName, TLanguageFile &File, QString &Error);

// Sets the texts of File's entries for Form's objectName on Form and the objects below it
// (QActions of menus included). Returns the number of texts set.
int ApplyLanguageFile(const TLanguageFile &File, QObject *Form);

// Short-cut texts name the modifiers "Strg+" and "Umsch+" while On (a translator of the
// "QShortcut" context).
void SetGermanShortCutNames(bool On);
bool UseGermanShortCutNames();
