#pragma once
// Which command is enabled in which state: one table of rules over a snapshot of the program's
// state. The main menu, the viewer's tool bar, the pop-up menus of the viewer, the file list
// and the folder tree, and the full-screen function bar read it whenever they open or the state
// changes; a command the table does not name is always enabled. GUI thread.

#include <QString>
#include <QStringList>

class QObject;
class TFrameRooms;

// Where a command sits: one name may follow other rules elsewhere (the viewer's pop-up copies
// main-menu items under their names).
enum class TCommandPlace {
  MainMenu,
  ViewerToolbar,
  ImagePopup,
  SelectionPopup,
  FilePopup,
  FolderPopup,
  TreePopup,
  FullScreenBar
};

struct TCommandState {
  bool BrowserLayout = true; // the browser with its preview (not full screen)
  bool FullScreen = false;
  bool ImageShown = false;    // the view holds an image at least 2 pixels wide or high
  bool ImageEditable = false; // a still image of at least 2 x 2 pixels
  bool StillImage = false;    // the viewer holds a still image (no animation, no video)
  bool PreviewRolledUp = false; // the browser's preview is rolled up (its file is not read)
  bool FileNamed = false;     // the viewer names a file
  bool FileShown = false;     // ... and it exists
  bool JpegFile = false;      // the shown file is a JPEG file that exists
  bool JpegType = false;      // the shown file's type is JPEG
  bool JpegImage = false;     // the view's image was read as JPEG
  int SelectedFiles = 0, SelectedFolders = 0; // in the active list
  bool ListFiles = false;     // the active list holds a file
  bool ClipboardImage = false, ClipboardFiles = false;
  bool PanMode = true;        // the viewer's mouse pans (no select mode)
  bool ViewSelection = false; // the viewer has a selection
  int UndoCount = 0, RedoCount = 0;
  bool LosslessTool = false;  // the lossless JPEG tool can run
  bool Tagging = false;       // EnableImageTagging
  bool FolderOpen = false;    // the open folder exists
  bool ListNamesShown = true; // the list shows its items' names (they can be renamed in place)
  // The folder tree's pop-up: the folder under the click.
  bool TreeNode = false, TreeFolder = false, TreeDriveRoot = false, TreeFirstNode = false,
       TreeAtDesktop = true;
};

// The frame's state now (the tree fields stay at their defaults; the clipboard is read only when
// asked, as a menu opens).
TCommandState CommandStateOf(const TFrameRooms &Rooms, bool ReadClipboard = true);

// Known: whether the table names the command at Place (unnamed commands are enabled).
bool CommandEnabled(TCommandPlace Place, const QString &Name, const TCommandState &State,
                    bool *Known = nullptr);

// The main menu's commands on the shown picture, which follow it as it changes (their keys work
// without the menu being opened).
QStringList PictureCommands();

// Every action and widget named in the table for Place, among Root, its children and the
// actions it shows (a menu's), gets its enabled state; items copied from another menu (property
// "Copied") keep theirs.
void ApplyCommandRules(TCommandPlace Place, QObject *Root, const TCommandState &State);
