/*
 * Hosts image format plug-ins: it turns each format of a loaded library into a registry entry and
 * carries reads, tests and writes across the C interface. An operation finds its entry by file
 * type, fills a callback context with the stream, parameters and progress it has, and opens a
 * TPluginCall, which initializes the plug-in and finalizes it on leaving scope. Reads first
 * collect EXIF if the plug-in asks for it, then run the plug-in, check its answers, and either
 * copy its rows or decode the JPEG it returned. The entry list is shared under one mutex, which is
 * not held while a plug-in runs.
 */
#include "formats/plugins/ExtIOPlugin.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "formats/exif/ExifBlock.h"
#include "formats/raw/pxraw.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBufferedReadStream.h"
#include "imagecore/PxMemStream.h"
#include "platform/base/Stream.h"

namespace {

constexpr int FirstPluginType = 4096;

// Guards Plugins. The entries sit behind unique_ptr, so a pointer handed out by FindExtIOPlugin
// survives growth of the vector.
std::mutex ListLock;
std::vector<std::unique_ptr<TExtIOPluginEntry>> Plugins;

// What every callback gets back as its user context.
struct TCallbackContext {
  // All three are borrowed and must outlive the TPluginCall that passes the context on. Progress
  // and Params may be null: their callbacks then do nothing.
  TIOProgressState *Progress = nullptr;
  TStream *Stream = nullptr;
  TIOParamsVals *Params = nullptr;
};

// The callbacks never let an exception reach the plug-in.
void CbProgress(int32_t Percent, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    if (C->Progress && C->Progress->OnProgress)
      C->Progress->OnProgress(C->Progress->Sender, std::clamp(Percent, 0, 100));
  } catch (...) {
  }
}

int32_t CbRead(void *Buffer, int32_t Count, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    // A failed read looks like the end of the data to the plug-in, since both give 0.
    return Count > 0 && Buffer ? int32_t(C->Stream->Read(Buffer, Count)) : 0;
  } catch (...) {
    return 0;
  }
}

int32_t CbWrite(const void *Buffer, int32_t Count, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    return Count > 0 && Buffer ? int32_t(C->Stream->Write(Buffer, Count)) : 0;
  } catch (...) {
    return 0;
  }
}

void CbSetPosition(int64_t Position, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    // A negative position becomes 0.
    C->Stream->SetPosition(std::max<int64_t>(Position, 0));
  } catch (...) {
  }
}

int64_t CbGetPosition(void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    return C->Stream->Position();
  } catch (...) {
    return 0;
  }
}

int64_t CbGetSize(void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    return C->Stream->Size();
  } catch (...) {
    return 0;
  }
}

// Dest stays untouched when there are no parameters or no name; otherwise it ends up
// zero-terminated.
void CbGetParameter(const char *Name, char *Dest, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  if (!Dest)
    return;
  try {
    if (!C->Params || !Name)
      return;
    const QByteArray V = C->Params->GetProperty(QString::fromLatin1(Name)).toUtf8();
    // One byte is kept for the closing zero: a value of 1500 bytes is cut to 1023, and the zero
    // goes to Dest[1023].
    const size_t N = std::min<size_t>(size_t(V.size()), PXX_PARAM_BUFFER - 1);
    std::memcpy(Dest, V.constData(), N);
    Dest[N] = 0;
  } catch (...) {
  }
}

void CbSetParameter(const char *Name, const char *Value, void *User) {
  auto *C = static_cast<TCallbackContext *>(User);
  try {
    if (C->Params && Name && Value)
      C->Params->SetProperty(QString::fromLatin1(Name), QString::fromUtf8(Value));
  } catch (...) {
  }
}

