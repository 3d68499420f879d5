#pragma once
// Two image views kept at one zoom and position (the batch and save-options previews): a change
// of either view is copied to the other, Syncing stopping the echo. Views of equal image size
// share the scroll position; otherwise the image point under the driver's centre, as a fraction
// of its image, is carried to the centre of the other. GUI thread.

class TImgView;

// The image point under View's client centre (half the client size, whole numbers).
void ViewCentrePoint(const TImgView &View, int &X, int &Y);
// Scrolls View so that image point (X, Y) lies at its centre: ceil(p * z - half) + round(z / 2).
void ScrollPointToCentre(TImgView &View, int X, int Y);

class TViewSync {
public:
  // 0, or which view (1 or 2) is driving the other.
  int Syncing = 0;
  // Driver's zoom and position to Follower; nothing while the other side is driving.
  void Follow(TImgView &Driver, TImgView &Follower, int DriverNo);
  // The follower's position from Driver alone (zoom already equal).
  static void CarryPosition(const TImgView &Driver, TImgView &Follower);
};
