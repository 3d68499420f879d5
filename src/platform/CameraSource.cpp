/*
 * Makes camera sources through a factory function found in a helper module. Both public functions
 * go through Make, which falls back to a source without cameras when the module gives no factory
 * or the factory returns null. Callers thus get an object in either case.
 */
#include "CameraSource.h"

#include "platform/HelperModule.h"

namespace {

using TCreate = TCameraSource *(*)(const char *, const char *);

// libgphoto2 comes with the module: loaded on the first camera request, never unloaded.
TCreate ModuleFactory() {
  // Initialised on the first call only, so a null factory is remembered as well and the module is
  // not tried again.
  static const TCreate Create = [] {
    void *Module = LoadHelperModule(QStringLiteral("twcamera.so"), "TwCameraModuleVersion", TwCameraModuleAbi);
    return reinterpret_cast<TCreate>(HelperModuleSymbol(Module, "TwCreateCameraSource"));
  }();
  return Create;
}

// Without the module there are no cameras.
class TNoCameraSource : public TCameraSource {
public:
  QStringList Cameras() override { return {}; }
  bool Connect(int) override { return false; }
  int ConnectedIndex() const override { return -1; }
  QList<TCameraItem> Items() override { return {}; }
  QImage Thumbnail(int) override { return {}; }
  bool Transfer(int, int) override { return false; }
  bool Delete(int) override { return false; }
  bool Present() override { return false; }
};

std::unique_ptr<TCameraSource> Make(const char *Model, const char *Port) {
  const TCreate Create = ModuleFactory();
  TCameraSource *Source = Create ? Create(Model, Port) : nullptr;
  if (!Source)
    return std::make_unique<TNoCameraSource>();
  return std::unique_ptr<TCameraSource>(Source);
}

} // namespace

std::unique_ptr<TCameraSource> MakeSystemCameraSource() {
  return Make(nullptr, nullptr);
}

std::unique_ptr<TCameraSource> MakeGPhotoCameraSource(const QString &Model, const QString &Port) {
  // The UTF-8 buffers are temporaries that live until Make returns, so the pointers are good only
  // during that call.
  return Make(Model.toUtf8().constData(), Port.toUtf8().constData());
}
