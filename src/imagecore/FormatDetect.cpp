/*
 * Recognises image formats by content. Detection asks the tests registered for before the
 * plug-ins, then the plug-ins, then the remaining ones, and the first match wins, so registration
 * order decides between overlapping tests. FindFileFormat adds rules for the file suffix on top of
 * FindStreamFormat. The test lists are shared globals without a lock, so registering and clearing
 * must not overlap with detection on another thread.
 */
#include "imagecore/FormatDetect.h"

#include <exception>
#include <vector>

#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxStreamHead.h"
#include "platform/base/FileStream.h"

namespace {

struct TContentTestEntry {
  int FileType;
  TContentTest Test;
};

std::vector<TContentTestEntry> TestsBeforePlugins, TestsAfterPlugins;

// Nothing rewinds the stream between these tests, so a test has to leave the position where it
// found it.
int DetectBy(const std::vector<TContentTestEntry> &Tests, TStream *Stream) {
  for (const TContentTestEntry &T : Tests)
    if (T.Test(Stream))
      return T.FileType;
  return ioUnknown;
}

// The plug-in formats' tests, each from the start position.
int DetectPlugin(TStream *Stream, int64_t P) {
  for (int I = 0; I < FormatRegistryCount(); ++I) {
    const TPxFileFormatEntry *E = FormatRegistryItem(I);
    if (!E->TestFunction)
      continue;
    Stream->SetPosition(P);
    const bool Match = E->TestFunction(Stream, E->FileType);
    // Rewound after the test as well, so that the tests that follow the plug-ins begin at the
    // start position.
    Stream->SetPosition(P);
    if (Match)
      return E->FileType;
  }
  return ioUnknown;
}

int Detect(TStream *Stream, int64_t P) {
  // Using the type as the condition relies on ioUnknown being 0.
  if (const int Type = DetectBy(TestsBeforePlugins, Stream))
    return Type;
  if (const int Type = DetectPlugin(Stream, P))
    return Type;
  return DetectBy(TestsAfterPlugins, Stream);
}

} // namespace

void RegisterContentTest(int FileType, TContentTest Test, TContentTestTurn Turn) {
  auto &Tests = Turn == TContentTestTurn::AfterPlugins ? TestsAfterPlugins : TestsBeforePlugins;
  Tests.push_back(TContentTestEntry{FileType, std::move(Test)});
}

void ClearContentTests() {
  TestsBeforePlugins.clear();
  TestsAfterPlugins.clear();
}

bool HasContentTest(int FileType) {
  for (const auto *Tests : {&TestsBeforePlugins, &TestsAfterPlugins})
    for (const TContentTestEntry &T : *Tests)
      if (T.FileType == FileType)
        return true;
  const TPxFileFormatEntry *E = FindFormatEntryByType(FileType);
  return E && E->TestFunction;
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
  // A separate try, so that a failure to restore the position does not discard the format already
  // found.
  try {
    Stream->SetPosition(P);
  } catch (const std::exception &) {
  }
  return Result;
}

QString FileSuffix(const QString &FileName) {
  const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
  const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
  // A dot in a directory name does not count: "/a.b/c" has no suffix, while "/a/c.JPG" gives
  // "jpg".
  return Dot > Slash ? FileName.mid(Dot + 1).toLower() : QString();
}

int FindFileFormat(const QString &FileName, bool VerifySuffix) {
  if (FileName.isEmpty())
    return ioUnknown;
  const QString Suffix = FileSuffix(FileName);
  // Decided by name alone: the file is not opened, and VerifySuffix has no influence.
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
  // Has to precede the suffix check, which would otherwise reject a raw file whose content tests
  // as TIFF.
  if (Record && Record->FileType == ioRAW && Result == ioTIFF)
    Result = ioRAW;
  if (VerifySuffix && Result != ioUnknown) {
    if (!Record)
      return ioUnknown;
    const bool IconPair =
        (Result == ioICO || Result == ioCUR) && (Record->FileType == ioICO || Record->FileType == ioCUR);
    // Icons and cursors may stand in for each other; the suffix then decides which one is
    // reported.
    if (IconPair)
      return Record->FileType;
    if (Result != Record->FileType)
      return ioUnknown;
  }
  return Result;
}

bool IsAVIStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 12);
  // Bytes 4 to 7 hold the RIFF size, which varies from file to file and is not compared.
  return B.size() == 12 && B.startsWith("RIFF") && B.mid(8, 4) == "AVI ";
}
