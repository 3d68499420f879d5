#pragma once
// TPxDirectShow: the video-capture object of an I/O component. It is bound to the window of the
// component's image view, which receives its notifications as posted messages (a frame arrived,
// a capture event). The capture layer installs its frame source with SetPxDirectShowSource;
// until one is installed GetSample answers false with a text and changes nothing.
// Threads: the user-interface thread.

#include <functional>

#include <QPointer>
#include <QString>

class QObject;
class TPxBitmap;
class TPxDirectShow;

// Posted to the bound window when a frame arrived and when the capture reports an event.
constexpr unsigned IEM_NEWFRAME = 8025;
constexpr unsigned IEM_DSHOWEVENT = 8026;

// Copies the current frame into Target; false on failure (Capture.LastErrorText says why).
using TPxDirectShowSource = std::function<bool(TPxDirectShow &Capture, TPxBitmap *Target)>;
void SetPxDirectShowSource(TPxDirectShowSource Source);

class TPxDirectShow {
public:
  // The window notified of frames and events, with the message numbers it is sent.
  void SetNotifyWindow(QObject *Window, unsigned NewFrameMessage, unsigned EventMessage);
  QObject *NotifyWindow() const { return FNotifyWindow; }
  unsigned NewFrameMessage() const { return FNewFrameMessage; }
  unsigned EventMessage() const { return FEventMessage; }

  bool GetSample(TPxBitmap *Target);
  QString LastErrorText;

private:
  QPointer<QObject> FNotifyWindow;
  unsigned FNewFrameMessage = 0;
  unsigned FEventMessage = 0;
};
