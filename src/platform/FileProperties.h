#pragma once
// The shell's "Properties" of a file or folder: the file manager's properties window over
// org.freedesktop.FileManager1, or the containing folder opened when no file manager answers.
// GUI thread only; nothing raises.

#include <QString>
#include <QStringList>

class QDBusConnection;

// Calls Method ("ShowItems", "ShowFolders", "ShowItemProperties") of the file manager on Bus
// with the paths as file URIs; false when no service answered (no bus, no such service, an
// error reply or no reply within two seconds).
bool CallFileManager(const QDBusConnection &Bus, const QString &Method, const QStringList &Paths);

// Asks the file manager on Bus to show the properties of Path; false when no service answered
// (no bus, no such service, an error reply or no reply within two seconds).
bool RequestItemProperties(const QDBusConnection &Bus, const QString &Path);
// The properties of Path through the session bus, else its containing folder opened with the
// desktop's handler. False when Path does not exist or neither worked.
bool ShowFileProperties(const QString &Path);
bool ShowFileProperties(const QString &Path, const QDBusConnection &Bus);
