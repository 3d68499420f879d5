#pragma once
// TFullScreenRoom: full screen (the window, entering and leaving it, the panels it borrows and
// gives back, the tool bar's mode), the quick resizes of its function bar and keys, the exchange
// of the list's selection with the strip, the preview on a second monitor and the file given at
// start-up. Owns the full-screen window and the second monitor's window.
// Reaches the viewer, the viewer's input and the browser through the hub (FrameRooms.h); the
// others ask it where the viewer is shown (IsFullScreen, PreviewOnSecondMonitor).
// GUI thread only.

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;
class TFileListView;
class TFrameRooms;
class TFullPreviewOn2ndMonitor;
class TFullScreenWindow;

class TFullScreenRoom {
public:
  explicit TFullScreenRoom(TFrameRooms &R);
  ~TFullScreenRoom();
  TFullScreenRoom(const TFullScreenRoom &) = delete;
  TFullScreenRoom &operator=(const TFullScreenRoom &) = delete;

  // ---- Full screen (FullScreenRoom.cpp)
  // The full-screen window is shown (or hidden while a slideshow runs on the other screen).
  bool IsFullScreen() const;
  // The full-screen window, null until full screen was first entered.
  TFullScreenWindow *FullScreenWindow() const { return FFullScreenWindow.get(); }
  // The window, made (with its after-close step) when there is none yet.
  TFullScreenWindow &MakeFullScreenWindow();
  // Frees the full-screen window (the program's close).
  void FreeFullScreenWindow();
  void ToggleFullScreen();
  // Full screen hidden while a slideshow runs on the other screen.
  void SetFullScreenHidden(bool Hidden) { FFullScreenHidden = Hidden; }
  // Hands every borrowed panel back to its place in the frame (the window's close).
  void RestoreAfterFullScreen();
  // The image tool bar's buttons and bevel for full screen or the windowed layouts.
  void SetViewerToolbarMode(bool FullScreen);
  // Hides the view's cursor while the full-screen window is active with every edge panel in.
  void HideCursorInFullScreen();
  // After the window closed: the browser again, or the end of the program.
  void AfterFullScreen();
  // The shown picture went and the list holds no other: full screen ends (soon after, the
  // delete that took it may still be running) and the browser shows the folder.
  void LeaveWhenNoPictureLeft();
  // SmoothBeforeShown as it was before the full-screen show, put back after it.
  void KeepSmoothBeforeShown(bool Smooth) { FSmoothBeforeShownKept = Smooth; }
  // Slides the image tool bar in at the bottom of full screen.
  void ShowImageControlPanel();
  void RepaintHostWindow();

  // ---- Start-up files (FullScreenRoom.cpp)
  void OpenStartFileFullScreen(const QString &FileName);
  void OpenStartFileWindowed(const QString &FileName);
  // In full screen on a "-TW=" rectangle: the edge panels go back while the mouse is outside
  // the window.
  void HideFullScreenPanelsOutsideRect();

  // ---- Second monitor (FullScreenSecondMonitor.cpp)
  // On: the image panel and the information panel move onto the borderless window covering the
  // other monitor (created once), the navigator into ImageMainPanel1; nothing while the preview is
  // rolled up or with one monitor. Off: the navigator is detached and the window hidden.
  void SetPreviewOnSecondMonitor(bool On);
  // Moves the preview window back onto the other monitor when it sits on the main window's.
  void KeepPreviewOffMainMonitor();
  // The preview on the second monitor is wanted: the setting is on and another monitor exists.
  bool SecondMonitorPreviewWanted() const;
  // The preview off the second monitor and the image panel back in ImageMainPanel1.
  void TakePreviewBack();
  bool PreviewOnSecondMonitor() const { return FPreviewOnSecondMonitor; }
  // Marks the preview as on the other monitor without moving it (tests with one screen).
  void SetPreviewOnSecondMonitorShown(bool On) { FPreviewOnSecondMonitor = On; }
  TFullPreviewOn2ndMonitor *SecondMonitorPreview() const;

  // ---- Quick resizes and the strip (FullScreenFastResize.cpp)
  // The size a fast resize asks for by its caption: the screen size for ScreenCaption (when not
  // empty), "50%", "200%", "300%" of Width x Height, else "W x H" (800 and 600 for parts that are
  // no numbers); 0 x 0 without an "x". Screen tells the first case apart.
  static QSize FastResizeCaptionSize(const QString &Caption, int Width, int Height, const QString &ScreenCaption,
                                     QSize ScreenSize, bool &Screen);
  // Target turned to the image's orientation (unless Screen) and the image fitted inside it with
  // its aspect ratio kept; every side at least 5, the longer side at most MaxFastResizeSide.
  static QSize FastResizeFit(QSize Target, int Width, int Height, bool Screen);
  static constexpr int MaxFastResizeSide = 65535;
  static constexpr int64_t FastResizeAskPixels = 8000000; // larger results ask S26 first
  void FastResize(const QString &Caption);
  // FastResize with the size question already answered (ResizeToView asks it itself).
  void FastResizeConfirmed(const QString &Caption, bool SizeConfirmed);
  void ResizeToView();
  // The shown image's size on screen: the view's bitmap (a reduced first stage too) at its zoom.
  QSize SizeOnScreen();
  // A resize is running (a second request ends it).
  bool FastResizeBusy() const { return FFastResizeBusy; }
  void SetFastResizeBusy(bool Busy) { FFastResizeBusy = Busy; }
  // Copies selection, focus and the count texts between the browser list and the strip:
  // Direction 1 from the strip to the list, else the other way.
  void ExchangeListWithFullScreen(int Direction);

private:
  TFrameRooms &R;
  std::unique_ptr<TFullScreenWindow> FFullScreenWindow;
  bool FFullScreenHidden = false; // full screen hidden while a slideshow runs on the other screen
  bool FSmoothBeforeShownKept = false; // SmoothBeforeShown across the modal show
  QPointer<QWidget> FFocusBeforeFullScreen; // the frame's control that had the keyboard
  bool FPreviewOnSecondMonitor = false;
  QPointer<TFullPreviewOn2ndMonitor> FSecondMonitorPreview;
  bool FFastResizeBusy = false;
};
