#pragma once
// Keeps the screen saver and the display's power saving off while a slideshow plays. The show
// holds it from its start to its close. The default does nothing; the desktop's inhibitor
// (org.freedesktop.ScreenSaver) takes its place once the platform layer offers one.

#include <memory>

class TSlideshowScreenSaver {
public:
  virtual ~TSlideshowScreenSaver() = default;
  // Both may be called repeatedly; a second Inhibit while held does nothing.
  virtual void Inhibit() {}
  virtual void UnInhibit() {}
};

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver();
