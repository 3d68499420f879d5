/*
 * Saves converter options as a component stream and reads them back from a file or an open stream.
 * Both loaders pass their read step to one helper, which registers the class, checks the type and
 * turns exceptions into error text.
 */
#include "OptionFiles.h"

#include "settings/OptionsInfo.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

namespace {

template <class F> std::unique_ptr<TOptionsInfo> Loaded(QString &Error, F &&Read) {
  RegisterClass<TOptionsInfo>();
  try {
    std::unique_ptr<TComponent> C = Read();
    if (auto *Info = qobject_cast<TOptionsInfo *>(C.get())) {
      // Ownership moves to the typed pointer; an object of another class stays with C and is freed
      // there.
      C.release();
      Error.clear();
      return std::unique_ptr<TOptionsInfo>(Info);
    }
    Error = QStringLiteral("The file holds no converter options");
  } catch (const Exception &E) {
    Error = E.Message();
  } catch (const std::exception &E) {
    Error = QString::fromLocal8Bit(E.what());
  }
  return nullptr;
}

} // namespace

void SaveOptionsToFile(const QString &FileName, const TOptionsInfo &Info) {
  RegisterClass<TOptionsInfo>();
  SaveComponentToFile(FileName, &Info);
}

std::unique_ptr<TOptionsInfo> LoadOptionsFromFile(const QString &FileName, QString &Error) {
  return Loaded(Error, [&] { return LoadComponentFromFile(FileName); });
}

std::unique_ptr<TOptionsInfo> LoadOptionsFromStream(TStream *Stream, QString &Error) {
  return Loaded(Error, [&] { return ReadComponent(Stream); });
}
