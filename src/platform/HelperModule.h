#pragma once
// Modules beside the executable that carry a large library (FFmpeg, libgphoto2, Qt Multimedia),
// loaded on first use so that no program starts with them. Thread-safe.

#include <QString>

// Loads the module FileName (found as HelperFile finds it) once and checks that its extern "C"
// VersionSymbol() returns Version; nullptr when it is missing, fails to load or differs. A
// loaded module stays mapped until the process ends.
void *LoadHelperModule(const QString &FileName, const char *VersionSymbol, int Version);
// The module's extern "C" symbol Name; nullptr when it has none.
void *HelperModuleSymbol(void *Module, const char *Name);
