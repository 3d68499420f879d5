#include "imagecore/FormatDetect.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxStreamHead.h"
#include "platform/base/FileStream.h"

namespace {

struct TContentTestEntry {
  int Place;
  int FileType;
  TContentTest Test;
};

std::vector<TContentTestEntry> ContentTests;

// The plug-in formats' tests, each from the start position.
int DetectPlugin(TStream *Stream, int64_t P) {
  for (int I = 0; I < FormatRegistryCount(); ++I) {
    const TPxFileFormatEntry *E = FormatRegistryItem(I);
    if (!E->TestFunction)
      continue;
    Stream->SetPosition(P);
    const bool Match = E->TestFunction(Stream, E->FileType);
    Stream->SetPosition(P);
    if (Match)
      return E->FileType;
  }
  return ioUnknown;
}

int Detect(TStream *Stream, int64_t P) {
  bool PluginsDone = false;
  for (const TContentTestEntry &T : ContentTests) {
    if (!PluginsDone && T.Place >= dpPlugins) {
      PluginsDone = true;
      if (const int Type = DetectPlugin(Stream, P))
        return Type;
    }
    if (T.Test(Stream))
      return T.FileType;
  }
  return PluginsDone ? ioUnknown : DetectPlugin(Stream, P);
}

} // namespace

void RegisterContentTest(int Place, int FileType, TContentTest Test) {
  const auto At = std::upper_bound(ContentTests.begin(), ContentTests.end(), Place,
                                   [](int P, const TContentTestEntry &E) { return P < E.Place; });
  ContentTests.insert(At, TContentTestEntry{Place, FileType, std::move(Test)});
}

void ClearContentTests() {
  ContentTests.clear();
}

int FindStreamFormat(TStream *Stream) {
  if (!Stream)
    return ioUnknown;
  int64_t P = 0;
  int Result = ioUnknown;
  try {
    P = Stream->Position();
    Result = Detect(Stream, P);
  } catch (const std::exception &) {
    Result = ioUnknown;
  }
  try {
    Stream->SetPosition(P);
  } catch (const std::exception &) {
  }
  return Result;
}

QString FileSuffix(const QString &FileName) {
  const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
  const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return Dot > Slash ? FileName.mid(Dot + 1).toLower() : QString();
}

int FindFileFormat(const QString &FileName, bool VerifySuffix) {
  if (FileName.isEmpty())
    return ioUnknown;
  const QString Suffix = FileSuffix(FileName);
  if (Suffix == QLatin1String("tif") || Suffix == QLatin1String("tiff"))
    return ioTIFF;
  int Result = ioUnknown;
  try {
    TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
    Result = FindStreamFormat(&F);
  } catch (const std::exception &) {
    return ioUnknown;
  }
  const TPxFileFormatEntry *Record = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
  if (Record && Record->FileType == ioRAW && Result == ioTIFF)
    Result = ioRAW;
  if (VerifySuffix && Result != ioUnknown) {
    if (!Record)
      return ioUnknown;
    const bool IconPair =
        (Result == ioICO || Result == ioCUR) && (Record->FileType == ioICO || Record->FileType == ioCUR);
    if (IconPair)
      return Record->FileType;
    if (Result != Record->FileType)
      return ioUnknown;
  }
  return Result;
}

bool IsAVIStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 12);
  return B.size() == 12 && B.startsWith("RIFF") && B.mid(8, 4) == "AVI ";
}
