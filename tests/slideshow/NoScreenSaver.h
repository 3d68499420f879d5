#pragma once
// A screen saver switch that does nothing, for slideshow windows made in tests.

#include "slideshow/SlideshowScreenSaver.h"

namespace twtest {

struct TNoScreenSaver : TSlideshowScreenSaver {
  void Inhibit() override {}
  void UnInhibit() override {}
};

} // namespace twtest
