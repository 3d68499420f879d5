#pragma once
// The edit dialogs the viewer's commands open (EditDialogLaunch.h).

enum class TToolWindow {
  FrameMasks, RotateWindow, ResizeImage, ExpandCanvas, DropShadow, BumpMap, Lens, Morph, RedEyeRemoval, SetDPI,
  EnhanceColors, SharpBlur, BorderEffects
};
