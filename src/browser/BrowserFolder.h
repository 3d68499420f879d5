#pragma once
// The browser as the other windows see it: the open folder and its list, the selection, the
// tags, the busy state that pauses the browser's background work, the refresh after a window
// wrote into the folder, and the file commands a tool window borrows. The main frame provides
// it today. GUI thread only.

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;
class TFileListView;
class TShellLister;

class TBrowserFolder {
public:
  virtual ~TBrowserFolder() = default;

  // ---- The open folder and its list.
  // The open folder with "/", "*" for the Computer folder.
  virtual QString GetCurrentFolder() const = 0;
  // Upper-case extensions with dot that the list shows, in filter order.
  virtual QStringList GetExtensionFilter() const = 0;
  virtual int GetFolderCount() const = 0;
  virtual int GetFileCount() const = 0;
  // The browser's file list, and the list in view (the full-screen strip's while full screen
  // shows it).
  virtual TFileListView *GetListView() const = 0;
  virtual TFileListView *GetActiveListView() const = 0;
  // The selected files of the active list in list order; with none, the shown file when
  // OrShownFile and it exists.
  virtual QStringList LauncherSelection(bool OrShownFile) const = 0;
  virtual bool IsItemTagged(int Index) const = 0;
  virtual void ToggleTagAt(int Index) = 0;
  // A file name is being edited in the list or the folder tree.
  virtual bool NameBeingEdited() const = 0;

  // ---- Busy state and refresh.
  virtual void SetBusy(bool Busy) = 0;
  virtual void SetControlsEnabled(bool Enabled) = 0;
  // The refresh after the program's own file operations (RefreshTree: the tree's nodes too).
  virtual void RefreshCurrentFolder(bool RefreshTree = false) = 0;
  // Marks the open folder for a rescan (the caller wrote into it).
  virtual void MarkQuietRescan() = 0;
  // Opens Folder and focuses the list shortly after the caller's window closed.
  virtual void OpenFolderAfterClose(const QString &Folder) = 0;

  // ---- Saving targets and file commands.
  // The folder of the last Save As outside the browser folder.
  virtual QString GetLastSaveFolder() const = 0;
  virtual void SetLastSaveFolder(const QString &Folder) = 0;
  // The copy/move dialog for Count entries (Mode 0 copy, 1 move): the chosen folder with "/",
  // empty when cancelled.
  virtual QString ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count) = 0;
  // The lossless tool (empty: jpegtran on PATH) and the lossless crop of a displayed rectangle of
  // Source into Target; false, Target untouched, when the tool failed.
  virtual QString GetLosslessTool() const = 0;
  virtual bool LosslessCropJPEG(const QString &Source, const QString &Target, bool ShowBusy, bool KeepDate,
                                double PaperHeight, double PaperWidth, int Orientation, int DisplayedHeight,
                                int DisplayedWidth, int Left, int Top, int Right, int Bottom) = 0;
};

// Runs Collect with the browser's controls held (disabled), and gives them back after it, also
// when it throws; Collect's result.
inline bool WhileBrowserHeld(TBrowserFolder &Browser, const std::function<bool()> &Collect) {
  struct THold {
    TBrowserFolder &B;
    ~THold() { B.SetControlsEnabled(true); }
  };
  Browser.SetControlsEnabled(false);
  const THold Hold{Browser};
  return Collect();
}