// One PXX_Initialize .. PXX_Finalize bracket, under the entry's lock when it has one.
class TPluginCall {
public:
  // Callers must test Ctx() before anything else, because Initialize may return null; the
  // callbacks are then not installed and Finalize is not called.
  TPluginCall(TExtIOPluginEntry &E, TCallbackContext &Context) : FEntry(E) {
    // The lock comes before Initialize and is released only after the destructor's body has run
    // Finalize, so the whole bracket is exclusive. The mutex is not recursive: a second call on
    // the same entry must not open while this one lives on the same thread.
    if (E.Lock)
      FGuard = std::unique_lock<std::mutex>(*E.Lock);
    FCtx = E.Initialize(E.FormatIndex);
    if (FCtx)
      E.SetCallBacks(FCtx, CbProgress, CbRead, CbWrite, CbSetPosition, CbGetPosition, CbGetSize, CbGetParameter,
                     CbSetParameter, &Context);
  }
  ~TPluginCall() {
    if (FCtx)
      FEntry.Finalize(FCtx);
  }
  // A copy would finalize the same context twice.
  TPluginCall(const TPluginCall &) = delete;
  TPluginCall &operator=(const TPluginCall &) = delete;
  void *Ctx() const { return FCtx; }
  // A code the plug-in answers with null reads as 0, so an absent capability or flag counts as not
  // set.
  int32_t Int(int32_t Code) const {
    const void *P = FEntry.GetInfo(FCtx, Code);
    return P ? *static_cast<const int32_t *>(P) : 0;
  }
  int64_t Int64(int32_t Code) const {
    const void *P = FEntry.GetInfo(FCtx, Code);
    return P ? *static_cast<const int64_t *>(P) : 0;
  }
  QString Text(int32_t Code) const {
    const char *P = static_cast<const char *>(FEntry.GetInfo(FCtx, Code));
    // Looks at no more than 1024 bytes for the closing zero.
    return P ? QString::fromUtf8(P, int(qstrnlen(P, 1024))) : QString();
  }

private:
  TExtIOPluginEntry &FEntry;
  std::unique_lock<std::mutex> FGuard;
  void *FCtx = nullptr;
};

// Bits per sample and samples per pixel of the plug-in pixel formats (0: unknown format).
bool PixelLayout(int Format, int &Bits, int &Samples) {
  static const int Table[9][2] = {{0, 0}, {1, 1}, {8, 1}, {8, 1}, {16, 1}, {8, 3}, {32, 1}, {8, 4}, {16, 3}};
  if (Format < 1 || Format > 8)
    return false;
  Bits = Table[Format][0];
  Samples = Table[Format][1];
  return true;
}

int64_t RowBytes(int Width, int Format) {
  // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The 64-bit product
  // keeps a wide row from overflowing int.
  return (int64_t(Width) * PxBitsPerPixel[Format] + 7) / 8;
}

// Converts between the plug-in's red, green, blue order and the bitmap's blue, green, red; being
// its own inverse, it serves reads and writes alike.
void SwapRedBlue(uint8_t *Row, int Width) {
  for (int X = 0; X < Width; ++X)
    std::swap(Row[3 * X], Row[3 * X + 2]);
}

// Leaves the stream at 0 on a normal return, so the plug-in starts at the beginning of the file.
void ReadHostExif(TStream *Stream, TIOParamsVals &Params) {
  Stream->SetPosition(0);
  const int64_t Header = FindTiffHeader(Stream);
  if (Header < 0) {
    ReadCRWInfo(Stream, Params);
  } else {
    Stream->SetPosition(Header);
    if (ReadExifFromTiffStream(Stream, Params)) {
      // Unit 3 means pixels per centimetre: 100 becomes 254 per inch. The result is cut to an
      // integer, so 72 gives 182.
      const double Unit = Params.EXIF_RESOLUTIONUNIT == 3 ? 2.54 : 1;
      if (Params.EXIF_XRESOLUTION > 0)
        Params.DPIX = int(Params.EXIF_XRESOLUTION * Unit);
      if (Params.EXIF_YRESOLUTION > 0)
        Params.DPIY = int(Params.EXIF_YRESOLUTION * Unit);
    }
  }
  Stream->SetPosition(0);
}

bool HasDateColon(const QString &S) {
  // At least one character must precede the colon: "2024:01:02" passes with index 4, while a blank
  // text (-1) or one starting with a colon (0) does not.
  return S.trimmed().indexOf(QLatin1Char(':')) >= 1;
}

