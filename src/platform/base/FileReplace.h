#pragma once
// Finishing a save made in a temporary file: the file takes the mode it should have and is
// renamed over its target. Any thread.

#include <sys/types.h>

#include <QString>

// The mode a file created now gets: 0666 less the process's umask.
mode_t NewFileMode();
// The mode of a file written to Target: that of the regular file there (a replaced file keeps
// its mode), else NewFileMode(); a new Program also gets execute where it may be read.
mode_t TargetFileMode(const QString &Target, bool Program = false);
// Gives Temp TargetFileMode(Target), optionally flushes it to disk, and renames it over Target. False when any step
// fails; Temp is then left where it is for the caller to remove.
bool ReplaceFileWithTemp(const QString &Temp, const QString &Target, bool Sync = false);
