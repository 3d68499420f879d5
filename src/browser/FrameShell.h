#pragma once
// The frame as the main window sees it: its start, its settings written back, the skin and
// language applied, and the commands the main menu hands it. TMainFrame implements it.

class QObject;
class TBrowserFolder;
class TFrameRooms;
class TFrameWidgets;
class TProgramSettings;
class TViewerDocument;

class TFrameShell {
public:
  // Deleting the shell deletes the frame.
  virtual ~TFrameShell() = default;

  virtual TFrameRooms &Rooms() const = 0;
  virtual TFrameWidgets &W() = 0;
  virtual TViewerDocument &Viewer() = 0;
  virtual TBrowserFolder &Browser() = 0;
  virtual TProgramSettings &Settings() const = 0;

  // Start: the frame's own state, then the saved panel sizes; Placed once it is in the window.
  virtual void Initialize() = 0;
  virtual void RestorePanelSizes() = 0;
  virtual void SetPlaced() = 0;
  // The windowed viewer was opened from the browser (Esc goes back to it).
  virtual bool OpenedFromBrowser() const = 0;
  virtual void SetOpenedFromBrowser(bool On) = 0;
  // Shut-down: the frame's settings into the settings record, then its resources released.
  virtual void SaveFrameSettings() = 0;
  virtual void ReleaseResources() = 0;
  virtual bool ConfirmEscExit() = 0;

  // Skin and language.
  virtual void SetMessageButtons(int Width) = 0;
  virtual void ApplyBrowserColors() = 0;
  virtual void ApplyViewerBackground() = 0;
  virtual void LoadToolbarIcons(bool Repaint) = 0;
  virtual void SetInfoGridValueWidth(int Width) = 0;
  virtual void ToggleSkinnedBorder() = 0;
  // The list's names shown or hidden as the settings say.
  virtual void ApplyShowFileNames() = 0;

  // Main-menu commands the frame itself carries out.
  virtual void SplitMultipageFile() = 0;
  virtual void CaptureForegroundWIndowMenuClick() = 0;
  virtual void CaptureAwindowOrObjectMenuClick() = 0;
  virtual void CaptureRectangleMenuClick() = 0;
  virtual void CaptureFreeHandMenuClick() = 0;
  virtual void CapturetheEntireScreenMenuClick() = 0;
};
