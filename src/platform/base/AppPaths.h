#pragma once
// Folders of the running program. All end with "/".

#include <QString>

// The folder of the executable.
QString ExeFolder();
// The read-only data that ships with the program: <exe>/../share/tallowick/ when installed,
// else the source tree's data/ folder (runs from the build tree and tests).
QString DataFolder();
