#pragma once
// Start of the platform layer: call once after the application object exists (main and tests).

// Installs the system-colour resolver over the application palette and the input filter behind
// the keyboard-state and flush routines.
void InitPlatform();
