#pragma once
// The file lists' floating hints, switched by the setting ShowFloatingHintBox.

class TFrameRooms;

// The browser's list and, when it exists, the full-screen strip show hints as the setting says.
void ApplyFloatingHints(const TFrameRooms &R);
