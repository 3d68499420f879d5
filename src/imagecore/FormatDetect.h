#pragma once
// Content detection: the format of a stream or a file from its first bytes, by the content tests
// the formats registered and the plug-in formats' tests. Never raises: a test that fails on the
// stream ends detection with 0 (not recognised).

#include <functional>

#include <QString>

class TStream;

// A format's content test at the stream's position; it leaves the position where it was.
using TContentTest = std::function<bool(TStream *Stream)>;
// Tests run in registration order, those registered AfterPlugins after the plug-in formats'
// tests.
enum class TContentTestTurn { BeforePlugins, AfterPlugins };
// Adds a content test for FileType (the formats' start-up, user-interface thread, before any
// detection).
void RegisterContentTest(int FileType, TContentTest Test,
                         TContentTestTurn Turn = TContentTestTurn::BeforePlugins);
void ClearContentTests();
// True when a content test (a format's or a plug-in's) can recognise FileType.
bool HasContentTest(int FileType);

// The file type of the content at the stream's position (0 when nothing matches); the position
// is left where it was.
int FindStreamFormat(TStream *Stream);
// The file type of a file: ".tif"/".tiff" names are TIFF unopened; else by content (a TIFF
// with a Camera RAW suffix is Camera RAW). With VerifySuffix the content must match the
// suffix's record (icons and cursors take the suffix's type); 0 when it does not or when the
// file cannot be read.
int FindFileFormat(const QString &FileName, bool VerifySuffix);
// "RIFF" at bytes 0-3 and "AVI " at 8-11; the position is restored.
bool IsAVIStream(TStream *Stream);
// The suffix of a file name, lower case, without its dot ("" when there is none).
QString FileSuffix(const QString &FileName);
