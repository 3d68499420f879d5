// TImgIO's dispatch: loads by suffix, by content and by type, and saves by suffix and by type,
// ending in a per-format method or in a registry record's routines.

#include <exception>

#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMemStream.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/FileStream.h"

namespace {

// The save table: suffixes of the built-in savers.
int SaveTypeOfSuffix(const QString &S) {
  // Suffixes are compared exactly, so the table only matches lower-case names without a dot.
  static const struct {
    const char *Suffix;
    int Type;
  } Table[] = {{"jpg", ioJPEG},  {"jpeg", ioJPEG}, {"jpe", ioJPEG}, {"jp2", ioJP2},  {"j2k", ioJ2K},
               {"jpc", ioJ2K},   {"j2c", ioJ2K},   {"pcx", ioPCX},  {"dcx", ioDCX},  {"gif", ioGIF},
               {"tif", ioTIFF},  {"tiff", ioTIFF}, {"fax", ioTIFF}, {"g3f", ioTIFF}, {"g3n", ioTIFF},
               {"png", ioPNG},   {"bmp", ioBMP},   {"dib", ioBMP},  {"rle", ioBMP},  {"tga", ioTGA},
               {"targa", ioTGA}, {"vda", ioTGA},   {"icb", ioTGA},  {"vst", ioTGA},  {"win", ioTGA},
               {"pxm", ioPXM},   {"pbm", ioPXM},   {"pgm", ioPXM},  {"ppm", ioPXM},  {"ico", ioICO},
               {"wbmp", ioWBMP}, {"ps", ioPS},     {"eps", ioPS},   {"pdf", ioPDF}};
  for (const auto &E : Table)
    if (S == QLatin1String(E.Suffix))
      return E.Type;
  // ioUnknown has no row in BuiltinSaver, which is how SaveToFile learns that it has to ask the
  // registry instead.
  return ioUnknown;
}

// The built-in savers of a type.
struct TBuiltinSaver {
  // One row pairs the file and the stream saver of a type as member pointers, so both save paths
  // share a single lookup.
  int Type;
  void (TImgIO::*File)(const QString &);
  void (TImgIO::*Stream)(TStream *);
};

// Gives nullptr for types that can be loaded but not saved here, such as ioCUR, ioWMF, ioEMF and
// ioRAW; callers test for that before calling through the row.
const TBuiltinSaver *BuiltinSaver(int Type) {
  static const TBuiltinSaver Table[] = {
      {ioTIFF, &TImgIO::SaveToFileTIFF, &TImgIO::SaveToStreamTIFF},
      {ioGIF, &TImgIO::SaveToFileGIF, &TImgIO::SaveToStreamGIF},
      {ioJPEG, &TImgIO::SaveToFileJpeg, &TImgIO::SaveToStreamJpeg},
      {ioPCX, &TImgIO::SaveToFilePCX, &TImgIO::SaveToStreamPCX},
      {ioBMP, &TImgIO::SaveToFileBMP, &TImgIO::SaveToStreamBMP},
      {ioICO, &TImgIO::SaveToFileICO, &TImgIO::SaveToStreamICO},
      {ioPNG, &TImgIO::SaveToFilePNG, &TImgIO::SaveToStreamPNG},
      {ioTGA, &TImgIO::SaveToFileTGA, &TImgIO::SaveToStreamTGA},
      {ioPXM, &TImgIO::SaveToFilePXM, &TImgIO::SaveToStreamPXM},
      {ioJP2, &TImgIO::SaveToFileJP2, &TImgIO::SaveToStreamJP2},
      {ioJ2K, &TImgIO::SaveToFileJ2K, &TImgIO::SaveToStreamJ2K},
      {ioWBMP, &TImgIO::SaveToFileWBMP, &TImgIO::SaveToStreamWBMP},
      {ioPS, &TImgIO::SaveToFilePS, &TImgIO::SaveToStreamPS},
      {ioPDF, &TImgIO::SaveToFilePDF, &TImgIO::SaveToStreamPDF},
      {ioDCX, &TImgIO::SaveToFileDCX, &TImgIO::SaveToStreamDCX}};
  for (const TBuiltinSaver &S : Table)
    if (S.Type == Type)
      return &S;
  return nullptr;
}

} // namespace

