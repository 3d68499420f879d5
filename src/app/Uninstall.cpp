#include "Uninstall.h"

// The associations, the folder command, the thumbnail database and the settings files are
// removed here once the association routines exist; until then there is nothing to remove.
void RunUninstallCleanup() {}
