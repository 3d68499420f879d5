#pragma once
// The format plug-in host: loads plug-in libraries (ExtIOPluginAbi.h), registers each of their
// formats in the format registry as type 4096 + the entries already loaded, and reads, tests and
// writes those formats through the plug-in's exports. A plug-in's sizes, format and buffers are
// checked before anything is allocated or copied; a bad answer sets the abort flag.
// Threads: AddExtIOPlugin and UnloadExtIOPlugins on the user-interface thread only; reads, tests
// and writes from any thread, serialized per entry unless the plug-in declares itself
// thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>

#include <QLibrary>
#include <QString>

#include "formats/plugins/ExtIOPluginAbi.h"

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

struct TExtIOPluginEntry {
  std::unique_ptr<QLibrary> Library;
  TPxxExecuteRead ExecuteRead = nullptr;
  TPxxExecuteWrite ExecuteWrite = nullptr;
  TPxxExecuteTry ExecuteTry = nullptr;
  TPxxAddParameter AddParameter = nullptr;
  TPxxSetCallBacks SetCallBacks = nullptr;
  TPxxInitialize Initialize = nullptr;
  TPxxFinalize Finalize = nullptr;
  TPxxGetInfo GetInfo = nullptr;
  TPxxSetInfo SetInfo = nullptr;
  int FileType = 0;
  int FormatIndex = 0;
  int Capabilities = 0;
  std::unique_ptr<std::mutex> Lock; // only for plug-ins that are not thread-safe
};

// Loads the library at LibraryPath and registers its formats; the type of the last one
// registered, 0 when none.
int AddExtIOPlugin(const QString &LibraryPath);
// The registry routines of every plug-in format.
void ExtIOPluginRead(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                     TIOProgressState &Progress);
bool ExtIOPluginTry(TStream *Stream, int FileType);
void ExtIOPluginWrite(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);
// The entry of a plug-in file type; null for others.
TExtIOPluginEntry *FindExtIOPlugin(int FileType);
int ExtIOPluginCount();
// Unregisters every plug-in format and forgets the libraries.
void UnloadExtIOPlugins();