void TImgIO::LoadBuiltinFile(int FileType, const QString &FileName) {
  switch (FileType) {
  case ioTIFF: LoadFromFileTIFF(FileName); break;
  case ioGIF: LoadFromFileGIF(FileName); break;
  case ioJPEG: LoadFromFileJpeg(FileName); break;
  case ioPCX: LoadFromFilePCX(FileName); break;
  case ioBMP: LoadFromFileBMP(FileName); break;
  case ioICO: LoadFromFileICO(FileName); break;
  case ioCUR: LoadFromFileCUR(FileName); break;
  case ioPNG: LoadFromFilePNG(FileName); break;
  case ioTGA: LoadFromFileTGA(FileName); break;
  case ioPXM: LoadFromFilePXM(FileName); break;
  case ioJP2: LoadFromFileJP2(FileName); break;
  case ioJ2K: LoadFromFileJ2K(FileName); break;
  case ioWBMP: LoadFromFileWBMP(FileName); break;
  case ioDCX: LoadFromFileDCX(FileName); break;
  case ioWMF:
  case ioEMF: ImportMetafile(FileName, -1, -1, true); break;
  case ioRAW: LoadFromFileRAW(FileName); break;
  default: break;
  }
}

// The result tells whether a loader took the call, not whether the image was read; success shows
// in FAbortFlag. ioWBMP has no case here and is handled by LoadFromStreamFormat itself.
bool TImgIO::LoadBuiltinStream(int FileType, TStream *Stream) {
  switch (FileType) {
  case ioTIFF: LoadFromStreamTIFF(Stream); break;
  case ioGIF: LoadFromStreamGIF(Stream); break;
  case ioJPEG: LoadFromStreamJpeg(Stream); break;
  case ioPCX: LoadFromStreamPCX(Stream); break;
  case ioBMP: LoadFromStreamBMP(Stream); break;
  case ioICO: LoadFromStreamICO(Stream); break;
  case ioCUR: LoadFromStreamCUR(Stream); break;
  case ioPNG: LoadFromStreamPNG(Stream); break;
  case ioTGA: LoadFromStreamTGA(Stream); break;
  case ioPXM: LoadFromStreamPXM(Stream); break;
  case ioJP2: LoadFromStreamJP2(Stream); break;
  case ioJ2K: LoadFromStreamJ2K(Stream); break;
  case ioDCX: LoadFromStreamDCX(Stream); break;
  case ioRAW: LoadFromStreamRAW(Stream); break;
  default: return false;
  }
  return true;
}

