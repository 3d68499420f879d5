#pragma once
// The Qt Multimedia players behind TAudioPlayer and TVideoPlayer live in the module twplayer.so
// beside the executable, loaded on first use, so that no program starts with Qt Multimedia and
// the sound libraries under it. A program that must run alone (the slideshow program) builds
// them in and installs them instead. GUI thread only.

class TAudioPlayer;
class TVideoPlayer;

struct TPlayerBackend {
  TAudioPlayer *(*CreateAudio)() = nullptr; // a new player, null on failure
  TVideoPlayer *(*CreateVideo)() = nullptr;
  bool (*CanPlayAudio)() = nullptr;         // the system has an audio output device
};

// The module's interface version; twplayer.so exports TwPlayerModuleVersion() returning it and
// TwPlayerBackend() returning its backend, both extern "C".
constexpr int TwPlayerModuleAbi = 1;

// The built-in backend when one is installed, else the module's (loaded by the first call);
// null members when there is neither.
const TPlayerBackend &PlayerBackend();
void SetBuiltInPlayerBackend(const TPlayerBackend &Backend);
