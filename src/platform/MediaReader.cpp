#include "platform/MediaReader.h"

namespace {

TMediaReaderFactory &Factory() {
  static TMediaReaderFactory F;
  return F;
}

} // namespace

std::unique_ptr<TMediaReader> CreateMediaReader() {
  return Factory() ? Factory()() : CreateFFmpegMediaReader();
}

void SetMediaReaderFactory(TMediaReaderFactory F) {
  Factory() = std::move(F);
}
