#pragma once
// Folders of the running program. All end with "/".

#include <QString>

// The folder of the executable.
QString ExeFolder();
// A helper program or module that ships beside the executable: there, else in the build tree's
// bin/ beside the folder of the executable (the test executables). Empty when neither exists.
QString HelperFile(const QString &Name);
// The read-only data that ships with the program: <exe>/../share/tallowick/ when installed,
// else the source tree's data/ folder (runs from the build tree and tests).
QString DataFolder();
// The program's caches (the thumbnail database by default): $XDG_CACHE_HOME/Tallowick/, by
// default ~/.cache/Tallowick/. Not made here.
QString CacheFolder();
