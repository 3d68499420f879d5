#pragma once
// The Qt Multimedia players as a player backend: the module twplayer.so hands it out, and the
// slideshow program, which runs alone, installs it itself.

#include "platform/PlayerModule.h"

TPlayerBackend QtPlayerBackend();
