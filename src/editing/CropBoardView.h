#pragma once
// What the crop and scan boards' pictures share: the fit zoom (never enlarging), the zoom ladder
// about the centre, the wheel, right-button panning with the context menu on a click in place,
// and the selection copied to the clipboard on white. GUI thread.

#include <functional>

#include <qnamespace.h>

#include "platform/base/Events.h"

class QMenu;
class TImgView;

namespace boardview {

// The fit zoom of the view's image (Margin: 10 pixels kept free on a client of 101 and more).
double FitZoom(TImgView &View, bool Margin);
// Zoom := min(fit, 100).
void Fit(TImgView &View, bool Margin);
// Zooms to Value keeping the image point under the client centre there (nothing when equal).
void ZoomAboutCentre(TImgView &View, double Value);
// The next step of the ladder (with the fit zoom in it) up or down.
void ZoomStep(TImgView &View, bool Margin, bool In);
// The selection's box to the clipboard, white outside the selection.
void CopySelection(TImgView &View);
// The wheel zooms; the right button pans and, released where it went down, opens Popup.
// OnMove runs after every move with the held buttons.
void BindMouse(TImgView &View, QMenu *Popup, bool Margin,
               std::function<void(TShiftState Shift, Qt::MouseButtons Buttons)> OnMove);

} // namespace boardview