// The EXIF values of the embedded JPEG that the RAW file's own set lacks or may take.
void MergeJpegExif(TIOParamsVals &Params, TIOParamsVals &Jpeg) {
  // With EXIF on both sides a JPEG value replaces the RAW one only when it holds something, so
  // zeros and blank dates do not erase good values. With EXIF only in the JPEG its whole parameter
  // set is taken over, and with none there Params stays as it is.
  if (Params.EXIF_HASEXIF && Jpeg.EXIF_HASEXIF) {
    if (Jpeg.EXIF_FNUMBER > 0)
      Params.EXIF_FNUMBER = Jpeg.EXIF_FNUMBER;
    if (HasDateColon(Jpeg.EXIF_DATETIMEORIGINAL)) {
      Params.EXIF_DATETIMEORIGINAL = Jpeg.EXIF_DATETIMEORIGINAL;
      Params.EXIF_DATETIMEDIGITIZED = Jpeg.EXIF_DATETIMEDIGITIZED;
    }
    if (Jpeg.EXIF_EXPOSURETIME > 0)
      Params.EXIF_EXPOSURETIME = Jpeg.EXIF_EXPOSURETIME;
    if (Jpeg.EXIF_EXPOSUREBIASVALUE != 0)
      Params.EXIF_EXPOSUREBIASVALUE = Jpeg.EXIF_EXPOSUREBIASVALUE;
    if (Jpeg.EXIF_MAXAPERTUREVALUE > 0)
      Params.EXIF_MAXAPERTUREVALUE = Jpeg.EXIF_MAXAPERTUREVALUE;
    if (Jpeg.EXIF_EXPOSUREPROGRAM >= 1)
      Params.EXIF_EXPOSUREPROGRAM = Jpeg.EXIF_EXPOSUREPROGRAM;
    if (Jpeg.EXIF_ISOSPEEDRATINGS[0] >= 1)
      Params.EXIF_ISOSPEEDRATINGS[0] = Jpeg.EXIF_ISOSPEEDRATINGS[0];
    if (Jpeg.EXIF_FLASH >= 1)
      Params.EXIF_FLASH = Jpeg.EXIF_FLASH;
    if (Jpeg.EXIF_FOCALLENGTH > 0)
      Params.EXIF_FOCALLENGTH = Jpeg.EXIF_FOCALLENGTH;
    if (Jpeg.EXIF_METERINGMODE >= 1)
      Params.EXIF_METERINGMODE = Jpeg.EXIF_METERINGMODE;
  } else if (Jpeg.EXIF_HASEXIF) {
    // The file's type and name stay the RAW file's.
    const int Type = Params.FILETYPE;
    const QString Name = Params.FILENAME;
    Params.Assign(&Jpeg);
    Params.FILETYPE = Type;
    Params.FILENAME = Name;
  }
}

