#pragma once
// The form's shared controls and objects: built by TMainFrame's form code, driven by the rooms
// (FrameRooms.h).
// A control that one room alone builds and drives belongs to that room instead.

#include <QIcon>
#include <QImage>
#include <QList>

#include "controls/ImgView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QSplitter;
class QToolButton;
class QWidget;
class TFileListView;
class TMessager;
class TMyFolderListComboBox;
class TMyStringCollection99;
class TPreviewSwitch;
class TShellFolderTree;
class TTimer;

struct TFrameWidgets {
  TImgView Img;    // the shown still image, its parameters and undo history
  TImgView NavImg; // the navigator's view (linked by the navigator panel)
  TShellFolderTree *DirTree = nullptr;
  TFileListView *ListView = nullptr;
  TMyFolderListComboBox *HistroyList = nullptr;
  QSplitter *VSpliter = nullptr; // left panel | list panel
  QSplitter *HSpliter = nullptr; // tree above the preview
  QWidget *LeftPanel = nullptr, *ShellPanel = nullptr, *ImageMainPanel = nullptr, *ImageMainPanel1 = nullptr;
  QWidget *ImagePanel = nullptr, *ImageControlPanel = nullptr, *ShellControl = nullptr;
  QWidget *HistroyListPanel = nullptr, *StatusBar = nullptr;
  TPreviewSwitch *PreviewSwitch = nullptr;
  QLabel *NoItemsMessage = nullptr, *RetrieveingInfoMessage = nullptr;
  QLabel *FileNumberPanel = nullptr, *SelectedNumberPanel = nullptr, *TaggedNumberPanel = nullptr,
         *FolderNumberPanel = nullptr;
  QProgressBar *ThumbPBar = nullptr;
  QComboBox *SortByList = nullptr, *BrowserContentList = nullptr, *ZoomCombo = nullptr;
  // Viewer tool bar.
  QToolButton *BntTree = nullptr; // down in the browser layout
  QToolButton *BntDownload = nullptr, *BntOpen = nullptr, *BntSaveAs = nullptr, *BntPlayPrev = nullptr,
              *BntPlayNext = nullptr, *BntZoomIn = nullptr, *BntZoomOut = nullptr, *BntResize = nullptr,
              *BntCrop = nullptr, *BntTextBoard = nullptr, *Bnt_90 = nullptr, *Bnt90 = nullptr,
              *BntCompareImage = nullptr, *BntSlideShow = nullptr, *BntScreen = nullptr, *BntEmail = nullptr,
              *BntImagePrint = nullptr, *BntSettings = nullptr, *BntFullScreen2 = nullptr,
              *BntImageExit = nullptr;
  // List tool panel.
  QToolButton *BntTag = nullptr, *BntFolderPrev = nullptr, *BntFolderNext = nullptr, *ParentButton2 = nullptr,
              *BntRefreshFolder = nullptr, *BntFavorite = nullptr, *NewFolderButton = nullptr,
              *BntCopyTo = nullptr, *BntMoveTo = nullptr, *BntDelete = nullptr, *TumbnailsButton = nullptr,
              *DetailsButton = nullptr, *IconListButton = nullptr, *BntDeleteCS = nullptr,
              *BntClearHistory = nullptr;
  QCheckBox *chkSmooth = nullptr;
  static constexpr int FolderIconIndex = 26;
  QList<QIcon> MenuImageList; // the folder icon at FolderIconIndex
  QMenu *EditWith1 = nullptr;
  QMenu *FavoritePopupMenu = nullptr;
  QMenu *TreePopupMenu = nullptr;
  QAction *Context_OpeninWindowsExplorer = nullptr;
  QAction *TreeRefresh1 = nullptr, *RootHere1 = nullptr, *RootAtDesktop1 = nullptr, *NewSubFolder1 = nullptr,
          *Rename1 = nullptr, *AddtoFavorites2 = nullptr, *OpeninWindowsExplorer2 = nullptr,
          *Copytofolder2 = nullptr, *MovetoFolder2 = nullptr, *DownloadPhotosHere2 = nullptr,
          *FolderTreeDelete = nullptr, *FolderProperties1 = nullptr, *FolderTreeCopy1 = nullptr,
          *FolderTreeCut1 = nullptr, *FolderTreePaste1 = nullptr;
  TMessager *Messager = nullptr;
  TMyStringCollection99 *MyStringCollection = nullptr;
  TMyStringCollection99 *MyStringCollection2 = nullptr;
  TTimer *GoFullScreenTimer = nullptr;
  TTimer *FolderChangedTimer = nullptr, *DirTreeSynchronizeTimer = nullptr, *ListViewFocusTimer = nullptr,
         *SmartRefreshTimer = nullptr;
  QImage FIconStrip; // the tool-bar icon strip
};
