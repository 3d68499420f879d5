#include "platform/HelperModule.h"

#include <dlfcn.h>

#include "platform/base/AppPaths.h"

void *LoadHelperModule(const QString &FileName, const char *VersionSymbol, int Version) {
  const QString Path = HelperFile(FileName);
  if (Path.isEmpty())
    return nullptr;
  // The loader keeps one reference count per module: a second call maps nothing again.
  void *Module = dlopen(Path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!Module)
    return nullptr;
  auto Get = reinterpret_cast<int (*)()>(dlsym(Module, VersionSymbol));
  if (!Get || Get() != Version) {
    dlclose(Module);
    return nullptr;
  }
  return Module;
}

void *HelperModuleSymbol(void *Module, const char *Name) {
  return Module ? dlsym(Module, Name) : nullptr;
}