// The embedded JPEG path: the plug-in handed Length bytes of a JPEG.
void ReadEmbeddedJpeg(const uint8_t *Data, int Length, TPxBitmap *Bitmap, TIOParamsVals &Params,
                      TIOProgressState &Progress) {
  std::unique_ptr<TStream> Own;
  TStream *Target = Params.RAW_PREVIEWSTREAM;
  const uint8_t Soi[2] = {0xFF, 0xD8};
  // A JPEG that already starts with its SOI is read where the plug-in keeps it.
  const bool InPlace = !Target && Data[0] == Soi[0] && Data[1] == Soi[1];
  if (InPlace) {
    Own = std::make_unique<TPxMemStream>(Data, Length);
    Target = Own.get();
  } else {
    if (!Target) {
      Own = std::make_unique<TMemoryStream>();
      Target = Own.get();
    }
    // The first two bytes are replaced by the start marker, whatever the plug-in put there, and
    // the rest follows unchanged.
    Target->WriteBuffer(Soi, 2);
    Target->WriteBuffer(Data + 2, Length - 2);
  }
  const bool Scaled = Params.JPEG_SCALE == 0 && Params.RAW_PREVIEWSTREAM;
  Target->SetPosition(0);
  // A 1 x 1 placeholder: the handler below takes a width still at 1 as a sign that nothing was
  // decoded.
  Bitmap->Allocate(1, 1, pxRGB24);
  TImgIO Temp;
  Temp.SetAttachedPxBitmap(Bitmap);
  TIOParamsVals *T = Temp.IOParams();
  try {
    // Fetches the JPEG's dimensions for the choices below. An error here is not final, as the load
    // itself decides the outcome.
    Temp.ParamsFromStreamFormat(Target, ioJPEG);
  } catch (...) {
  }
  Target->SetPosition(0);
  T->JPEG_ENABLEADJUSTORIENTATION = T->JPEG_FILEWIDTH > T->JPEG_FILEHEIGHT;
  bool Failed = false;
  try {
    if (!Scaled) {
      T->JPEG_SCALE = 1;
      Params.JPEG_SCALEUSED = 1;
    } else {
      int W0 = T->JPEG_FILEWIDTH, H0 = T->JPEG_FILEHEIGHT;
      // Turns the JPEG's sides to match the wanted orientation, so that width is compared with
      // width: 4000 x 3000 against a wanted 600 x 800 is treated as 3000 x 4000.
      if ((Params.WIDTH > Params.HEIGHT && W0 < H0) || (Params.WIDTH < Params.HEIGHT && W0 > H0))
        std::swap(W0, H0);
      // If the size already in Params is at least half the JPEG's on both sides, the full JPEG is
      // loaded. For 4000 x 3000 that means 2000 x 1500 or more.
      if (Params.JPEG_FILEWIDTH >= W0 / 2 && Params.JPEG_FILEHEIGHT >= H0 / 2) {
        T->JPEG_SCALE = 1;
        Params.JPEG_SCALEUSED = 1;
      } else {
        // Starts from a quarter and falls back to a half when a quarter would be too small. For
        // 4000 x 3000 the quarter is 1000 x 750: a wanted 800 x 600 gives the ratio 0.8 and keeps
        // it, 1600 x 1200 gives 1.6 and takes the half. JPEG_SCALE is a code (1, 2, 3),
        // JPEG_SCALEUSED the divisor (1, 2, 4).
        T->JPEG_SCALE = 3;
        Params.JPEG_SCALEUSED = 4;
        const double RW = W0 / 4 > 0 ? double(Params.WIDTH) / (W0 / 4) : 0;
        const double RH = H0 / 4 > 0 ? double(Params.HEIGHT) / (H0 / 4) : 0;
        if (std::min(RW, RH) > 1) {
          T->JPEG_SCALE = 2;
          Params.JPEG_SCALEUSED = 2;
        }
      }
    }
    Temp.LoadFromStreamJpeg(Target);
    Failed = Temp.AbortFlag();
    Target->SetPosition(0);
    Params.JPEG_FILEWIDTH = T->JPEG_FILEWIDTH;
    Params.JPEG_FILEHEIGHT = T->JPEG_FILEHEIGHT;
    MergeJpegExif(Params, *T);
  } catch (...) {
    // An exception after the pixels arrived, for instance while merging EXIF, does not discard the
    // picture; it is a failure only if the load had aborted or the bitmap is still empty or the
    // placeholder.
    Failed = Failed || Bitmap->IsEmpty() || Bitmap->GetWidth() <= 1;
  }
  // Runs after the merge, so it covers the text from either source.
  if (Params.EXIF_HASEXIF && Params.EXIF_SOFTWARE.toUpper().contains(QLatin1String("DCRAW")))
    Params.EXIF_SOFTWARE.clear();
  // Bitmap belongs to the caller, so it is detached before Temp is destroyed.
  Temp.SetAttachedPxBitmap(nullptr);
  if (Failed)
    Progress.Abort();
}

