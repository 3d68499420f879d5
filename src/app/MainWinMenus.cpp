// The main menu: the item tree with captions, short-cuts, tags and initial states, and the
// binding of each item to its handler.

#include "MainWin.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/CommandRules.h"

namespace {

using THandler = void (TMainWin::*)(QObject *Sender);

// The values of Qt's modifier flags as plain integers, so that a table row can combine them with a
// Qt::Key in one int. They lie above KeyMask, which lets ShortCutsOf separate the two parts again.
constexpr int Ctrl = 0x04000000, Shift = 0x02000000, Alt = 0x08000000;
// Lies within KeyMask, so modifiers can be added to it: Ctrl | EnterKey is 0x04fffffe. It must
// pass through ShortCutsOf, which replaces it with two real keys, and must not be given to a
// QKeySequence directly.
constexpr int EnterKey = 0x00fffffe; // Return and the keypad's Enter (no Qt key has this code)
// The low 25 bits, which hold the key code. Bit 24 has to be included because Qt's special keys,
// such as Return and the function keys, have it set; the next bit up is already Shift.
constexpr int KeyMask = 0x01ffffff;
// Bits for Flags. A plain command has 0. Separators have no bit of their own, since BuildMenus
// knows them by their caption.
enum : int { fSub = 1, fCheck = 2 };

// One row of the menu table. Rows are built from top to bottom, so their order is the order on
// screen, and the row of a submenu must come before the rows that name it as Parent.
struct TMenuDef {
  const char *Parent; // nullptr: a menu of the bar
  // The key under which the row is found later: in FMenuItems, in FSubMenus for submenus, as the
  // object name, and in RunMenuHandler. It has to be unique, because a second row with the same
  // name would replace the first in the maps. Separators are named too, which is how
  // ApplyMenuState can hide N27.
  const char *Name;
  // Read as UTF-8, unlike Name, because some language captions hold letters such as ç and ñ.
  const char *Caption; // "-": a separator
  // 0 for no short-cut, otherwise a Qt::Key or EnterKey, combined with modifiers where needed. Two
  // enabled items with the same key block each other, so a key used twice needs handling like that
  // of Ctrl+C and Ctrl+V in SetHeldShortCuts.
  int Key;
  // Stored as the action's "Tag" property, so that rows sharing one handler can be told apart. The
  // colour rows carry 256 down to 2, the magnifier rows 1 to 18, and the two "Best Fit" rows both
  // carry 12. Changing a tag changes what the shared handler receives.
  int Tag;
  // fSub makes the row a menu that other rows can name as Parent; fCheck makes it an item with a
  // tick. BuildMenus looks at fCheck only for rows without fSub.
  int Flags;
  // For an item it runs when the item is triggered. The Sender differs: a submenu's handler gets
  // the QMenu, an item's handler gets the QAction. EditWith1Click, for one, casts its Sender to
  // QMenu and does nothing if that fails. Null where nothing is to run.
  THandler Handler; // for a submenu: runs when it opens
};

// Shortens the handler column to the bare method name. It is undefined again after the table, so
// that such a short name does not reach later code.
#define H(N) &TMainWin::N

// clang-format off
const TMenuDef MenuDefs[] = {
  {nullptr, "FileMenu", "File", 0, 0, fSub, nullptr},
  {"FileMenu", "NewFile1", "New", Ctrl | Qt::Key_N, 0, 0, H(NewFile1Click)},
  {"FileMenu", "OpenFile1", "Open", Ctrl | Qt::Key_O, 0, 0, H(OpenFile1Click)},
  {"FileMenu", "SaveAs1", "Save As ...", Ctrl | Qt::Key_S, 0, 0, H(SaveAs1Click)},
  {"FileMenu", "Reload1", "Reload", Shift | Qt::Key_R, 0, 0, H(Reload1Click)},
  {"FileMenu", "N3", "-", 0, 0, 0, nullptr},
  {"FileMenu", "Email1", "Email", Qt::Key_F6, 0, 0, H(Email1Click)},
  {"FileMenu", "Print1", "Print", Ctrl | Qt::Key_P, 0, 0, H(Print1Click)},
  {"FileMenu", "N4", "-", 0, 0, 0, nullptr},
  {"FileMenu", "DownloadfrmMemoryCard1", "Download Photos", 0, 0, 0, H(DownloadfrmMemoryCard1Click)},
  {"FileMenu", "Acquire1", "Scan Board", 0, 0, 0, H(Acquire1Click)},
  {"FileMenu", "ScreenCapture1", "Screen Capture", 0, 0, fSub, nullptr},
  {"ScreenCapture1", "CaptureForegroundWIndowMenu", "Capture Foreground Window", 0, 0, 0, H(CaptureForegroundWIndowMenuClick)},
  {"ScreenCapture1", "CaptureAwindowOrObjectMenu", "Capture Window / Object", 0, 0, 0, H(CaptureAwindowOrObjectMenuClick)},
  {"ScreenCapture1", "CaptureRectangleMenu", "Capture Rectangle Region", 0, 0, 0, H(CaptureRectangleMenuClick)},
  {"ScreenCapture1", "CaptureFreeHandMenu", "Capture Freehand Region", 0, 0, 0, H(CaptureFreeHandMenuClick)},
  {"ScreenCapture1", "CapturetheEntireScreenMenu", "Capture Full Screen", 0, 0, 0, H(CapturetheEntireScreenMenuClick)},
  {"ScreenCapture1", "N6", "-", 0, 0, 0, nullptr},
  {"ScreenCapture1", "PopupMenuToViewer", "To Image Viewer", 0, 1, fCheck, H(PopupMenuToViewerClick)},
  {"ScreenCapture1", "PopupMenuToClipboard", "To Clipboard", 0, 2, fCheck, H(PopupMenuToViewerClick)},
  {"ScreenCapture1", "PopupMenuToFile", "To File", 0, 3, fCheck, H(PopupMenuToViewerClick)},
  {"FileMenu", "N5", "-", 0, 0, 0, nullptr},
  {"FileMenu", "d1", "Exit", 0, 0, 0, H(d1Click)},

  {nullptr, "Edit1", "Edit", 0, 0, fSub, nullptr},
  {"Edit1", "Undo1", "Undo", Ctrl | Qt::Key_Z, 0, 0, H(Undo1Click)},
  {"Edit1", "Redo1", "Redo", Ctrl | Qt::Key_Y, 0, 0, H(Redo1Click)},
  {"Edit1", "N7", "-", 0, 0, 0, nullptr},
  {"Edit1", "EditWith1", "Edit with External Program", 0, 0, fSub, H(EditWith1Click)},
  {"EditWith1", "N2", "-", 0, 0, 0, nullptr},
  {"EditWith1", "AddRemovePrograms1", "Add/Remove Programs", 0, 0, 0, H(AddRemovePrograms1Click)},
  {"Edit1", "Select1", "Select", 0, 0, fSub, nullptr},
  {"Select1", "DragMode1", "Normal Mode", 0, 0, fCheck, H(DragMode1Click)},
  {"Select1", "SelectRectangle1", "Rectangle Select Mode", 0, 0, fCheck, H(SelectRectangle1Click)},
  {"Select1", "SelectCircleMode1", "Circle Select Mode", 0, 0, fCheck, H(SelectCircleMode1Click)},
  {"Select1", "SelectFreehand1", "Freehand Select Mode", 0, 0, fCheck, H(SelectFreehand1Click)},
  {"Select1", "N13", "-", 0, 0, 0, nullptr},
  {"Select1", "All1", "All", Ctrl | Qt::Key_A, 0, 0, H(All1Click)},
  {"Select1", "None1", "None", Ctrl | Qt::Key_D, 0, 0, H(None1Click)},
  {"Select1", "InvertSelection1", "Invert Selection", Ctrl | Shift | Qt::Key_I, 0, 0, H(InvertSelection1Click)},
  {"Select1", "ZoomtoWindow1", "Zoom Selection", 0, 0, 0, H(ZoomtoWindow1Click)},
  {"Select1", "N14", "-", 0, 0, 0, nullptr},
  {"Select1", "Copy2", "Copy", Ctrl | Qt::Key_C, 0, 0, H(Copy2Click)},
  {"Select1", "Cut1", "Cut", Ctrl | Qt::Key_X, 0, 0, H(Cut1Click)},
  {"Select1", "Paste2", "Paste", Ctrl | Qt::Key_V, 0, 0, H(Paste2Click)},
  {"Select1", "Crop1", "Crop", 0, 0, 0, H(Crop1Click)},
  {"Select1", "Delete1", "Delete", Qt::Key_Delete, 0, 0, H(Delete1Click)},
  {"Select1", "N15", "-", 0, 0, 0, nullptr},
  {"Select1", "SavetoFile1", "Save Selection As...", 0, 0, 0, H(SavetoFile1Click)},
  {"Select1", "SaveSelectionusingJPEGLosslessCrop1", "Save Selection using JPEG Lossless Operation", 0, 0, 0, H(SaveSelectionusingJPEGLosslessCrop1Click)},
  {"Edit1", "N8", "-", 0, 0, 0, nullptr},
  {"Edit1", "Copy1", "Copy Image", Ctrl | Qt::Key_C, 0, 0, H(Copy1Click)},
  {"Edit1", "Paste1", "Paste Image", Ctrl | Qt::Key_V, 0, 0, H(Paste1Click)},
  {"Edit1", "N9", "-", 0, 0, 0, nullptr},
  {"Edit1", "Rotate2", "Rotate", 0, 0, fSub, nullptr},
  {"Rotate2", "RotateLeft1", "Rotate Left", Qt::Key_L, 0, 0, H(RotateLeft1Click)},
  {"Rotate2", "RotateRight1", "Rotate Right", Qt::Key_R, 0, 0, H(RotateRight1Click)},
  {"Rotate2", "FlipHorizontal1", "Flip Horizontally", Qt::Key_H, 0, 0, H(FlipHorizontal1Click)},
  {"Rotate2", "FlipVertical1", "Flip Vertically", Qt::Key_V, 0, 0, H(FlipVertical1Click)},
  {"Rotate2", "Rotate1", "Rotate by any Degree", Alt | Qt::Key_R, 0, 0, H(Rotate1Click)},
  {"Edit1", "ResizeResample1", "Resize / Resample", Ctrl | Qt::Key_R, 0, 0, H(ResizeResample1Click)},
  {"Edit1", "CanvasSize1", "Canvas Size", Ctrl | Qt::Key_K, 0, 0, H(CanvasSize1Click)},
  {"Edit1", "CropSelectingBoard1", "Crop Board", Qt::Key_X, 0, 0, H(CropSelectingBoard1Click)},
  {"Edit1", "TextBoard1", "Draw Board", Qt::Key_D, 0, 0, H(TextBoard1Click)},
  {"Edit1", "SetDPI1", "Set DPI", 0, 0, 0, H(SetDPI1Click)},
  {"Edit1", "N10", "-", 0, 0, 0, nullptr},
  {"Edit1", "EnhanceColor1", "Enhance Colors", Ctrl | Qt::Key_E, 0, 0, H(EnhanceColor1Click)},
  {"Edit1", "SharpenBlur1", "Sharpen / Blur", Ctrl | Qt::Key_L, 0, 0, H(SharpenBlur1Click)},
  {"Edit1", "ReduceColors1", "Reduce Colors", 0, 0, fSub, nullptr},
  {"ReduceColors1", "N256Colors8bit1", "256 Colors (8bit)", Ctrl | Shift | Qt::Key_8, 256, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N128Colors7bit1", "128 Colors (7bit)", Ctrl | Shift | Qt::Key_7, 128, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N64Colors6bit1", "64 Colors (6bit)", Ctrl | Shift | Qt::Key_6, 64, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N32Colors5bit1", "32 Colors (5bit)", Ctrl | Shift | Qt::Key_5, 32, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N16Colors4bit1", "16 Colors (4bit)", Ctrl | Shift | Qt::Key_4, 16, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N8Colors3bit1", "8 Colors (3bit)", Ctrl | Shift | Qt::Key_3, 8, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N4Colors2bit1", "4 Colors (2bit)", Ctrl | Shift | Qt::Key_2, 4, 0, H(N256Colors8bit1Click)},
  {"ReduceColors1", "N2Color21bit1", "2 Colors (1bit)", Ctrl | Shift | Qt::Key_1, 2, 0, H(N256Colors8bit1Click)},
  {"Edit1", "CountColors1", "Count Colors", Ctrl | Shift | Qt::Key_T, 0, 0, H(CountColors1Click)},
  {"Edit1", "GrayScale1", "Grayscale", 0, 0, 0, H(GrayScale1Click)},
  {"Edit1", "Sepia1", "Sepia", 0, 0, 0, H(Sepia1Click)},
  {"Edit1", "Negative1", "Negative", Ctrl | Qt::Key_I, 0, 0, H(Negative1Click)},
  {"Edit1", "N11", "-", 0, 0, 0, nullptr},
  {"Edit1", "BorderEffects1", "Border Effects", 0, 0, 0, H(BorderEffects1Click)},
  {"Edit1", "SoftShadow1", "Drop Shadow", 0, 0, 0, H(SoftShadow1Click)},
  {"Edit1", "Frame1", "Frame Mask", 0, 0, 0, H(Frame1Click)},
  {"Edit1", "ObscureBlur1", "Obscure (Blur)", Ctrl | Shift | Qt::Key_O, 0, 0, H(ObscureBlur1Click)},
  {"Edit1", "OtherEffects1", "Other Effects", 0, 0, fSub, nullptr},
  {"OtherEffects1", "BumpMap1", "Bump Map", 0, 0, 0, H(BumpMap1Click)},
  {"OtherEffects1", "EdgeDetect1", "Edge Detect", 0, 0, 0, H(EdgeDetect1Click)},
  {"OtherEffects1", "Lens1", "Lens", 0, 0, 0, H(Lens1Click)},
  {"OtherEffects1", "Morph1", "Morph", 0, 0, 0, H(Morph1Click)},
  {"Edit1", "RedEyeRemoval1", "Red-Eye Removal", 0, 0, 0, H(RedEyeRemoval1Click)},
  {"Edit1", "N12", "-", 0, 0, 0, nullptr},
  {"Edit1", "JPEGComment1", "JPEG Comment", Qt::Key_T, 0, 0, H(JPEGComment1Click)},

  {nullptr, "View1", "View", 0, 0, fSub, nullptr},
  {"View1", "FullScreen1", "Full Screen", EnterKey, 0, 0, H(FullScreen1Click)},
  {"View1", "ShowFolderBrowserMenu", "Windowed View", Ctrl | EnterKey, 0, 0, H(ShowFolderBrowserMenuClick)},
  {"View1", "OpenWindowsExplorer1", "Open Containing Folder", Qt::Key_W, 0, 0, H(OpenWindowsExplorer1Click)},
  {"View1", "N16", "-", 0, 0, 0, nullptr},
  {"View1", "Slideshow1", "Slide Show", Qt::Key_S, 0, 0, H(Slideshow1Click)},
  {"View1", "Histogram1", "Histogram", Ctrl | Qt::Key_H, 0, 0, H(Histogram1Click)},
  {"View1", "ImageProperties1", "Image Properties (EXIF ...)", Qt::Key_I, 0, fCheck, H(ImageProperties1Click)},
  {"View1", "FileProperties1", "File Properties", 0, 0, 0, H(FileProperties1Click)},
  {"View1", "N17", "-", 0, 0, 0, nullptr},
  {"View1", "BrowserView1", "Browser Style", 0, 0, fSub, nullptr},
  {"BrowserView1", "Folder_IconView", "Small Icon View", 0, 0, fCheck, H(Folder_IconViewClick)},
  {"BrowserView1", "Folder_ReportView", "Report View", 0, 0, fCheck, H(Folder_ReportViewClick)},
  {"BrowserView1", "Folder_ThumbnailView", "Thumbnail View", 0, 0, fCheck, H(Folder_ThumbnailViewClick)},
  {"View1", "MenuPreview", "Preview", 0, 0, fCheck, H(MenuPreviewClick)},
  {"View1", "MagnifierSettings1", "Magnifier Settings", 0, 0, fSub, H(MagnifierSettings1Click)},
  {"MagnifierSettings1", "Rectangle1", "Rectangle", 0, 1, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "RoundRectangle1", "Round Rectangle", 0, 2, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "Round1", "Round", 0, 3, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N19", "-", 0, 0, 0, nullptr},
  {"MagnifierSettings1", "N101Original1", "1.0 : 1 (Original)", 0, 4, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N1511", "1.5 : 1", 0, 5, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N2011", "2.0 : 1", 0, 6, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N2511", "2.5 : 1", 0, 7, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N3011", "3.0 : 1", 0, 8, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N20", "-", 0, 0, 0, nullptr},
  {"MagnifierSettings1", "N100x1001", "100 x 100", 0, 9, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N150x1501", "150 x 150", 0, 10, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N200x2001", "200 x 200", 0, 11, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N300x3001", "300 x 300", 0, 12, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N400x4001", "400 x 400", 0, 13, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N500x5001", "500 x 500", 0, 14, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N550x5501", "550 x 550", 0, 15, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N600x6001", "600 x 600", 0, 16, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "N650x6501", "650 x 650", 0, 17, fCheck, H(Rectangle1Click)},
  {"MagnifierSettings1", "Full1", "Full", 0, 18, fCheck, H(Rectangle1Click)},
  {"View1", "Zoom1", "Zoom", 0, 0, fSub, nullptr},
  {"Zoom1", "ActualSize1", "Actual Size", Qt::Key_A, 11, 0, H(ActualSize1Click)},
  {"Zoom1", "BestFit1", "Best Fit", Qt::Key_B, 12, 0, H(ActualSize1Click)},
  {"Zoom1", "N21", "-", 0, 0, 0, nullptr},
  {"Zoom1", "N1001", "100%", Qt::Key_1, 1, 0, H(ActualSize1Click)},
  {"Zoom1", "N2001", "200%", Qt::Key_2, 2, 0, H(ActualSize1Click)},
  {"Zoom1", "N3001", "300%", Qt::Key_3, 3, 0, H(ActualSize1Click)},
  {"Zoom1", "N4001", "400%", Qt::Key_4, 4, 0, H(ActualSize1Click)},
  {"Zoom1", "N5001", "500%", Qt::Key_5, 5, 0, H(ActualSize1Click)},
  {"Zoom1", "N6001", "600%", Qt::Key_6, 6, 0, H(ActualSize1Click)},
  {"Zoom1", "N7001", "700%", Qt::Key_7, 7, 0, H(ActualSize1Click)},
  {"Zoom1", "N8001", "800%", Qt::Key_8, 8, 0, H(ActualSize1Click)},
  {"Zoom1", "N9001", "900%", Qt::Key_9, 9, 0, H(ActualSize1Click)},
  {"Zoom1", "N10001", "Best Fit", Qt::Key_0, 12, 0, H(ActualSize1Click)},
  {"Zoom1", "N22", "-", 0, 0, 0, nullptr},
  {"Zoom1", "ZoomIn1", "Zoom In", 0, 13, 0, H(ActualSize1Click)},
  {"Zoom1", "ZoomOut1", "Zoom Out", 0, 14, 0, H(ActualSize1Click)},
  {"View1", "N18", "-", 0, 0, 0, nullptr},
  {"View1", "Refresh1", "Refresh", Qt::Key_F5, 0, 0, H(Refresh1Click)},
  {"View1", "ShuffleImages1", "Shuffle Images", Qt::Key_F7, 0, 0, H(ShuffleImages1Click)},

  {nullptr, "Tag1", "Tag", 0, 0, fSub, nullptr},
  {"Tag1", "AllowImageTagging1", "Allow File Tagging", 0, 0, fCheck, H(AllowImageTagging1Click)},
  {"Tag1", "N23", "-", 0, 0, 0, nullptr},
  {"Tag1", "TagUntag1", "Tag / Untag", Qt::Key_Backslash, 0, 0, H(TagUntag1Click)},
  {"Tag1", "TagNone1", "Untag All", Ctrl | Shift | Qt::Key_Backslash, 0, 0, H(TagNone1Click)},
  {"Tag1", "SelectTagged1", "Select Tagged Files Only", Ctrl | Qt::Key_Backslash, 0, 0, H(SelectTagged1Click)},
  {"Tag1", "SelectUntagged1", "Select Untagged Files Only", Shift | Qt::Key_Backslash, 0, 0, H(SelectUntagged1Click)},
  {"Tag1", "ShowTaggedFilesOnly1", "Show Tagged Files Only", Alt | Qt::Key_Backslash, 0, fCheck, H(ShowTaggedFilesOnly1Click)},

  {nullptr, "Favorites1", "Favorites", 0, 0, fSub, nullptr},
  {"Favorites1", "AddCurrentFoldert1", "Add Folder to Favorites", 0, 0, 0, H(AddCurrentFoldert1Click)},
  {"Favorites1", "OrganizeFavorites1", "Organize Favorites", 0, 0, 0, H(OrganizeFavorites1Click)},
  {"Favorites1", "N27", "-", 0, 0, 0, nullptr},

  {nullptr, "Create1", "Create", 0, 0, fSub, nullptr},
  {"Create1", "SlideShowBuilder1", "Slide Show Builder", Alt | Qt::Key_S, 0, 0, H(SlideShowBuilder1Click)},
  {"Create1", "ContactSheet1", "Contact Sheet Builder", Alt | Qt::Key_C, 0, 0, H(ContactSheet1Click)},
  {"Create1", "MultiPageFileBuilder1", "Multi-Page File Builder", Alt | Qt::Key_M, 0, 0, H(MultiPageFileBuilder1Click)},
  {"Create1", "SplitMultiPageTIFFFile1", "Multi-Page File Splitter", 0, 0, 0, H(SplitMultiPageTIFFFile1Click)},
  {"Create1", "PanoramaImageBuilder1", "Image Strip Builder", Alt | Qt::Key_P, 0, 0, H(PanoramaImageBuilder1Click)},

  {nullptr, "ools1", "Tools", 0, 0, fSub, nullptr},
  {"ools1", "BatchConvertSelectedImages1", "Batch Convert Selected Images", Qt::Key_F3, 0, 0, H(BatchConvertSelectedImages1Click)},
  {"ools1", "BatchRenameSelectedImages1", "Batch Rename Selected Images", Qt::Key_F4, 0, 0, H(BatchRenameSelectedImages1Click)},
  {"ools1", "MassiveImageConverterRename1", "Open Batch Convert / Rename Dialog", 0, 0, 0, H(MassiveImageConverterRename1Click)},
  {"ools1", "N24", "-", 0, 0, 0, nullptr},
  {"ools1", "ChangeTimestamp1", "Change Timestamp", 0, 0, 0, H(ChangeTimestamp1Click)},
  {"ools1", "JPEGLosslessRotate1", "JPEG Lossless Rotate", 0, 0, fSub, nullptr},
  {"JPEGLosslessRotate1", "LosslessRotateLeft1", "Rotate Left", Ctrl | Shift | Qt::Key_L, 0, 0, H(LosslessRotateLeft1Click)},
  {"JPEGLosslessRotate1", "LosslessRotateRight1", "Rotate Right", Ctrl | Shift | Qt::Key_R, 0, 0, H(LosslessRotateRight1Click)},
  {"JPEGLosslessRotate1", "FlipHorizontally1", "Flip Horizontally", Ctrl | Shift | Qt::Key_H, 0, 0, H(FlipHorizontally1Click)},
  {"JPEGLosslessRotate1", "FlipVertically1", "Flip Vertically", Ctrl | Shift | Qt::Key_V, 0, 0, H(FlipVertically1Click)},
  {"JPEGLosslessRotate1", "N26", "-", 0, 0, 0, nullptr},
  {"JPEGLosslessRotate1", "RotateSelectedImagesbasedonEXIFOrientation1", "Auto-Rotate based on EXIF Orientation Tag", 0, 0, 0, H(RotateSelectedImagesbasedonEXIFOrientation1Click)},
  {"ools1", "RemoveJPEGMetadata1", "Remove JPEG Metadata", 0, 0, 0, H(RemoveJPEGMetadata1Click)},
  {"ools1", "N25", "-", 0, 0, 0, nullptr},
  {"ools1", "CompareSelectedImages1", "Compare Images", Qt::Key_P, 0, 0, H(CompareSelectedImages1Click)},
  {"ools1", "SetasWallpaper1", "Wallpaper", 0, 0, fSub, nullptr},
  {"SetasWallpaper1", "SetWallpaper1", "Set as Wallpaper", Ctrl | Qt::Key_W, 0, 0, H(SetWallpaper1Click)},
  {"SetasWallpaper1", "SetWallpaperAnywhere1", "Set Wallpaper Anywhere on Desktop", Alt | Qt::Key_W, 0, 0, H(SetWallpaperAnywhere1Click)},
  {"SetasWallpaper1", "Clear1", "Clear", 0, 0, 0, H(Clear1Click)},

  {nullptr, "Configuration1", "Settings", 0, 0, fSub, nullptr},
  {"Configuration1", "Language1", "Language", 0, 0, fSub, nullptr},
  {"Language1", "Lang1", "English", 0, 1, fCheck, H(Lang1Click)},
  {"Language1", "Lang2", "Chinese (Simplified)", 0, 2, fCheck, H(Lang1Click)},
  {"Language1", "Lang3", "Chinese (Traditional)", 0, 3, fCheck, H(Lang1Click)},
  {"Language1", "Lang16", "Czech (Cesky)", 0, 16, fCheck, H(Lang1Click)},
  {"Language1", "Lang4", "Danish (Dansk)", 0, 4, fCheck, H(Lang1Click)},
  {"Language1", "Lang5", "Dutch (Nederlands)", 0, 5, fCheck, H(Lang1Click)},
  {"Language1", "Lang18", "Finnish (Suomi)", 0, 18, fCheck, H(Lang1Click)},
  {"Language1", "Lang6", "French (Français)", 0, 6, fCheck, H(Lang1Click)},
  {"Language1", "Lang7", "German (Deutsch)", 0, 7, fCheck, H(Lang1Click)},
  {"Language1", "Lang13", "Hungarian (Magyar)", 0, 13, fCheck, H(Lang1Click)},
  {"Language1", "Lang8", "Italian (Italiano)", 0, 8, fCheck, H(Lang1Click)},
  {"Language1", "Lang15", "Korean", 0, 15, fCheck, H(Lang1Click)},
  {"Language1", "Lang9", "Norwegian (Norsk bokmål)", 0, 9, fCheck, H(Lang1Click)},
  {"Language1", "Lang10", "Polish (Polski)", 0, 10, fCheck, H(Lang1Click)},
  {"Language1", "Lang14", "Portuguese (Português)", 0, 14, fCheck, H(Lang1Click)},
  {"Language1", "Lang11", "Russian", 0, 11, fCheck, H(Lang1Click)},
  {"Language1", "Lang12", "Spanish (Español)", 0, 12, fCheck, H(Lang1Click)},
  {"Language1", "Lang17", "Swedish (Svenska)", 0, 17, fCheck, H(Lang1Click)},
  {"Language1", "Lang19", "Ukrainian", 0, 19, fCheck, H(Lang1Click)},
  {"Configuration1", "Options1", "Skin", 0, 0, fSub, nullptr},
  {"Options1", "SkinWinBorder", "Skin Window Borders", 0, 0, fCheck, H(SkinWinBorderClick)},
  {"Options1", "N29", "-", 0, 0, 0, nullptr},
  {"Options1", "SkinMenu1", "Corona", 0, 1, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu2", "MacX", 0, 2, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu3", "MacX_II", 0, 3, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu4", "WinAqua", 0, 4, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu5", "Windows Classic", 0, 5, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu6", "Windows XP", 0, 6, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu7", "Windows XP (Green)", 0, 7, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu8", "Windows XP (Silver)", 0, 8, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu9", "Windows Vista / Windows 7", 0, 9, fCheck, H(SkinMenuClick)},
  {"Options1", "SkinMenu10", "Windows Dark", 0, 10, fCheck, H(SkinMenuClick)},
  {"Configuration1", "N28", "-", 0, 0, 0, nullptr},
  {"Configuration1", "humbnailDatabaseManager1", "Thumbnail Database Manager", 0, 0, 0, H(humbnailDatabaseManager1Click)},
  {"Configuration1", "Settings1", "Settings", Qt::Key_F12, 0, 0, H(Settings1Click)},

  {nullptr, "Help1", "Help", 0, 0, fSub, nullptr},
  {"Help1", "Help3", "Help", Qt::Key_F1, 0, 0, H(Help3Click)},
  {"Help1", "N30", "-", 0, 0, 0, nullptr},
  {"Help1", "DownloadTutorial1", "Download Tutorial", 0, 0, 0, H(DownloadTutorial1Click)},
  {"Help1", "LicenseAgreement1", "License Agreement", 0, 0, 0, H(LicenseAgreement1Click)},
  {"Help1", "N31", "-", 0, 0, 0, nullptr},
  {"Help1", "Donate1", "Make a Donation", 0, 0, 0, H(Donate1Click)},
  {"Help1", "HomePage1", "Home Page", 0, 0, 0, H(HomePage1Click)},
  {"Help1", "About1", "About", 0, 0, 0, H(About1Click)},
};
// clang-format on

#undef H

// Turns the Key column of a row into the list that QAction::setShortcuts takes: no entry, one key,
// or the pair of Enter keys.
QList<QKeySequence> ShortCutsOf(int Key) {
  if (Key == 0)
    return {};
  // Compares without the modifiers, so that Ctrl | EnterKey is recognised as well as EnterKey
  // alone.
  if ((Key & KeyMask) == EnterKey) {
    // What is left above the mask are the modifiers: 0x04fffffe becomes 0x04000000, which is Ctrl.
    const int Mods = Key & ~KeyMask;
    // Qt has separate codes for the main Enter key and the keypad's, so both are listed. Return
    // comes first because ApplyMenuState compares shortcut(), the first entry, with Return to see
    // whether the keys need changing.
    return {QKeySequence(Mods | Qt::Key_Return), QKeySequence(Mods | Qt::Key_Enter)};
  }
  return {QKeySequence(Key)};
}

} // namespace

// Builds the menu bar in one pass over the table and enters the results in FSubMenus and
// FMenuItems. skSkinMainMenuBar1 must exist by then, and BindMenuItems must run afterwards, since
// it reads both maps.
void TMainWin::BuildMenus() {
  for (const TMenuDef &D : MenuDefs) {
    const QString Name = QString::fromLatin1(D.Name);
    // Finds only menus built by earlier rows. A misspelt or later Parent gives null: a submenu
    // would then land on the bar, and an item or separator would be added through a null pointer.
    QMenu *Parent = D.Parent ? FSubMenus.value(QString::fromLatin1(D.Parent)) : nullptr;
    const QString Caption = QString::fromUtf8(D.Caption);
    QAction *A = nullptr;
    // Tested before the flags, so a separator row needs none. Its action still gets a name and is
    // entered in FMenuItems below, like the others.
    if (Caption == u"-") {
      A = Parent->addSeparator();
    } else if (D.Flags & fSub) {
      // The parent passed here owns the menu: the enclosing menu, or the bar for a top-level one.
      // The addMenu calls that follow only show it there and do not take ownership.
      auto *M = new QMenu(Caption, Parent ? static_cast<QWidget *>(Parent) : skSkinMainMenuBar1);
      // The menu object and its action both carry the row's name; the action gets its own further
      // down.
      M->setObjectName(Name);
      if (Parent)
        Parent->addMenu(M);
      else
        skSkinMainMenuBar1->addMenu(M);
      // Entered at once, because the rows that follow may name this menu as their Parent.
      FSubMenus.insert(Name, M);
      // The action that stands for the submenu in its parent. With it in FMenuItems, the command
      // rules reach a submenu in the same way as a plain item.
      A = M->menuAction();
      // Only top-level menus refresh the state. By the time a nested one opens, its top-level menu
      // has already done so.
      if (!Parent) // keyboard opening has no mouse-enter
        connect(M, &QMenu::aboutToShow, this, [this] { skSkinMainMenuBar1MouseEnter(); });
      // Runs on opening, so that a handler such as EditWith1Click can fill the menu just before it
      // shows. The pointer is copied into the lambda, as the loop's reference ends with the pass.
      // Exceptions stop here because Qt does not support throwing out of a slot.
      if (D.Handler)
        connect(M, &QMenu::aboutToShow, this, [this, M, Handler = D.Handler] {
          try {
            (this->*Handler)(M);
          } catch (...) {
          }
        });
    } else {
      // The menu creates and owns this action, so it lives as long as its menu.
      A = Parent->addAction(Caption);
      A->setCheckable(D.Flags & fCheck);
      // For the keys used by two rows, such as Ctrl+C on Copy1 and Copy2, this gives both items
      // the key for the moment; BindMenuItems settles it through SetHeldShortCuts.
      A->setShortcuts(ShortCutsOf(D.Key));
      // Qt has already flipped the tick when triggered arrives, so it is flipped back before the
      // handler runs. A handler that reads isChecked() therefore sees the state before the click.
      // The new tick comes from the program's state, for instance through ApplyMenuState when a
      // menu next opens.
      if (D.Handler)
        connect(A, &QAction::triggered, this, [this, A, Handler = D.Handler] {
          // A tick follows the program's state, not the click.
          if (A->isCheckable())
            A->setChecked(!A->isChecked());
          try {
            (this->*Handler)(A);
          } catch (...) {
          }
        });
    }
    A->setObjectName(Name);
    // Set for separators and submenus too, where it is 0. Dynamic items, such as external programs
    // and favourites, use the same property for their list index.
    A->setProperty("Tag", D.Tag);
    // Holds items, separators and the actions of submenus alike. ApplyMenuRules walks this whole
    // map, so a new row is offered to the command rules without further code.
    FMenuItems.insert(Name, A);
  }
}

// Fills the window's action members from the maps, then puts keys and enabled states into their
// starting condition. It must follow BuildMenus: on empty maps the members would be null, and the
// lines at the end use them without a test.
void TMainWin::BindMenuItems() {
// Uses one token both as the member and as the text to look up, so a member must be spelt exactly
// like its row's Name. A member without a row still compiles but becomes null, so renaming a row
// means renaming the member as well.
#define TW_BIND(N) N = FMenuItems.value(QStringLiteral(#N));
  // clang-format off
  TW_BIND(Edit1) TW_BIND(View1) TW_BIND(SaveAs1) TW_BIND(Reload1) TW_BIND(Paste1) TW_BIND(Copy1)
  TW_BIND(Histogram1) TW_BIND(ImageProperties1) TW_BIND(DragMode1) TW_BIND(SelectRectangle1)
  TW_BIND(SelectCircleMode1) TW_BIND(SelectFreehand1) TW_BIND(All1) TW_BIND(None1)
  TW_BIND(InvertSelection1) TW_BIND(Copy2) TW_BIND(Cut1) TW_BIND(Paste2) TW_BIND(Crop1) TW_BIND(Delete1)
  TW_BIND(SavetoFile1) TW_BIND(ZoomtoWindow1) TW_BIND(SaveSelectionusingJPEGLosslessCrop1)
  TW_BIND(MenuPreview) TW_BIND(BrowserView1) TW_BIND(Folder_IconView) TW_BIND(Folder_ReportView)
  TW_BIND(Folder_ThumbnailView) TW_BIND(BatchConvertSelectedImages1) TW_BIND(BatchRenameSelectedImages1)
  TW_BIND(ChangeTimestamp1) TW_BIND(RemoveJPEGMetadata1) TW_BIND(JPEGLosslessRotate1)
  TW_BIND(CompareSelectedImages1) TW_BIND(SetasWallpaper1) TW_BIND(ShowTaggedFilesOnly1)
  TW_BIND(PopupMenuToViewer) TW_BIND(PopupMenuToClipboard) TW_BIND(PopupMenuToFile) TW_BIND(FullScreen1)
  TW_BIND(ShowFolderBrowserMenu) TW_BIND(AllowImageTagging1) TW_BIND(TagUntag1) TW_BIND(TagNone1)
  TW_BIND(SelectTagged1) TW_BIND(SelectUntagged1) TW_BIND(N27) TW_BIND(SetDPI1) TW_BIND(CountColors1)
  TW_BIND(ZoomIn1) TW_BIND(ZoomOut1) TW_BIND(Language1) TW_BIND(SkinWinBorder) TW_BIND(d1)
  // clang-format on
#undef TW_BIND
                                                          Favorites1 =
                                                              FSubMenus.value(QStringLiteral("Favorites1"));
  // Favorites1 and EditWith1 are needed as menus, because their contents are rebuilt at run time.
  // They come from FSubMenus, while FMenuItems has only their actions under the same names.
  EditWith1 = FSubMenus.value(QStringLiteral("EditWith1"));
  // Escape is shown, but the key goes through the window's key handler.
  d1->setText(d1->text() + QStringLiteral("\tEsc"));
  // The table gives Ctrl+C to Copy1 and Copy2 and Ctrl+V to Paste1 and Paste2. Until
  // ApplyMenuState knows better, the whole-image items hold both keys.
  SetHeldShortCuts(false, false);
  // Starts from a default state, as the real one can be read only once the frame exists.
  // ApplyMenuState replaces it later.
  ApplyMenuRules(TCommandState());
}

// Moves Ctrl+C and Ctrl+V between the whole-image items and the selection items, each by its own
// argument. In a select mode with nothing selected, ApplyMenuState passes false and true: Ctrl+C
// then belongs to Copy1 and Ctrl+V to Paste2.
void TMainWin::SetHeldShortCuts(bool CopyToSelection, bool PasteToSelection) {
  // Qt fires neither of two enabled actions sharing a key: one item holds each key at a time.
  const QKeySequence CopyKey(Ctrl | Qt::Key_C), PasteKey(Ctrl | Qt::Key_V);
  // Both items of a pair are set on each call, so the result does not depend on who held the key
  // before. An empty QKeySequence takes the key away.
  Copy1->setShortcut(CopyToSelection ? QKeySequence() : CopyKey);
  Copy2->setShortcut(CopyToSelection ? CopyKey : QKeySequence());
  Paste1->setShortcut(PasteToSelection ? QKeySequence() : PasteKey);
  Paste2->setShortcut(PasteToSelection ? PasteKey : QKeySequence());
}

// Finds separators and submenu actions as well as commands. An unknown name gives null, so callers
// have to test the result.
QAction *TMainWin::MenuItem(const QString &Name) const {
  return FMenuItems.value(Name);
}

// Gives the menu itself, for adding or removing items, where MenuItem gives only its action. Names
// of plain items and unknown names give null.
QMenu *TMainWin::SubMenu(const QString &Name) const {
  return FSubMenus.value(Name);
}

// Runs an item's handler by name without going through its action. The enabled state and the tick
// are not looked at, and an exception reaches the caller instead of being swallowed as it is on a
// click. Sender is passed on unchanged, so for rows that share a handler it should carry the right
// "Tag".
bool TMainWin::RunMenuHandler(const QString &Name, QObject *Sender) {
  // Searches the table itself, so it does not depend on BuildMenus. Submenu rows are passed over
  // because their handlers expect a QMenu and fill it on opening; rows without a handler,
  // separators among them, do not match either.
  for (const TMenuDef &D : MenuDefs)
    if (D.Handler && !(D.Flags & fSub) && Name == QLatin1String(D.Name)) {
      (this->*D.Handler)(Sender);
      // True means that the handler was found and has returned, not that the command had an
      // effect.
      return true;
    }
  // Reached for an unknown name, and also for the name of a submenu or a separator.
  return false;
}
