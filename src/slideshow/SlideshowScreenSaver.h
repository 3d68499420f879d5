#pragma once
// Keeps the screen saver and the display's power saving off while a slideshow plays. The show
// holds it from its start to its close. MakeSlideshowScreenSaver gives the desktop's inhibitor
// (org.freedesktop.ScreenSaver); the base class does nothing (tests replace it).

#include <memory>

class TSlideshowScreenSaver {
public:
  virtual ~TSlideshowScreenSaver() = default;
  // Both may be called repeatedly; a second Inhibit while held does nothing. The base does nothing.
  virtual void Inhibit() {}
  virtual void UnInhibit() {}
};

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver();
