#pragma once
// The primary screen's logical resolution, for formats that store one (clipboard blocks, TIFF
// annotations). Only the user-interface thread asks.

// Horizontal and vertical pixels per inch; false (both 0) without a screen.
bool ScreenResolution(int &Horizontal, int &Vertical);
