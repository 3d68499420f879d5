#pragma once
// Keeps the screen saver off while a slideshow plays: the show holds it from its start to its
// close. MakeSlideshowScreenSaver gives the desktop's inhibitor; tests put a fake in its place.

#include <memory>

class TSlideshowScreenSaver {
public:
  virtual ~TSlideshowScreenSaver() = default;
  // Both may be called repeatedly; a second Inhibit while held does nothing. The base does nothing.
  virtual void Inhibit() {}
  virtual void UnInhibit() {}
};

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver();
