#pragma once
// Skins are Qt style sheets applied to the whole application, so every window changes look at
// once. A sheet is checked before use: a missing file, text that is not UTF-8, more than 256 KiB
// or a sheet Qt cannot parse is refused with a message naming the file. GUI thread only.

#include <QString>

// Reads and checks a sheet; false with Error set when it cannot serve.
bool LoadSkinSheet(const QString &FileName, QString &Sheet, QString &Error);

// True when Qt parses the sheet: a hidden probe widget takes it while Qt's "Could not parse"
// warning is watched for.
bool StyleSheetParses(const QString &Sheet);

// The sheet of the whole application (empty: the plain look).
void ApplyApplicationStyleSheet(const QString &Sheet);
