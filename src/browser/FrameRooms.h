#pragma once
// The rooms of the browser-and-viewer frame. Each room owns its state and reaches the others
// through this hub; TMainFrame (the form) builds the rooms, fills the hub and wires their signals.
// GUI thread only.
//
//   TThumbCacheLink   thumbnail database, its thread and the decoded pictures near the screen
//   TListTags         tags of the open folder and the tag box
//   TFolderList       folder scan, sort, cells and item texts, refresh
//   TCustomOrderRoom  custom order and drops onto the list
//   TListInput        keys and mouse of the list and the tree, slow-click rename, housekeeping
//   TFolderNav        folder tree, navigation, history, favourites, folder monitor
//   TFileCommands     copy, move, delete, rename, drag and drop, lossless transforms, timestamps
//   TEditing          undo, selection, clipboard, quick operations, saving, tool windows
//   TToolLaunchers    tool launchers, wallpaper files, the slideshow runner
//   TInfoPanel        information panel, EXIF grid, overlays, comment, placemark
//   TViewer           the shown image: stages, loading, zoom, moving through the list, RAW, video
//   TViewerInput      viewer keys and mouse, magnifier, navigator
//   TFullScreenRoom   full-screen window and strip, second monitor, start files

#include "browser/FrameForm.h"

class TAppServices;
class TMainFrame;
class TFrameForm;
struct TFrameWidgets;
class TThumbCacheLink;
class TListTags;
class TFolderList;
class TCustomOrderRoom;
class TListInput;
class TFolderNav;
class TFileCommands;
class TEditing;
class TToolLaunchers;
class TInfoPanel;
class TViewer;
class TViewerInput;
class TFullScreenRoom;

class TFrameRooms {
public:
  TFrameRooms(TFrameForm &Form, TAppServices &App, TFrameWidgets &Widgets)
      : FForm(Form), FApp(App), FWidgets(Widgets) {}
  TFrameRooms(const TFrameRooms &) = delete;
  TFrameRooms &operator=(const TFrameRooms &) = delete;

  TAppServices &App() const { return FApp; }
  TFrameWidgets &W() const { return FWidgets; }
  TFrameForm &Form() const { return FForm; }

  TThumbCacheLink &ThumbLink() const { return *FThumbLink; }
  TListTags &Tags() const { return *FTags; }
  TFolderList &List() const { return *FList; }
  TCustomOrderRoom &Order() const { return *FOrder; }
  TListInput &ListInput() const { return *FListInput; }
  TFolderNav &Nav() const { return *FNav; }
  TFileCommands &Files() const { return *FFiles; }
  TEditing &Editing() const { return *FEditing; }
  TToolLaunchers &Tools() const { return *FTools; }
  TInfoPanel &Info() const { return *FInfo; }
  TViewer &View() const { return *FView; }
  TViewerInput &ViewInput() const { return *FViewInput; }
  TFullScreenRoom &Full() const { return *FFull; }

private:
  friend class TMainFrame; // fills the room pointers as it builds them
  TFrameForm &FForm;
  TAppServices &FApp;
  TFrameWidgets &FWidgets;
  TThumbCacheLink *FThumbLink = nullptr;
  TListTags *FTags = nullptr;
  TFolderList *FList = nullptr;
  TCustomOrderRoom *FOrder = nullptr;
  TListInput *FListInput = nullptr;
  TFolderNav *FNav = nullptr;
  TFileCommands *FFiles = nullptr;
  TEditing *FEditing = nullptr;
  TToolLaunchers *FTools = nullptr;
  TInfoPanel *FInfo = nullptr;
  TViewer *FView = nullptr;
  TViewerInput *FViewInput = nullptr;
  TFullScreenRoom *FFull = nullptr;
};