// A registry record's read routine on a file (FileName) or a stream.
void TImgIO::LoadWithRecordRoutine(const QString &FileName, TStream *Stream, int FileType) {
  // The record is looked up by type on each run, so a queued call finds it anew instead of holding
  // a pointer into the registry.
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  // Cleared before the check below, so a type without a read routine does not leave the previous
  // image's name and type behind.
  FParams->FILENAME.clear();
  FParams->FILETYPE = 0;
  FParams->ResetInfo();
  if (!E || !E->ReadFunction) {
    NotAvailable();
    return;
  }
  // When the call is queued this run ends here, and the lambda later enters the same method with
  // the same arguments. The stream is held as a bare pointer, so the caller must keep it alive
  // until then.
  if (QueueCall(
          Stream ? ioshStreamType : ioshFileType,
          [this, FileName, Stream, FileType] { LoadWithRecordRoutine(FileName, Stream, FileType); }, !Stream))
    return;
  const TPxReadRoutine Read = E->ReadFunction;
  // Failure is assumed until the source is open: a missing bitmap or a file that cannot be opened
  // leaves the flag set without further code.
  FAbortFlag = true;
  FLastError.clear();
  if (!MakeConsistentBitmap()) {
    if (Stream)
      DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  std::unique_ptr<TFileStream> File;
  if (!Stream) {
    try {
      File = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    } catch (const std::exception &X) {
      // The reason is stored before the exception goes on, since the callers that catch it set the
      // abort flag and finish there.
      KeepError(ReasonOf(X));
      throw;
    }
    // From here files and streams take the same path; File stays set only for a file opened here,
    // owns it, and tells the two cases apart in the handler below.
    Stream = File.get();
  }
  FAbortFlag = false;
  FParams->FILENAME = FileName;
  FParams->FILETYPE = FileType;
  TIOProgressState Progress = NewProgress();
  try {
    Read(Stream, FWorkBitmap, *FParams, false, Progress);
  } catch (const std::exception &X) {
    KeepError(ReasonOf(X));
    if (!File)
      throw; // stream loads let the routine's exception pass
    // A file load turns the exception into the abort flag and carries on, so UpdateAttached and
    // DoFinishWork below still run.
    FAbortFlag = true;
  }
  // Resolution is only touched after a complete read. EqualizeDPI comes first so that SetViewDpi
  // works with the adjusted values.
  if (!FAbortFlag) {
    if (FAutoAdjustDPI)
      EqualizeDPI();
    SetViewDpi();
  }
  UpdateAttached();
  DoFinishWork();
}

// Picks the loader from the name alone: web address first, then AVI, then the registry record of
// the suffix. Standard exceptions from any of these end here as a kept reason and a set abort
// flag, so the caller has to look at the flag.
void TImgIO::LoadFromFile(const QString &FileName) {
  FLastError.clear();
  try {
    if (!FWorkBitmap)
      return;
    if (FileName.isEmpty()) {
      NotAvailable();
      return;
    }
    const QString Scheme = FileName.left(8).toLower();
    if (Scheme.startsWith(QLatin1String("http://")) || Scheme == QLatin1String("https://")) {
      LoadFromURL(FileName);
      return;
    }
    const QString Suffix = FileSuffix(FileName);
    if (Suffix == QLatin1String("avi")) {
      // Open, first frame and close run as one queued call, so the close never takes the video
      // from a frame load still running.
      if (QueueCall(ioshFile, [this, FileName] { LoadFromFile(FileName); }, true))
        return;
      // A file without frames skips the load, so DoFinishWork is called directly to end the
      // operation; the close below runs in both cases.
      if (OpenAVIFile(FileName) > 0)
        LoadFromAVI(0);
      else
        DoFinishWork();
      CloseAVIFile();
      // Set after the frame load and the close, so the parameters name the AVI file whatever those
      // calls stored there.
      FParams->FILENAME = FileName;
      FParams->FILETYPE = ioAVI;
      return;
    }
    const TPxFileFormatEntry *E = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
    if (!E) {
      KeepError(QStringLiteral("unknown file format"));
      return;
    }
    // LoadBuiltinFile has no case for ioPS and ioPDF, so these two go through their record's read
    // routine even when the record is internal.
    if (E->Internal && E->FileType != ioPS && E->FileType != ioPDF)
      LoadBuiltinFile(E->FileType, FileName);
    else
      LoadWithRecordRoutine(FileName, nullptr, E->FileType);
  } catch (const std::exception &X) {
    KeepError(ReasonOf(X));
    FAbortFlag = true;
  }
}

// The given type decides and the suffix is not looked at: "photo.jpg" with ioPNG goes to
// LoadFromFilePNG.
void TImgIO::LoadFromFileFormat(const QString &FileName, int FileType) {
  FLastError.clear();
  try {
    const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
    if (!E) {
      KeepError(QStringLiteral("unknown file format"));
      return;
    }
    if (E->Internal)
      LoadBuiltinFile(FileType, FileName);
    else
      LoadWithRecordRoutine(FileName, nullptr, FileType);
  } catch (const std::exception &X) {
    KeepError(ReasonOf(X));
    FAbortFlag = true;
  }
}

// Content wins over the name; the suffix is used only when the content is not recognised. A GIF
// file named "a.bmp" is therefore loaded as GIF if detection finds it to be one.
void TImgIO::LoadFromFileAuto(const QString &FileName) {
  FLastError.clear();
  try {
    const int Type = FindFileFormat(FileName, false);
    if (Type != ioUnknown)
      LoadFromFileFormat(FileName, Type);
    else
      LoadFromFile(FileName);
  } catch (const std::exception &X) {
    KeepError(ReasonOf(X));
    FAbortFlag = true;
  }
}

// Detects the type from the data at the current position. There is no handler here, unlike in the
// file loads, so exceptions of the loaders reach the caller.
void TImgIO::LoadFromStream(TStream *Stream) {
  FLastError.clear();
  const int64_t P = Stream->Position();
  const int Type = FindStreamFormat(Stream);
  const TPxFileFormatEntry *E = FindFormatEntryByType(Type);
  if (!E) {
    KeepError(QStringLiteral("unknown file format"));
    return;
  }
  // Detection may have moved the position, while the loaders read from wherever the stream stands,
  // so it is put back first.
  Stream->SetPosition(P);
  if (E->Internal)
    LoadBuiltinStream(Type, Stream);
  else
    LoadWithRecordRoutine(QString(), Stream, Type);
}

void TImgIO::LoadFromStreamFormat(TStream *Stream, int FileType) {
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  if (!E)
    return;
  if (!E->Internal)
    LoadWithRecordRoutine(QString(), Stream, FileType);
  else if (FileType == ioWBMP)
    LoadFromStreamWBMP(Stream);
  else
    LoadBuiltinStream(FileType, Stream);
}

// ioUnknown asks for detection by content; any other type is taken as given.
void TImgIO::LoadFromBuffer(const void *Buffer, int64_t BufferSize, int FileType) {
  TPxMemStream S(Buffer, BufferSize);
  if (FileType == ioUnknown)
    LoadFromStream(&S);
  else
    LoadFromStreamFormat(&S, FileType);
}

// True means that the type has a saver and it was called. Whether the save worked shows in
// FAbortFlag, so callers must not read true as success.
bool TImgIO::SaveBuiltinFile(int FileType, const QString &FileName) {
  const TBuiltinSaver *S = BuiltinSaver(FileType);
  if (!S)
    return false;
  (this->*S->File)(FileName);
  return true;
}

bool TImgIO::SaveBuiltinStream(int FileType, TStream *Stream) {
  const TBuiltinSaver *S = BuiltinSaver(FileType);
  if (!S)
    return false;
  (this->*S->Stream)(Stream);
  return true;
}

// A registry record's write routine to a file (FileName, through a temporary file renamed over
// it on success) or to a stream.
void TImgIO::SaveWithRecordRoutine(const QString &FileName, TStream *Stream, const TPxFileFormatEntry &E) {
  // The queued lambda copies the name and the stream pointer but holds the record by reference, so
  // the record has to stay registered until the call has run.
  if (QueueCall(Stream ? ioshStreamType : ioshFile,
                [this, FileName, Stream, &E] { SaveWithRecordRoutine(FileName, Stream, E); }))
    return;
  const TPxWriteRoutine Write = E.WriteFunction;
  // Without a bitmap a file save fails; a stream save only finishes.
  FAbortFlag = !Stream;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  ApplyPixelRule(pr24Bit);
  std::unique_ptr<TPxSaveStream> File;
  if (!Stream) {
    File = std::make_unique<TPxSaveStream>(FileName);
    Stream = File.get();
    // Cleared only once the temporary file exists, so an exception while creating it leaves the
    // save marked as failed. Name and type are recorded for file saves only; a stream save leaves
    // them as they were.
    FAbortFlag = false;
    FParams->FILENAME = FileName;
    FParams->FILETYPE = E.FileType;
  }
  TIOProgressState Progress = NewProgress();
  Write(Stream, FWorkBitmap, *FParams, Progress);
  // Commit is tried only when the writer did not abort, which keeps a half-written file from
  // replacing the target; a failed commit makes the whole save a failure.
  if (File && !FAbortFlag && !File->Commit())
    FAbortFlag = true;
  DoFinishWork();
}

// Tries the suffix table first, then the registry: "photo.jpeg" maps to ioJPEG and goes to
// SaveToFileJpeg without any registry lookup. A suffix that neither knows ends with a message in
// FLastError that suggests usable ones.
void TImgIO::SaveToFile(const QString &FileName) {
  if (FileName.isEmpty()) {
    FAbortFlag = true;
    return;
  }
  FLastError.clear();
  const QString Suffix = FileSuffix(FileName);
  if (SaveBuiltinFile(SaveTypeOfSuffix(Suffix), FileName))
    return;
  const TPxFileFormatEntry *E = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
  if (!E || !E->WriteFunction) {
    const QString Use = QStringLiteral("use a name ending in .jpg, .png, .tif, .bmp, .gif or .pdf");
    // A name without a suffix gets its own wording; a suffix such as "xyz" is quoted in the
    // message with its dot.
    FLastError = Suffix.isEmpty()
                     ? QStringLiteral("the name has no extension to tell the format: ") + Use
                     : QStringLiteral("the format of \".%1\" is not known: ").arg(Suffix) + Use;
    FAbortFlag = true;
    return;
  }
  // Every suffix of a built-in writable record reaches its format's saver.
  if (E->Internal) {
    // An internal record is saved through the table of built-in savers only; without a row there
    // the save fails, even though the record has a write routine.
    if (!SaveBuiltinFile(E->FileType, FileName))
      FAbortFlag = true;
    return;
  }
  SaveWithRecordRoutine(FileName, nullptr, *E);
}

// Answers whether SaveToFile would find a saver for the name, without writing. It repeats the same
// choices in the same order, so a change to one of the two methods has to be made in the other.
bool TImgIO::SavesFileName(const QString &FileName) {
  const QString Suffix = FileSuffix(FileName);
  if (BuiltinSaver(SaveTypeOfSuffix(Suffix)))
    return true;
  const TPxFileFormatEntry *E = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
  return E && E->WriteFunction && (!E->Internal || BuiltinSaver(E->FileType));
}

void TImgIO::SaveToStreamFormat(TStream *Stream, int FileType) {
  if (SaveBuiltinStream(FileType, Stream))
    return;
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  // An internal type that can be saved has already returned above, so one that arrives here has no
  // built-in saver and is refused.
  if (!E || !E->WriteFunction || E->Internal) {
    FAbortFlag = true;
    return;
  }
  SaveWithRecordRoutine(QString(), Stream, *E);
}
