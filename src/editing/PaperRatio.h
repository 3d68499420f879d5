#pragma once
// Paper-ratio entries: one line each, "W x H inch|cm|pixel" or "W:H ratio", kept in the setting
// PaperSizeList one per line (CR LF). Numbers use "." whatever the locale. Pure text functions.

#include <QString>
#include <QStringList>

enum class TPaperUnit { None, Inch, Cm, Pixel, Ratio };

struct TPaperEntry {
  TPaperUnit Unit = TPaperUnit::None;
  // The two numbers; Valid is false when either does not parse (whole numbers for pixel).
  double First = 0, Second = 0;
  bool Valid = false;
};

// The kind by the first unit word found ("inch", "cm", "pixel", "ratio" in that order), the
// numbers before and after the separator ("x", ":" for ratio), trimmed.
TPaperEntry ParsePaperEntry(const QString &Line);
// The editor's form: "5x3.5 inch", "16:9 ratio" (shortest decimals).
QString FormatPaperEntry(TPaperUnit Unit, double First, double Second);
// Shortest decimal text with ".".
QString PaperNumberText(double Value);
// The unit word ("inch", ...), empty for None.
QString PaperUnitWord(TPaperUnit Unit);

// The lines of a stored list (CR LF, LF or CR), empty lines dropped.
QStringList PaperListLines(const QString &List);
// The stored form: each line followed by CR LF.
QString PaperListText(const QStringList &Lines);
