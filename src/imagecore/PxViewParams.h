#pragma once
// Scrolling and mouse-wheel options of the image view.

#include <cstdint>

// LineStep -1: one image pixel at the current zoom per line, else that many zoomed pixels;
// PageStep -1: one client height (width) per page; without Tracking thumb tracking is ignored.
struct TPxScrollBarParams {
  int32_t LineStep = -1;
  int32_t PageStep = -1;
  bool Tracking = true;
};

// Action 0 nothing, 1 scroll, 2 zoom; Variation 0 absolute, 1 percentage; Value in pixels or
// zoom points (absolute) or percent of the page or zoom; ZoomAtMouse zooms around the mouse.
struct TPxMouseWheelParams {
  bool InvertDirection = false;
  uint8_t Action = 2;
  uint8_t Variation = 1;
  int32_t Value = 8;
  bool ZoomAtMouse = false;
};
