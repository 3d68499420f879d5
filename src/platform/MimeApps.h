#pragma once
// Reading the freedesktop default-application chain: mimeapps.list files in the XDG config and
// data folders (desktop-specific ones first) and the mimeinfo.cache of each applications folder.

#include <QString>
#include <QStringList>

// The first installed desktop entry id for the MIME type: the defaults of the chain, then added
// associations, then the caches; removed associations are skipped. Empty when none.
QString DefaultDesktopEntry(const QString &MimeType);
// The path of an installed desktop entry ("kde4-foo.desktop" may live in kde4/foo.desktop),
// empty when there is none.
QString FindDesktopFile(const QString &DesktopId);