// The rows of an ordinary image into Bitmap.
void CopyRows(const uint8_t *Buffer, int Width, int Height, int Format, TPxBitmap *Bitmap, bool Native) {
  const int64_t Row = RowBytes(Width, Format);
  const auto Target = TPxPixelFormatId(Format);
  if (Native || Target == px1Bit || Target == pxRGB24) {
    Bitmap->Allocate(Width, Height, Target);
    for (int Y = 0; Y < Height; ++Y) {
      // The target row is asked for each time, since only the source is known to be packed.
      uint8_t *D = Bitmap->GetScanline(Y);
      std::memcpy(D, Buffer + Row * Y, size_t(Row));
      if (Target == pxRGB24)
        SwapRedBlue(D, Width);
    }
    return;
  }
  TPxBitmap Temp;
  Temp.Allocate(Width, Height, Target);
  for (int Y = 0; Y < Height; ++Y)
    std::memcpy(Temp.GetScanline(Y), Buffer + Row * Y, size_t(Row));
  Bitmap->Allocate(Width, Height, pxRGB24);
  Bitmap->ConvertPixelsFrom(&Temp);
}

void ReadPlugin(TExtIOPluginEntry &E, TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                TIOProgressState &Progress) {
  // Buffered and Context are declared before Call so that they are destroyed after it: Finalize
  // may still use the callbacks.
  TPxBufferedReadStream Buffered(Stream, 8192);
  // Clears a flag left by an earlier operation, such as the parameters-only pass of a thumbnail
  // read.
  if (Progress.Aborting)
    *Progress.Aborting = false;
  TCallbackContext Context{&Progress, &Buffered, &Params};
  TPluginCall Call(E, Context);
  if (!Call.Ctx()) {
    Progress.Abort();
    return;
  }
  // Done before ExecuteRead, so values the plug-in sets through its callback come later and win.
  if (Call.Int(PXX_INFO_TIFFEXIF) != 0)
    ReadHostExif(&Buffered, Params);
  // The result is kept rather than acted on at once, because the size of an image that failed to
  // read is still reported in Params.
  const bool Ok = E.ExecuteRead(Call.Ctx(), ParamsOnly ? -1 : 0) != 0;
  const int Width = Call.Int(PXX_INFO_WIDTH);
  const int Height = Call.Int(PXX_INFO_HEIGHT);
  const int Format = Call.Int(PXX_INFO_PIXELFORMAT);
  // The buffer belongs to the plug-in's context, so it has to be used up before Call ends.
  const auto *Buffer = static_cast<const uint8_t *>(E.GetInfo(Call.Ctx(), PXX_INFO_BUFFER));
  const int64_t BufferSize = Buffer ? Call.Int64(PXX_INFO_BUFFERSIZE) : 0;
  // Must come before the size check: Height is a marker here and Width a byte count, not a
  // dimension. This path decodes the JPEG for a parameters-only read too.
  if (Height == PXX_EMBEDDED_JPEG) {
    if (!Ok || !Buffer || Width < 2 || BufferSize < Width) {
      Progress.Abort();
      return;
    }
    ReadEmbeddedJpeg(Buffer, Width, Bitmap, Params, Progress);
    return;
  }
  int Bits = 0, Samples = 0;
  if (!PixelLayout(Format, Bits, Samples) || !ImageSizeAllowed(Width, Height)) {
    Progress.Abort();
    return;
  }
  Params.WIDTH = Width;
  Params.HEIGHT = Height;
  Params.BITSPERSAMPLE = Bits;
  Params.SAMPLESPERPIXEL = Samples;
  Params.FreeColorMap();
  Params.COLORMAPCOUNT = 0;
  if (!Ok) {
    Progress.Abort();
    return;
  }
  if (ParamsOnly)
    return;
  // A 100 x 10 image of 24 bits needs 300 * 10 = 3000 bytes; a smaller buffer is refused before
  // any row is copied.
  if (!Buffer || BufferSize < RowBytes(Width, Format) * Height) {
    Progress.Abort();
    return;
  }
  CopyRows(Buffer, Width, Height, Format, Bitmap, Params.NativePixelFormat);
}

} // namespace

