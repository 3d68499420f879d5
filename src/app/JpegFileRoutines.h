#pragma once
// Helpers of the main window's JPEG file routines. The JFIF density of a JPEG file's header:
// only the APP0 segment right after SOI counts (FF D8, FF E0, a length of at least 16, "JFIF"
// and a zero byte), never bytes that merely look like it further on (inside an EXIF block).

#include <cstdint>

#include <QByteArray>
#include <QString>

class TimgData;

// Offset of the units byte in Head (then the two big-endian densities); -1 when none.
int64_t JfifUnitsOffset(const QByteArray &Head);
// Sets units 1 (dots per inch) and the densities, clamped to 1...65535; false (Head unchanged)
// when Head holds no such header.
bool PatchJfifDensity(QByteArray &Head, int X, int Y);

// The metadata of a file by its name's extension, else by its content as a JPEG (a temporary
// file has no extension); true when it was read.
bool ReadFileMetadata(TimgData &Data, const QString &FileName);
