#pragma once
// The clean-up of the uninstall switch "-Unstall": runs before any window or lock exists.

// Removes what the program registered and the files it keeps. Never raises.
void RunUninstallCleanup();
