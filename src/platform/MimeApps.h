#pragma once
// The freedesktop default-application chain: mimeapps.list files in the XDG config and data
// folders (desktop-specific ones first) and the mimeinfo.cache of each applications folder; and
// TMimeAppsFile, the one parser of those ini-style files, which also edits them keeping every
// other line, section and comment.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The first installed desktop entry id for the MIME type: the defaults of the chain, then added
// associations, then the caches; removed associations are skipped. Empty when none.
QString DefaultDesktopEntry(const QString &MimeType);
// The path of an installed desktop entry ("kde4-foo.desktop" may live in kde4/foo.desktop),
// empty when there is none.
QString FindDesktopFile(const QString &DesktopId);

// The user's own files: $XDG_CONFIG_HOME/mimeapps.list and $XDG_DATA_HOME/applications.
QString UserMimeAppsFile();
QString UserApplicationsFolder();

// An ini-style file ("[Section]" headers, "Key=Value" lines) as its lines. Lines before the
// first header belong to the section named "". Keys match exactly after trimming; of repeated
// keys the first counts.
class TMimeAppsFile {
public:
  TMimeAppsFile() = default;
  // Any bytes: invalid UTF-8 is replaced, NUL bytes end nothing, CR LF and LF both end lines.
  explicit TMimeAppsFile(const QByteArray &Text);

  // A missing file reads as empty (true); false when the file exists but cannot be read.
  bool Load(const QString &FileName);
  // Writes through a temporary file renamed over the target (folders made as needed); the old
  // file stays whole when that fails.
  bool Save(const QString &FileName) const;
  QByteArray Text() const;

  bool HasKey(const QString &Section, const QString &Key) const;
  // The raw value (trimmed), empty when the key is missing.
  QString Value(const QString &Section, const QString &Key) const;
  // The value's ";"-separated entries without empty ones.
  QStringList List(const QString &Section, const QString &Key) const;
  // Changes the first line of the key, or adds one at the end of the section (the section is
  // added at the end of the file when missing).
  void SetValue(const QString &Section, const QString &Key, const QString &Value);
  // Removes every line of the key in the section.
  void RemoveKey(const QString &Section, const QString &Key);
  // Appends Entry to the key's list unless it is there; removes it (and the key when the list
  // becomes empty).
  void AddToList(const QString &Section, const QString &Key, const QString &Entry);
  void RemoveFromList(const QString &Section, const QString &Key, const QString &Entry);

private:
  // The index of the first line of Key in Section, -1 when none.
  qsizetype FindKey(const QString &Section, const QString &Key) const;
  QStringList FLines;
};
