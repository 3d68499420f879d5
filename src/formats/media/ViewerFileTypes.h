#pragma once
// The file types the viewer gives files by extension; any thread.

#include <QString>

// The file type the viewer gives a file by extension (PSD 19, RAW 20 to 31, video 50 to 54), 0
// for every other extension.
int ViewerTypeOfExtension(const QString &Extension);
