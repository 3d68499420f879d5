#pragma once
// The custom order of a folder's files ("twsort.ini", "twsortTag.ini"): one file name per line,
// UTF-8, CR LF written, CR LF or LF read, no folders. Qt Core only; any thread.

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TCustomOrder {
public:
  // Larger files count as damaged.
  static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

  // Reads the lines of Data (empty lines skipped). False, the order left empty, when Data is
  // damaged: a NUL byte, a name holding "/", bytes that are not UTF-8, or above MaxFileSize.
  bool Parse(const QByteArray &Data);
  // The line of Name counted from 0: the exact name first, else the first line equal to it
  // ignoring case; -1 when none.
  int IndexOf(const QString &Name) const;
  const QStringList &Names() const { return FNames; }
  int Count() const { return static_cast<int>(FNames.size()); }

private:
  QStringList FNames;
  QHash<QString, int> FExact, FFolded;
};

enum class TCustomOrderRead { Missing, Read, Damaged };

// Reads FileName into Order (left empty unless the result is Read). A file that cannot be
// opened counts as missing.
TCustomOrderRead ReadCustomOrderFile(const QString &FileName, TCustomOrder &Order);

// Writes Names whole through a temporary file renamed over FileName; false on failure, the
// old file then untouched.
bool WriteCustomOrderFile(const QString &FileName, const QStringList &Names);

// Listed reordered as Old orders its names, the names Old lacks last in Listed's order.
QStringList KeepCustomOrder(const QStringList &Listed, const QStringList &Old);
// The lines to store: Listed in its order, with each line of Old that is not listed but still
// names an existing file (Exists) kept after the listed name it followed in Old (before the
// first listed name when none preceded it). Old lines naming listed files or gone files drop.
QStringList MergeCustomOrder(const QStringList &Listed, const QStringList &Old,
                             const std::function<bool(const QString &Name)> &Exists);
