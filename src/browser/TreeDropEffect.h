#pragma once
// The effect of files dropped onto a folder of the browser's tree.

#include "platform/base/Events.h"

// DragBehavior (0 move on the same file system, else copy; 1 move; 2 copy; others as 0), Ctrl
// copying and Shift moving, within the Allowed DROPEFFECT bits (DropTarget.h).
int TreeDropEffect(int Behavior, TShiftState Shift, bool SameFileSystem, int Allowed);
