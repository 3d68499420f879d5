#pragma once
// Internals of the EXIF unit: the constant tag tables with their value texts, format patterns
// and formatters, and the value decoding they share.

#include <cstdint>

#include <QByteArray>
#include <QString>

// Turns a display text (and the raw bytes it came from) into the text shown.
using TExifFormatter = QString (*)(const QString &Text, const QByteArray &Raw, bool BigEndian);

struct TExifTagDef {
  uint16_t Tag;
  const char *Name;
  const char *ValueTexts; // "number:text,..." or nullptr
  const char *Pattern;    // "%5.2f", "%s sec", ... or nullptr
  TExifFormatter Formatter;
};

enum TExifDirKind { edkMain, edkGPS };

// The last row of the table of Kind with that tag, else the "Unknown" row (tag 0).
const TExifTagDef &LookupTagEntry(int Tag, TExifDirKind Kind);

// Bytes per value of TIFF types 1..12, 0 for any other type.
int ExifTypeSize(int Type);
// The text a value-text table gives for Value; empty when it is not listed.
QString LookupValueText(const QString &Table, int64_t Value);
// Value number Index of Raw as an integer (types 1, 3, 4, 6, 8, 9) in the byte order; two's
// complement of 32 bits, one- and two-byte values not sign-extended.
int64_t ExifInteger(const QByteArray &Raw, int Type, int Index, bool BigEndian);
// A printf-style pattern with one %s or one %[width][.precision]f, numbers with "." always.
QString ApplyPattern(const QString &Pattern, const QString &Text, double Number);
// "n/d", optionally after an integer part and a space; 0 on error.
double RationalTextToFloat(const QString &Text);
// At most 50 characters, each below 32 replaced by ".".
QString CleanDisplayText(const QString &Text);
// 8-bit text as UTF-8 when valid, else Latin-1.
QString ExifBytesToText(const QByteArray &Bytes);
