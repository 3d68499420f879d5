#pragma once
// EXIF blocks: a parameter record's EXIF data moved to and from its two carriers, the JPEG APP1
// body ("Exif", two zero bytes, then a TIFF structure whose offsets count from its start) and a
// TIFF-structured stream such as a camera raw file.

#include <cstdint>

#include <QByteArray>

class TIOParamsVals;
class TStream;

// The APP1 body of Params' EXIF data.
QByteArray BuildExifApp1(TIOParamsVals &Params);
// Reads an APP1 body into Params' EXIF fields (resolution and orientation through their
// setters, so DPIX/DPIY follow) and an uncompressed or old-style JPEG thumbnail of IFD 1 into
// the EXIF thumbnail (empty when there is none or it cannot be read). False, Params unchanged,
// when Data does not start with "Exif" and a zero byte or its TIFF structure cannot be read.
bool ReadExifFromApp1(const void *Data, int64_t Size, TIOParamsVals &Params);
// Offset from the stream's position of the first TIFF header ("II"/"MM" with magic 42, or the
// raw-camera magics 0x4F52 and 0x5352, and a first-IFD offset inside the stream) within the
// next 131072 bytes; -1 when none. The position is restored.
int64_t FindTiffHeader(TStream *Stream);
// Reads the EXIF data of the TIFF structure at the stream's position, and as thumbnail the
// first page that thumbnail mode decodes to something not all zero (page 0, else page 1). The
// position is restored. Always true.
bool ReadExifFromTiffStream(TStream *Stream, TIOParamsVals &Params);
// Every EXIF field of Source into Dest (not EXIF_HASEXIF, not the thumbnail), the description
// from Source's TIFF_IMAGEDESCRIPTION, orientation and resolutions through the setters, and a
// copy of the maker-note holder.
void CopyExifParams(TIOParamsVals &Source, TIOParamsVals &Dest);
