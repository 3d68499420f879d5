/*
 * Chooses who makes a video reader: an installed factory if there is one, otherwise the helper
 * module, which is loaded at the first request.
 */
#include "platform/MediaReader.h"

#include <atomic>
#include <mutex>

#include "platform/HelperModule.h"

namespace {

TMediaReaderFactory &Factory() {
  static TMediaReaderFactory F;
  return F;
}

using TCreate = TMediaReader *(*)();
// Kept apart from ModuleFactory so that asking whether the module is loaded does not load it.
std::atomic<bool> GLoaded{false};

// FFmpeg's libraries come with the module: loaded once, never unloaded.
TCreate ModuleFactory() {
  // The static's initializer runs once, even with several threads, and a null result is kept too:
  // a failed load is not tried again.
  static TCreate Create = [] () -> TCreate {
    void *Module = LoadHelperModule(QStringLiteral("twmedia.so"), "TwMediaModuleVersion", TwMediaModuleAbi);
    auto Make = reinterpret_cast<TCreate>(HelperModuleSymbol(Module, "TwCreateMediaReader"));
    if (!Make)
      return nullptr;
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
