#pragma once
// Finishing a save made in a temporary file: the file takes the mode it should have and is
// renamed over its target. Any thread.

#include <sys/types.h>

#include <QString>

// The mode a file created now gets: 0666 less the process's umask.
mode_t NewFileMode();
// Gives Temp the mode of Target when Target exists (a replaced file keeps its mode), else
// NewFileMode(), optionally flushes it to disk, and renames it over Target. False when any step
// fails; Temp is then left where it is for the caller to remove.
bool ReplaceFileWithTemp(const QString &Temp, const QString &Target, bool Sync = false);
