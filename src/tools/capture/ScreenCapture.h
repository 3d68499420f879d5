#pragma once
// The main frame's screen capture: the sequence the five capture commands share (hide the
// program, freeze the desktop, pick the area in an overlay, show the program again) and the
// delivery of the result to the viewer, the clipboard or a file. Free functions on the frame so
// that the frame's header stays as it is. GUI thread.

#include <functional>
#include <memory>

#include <QDateTime>
#include <QImage>
#include <QString>

#include "platform/ScreenGrab.h"

class QMenu;
class QWidget;
class TCaptureOverlay;
class TImgView;
class TAppServices;
class TFrameRooms;
class TScreenshotPortal;

namespace screencapture {

// Runs one capture of Kind and delivers it.
void RunCapture(TFrameRooms &Frame, TScreenGrabber::TKind Kind);
// The capture to the viewer, the clipboard or a file by ScreenCaptureDestionation.
void DeliverCapture(TFrameRooms &Frame, const QImage &Capture);
// The frame's BntScreen menu (built on first use), with the destination item ticked.
QMenu *CaptureMenu(TFrameRooms &Frame);
void BntScreenClick(TFrameRooms &Frame);

// A new image's save: the proposed name (the last save folder when it exists, else the
// browser's folder; the time as "yyyy-mm-dd_hhnnss"; the extension by NewImageSaveFormat, which
// is written back), the save dialog (on DialogOwner), the save, the save error. True when saved.
QString ProposedNewImageName(TAppServices &App, const QDateTime &Time);
bool SaveNewImage(TAppServices &App, QWidget *DialogOwner, TImgView &View, const QString &Title);

// Seams for tests: the screens, the windows, the portal, and the overlay's modal run (default: exec()).
void SetScreenSource(TScreenGrabber::TScreenSource Source);
void SetWindowSource(TScreenGrabber::TWindowSource Source);
void SetPortal(std::shared_ptr<TScreenshotPortal> Portal);
void SetOverlayRunner(std::function<void(TCaptureOverlay &Overlay)> Runner);

} // namespace screencapture
