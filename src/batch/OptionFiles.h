#pragma once
// Option files (".ccf", "Converter Configuration File"): one TOptionsInfo as a component stream
// ("TPF0", the class name, an empty object name, the property records). The class is made known
// to the stream reader before every save and load. GUI or worker thread.

#include <memory>

#include <QString>

class TOptionsInfo;
class TStream;

// The extension the file dialogs propose.
inline constexpr char OptionFileExt[] = "ccf";

// Writes Info through a temporary file renamed over FileName: an old file stays whole when the
// write fails. Raises EFCreateError or EWriteError.
void SaveOptionsToFile(const QString &FileName, const TOptionsInfo &Info);

// A new TOptionsInfo read from the file (absent properties keep their defaults), owned by the
// caller. Any failure (missing or unreadable file, wrong signature or class, unknown property,
// a value of the wrong kind, a length past the end) returns nullptr with the reason in Error;
// nothing else is touched.
std::unique_ptr<TOptionsInfo> LoadOptionsFromFile(const QString &FileName, QString &Error);
// The same from a stream's position.
std::unique_ptr<TOptionsInfo> LoadOptionsFromStream(TStream *Stream, QString &Error);
