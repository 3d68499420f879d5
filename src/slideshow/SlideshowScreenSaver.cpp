#include "SlideshowScreenSaver.h"

#include "platform/ScreenSaver.h"

namespace {

// The desktop's inhibitor (org.freedesktop.ScreenSaver; nothing without a session bus).
class TDesktopScreenSaver : public TSlideshowScreenSaver {
public:
  void Inhibit() override { FInhibitor.Inhibit(QStringLiteral("Slide show")); }
  void UnInhibit() override { FInhibitor.UnInhibit(); }

private:
  TScreenSaverInhibitor FInhibitor;
};

} // namespace

std::unique_ptr<TSlideshowScreenSaver> MakeSlideshowScreenSaver() {
  return std::make_unique<TDesktopScreenSaver>();
}
