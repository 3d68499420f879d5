/*
 * Creates the default do-nothing screen saver object, owned by the caller.
 */
#include "SlideshowScreenSaver.h"

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver() {
  return std::make_unique<TSlideshowScreenSaver>();
}
