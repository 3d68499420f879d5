// twplayer.so: the Qt Multimedia players, loaded by platform/PlayerModule.cpp on first use.
#include "QtPlayers.h"

extern "C" __attribute__((visibility("default"))) int TwPlayerModuleVersion() {
  return TwPlayerModuleAbi;
}

extern "C" __attribute__((visibility("default"))) const TPlayerBackend *TwPlayerBackend() {
  static const TPlayerBackend B = QtPlayerBackend();
  return &B;
}
