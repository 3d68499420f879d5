#include "SlideshowScreenSaver.h"

#include "platform/ScreenSaver.h"

namespace {

// The desktop's inhibitor (nothing without a session bus).
class TDesktopScreenSaver : public TSlideshowScreenSaver {
public:
  void Inhibit() override { FInhibitor.Inhibit(QStringLiteral("Slideshow")); }
  void UnInhibit() override { FInhibitor.UnInhibit(); }

private:
  TScreenSaverInhibitor FInhibitor;
};

} // namespace

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver() {
  return std::make_unique<TDesktopScreenSaver>();
}
