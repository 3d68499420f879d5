#pragma once
// Camera RAW unit: the built-in RAW entry (RAW pixels come only from the format plug-ins) and the
// Canon CRW (CIFF) walkers. The walkers never raise: a file that is not CIFF ("II" or "MM" and
// "HEAPCCDR") is left alone, and every heap, record and offset is checked against its heap and
// the file before it is read.

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

// The built-in RAW reader: it has nothing to read with and fails (abort flag).
void ReadCameraRawStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                         TIOProgressState &Progress);
// The built-in content test: always false.
bool IsCameraRawStream(TStream *Stream);
// Fills Params from a CRW file: camera texts, sizes, the EXIF thumbnail (the smallest embedded
// JPEG) and the maker note. Returns false.
bool ReadCRWInfo(TStream *Stream, TIOParamsVals &Params);
// Decodes the largest embedded JPEG of a CRW file into Bitmap; false (Bitmap untouched) when
// there is none or it cannot be decoded.
bool LoadCRWPreviewJpeg(TPxBitmap *Bitmap, TStream *Stream);