int AddExtIOPlugin(const QString &LibraryPath) {
  int Result = 0;
  int Count = 1;
  // One pass per format. Count starts at 1 because the number is known only once format 0 has been
  // asked. A failure ends the loop but keeps the formats registered so far.
  for (int N = 0; N < Count; ++N) {
    auto E = std::make_unique<TExtIOPluginEntry>();
    // The plug-in stays mapped until the process ends: its libraries may keep threads.
    E->Library = std::make_unique<QLibrary>(LibraryPath);
    E->Library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!E->Library->load())
      break;
    QLibrary &L = *E->Library;
    E->ExecuteRead = reinterpret_cast<TPxxExecuteRead>(L.resolve("PXX_ExecuteRead"));
    E->ExecuteWrite = reinterpret_cast<TPxxExecuteWrite>(L.resolve("PXX_ExecuteWrite"));
    E->ExecuteTry = reinterpret_cast<TPxxExecuteTry>(L.resolve("PXX_ExecuteTry"));
    E->AddParameter = reinterpret_cast<TPxxAddParameter>(L.resolve("PXX_AddParameter"));
    E->SetCallBacks = reinterpret_cast<TPxxSetCallBacks>(L.resolve("PXX_SetCallBacks"));
    E->Initialize = reinterpret_cast<TPxxInitialize>(L.resolve("PXX_Initialize"));
    E->Finalize = reinterpret_cast<TPxxFinalize>(L.resolve("PXX_Finalize"));
    E->GetInfo = reinterpret_cast<TPxxGetInfo>(L.resolve("PXX_GetInfo"));
    E->SetInfo = reinterpret_cast<TPxxSetInfo>(L.resolve("PXX_SetInfo"));
    // All nine exports are required, so later calls through an entry need no null checks.
    if (!E->ExecuteRead || !E->ExecuteWrite || !E->ExecuteTry || !E->AddParameter || !E->SetCallBacks ||
        !E->Initialize || !E->Finalize || !E->GetInfo || !E->SetInfo) {
      L.unload();
      break;
    }
    E->FormatIndex = N;
    TPxFileFormatEntry Record;
    {
      TCallbackContext Context;
      TPluginCall Call(*E, Context);
      if (!Call.Ctx()) {
        L.unload();
        break;
      }
      // At least 1 and at most 256, so a wrong answer cannot keep the loop running.
      Count = std::clamp(Call.Int(PXX_INFO_FORMATCOUNT), 1, 256);
      Record.FullName = Call.Text(PXX_INFO_FULLNAME);
      Record.Suffixes = Call.Text(PXX_INFO_SUFFIXES).toUpper();
      E->Capabilities = Call.Int(PXX_INFO_CAPABILITIES);
    }
    // Created after the probing call, which needs no lock as nobody else can see the entry yet.
    // Capabilities of 17 (1 + 16), for example, mean read and write with a lock.
    if (!(E->Capabilities & PXX_CAN_THREADS))
      E->Lock = std::make_unique<std::mutex>();
    Record.Internal = false;
    if (E->Capabilities & PXX_CAN_READ) {
      Record.ReadFunction = ExtIOPluginRead;
      Record.TestFunction = ExtIOPluginTry;
    }
    if (E->Capabilities & PXX_CAN_WRITE)
      Record.WriteFunction = ExtIOPluginWrite;
    {
      // Number and insertion share one lock, so no two entries get the same type: the first is
      // 4096, the next 4097.
      std::lock_guard<std::mutex> G(ListLock);
      E->FileType = FirstPluginType + int(Plugins.size());
      Record.FileType = E->FileType;
      Result = E->FileType;
      Plugins.push_back(std::move(E));
    }
    // Comes after the insertion, so the entry can be found as soon as the registry routes a file
    // to it.
    RegisterFileFormat(Record);
  }
  return Result;
}

// The pointer stays valid after the lock is released, but only until UnloadExtIOPlugins clears the
// list.
TExtIOPluginEntry *FindExtIOPlugin(int FileType) {
  std::lock_guard<std::mutex> G(ListLock);
  for (auto &E : Plugins)
    if (E->FileType == FileType)
      return E.get();
  return nullptr;
}

