#pragma once
// The process-wide format registry: one record per file format with its type, full name,
// suffixes, capabilities and, for formats from outside the engine (plug-ins), its read, write
// and test routines. Built by RegisterBuiltinFormats at the image core's start, freed at its
// end; changed only from the user-interface thread. Records are copied in; a record's address
// stays valid until it is unregistered or the registry is freed.

#include <cstdint>
#include <functional>

#include <QString>

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

using TPxReadRoutine = std::function<void(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                                          bool ParamsOnly, TIOProgressState &Progress)>;
using TPxWriteRoutine = std::function<void(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                                           TIOProgressState &Progress)>;
using TPxTestRoutine = std::function<bool(TStream *Stream, int FileType)>;

// Pages of the format-options dialog.
constexpr uint16_t ppCurrent = 2;
constexpr uint16_t ppJPEG = 4;
constexpr uint16_t ppTIFF = 8;
constexpr uint16_t ppGIF = 16;
constexpr uint16_t ppBMP = 32;
constexpr uint16_t ppPCX = 64;
constexpr uint16_t ppPNG = 128;
constexpr uint16_t ppTGA = 256;
constexpr uint16_t ppJ2000 = 512;

struct TPxFileFormatEntry {
  int32_t FileType = 0;
  QString FullName;      // at most 80 characters
  QString Suffixes;      // upper case, without dots, ";"-separated; at most 80 characters
  bool Internal = false; // built in: the engine's own per-format methods serve it
  uint16_t DialogPage = 0;
  // For built-in records these only mark the capability (set: readable / writable).
  TPxReadRoutine ReadFunction;
  TPxWriteRoutine WriteFunction;
  TPxTestRoutine TestFunction;
};

// Creates the registry with the built-in records (a second call starts it afresh).
void RegisterBuiltinFormats();
void FreeFormatRegistry();
// Appends a copy (names cut to 80 characters); returns its index.
int RegisterFileFormat(const TPxFileFormatEntry &Entry);
// Removes the first record of the type; nothing when there is none.
void UnregisterFileFormat(int FileType);
int FormatRegistryCount();
TPxFileFormatEntry *FormatRegistryItem(int Index);
TPxFileFormatEntry *FindFormatEntryByType(int FileType);
// Suffix with or without its dot, any case; "arw", "rw2" and "x3f" find the "srf" record.
TPxFileFormatEntry *FindFormatEntryByExt(const QString &Suffix);
int GetFormatSuffixCount(int FileType);
QString GetFormatSuffix(int FileType, int Index);
// GIF is readable only with a GIF LZW decoder and writable only with an encoder.
void UpdateGIFFormatEntry();
