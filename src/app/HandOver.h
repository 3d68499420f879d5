#pragma once
// The hand-over between a second start and the running instance: the text a second start sends
// for its command line, the second start itself, and the running instance's side, which turns
// the frames into the main window's messages WM_ACTIVATEINSTANCE and WM_COPYDATA.

#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/SingleInstance.h"

class QObject;

constexpr uint32_t WM_ACTIVATEINSTANCE = 1124;
// Between the second start's first argument and the path.
inline const QString HandOverSeparator = QStringLiteral("{%TWParamStr%}");

// The full path a command-line argument names: an absolute argument as given, a relative one
// under CurrentFolder; "." and ".." resolved. Empty for an empty argument. Nothing is trimmed or
// case-folded.
QString ExpandStartArgument(const QString &Arg, const QString &CurrentFolder);

// What a second start sends for its arguments: empty when it only brings the running window
// forward; else the path (the only argument, or the second of two or more), also one that names
// nothing (the running instance says so) unless it reads as a switch ("-..."), and with exactly
// two arguments the first one as given, the separator and the path.
QString HandOverText(const QStringList &Args, const QString &CurrentFolder);

struct THandOverFields {
  bool HasSeparator = false;
  QString Switch; // the part before the separator, upper-cased
  QString Path;   // the rest, whole (the whole text without a separator)
};
THandOverFields SplitHandOverText(const QString &Text);

// The second start: activates the running instance, then hands the text over. 0 once the
// instance has answered "1"; otherwise a message on stderr and 1.
int RunSecondStart(const QString &SocketPath, const QStringList &Args, const QString &CurrentFolder,
                   const TInstanceTimeouts &Timeouts = {});

// Serves the instance's frames as messages to Receiver (the main window): Activate as
// WM_ACTIVATEINSTANCE with the start's activation token as data, CopyData as WM_COPYDATA with
// the UTF-8 text. Each is answered "1".
void ServeHandOver(TSingleInstance &Instance, QObject *Receiver);
