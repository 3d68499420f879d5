#pragma once
// What the rooms ask of the form itself: whether it is ready, its busy state and the pauses of the
// background work, the preview's roll state, the shared progress dialog and the layout button.
// TMainFrame implements it; a room reaches it as R.Form().

#include <atomic>
#include <cstdint>

#include <QHash>
#include <QString>

class QMenu;
class QObject;
class QPoint;
class QProgressDialog;
class QWidget;
class TFileListView;
class TMainWin;
class TTimer;

class TFrameForm {
public:
  // The main window is shown and the frame's controls are built.
  virtual bool MainWinReady() const = 0;
  virtual bool ControlsAreEnabled() const = 0;
  virtual bool ImageBusy() const = 0;
  // Set while a file operation rewrites the shown image (the image guard holds it).
  virtual std::atomic<bool> &ImageBusyFlag() = 0;
  virtual void SetControlsEnabled(bool Enabled) = 0;
  // The flag alone, the widgets left as they are (a new folder monitor takes notices again).
  virtual void MarkControlsEnabled() = 0;
  virtual void SetBusy(bool Busy) = 0;
  virtual void SuspendPreload(bool Suspend) = 0;
  // The pause sequence (StopMonitor: the operation writes into the open folder) and the resume
  // sequence (RestartMonitor where it was stopped; ResumeDelay for the delayed updates).
  virtual void PauseBackgroundWork(bool StopMonitor) = 0;
  virtual void ResumeBackgroundWork(bool RestartMonitor, int ResumeDelay) = 0;
  virtual void PauseForTreeDrop() = 0;
  virtual void ResumeAfterTreeDrop() = 0;
  // The preview unrolled (Refresh: its picture drawn again).
  virtual void EnsurePreviewShown(bool Refresh) = 0;
  virtual void FinishPendingLoad(bool FinishProgressive) = 0;
  virtual void UpdateImageControlsEnabled() = 0;
  virtual void ReloadShownImage(bool ForceFull, bool LayoutChange) = 0;
  // The tree button: shows or hides the folder tree.
  virtual void BntTreeClick(QObject *Sender) = 0;
  // The progress dialog the file operations share, made anew with Caption and Label.
  virtual void InitProgressDialog(const QString &Caption, const QString &Label) = 0;
  virtual QProgressDialog *SharedProgressDialog() const = 0;
  // The list's exact name -> row index, kept while thumbnail work runs.
  virtual QHash<QString, int> &ItemIndex() = 0;
  virtual bool IsBusy() const = 0;
  // A rescan of the open folder runs (the thumbnail thread reconciles quietly).
  virtual bool IsRescanning() const = 0;
  virtual void SetRescanning(bool On) = 0;
  // The information panel's delayed refresh (built by the viewer).
  virtual TTimer *ExifTableTimer() const = 0;
  virtual void SetExifTableTimer(TTimer *Timer) = 0;
  // The form as a widget: the parent of its dialogs and windows.
  virtual QWidget &FormWidget() = 0;
  // Reads of the next file stop (a file operation is about to change the folder).
  virtual void SetNoPreload(bool On) = 0;
  // The viewer's controls take input (off while the browser's controls are disabled).
  virtual bool ViewerControlsEnabled() const = 0;
  // A modal form of the frame is shown.
  virtual bool ModalShown() const = 0;
  // The download button: the card download window.
  virtual void BntDownloadClick() = 0;
  // Settings > External Programs, over the form.
  virtual void Context_AddRemoveProgramsClick() = 0;

  // The layout shown: the browser, the windowed viewer, full screen.
  virtual bool IsBrowserView() const = 0;
  virtual bool IsWindowedViewer() const = 0;
  virtual bool IsFullScreen() const = 0;
  // The preview is rolled up (its picture is not drawn).
  virtual bool PreviewIsMinimized() const = 0;
  // The list the user works in: the full-screen strip while full screen is up, else the list.
  virtual TFileListView *GetActiveListView() const = 0;
  virtual TMainWin *OwnerWindow() const = 0;
  // The frame's message texts by number.
  virtual QString Msg(int Number) const = 0;
  // Form shown modal over the frame (background work paused); its result.
  virtual int ShowModalForm(QWidget *Form) = 0;
  virtual void LoadCursors() = 0;
  // A pop-up menu item runs the main menu's item of the same name.
  virtual void PopupMenuToViewerClick(QObject *Item) = 0;
  // Menu popped up at Global (tests catch it through the frame's runner).
  virtual void PopupMenu(QMenu *Menu, const QPoint &Global) = 0;
  // The frame was placed in the main window / has finished starting.
  virtual bool Placed() const = 0;
  virtual bool Initialized() const = 0;
  // Pictures are shown at once, without the preview's delay (set while a batch window runs).
  virtual bool ImmediateDisplay() const = 0;
  virtual void SetImmediateDisplay(bool On) = 0;

  // The steady tick count in ms.
  static int64_t TickCount();
  // A stopped timer, named (its interval is set when it is armed).
  static TTimer *NewTimer(QObject *Owner, const char *Name);

protected:
  ~TFrameForm() = default;
};
