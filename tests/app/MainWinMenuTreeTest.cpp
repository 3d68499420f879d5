/*
 * Compares the main window's complete menu bar with one table of expected items. Each row finds
 * its action by name, checks the action's properties and adds the name to a list kept for its
 * parent. Those lists are then held against the real contents of the bar and the submenus, so an
 * added, lost or moved item fails even when each row passes by itself. The order of rows under one
 * parent is therefore part of the expectation, while rows of different parents may be mixed
 * freely.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "MainWinTestUtils.h"

using namespace twtest;

namespace {

// Cuts the text at the first tab, after which a menu text can carry a key name: "Exit\tEsc" gives
// "Exit". A text without a tab comes back whole.
QString Caption(const QAction *A) {
  return A->text().section(u'\t', 0, 0);
}

// Where a menu item hangs: the submenu whose actions hold it, or "" for the bar.
QString ParentName(TMainWin &Win, QAction *A) {
  // The bar is searched separately because it is not a QMenu, so the search below would not list
  // it. The null string returned here compares equal to the "" in the table.
  for (QAction *Top : Win.skSkinMainMenuBar1->actions())
    if (Top == A)
      return {};
  // The search covers nested menus too, and actions() lists only direct entries.
  // LosslessRotateLeft1 thus yields JPEGLosslessRotate1 and not ools1, the menu one level up. An
  // action placed in two menus would be reported under whichever is found first.
  for (QMenu *M : Win.findChildren<QMenu *>())
    if (M->actions().contains(A))
      return M->objectName();
  // Must differ from the empty name of the bar; otherwise an item that hangs nowhere would pass
  // for a top-level one.
  return QStringLiteral("?");
}

// The menu's item names in order, separators left out.
QStringList ItemNames(QMenu *M) {
  QStringList L;
  // actions() returns the entries in display order, which the order check depends on. An entry
  // that is no separator but has no name still adds an empty string, so it makes the comparison
  // fail instead of going unnoticed.
  for (QAction *A : M->actions())
    if (!A->isSeparator())
      L << A->objectName();
  return L;
}

} // namespace

// The menu bar as the program's menu tree fixes it: parent, name, caption, short-cuts, tag and
// whether the item starts enabled (the commands on the picture wait for one).
TEST(MainWinMenuTree, MatchesTheDesign) {
  // One expected item. A new menu item needs a row at its place among its siblings, and a new
  // submenu needs a row for the item that opens it as well as rows for its entries.
  struct TRow {
    // Parent is the object name of the submenu, which equals the name of the action that opens it:
    // ReduceColors1 appears as Name in one row and as Parent in the eight after it. Caption leaves
    // out any text after a tab. Keys holds all short-cuts in one string, as in "Return, Enter" for
    // FullScreen1, and is empty for an item without one.
    const char *Parent, *Name, *Caption, *Keys;
    // Tells the items of a group apart and need not follow their position. The languages after
    // English are sorted by caption, so Lang16 stands fourth but keeps tag 16. Two items may share
    // a tag: BestFit1 and N10001 both carry 12 and the same caption.
    int Tag;
    // The action's own state, which does not have to match that of the submenu holding it.
    // JPEGLosslessRotate1 starts disabled while its entries are enabled, whereas ReduceColors1 and
    // its entries are all disabled.
    bool Enabled;
  };
  // clang-format off
  const TRow Rows[] = {
    {"", "FileMenu", "File", "", 0, true},
    {"FileMenu", "NewFile1", "New", "Ctrl+N", 0, true},
    {"FileMenu", "OpenFile1", "Open", "Ctrl+O", 0, true},
    {"FileMenu", "SaveAs1", "Save As ...", "Ctrl+S", 0, false},
    {"FileMenu", "Reload1", "Reload", "Shift+R", 0, false},
    {"FileMenu", "Email1", "Email", "F6", 0, true},
    {"FileMenu", "Print1", "Print", "Ctrl+P", 0, true},
    {"FileMenu", "DownloadfrmMemoryCard1", "Download Photos", "", 0, true},
    {"FileMenu", "Acquire1", "Scan Board", "", 0, true},
    {"FileMenu", "ScreenCapture1", "Screen Capture", "", 0, true},
    {"ScreenCapture1", "CaptureForegroundWIndowMenu", "Capture Foreground Window", "", 0, true},
    {"ScreenCapture1", "CaptureAwindowOrObjectMenu", "Capture Window / Object", "", 0, true},
    {"ScreenCapture1", "CaptureRectangleMenu", "Capture Rectangle Region", "", 0, true},
    {"ScreenCapture1", "CaptureFreeHandMenu", "Capture Freehand Region", "", 0, true},
    {"ScreenCapture1", "CapturetheEntireScreenMenu", "Capture Full Screen", "", 0, true},
    {"ScreenCapture1", "PopupMenuToViewer", "To Image Viewer", "", 1, true},
    {"ScreenCapture1", "PopupMenuToClipboard", "To Clipboard", "", 2, true},
    {"ScreenCapture1", "PopupMenuToFile", "To File", "", 3, true},
    {"FileMenu", "d1", "Exit", "", 0, true},
    {"", "Edit1", "Edit", "", 0, true}, // opens with its picture commands greyed
    {"Edit1", "Undo1", "Undo", "Ctrl+Z", 0, false},
    {"Edit1", "Redo1", "Redo", "Ctrl+Y", 0, false},
    {"Edit1", "EditWith1", "Edit with External Program", "", 0, true},
    {"EditWith1", "AddRemovePrograms1", "Add/Remove Programs", "", 0, true},
    {"Edit1", "Select1", "Select", "", 0, true},
    {"Select1", "DragMode1", "Normal Mode", "", 0, true},
    {"Select1", "SelectRectangle1", "Rectangle Select Mode", "", 0, true},
    {"Select1", "SelectCircleMode1", "Circle Select Mode", "", 0, true},
    {"Select1", "SelectFreehand1", "Freehand Select Mode", "", 0, true},
    {"Select1", "All1", "All", "Ctrl+A", 0, false},
    {"Select1", "None1", "None", "Ctrl+D", 0, false},
    {"Select1", "InvertSelection1", "Invert Selection", "Ctrl+Shift+I", 0, false},
    {"Select1", "ZoomtoWindow1", "Zoom Selection", "", 0, false},
    {"Select1", "Copy2", "Copy", "", 0, false},   // Ctrl+C: held by Copy Image until a selection exists
    {"Select1", "Cut1", "Cut", "Ctrl+X", 0, false},
    {"Select1", "Paste2", "Paste", "", 0, false}, // Ctrl+V: held by Paste Image outside select mode
    {"Select1", "Crop1", "Crop", "", 0, false},
    {"Select1", "Delete1", "Delete", "Del", 0, false},
    {"Select1", "SavetoFile1", "Save Selection As...", "", 0, false},
    {"Select1", "SaveSelectionusingJPEGLosslessCrop1", "Save Selection using JPEG Lossless Operation", "", 0, false},
    {"Edit1", "Copy1", "Copy Image", "Ctrl+C", 0, false},
    {"Edit1", "Paste1", "Paste Image", "Ctrl+V", 0, false},
    {"Edit1", "Rotate2", "Rotate", "", 0, false},
    {"Rotate2", "RotateLeft1", "Rotate Left", "L", 0, false},
    {"Rotate2", "RotateRight1", "Rotate Right", "R", 0, false},
    {"Rotate2", "FlipHorizontal1", "Flip Horizontally", "H", 0, false},
    {"Rotate2", "FlipVertical1", "Flip Vertically", "V", 0, false},
    {"Rotate2", "Rotate1", "Rotate by any Degree", "Alt+R", 0, false},
    {"Edit1", "ResizeResample1", "Resize / Resample", "Ctrl+R", 0, false},
    {"Edit1", "CanvasSize1", "Canvas Size", "Ctrl+K", 0, false},
    {"Edit1", "CropSelectingBoard1", "Crop Board", "X", 0, false},
    {"Edit1", "TextBoard1", "Draw Board", "D", 0, false},
    {"Edit1", "SetDPI1", "Set DPI", "", 0, false},
    {"Edit1", "EnhanceColor1", "Enhance Colors", "Ctrl+E", 0, false},
    {"Edit1", "SharpenBlur1", "Sharpen / Blur", "Ctrl+L", 0, false},
    {"Edit1", "ReduceColors1", "Reduce Colors", "", 0, false},
    {"ReduceColors1", "N256Colors8bit1", "256 Colors (8bit)", "Ctrl+Shift+8", 256, false},
    {"ReduceColors1", "N128Colors7bit1", "128 Colors (7bit)", "Ctrl+Shift+7", 128, false},
    {"ReduceColors1", "N64Colors6bit1", "64 Colors (6bit)", "Ctrl+Shift+6", 64, false},
    {"ReduceColors1", "N32Colors5bit1", "32 Colors (5bit)", "Ctrl+Shift+5", 32, false},
    {"ReduceColors1", "N16Colors4bit1", "16 Colors (4bit)", "Ctrl+Shift+4", 16, false},
    {"ReduceColors1", "N8Colors3bit1", "8 Colors (3bit)", "Ctrl+Shift+3", 8, false},
    {"ReduceColors1", "N4Colors2bit1", "4 Colors (2bit)", "Ctrl+Shift+2", 4, false},
    {"ReduceColors1", "N2Color21bit1", "2 Colors (1bit)", "Ctrl+Shift+1", 2, false},
    {"Edit1", "CountColors1", "Count Colors", "Ctrl+Shift+T", 0, false},
    {"Edit1", "GrayScale1", "Grayscale", "", 0, false},
    {"Edit1", "Sepia1", "Sepia", "", 0, false},
    {"Edit1", "Negative1", "Negative", "Ctrl+I", 0, false},
    {"Edit1", "BorderEffects1", "Border Effects", "", 0, false},
    {"Edit1", "SoftShadow1", "Drop Shadow", "", 0, false},
    {"Edit1", "Frame1", "Frame Mask", "", 0, false},
    {"Edit1", "ObscureBlur1", "Obscure (Blur)", "Ctrl+Shift+O", 0, false},
    {"Edit1", "OtherEffects1", "Other Effects", "", 0, false},
    {"OtherEffects1", "BumpMap1", "Bump Map", "", 0, false},
    {"OtherEffects1", "EdgeDetect1", "Edge Detect", "", 0, false},
    {"OtherEffects1", "Lens1", "Lens", "", 0, false},
    {"OtherEffects1", "Morph1", "Morph", "", 0, false},
    {"Edit1", "RedEyeRemoval1", "Red-Eye Removal", "", 0, false},
    {"Edit1", "JPEGComment1", "JPEG Comment", "T", 0, false},
    {"", "View1", "View", "", 0, true},
    {"View1", "FullScreen1", "Full Screen", "Return, Enter", 0, true},
    {"View1", "ShowFolderBrowserMenu", "Windowed View", "Ctrl+Return, Ctrl+Enter", 0, true},
    {"View1", "OpenWindowsExplorer1", "Open Containing Folder", "W", 0, true},
    {"View1", "Slideshow1", "Slide Show", "S", 0, true},
    {"View1", "Histogram1", "Histogram", "Ctrl+H", 0, true},
    {"View1", "ImageProperties1", "Image Properties (EXIF ...)", "I", 0, true},
    {"View1", "FileProperties1", "File Properties", "", 0, true},
    {"View1", "BrowserView1", "Browser Style", "", 0, true},
    {"BrowserView1", "Folder_IconView", "Small Icon View", "", 0, true},
    {"BrowserView1", "Folder_ReportView", "Report View", "", 0, true},
    {"BrowserView1", "Folder_ThumbnailView", "Thumbnail View", "", 0, true},
    {"View1", "MenuPreview", "Preview", "", 0, true},
    {"View1", "MagnifierSettings1", "Magnifier Settings", "", 0, true},
    {"MagnifierSettings1", "Rectangle1", "Rectangle", "", 1, true},
    {"MagnifierSettings1", "RoundRectangle1", "Round Rectangle", "", 2, true},
    {"MagnifierSettings1", "Round1", "Round", "", 3, true},
    {"MagnifierSettings1", "N101Original1", "1.0 : 1 (Original)", "", 4, true},
    {"MagnifierSettings1", "N1511", "1.5 : 1", "", 5, true},
    {"MagnifierSettings1", "N2011", "2.0 : 1", "", 6, true},
    {"MagnifierSettings1", "N2511", "2.5 : 1", "", 7, true},
    {"MagnifierSettings1", "N3011", "3.0 : 1", "", 8, true},
    {"MagnifierSettings1", "N100x1001", "100 x 100", "", 9, true},
    {"MagnifierSettings1", "N150x1501", "150 x 150", "", 10, true},
    {"MagnifierSettings1", "N200x2001", "200 x 200", "", 11, true},
    {"MagnifierSettings1", "N300x3001", "300 x 300", "", 12, true},
    {"MagnifierSettings1", "N400x4001", "400 x 400", "", 13, true},
    {"MagnifierSettings1", "N500x5001", "500 x 500", "", 14, true},
    {"MagnifierSettings1", "N550x5501", "550 x 550", "", 15, true},
    {"MagnifierSettings1", "N600x6001", "600 x 600", "", 16, true},
    {"MagnifierSettings1", "N650x6501", "650 x 650", "", 17, true},
    {"MagnifierSettings1", "Full1", "Full", "", 18, true},
    {"View1", "Zoom1", "Zoom", "", 0, true},
    {"Zoom1", "ActualSize1", "Actual Size", "A", 11, true},
    {"Zoom1", "BestFit1", "Best Fit", "B", 12, true},
    {"Zoom1", "N1001", "100%", "1", 1, true},
    {"Zoom1", "N2001", "200%", "2", 2, true},
    {"Zoom1", "N3001", "300%", "3", 3, true},
    {"Zoom1", "N4001", "400%", "4", 4, true},
    {"Zoom1", "N5001", "500%", "5", 5, true},
    {"Zoom1", "N6001", "600%", "6", 6, true},
    {"Zoom1", "N7001", "700%", "7", 7, true},
    {"Zoom1", "N8001", "800%", "8", 8, true},
    {"Zoom1", "N9001", "900%", "9", 9, true},
    {"Zoom1", "N10001", "Best Fit", "0", 12, true},
    {"Zoom1", "ZoomIn1", "Zoom In", "", 13, true},
    {"Zoom1", "ZoomOut1", "Zoom Out", "", 14, true},
    {"View1", "Refresh1", "Refresh", "F5", 0, true},
    {"View1", "ShuffleImages1", "Shuffle Images", "F7", 0, true},
    {"", "Tag1", "Tag", "", 0, true},
    {"Tag1", "AllowImageTagging1", "Allow File Tagging", "", 0, true},
    {"Tag1", "TagUntag1", "Tag / Untag", "\\", 0, false},
    {"Tag1", "TagNone1", "Untag All", "Ctrl+Shift+\\", 0, false},
    {"Tag1", "SelectTagged1", "Select Tagged Files Only", "Ctrl+\\", 0, false},
    {"Tag1", "SelectUntagged1", "Select Untagged Files Only", "Shift+\\", 0, false},
    {"Tag1", "ShowTaggedFilesOnly1", "Show Tagged Files Only", "Alt+\\", 0, false},
    {"", "Favorites1", "Favorites", "", 0, true},
    {"Favorites1", "AddCurrentFoldert1", "Add Folder to Favorites", "", 0, true},
    {"Favorites1", "OrganizeFavorites1", "Organize Favorites", "", 0, true},
    {"", "Create1", "Create", "", 0, true},
    {"Create1", "SlideShowBuilder1", "Slide Show Builder", "Alt+S", 0, true},
    {"Create1", "ContactSheet1", "Contact Sheet Builder", "Alt+C", 0, true},
    {"Create1", "MultiPageFileBuilder1", "Multi-Page File Builder", "Alt+M", 0, true},
    {"Create1", "SplitMultiPageTIFFFile1", "Multi-Page File Splitter", "", 0, true},
    {"Create1", "PanoramaImageBuilder1", "Image Strip Builder", "Alt+P", 0, true},
    {"", "ools1", "Tools", "", 0, true},
    {"ools1", "BatchConvertSelectedImages1", "Batch Convert Selected Images", "F3", 0, false},
    {"ools1", "BatchRenameSelectedImages1", "Batch Rename Selected Images", "F4", 0, false},
    {"ools1", "MassiveImageConverterRename1", "Open Batch Convert / Rename Dialog", "", 0, true},
    {"ools1", "ChangeTimestamp1", "Change Timestamp", "", 0, false},
    {"ools1", "JPEGLosslessRotate1", "JPEG Lossless Rotate", "", 0, false},
    {"JPEGLosslessRotate1", "LosslessRotateLeft1", "Rotate Left", "Ctrl+Shift+L", 0, true},
    {"JPEGLosslessRotate1", "LosslessRotateRight1", "Rotate Right", "Ctrl+Shift+R", 0, true},
    {"JPEGLosslessRotate1", "FlipHorizontally1", "Flip Horizontally", "Ctrl+Shift+H", 0, true},
    {"JPEGLosslessRotate1", "FlipVertically1", "Flip Vertically", "Ctrl+Shift+V", 0, true},
    {"JPEGLosslessRotate1", "RotateSelectedImagesbasedonEXIFOrientation1", "Auto-Rotate based on EXIF Orientation Tag", "", 0, true},
    {"ools1", "RemoveJPEGMetadata1", "Remove JPEG Metadata", "", 0, false},
    {"ools1", "CompareSelectedImages1", "Compare Images", "P", 0, false},
    {"ools1", "SetasWallpaper1", "Wallpaper", "", 0, false},
    {"SetasWallpaper1", "SetWallpaper1", "Set as Wallpaper", "Ctrl+W", 0, true},
    {"SetasWallpaper1", "SetWallpaperAnywhere1", "Set Wallpaper Anywhere on Desktop", "Alt+W", 0, true},
    {"SetasWallpaper1", "Clear1", "Clear", "", 0, true},
    {"", "Configuration1", "Settings", "", 0, true},
    {"Configuration1", "Language1", "Language", "", 0, true},
    {"Language1", "Lang1", "English", "", 1, true},
    {"Language1", "Lang2", "Chinese (Simplified)", "", 2, true},
    {"Language1", "Lang3", "Chinese (Traditional)", "", 3, true},
    {"Language1", "Lang16", "Czech (Cesky)", "", 16, true},
    {"Language1", "Lang4", "Danish (Dansk)", "", 4, true},
    {"Language1", "Lang5", "Dutch (Nederlands)", "", 5, true},
    {"Language1", "Lang18", "Finnish (Suomi)", "", 18, true},
    {"Language1", "Lang6", "French (Français)", "", 6, true},
    {"Language1", "Lang7", "German (Deutsch)", "", 7, true},
    {"Language1", "Lang13", "Hungarian (Magyar)", "", 13, true},
    {"Language1", "Lang8", "Italian (Italiano)", "", 8, true},
    {"Language1", "Lang15", "Korean", "", 15, true},
    {"Language1", "Lang9", "Norwegian (Norsk bokmål)", "", 9, true},
    {"Language1", "Lang10", "Polish (Polski)", "", 10, true},
    {"Language1", "Lang14", "Portuguese (Português)", "", 14, true},
    {"Language1", "Lang11", "Russian", "", 11, true},
    {"Language1", "Lang12", "Spanish (Español)", "", 12, true},
    {"Language1", "Lang17", "Swedish (Svenska)", "", 17, true},
    {"Language1", "Lang19", "Ukrainian", "", 19, true},
    {"Configuration1", "Options1", "Skin", "", 0, true},
    {"Options1", "SkinWinBorder", "Skin Window Borders", "", 0, true},
    {"Options1", "SkinMenu1", "Corona", "", 1, true},
    {"Options1", "SkinMenu2", "MacX", "", 2, true},
    {"Options1", "SkinMenu3", "MacX_II", "", 3, true},
    {"Options1", "SkinMenu4", "WinAqua", "", 4, true},
    {"Options1", "SkinMenu5", "Windows Classic", "", 5, true},
    {"Options1", "SkinMenu6", "Windows XP", "", 6, true},
    {"Options1", "SkinMenu7", "Windows XP (Green)", "", 7, true},
    {"Options1", "SkinMenu8", "Windows XP (Silver)", "", 8, true},
    {"Options1", "SkinMenu9", "Windows Vista / Windows 7", "", 9, true},
    {"Options1", "SkinMenu10", "Windows Dark", "", 10, true},
    {"Configuration1", "humbnailDatabaseManager1", "Thumbnail Database Manager", "", 0, true},
    {"Configuration1", "Settings1", "Settings", "F12", 0, true},
    {"", "Help1", "Help", "", 0, true},
    {"Help1", "Help3", "Help", "F1", 0, true},
    {"Help1", "DownloadTutorial1", "Download Tutorial", "", 0, true},
    {"Help1", "LicenseAgreement1", "License Agreement", "", 0, true},
    {"Help1", "Donate1", "Make a Donation", "", 0, true},
    {"Help1", "HomePage1", "Home Page", "", 0, true},
    {"Help1", "About1", "About", "", 0, true},
  };
  // clang-format on
  TMainWin Win;
  // Expected names by parent, filled while the rows are checked. Rows of one parent need not be
  // adjacent: those of Edit1 are interrupted by the entries of EditWith1 and Select1, yet its list
  // still reads Undo1, Redo1, EditWith1, Select1, Copy1 and so on.
  QMap<QString, QStringList> Order;
  for (const TRow &R : Rows) {
    QAction *A = Win.MenuItem(R.Name);
    // The lines below use the pointer, so a missing item has to end the test here. The order
    // checks further down are then not reached.
    ASSERT_TRUE(A) << R.Name;
    // The order lists compare object names, so the action found must carry exactly the name it was
    // looked up by.
    EXPECT_EQ(A->objectName(), R.Name);
    EXPECT_EQ(ParentName(Win, A), R.Parent) << R.Name;
    // The table text is decoded as UTF-8 because captions such as "French (Français)" go beyond
    // ASCII.
    EXPECT_EQ(Caption(A), QString::fromUtf8(R.Caption)) << R.Name;
    // Also guards against doubled keys. Copy2 has to be without one while Copy1 holds Ctrl+C,
    // since Qt triggers neither of two enabled actions that share a short-cut in the same window.
    EXPECT_EQ(Keys(A), R.Keys) << R.Name;
    // An action without this property gives an invalid QVariant, whose toInt() is 0, so rows with
    // tag 0 do not require the property to be set.
    EXPECT_EQ(A->property("Tag").toInt(), R.Tag) << R.Name;
    // Nothing has been loaded into this window, so the value checked is the state it is built
    // with.
    EXPECT_EQ(A->isEnabled(), R.Enabled) << R.Name;
    // The checks above do not stop the loop, so a wrong caption or key still leaves the list
    // complete and causes no second failure in the order check.
    Order[R.Parent] << R.Name;
  }
  // Nothing more, nothing in another order.
  QStringList Bar;
  // Separators are not filtered out here as they are in ItemNames, so one placed on the bar would
  // count as an extra entry and fail.
  for (QAction *A : Win.skSkinMainMenuBar1->actions())
    Bar << A->objectName();
  // The rows with an empty parent give nine names, from FileMenu to Help1, in the order they stand
  // on the bar.
  EXPECT_EQ(Bar, Order[""]);
  // The keys are the parents named in the table, so a submenu is compared once at least one row
  // names it as parent.
  for (auto It = Order.begin(); It != Order.end(); ++It) {
    // The empty key stands for the bar, which was compared above and cannot be looked up as a
    // submenu.
    if (!It.key().isEmpty()) {
      // Compares length and order together. Swapping N128Colors7bit1 and N64Colors6bit1 in the
      // menu would pass each row check but fail here, and so would a new item without a row. The
      // submenu's name is printed because the lists alone do not tell which menu is meant.
      EXPECT_EQ(ItemNames(Win.SubMenu(It.key())), It.value()) << qPrintable(It.key());
    }
  }

  // Exit shows Escape; the key itself goes through the window's key handler.
  EXPECT_EQ(Win.MenuItem("d1")->text(), "Exit\tEsc");
  // The "Esc" after the tab is only text drawn in the menu. A real short-cut would be taken by Qt
  // before the key press reached the window's handler.
  EXPECT_TRUE(Win.MenuItem("d1")->shortcut().isEmpty());
  // The separators the menu state needs.
  EXPECT_TRUE(Win.MenuItem("N27")->isSeparator());
  // The index counts from 0 and includes separators: AddCurrentFoldert1 is 0, OrganizeFavorites1
  // is 1 and N27 follows at 2. The list comparison above leaves separators out, so this position
  // has to be checked by itself.
  EXPECT_EQ(Win.SubMenu("Favorites1")->actions().indexOf(Win.MenuItem("N27")), 2);
  // Only its presence and kind are fixed here; its place in the menu is left open.
  EXPECT_TRUE(Win.MenuItem("N2")->isSeparator());
}
