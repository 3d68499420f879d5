#include "platform/MediaReader.h"

#include <atomic>
#include <mutex>

#include <dlfcn.h>

#include "platform/base/AppPaths.h"

namespace {

TMediaReaderFactory &Factory() {
  static TMediaReaderFactory F;
  return F;
}

using TCreate = TMediaReader *(*)();
std::atomic<bool> GLoaded{false};

// FFmpeg's libraries come with the module: loaded once, never unloaded.
TCreate ModuleFactory() {
  static TCreate Create = [] () -> TCreate {
    const QString Path = HelperFile(QStringLiteral("twmedia.so"));
    if (Path.isEmpty())
      return nullptr;
    void *Module = dlopen(Path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!Module)
      return nullptr;
    auto Version = reinterpret_cast<int (*)()>(dlsym(Module, "TwMediaModuleVersion"));
    auto Make = reinterpret_cast<TCreate>(dlsym(Module, "TwCreateMediaReader"));
    if (!Version || !Make || Version() != TwMediaModuleAbi) {
      dlclose(Module);
      return nullptr;
    }
    GLoaded = true;
    return Make;
  }();
  return Create;
}

} // namespace

std::unique_ptr<TMediaReader> CreateFFmpegMediaReader() {
  const TCreate Create = ModuleFactory();
  return std::unique_ptr<TMediaReader>(Create ? Create() : nullptr);
}

bool FFmpegMediaModuleLoaded() {
  return GLoaded;
}

std::unique_ptr<TMediaReader> CreateMediaReader() {
  return Factory() ? Factory()() : CreateFFmpegMediaReader();
}

void SetMediaReaderFactory(TMediaReaderFactory F) {
  Factory() = std::move(F);
}