int ExtIOPluginCount() {
  std::lock_guard<std::mutex> G(ListLock);
  return int(Plugins.size());
}

// No plug-in operation may be running, since the entries and their mutexes are destroyed here.
// Each format leaves the registry before its entry goes. Numbering then starts again at 4096.
void UnloadExtIOPlugins() {
  std::lock_guard<std::mutex> G(ListLock);
  for (auto &E : Plugins) {
    UnregisterFileFormat(E->FileType);
    E->Library->unload();
  }
  Plugins.clear();
}

void ExtIOPluginRead(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                     TIOProgressState &Progress) {
  TExtIOPluginEntry *E = FindExtIOPlugin(Params.FILETYPE);
  if (!E || !Stream || !Bitmap) {
    Progress.Abort();
    return;
  }
  // A thumbnail request first runs a parameters-only read to collect an embedded thumbnail. If
  // none turns up, the stream goes back to where it was and the normal read follows.
  if (Params.GETTHUMBNAIL) {
    Params.EXIF_THUMBNAIL.reset();
    // Switched off so that the nested call does not enter this branch again; it is restored on
    // both the normal and the exception path.
    Params.SetGetThumbnail(false);
    const int64_t Start = Stream->Position();
    try {
      ExtIOPluginRead(Stream, Bitmap, Params, true, Progress);
    } catch (...) {
      Params.SetGetThumbnail(true);
      throw;
    }
    Params.SetGetThumbnail(true);
    TPxBitmap *Thumb = Params.ExifThumbnail();
    if (Thumb && !Thumb->IsEmpty()) {
      Bitmap->Assign(Thumb);
      return;
    }
    Stream->SetPosition(Start);
  }
  ReadPlugin(*E, Stream, Bitmap, Params, ParamsOnly, Progress);
}

bool ExtIOPluginTry(TStream *Stream, int FileType) {
  TExtIOPluginEntry *E = FindExtIOPlugin(FileType);
  if (!E || !Stream)
    return false;
  TPxBufferedReadStream Buffered(Stream, 8192);
  // A test has no progress or parameters, so those callbacks do nothing.
  TCallbackContext Context{nullptr, &Buffered, nullptr};
  TPluginCall Call(*E, Context);
  return Call.Ctx() && E->ExecuteTry(Call.Ctx()) != 0;
}

void ExtIOPluginWrite(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  TExtIOPluginEntry *E = FindExtIOPlugin(Params.FILETYPE);
  if (!E || !Stream || !Bitmap || Bitmap->IsEmpty()) {
    Progress.Abort();
    return;
  }
  if (Progress.Aborting)
    *Progress.Aborting = false;
  TCallbackContext Context{&Progress, Stream, &Params};
  TPluginCall Call(*E, Context);
  if (!Call.Ctx()) {
    Progress.Abort();
    return;
  }
  int32_t Width = Bitmap->GetWidth(), Height = Bitmap->GetHeight();
  int32_t Format = Bitmap->GetPixelFormat();
  E->SetInfo(Call.Ctx(), PXX_INFO_WIDTH, &Width);
  E->SetInfo(Call.Ctx(), PXX_INFO_HEIGHT, &Height);
  E->SetInfo(Call.Ctx(), PXX_INFO_PIXELFORMAT, &Format);
  const int64_t Row = RowBytes(Width, Format);
  // A packed copy of the image: the rows get the layout the plug-in expects, and the colour swap
  // leaves the caller's bitmap unchanged.
  std::vector<uint8_t> Rows(size_t(Row * Height));
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t *D = Rows.data() + Row * Y;
    std::memcpy(D, Bitmap->GetScanline(Y), size_t(Row));
    if (Format == pxRGB24)
      SwapRedBlue(D, Width);
  }
  E->SetInfo(Call.Ctx(), PXX_INFO_BUFFER, Rows.data());
  if (E->ExecuteWrite(Call.Ctx()) == 0)
    Progress.Abort();
}
