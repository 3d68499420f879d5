#pragma once
// Lists of files as other desktop programs exchange them, for drag and drop and the clipboard:
// "text/uri-list" (RFC 2483: one URI a line, CR LF, "#" comment lines) and
// "x-special/gnome-copied-files" ("copy" or "cut", then one URI a line). Only local files count:
// URIs of other schemes or of another host are passed over. The browser list's own drags also
// carry a private type naming this process, so the list can tell them from other drags.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

extern const QString UriListMime;          // "text/uri-list"
extern const QString GnomeCopiedFilesMime; // "x-special/gnome-copied-files"
extern const QString OwnListDragMime;      // "application/x-tallowick-list-drag"

// The data is not read past this many bytes (a larger list counts as no list).
constexpr qsizetype MaxFileListBytes = 64 * 1024 * 1024;

struct TFileList {
  QStringList Paths; // absolute local paths, in the order given, duplicates kept
  bool Cut = false;  // the gnome list said "cut"
};

// The bytes of each type for absolute local Paths.
QByteArray FormatUriList(const QStringList &Paths);
QByteArray FormatGnomeCopiedFiles(const QStringList &Paths, bool Cut);

// The local paths of a "text/uri-list" body (LF alone also ends a line).
QStringList ParseUriList(const QByteArray &Bytes);
// False when the body does not start with "copy" or "cut".
bool ParseGnomeCopiedFiles(const QByteArray &Bytes, TFileList &List);
// The local path of one URI; empty for anything else (other scheme or host, relative, garbage).
QString LocalPathOfUri(const QByteArray &Uri);

// Puts both types into Data (the gnome type says Cut).
void WriteFileList(QMimeData &Data, const QStringList &Paths, bool Cut = false);
// The gnome list when it is valid, else the uri list; empty when neither gives a local path.
TFileList ReadFileList(const QMimeData &Data);
// True when Data offers a list type; says nothing of its paths.
bool OffersFileList(const QMimeData &Data);

// Marks Data as a drag of this process's browser list, and the test for it.
void MarkOwnListDrag(QMimeData &Data);
bool IsOwnListDrag(const QMimeData &Data);
