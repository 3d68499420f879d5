/*
 * Chooses the backend for audio and video players: an installed built-in one wins, otherwise the
 * helper module is loaded once and its table copied.
 */
#include "platform/PlayerModule.h"

#include <optional>

#include <QString>

#include "platform/HelperModule.h"

namespace {

std::optional<TPlayerBackend> &BuiltIn() {
  static std::optional<TPlayerBackend> B;
  return B;
}

} // namespace

const TPlayerBackend &PlayerBackend() {
  if (BuiltIn())
    return *BuiltIn();
  static const TPlayerBackend Module = [] {
    void *M = LoadHelperModule(QStringLiteral("twplayer.so"), "TwPlayerModuleVersion", TwPlayerModuleAbi);
    auto Get = reinterpret_cast<const TPlayerBackend *(*)()>(HelperModuleSymbol(M, "TwPlayerBackend"));
    const TPlayerBackend *B = Get ? Get() : nullptr;
    // A module that yields no table gives null members, and that outcome is kept too.
    return B ? *B : TPlayerBackend();
  }();
  return Module;
}

void SetBuiltInPlayerBackend(const TPlayerBackend &Backend) {
  BuiltIn() = Backend;
}
