/*
 * Holds the format records in one process-wide vector and finds them by scanning it from the
 * front, so where two records share a type or a suffix the earlier one answers.
 * RegisterBuiltinFormats has to run before lookups can find anything; its records and those added
 * later all pass through RegisterFileFormat. Nothing here locks the vector. The GIF record's
 * markers follow the GIF LZW globals as they are when UpdateGIFFormatEntry runs, so it has to be
 * called again after those change.
 */
#include "imagecore/FormatRegistry.h"

#include <memory>
#include <vector>

#include <QStringList>

#include "imagecore/ImgIODefs.h"

namespace {

constexpr int MaxNameLength = 80;

// Records live on the heap so that their addresses survive when the vector grows or an earlier
// record is erased.
std::vector<std::unique_ptr<TPxFileFormatEntry>> Registry;

// Capability markers of the built-in records.
void BuiltinRead(TStream *, TPxBitmap *, TIOParamsVals &, bool, TIOProgressState &) {}
void BuiltinWrite(TStream *, TPxBitmap *, TIOParamsVals &, TIOProgressState &) {}

void AddBuiltin(int Type, const char *Name, const char *Suffixes, uint16_t Page, bool Read, bool Write) {
  TPxFileFormatEntry E;
  E.FileType = Type;
  E.FullName = QString::fromLatin1(Name);
  E.Suffixes = QString::fromLatin1(Suffixes);
  E.Internal = true;
  E.DialogPage = Page;
  // A marker left empty is what tells that the format lacks the ability: PS and PDF get no
  // ReadFunction, CUR and WMF no WriteFunction.
  if (Read)
    E.ReadFunction = BuiltinRead;
  if (Write)
    E.WriteFunction = BuiltinWrite;
  RegisterFileFormat(E);
}

QStringList SuffixList(const TPxFileFormatEntry &E) {
  return E.Suffixes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

void RegisterBuiltinFormats() {
  // Drops records added from outside as well, and every pointer handed out before becomes invalid.
  Registry.clear();
  AddBuiltin(ioTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F", ppTIFF, true, true);
  AddBuiltin(ioGIF, "CompuServe Bitmap", "GIF", ppGIF, true, true);
  AddBuiltin(ioJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JFIF", ppJPEG, true, true);
  AddBuiltin(ioPCX, "PaintBrush", "PCX", ppPCX, true, true);
  AddBuiltin(ioBMP, "Windows Bitmap", "BMP;DIB;RLE", ppBMP, true, true);
  AddBuiltin(ioICO, "Windows Icon", "ICO", 0, true, true);
  AddBuiltin(ioCUR, "Windows Cursor", "CUR", 0, true, false);
  AddBuiltin(ioPNG, "Portable Network Graphics", "PNG", ppPNG, true, true);
  AddBuiltin(ioWMF, "Windows Metafile", "WMF", 0, true, false);
  AddBuiltin(ioEMF, "Enhanced Windows Metafile", "EMF", 0, true, false);
  AddBuiltin(ioTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", ppTGA, true, true);
  AddBuiltin(ioPXM, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", 0, true, true);
  AddBuiltin(ioWBMP, "Wireless Bitmap", "WBMP", 0, true, true);
  AddBuiltin(ioJP2, "JPEG2000", "JP2", ppJ2000, true, true);
  AddBuiltin(ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", ppJ2000, true, true);
  AddBuiltin(ioPS, "PostScript Level 2", "PS;EPS", 0, false, true);
  AddBuiltin(ioPDF, "Adobe PDF", "PDF", 0, false, true);
  AddBuiltin(ioDCX, "Multipage PCX", "DCX", 0, true, true);
  AddBuiltin(ioRAW, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR", 0, true, false);
  // The GIF record was added with both markers set; this clears those the LZW globals do not
  // support.
  UpdateGIFFormatEntry();
}

void FreeFormatRegistry() {
  Registry.clear();
}

// A type already present is not refused: the new record stays hidden from lookups by type until
// the earlier one is removed. The returned index shifts when a record before it is unregistered.
int RegisterFileFormat(const TPxFileFormatEntry &Entry) {
  auto E = std::make_unique<TPxFileFormatEntry>(Entry);
  E->FullName.truncate(MaxNameLength);
  E->Suffixes.truncate(MaxNameLength);
  Registry.push_back(std::move(E));
  return int(Registry.size()) - 1;
}

void UnregisterFileFormat(int FileType) {
  for (auto It = Registry.begin(); It != Registry.end(); ++It)
    if ((*It)->FileType == FileType) {
      Registry.erase(It);
      // Erasing invalidates the iterator, so the loop must end here.
      return;
    }
}

int FormatRegistryCount() {
  return int(Registry.size());
}

TPxFileFormatEntry *FormatRegistryItem(int Index) {
  return Index >= 0 && Index < FormatRegistryCount() ? Registry[Index].get() : nullptr;
}

TPxFileFormatEntry *FindFormatEntryByType(int FileType) {
  for (auto &E : Registry)
    if (E->FileType == FileType)
      return E.get();
  return nullptr;
}

TPxFileFormatEntry *FindFormatEntryByExt(const QString &Suffix) {
  QString S = Suffix.toLower();
  if (S.startsWith(QLatin1Char('.')))
    S.remove(0, 1);
  if (S == QLatin1String("arw") || S == QLatin1String("rw2") || S == QLatin1String("x3f"))
    S = QStringLiteral("srf");
  for (auto &E : Registry)
    for (const QString &X : SuffixList(*E))
      if (X.toLower() == S)
        return E.get();
  return nullptr;
}

int GetFormatSuffixCount(int FileType) {
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  return E ? int(SuffixList(*E).size()) : 0;
}

QString GetFormatSuffix(int FileType, int Index) {
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  if (!E)
    return QString();
  const QStringList L = SuffixList(*E);
  return Index >= 0 && Index < L.size() ? L[Index] : QString();
}

void UpdateGIFFormatEntry() {
  TPxFileFormatEntry *E = FindFormatEntryByType(ioGIF);
  if (!E)
    return;
  E->ReadFunction = GIFLZWDecompressor ? TPxReadRoutine(BuiltinRead) : TPxReadRoutine();
  E->WriteFunction = GIFLZWCompressor ? TPxWriteRoutine(BuiltinWrite) : TPxWriteRoutine();
}
