/*
 * Makes players through a replaceable factory; while that is empty, PlayerBackend() makes them, or
 * the result is null if it has no CreateVideo.
 */
#include "VideoPlayer.h"

#include "platform/PlayerModule.h"

namespace {

TVideoPlayerFactory &Factory() {
  static TVideoPlayerFactory F;
  return F;
}

} // namespace

std::unique_ptr<TVideoPlayer> CreateVideoPlayer() {
  if (Factory())
    return Factory()();
  return std::unique_ptr<TVideoPlayer>(PlayerBackend().CreateVideo ? PlayerBackend().CreateVideo() : nullptr);
}

void SetVideoPlayerFactory(TVideoPlayerFactory F) {
  Factory() = std::move(F);
}
