#pragma once
// Component streams: an option object stored as its class name and its published properties
// (the Q_PROPERTYs after QObject's own, inherited first, in declaration order), each a property
// name and a typed value. Binary form: "TPF0", class name, object name, property records, 00,
// child objects, 00. The value kind follows the property's C++ type: qint32, bool, double,
// QString (UTF-16 text), AnsiString (8-bit text), TColor, Q_FLAG sets (TFontStyles), Q_ENUMs.
// Empty texts and zero floats are left out; Tag only when it is not 0. The object name keeps its
// bytes (one character per byte).
//
// Reading constructs an object of a registered class with no owner, then sets each property it
// finds (names match with A-Z case ignored); an empty text or a zero float leaves the property as
// constructed, so that whatever reads writes back to a stream that reads the same. Every length
// is checked against the bytes that remain, nesting is capped at MaxStreamNesting, and any error
// aborts the whole read: no object is returned. Errors of one property come wrapped as
// "Error reading Class.Property: message".

#include <cstdint>
#include <memory>

#include <QObject>
#include <QString>

#include "Exceptions.h"

class QMetaObject;
class TComponent;
class TStream;

TW_DECLARE_EXCEPTION(EClassNotFound, EStreamError)
TW_DECLARE_EXCEPTION(EParserError, EStreamError)

// Lists, collections and child objects nested deeper than this are refused.
constexpr int MaxStreamNesting = 16;
// Option files larger than this are refused unread.
constexpr int64_t MaxComponentFileSize = 16 * 1024 * 1024;

using TComponentCreator = TComponent *(*)();
// Registers a class for reading by its class name; registering again replaces the creator.
void RegisterStreamClass(const QMetaObject *Meta, TComponentCreator Create);
template <class T> void RegisterClass() {
  RegisterStreamClass(&T::staticMetaObject, []() -> TComponent * { return new T(nullptr); });
}
// The registered class of that name (A-Z case ignored), or nullptr.
const QMetaObject *FindStreamClass(const QString &ClassName);

// Writes "TPF0" and the component at the stream's position. Raises EWriteError.
void WriteComponent(TStream *Stream, const TComponent *Instance);
// Reads "TPF0" and one component from the stream's position; the caller owns the result.
// Raises EReadError, EClassNotFound.
std::unique_ptr<TComponent> ReadComponent(TStream *Stream);
// ReadComponent that also requires the class T (EReadError "Invalid stream format" otherwise).
template <class T> std::unique_ptr<T> ReadComponentAs(TStream *Stream);

// Writes the component stream through a temporary file renamed over FileName; the old file stays
// whole on failure. Raises EFCreateError or EWriteError.
void SaveComponentToFile(const QString &FileName, const TComponent *Instance);
// Reads a component stream file, refusing files above MaxComponentFileSize. Raises EFOpenError,
// EReadError, EClassNotFound.
std::unique_ptr<TComponent> LoadComponentFromFile(const QString &FileName);

// The 52 colour names of streams: clBlack..clWhite, clMoneyGreen.., system colours, clNone.
bool ColorToIdent(int32_t Color, QString &Ident);
// A-Z case ignored.
bool IdentToColor(const QString &Ident, int32_t &Color);

// --- implementation of the template
[[noreturn]] void RaiseWrongStreamClass();
template <class T> std::unique_ptr<T> ReadComponentAs(TStream *Stream) {
  std::unique_ptr<TComponent> C = ReadComponent(Stream);
  T *Typed = qobject_cast<T *>(C.get());
  if (!Typed)
    RaiseWrongStreamClass();
  C.release();
  return std::unique_ptr<T>(Typed);
}
