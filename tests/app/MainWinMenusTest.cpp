#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "app/InputBox.h"
#include "app/ProgramSettings.h"
#include "app/StubLog.h"
#include "browser/MainFrame.h"
#include "platform/DesktopBackend.h"
#include "platform/base/Timer.h"

using namespace twtest;

namespace {

QString Caption(const QAction *A) { return A->text().section(u'\t', 0, 0); }

QString Keys(const QAction *A) {
  QStringList L;
  for (const QKeySequence &K : A->shortcuts())
    L << K.toString(QKeySequence::PortableText);
  return L.join(", ");
}

// Where a menu item hangs: the submenu whose actions hold it, or "" for the bar.
QString ParentName(TMainWin &Win, QAction *A) {
  for (QAction *Top : Win.skSkinMainMenuBar1->actions())
    if (Top == A)
      return {};
  for (QMenu *M : Win.findChildren<QMenu *>())
    if (M->actions().contains(A))
      return M->objectName();
  return QStringLiteral("?");
}

// The menu's item names in order, separators left out.
QStringList ItemNames(QMenu *M) {
  QStringList L;
  for (QAction *A : M->actions())
    if (!A->isSeparator())
      L << A->objectName();
  return L;
}

std::unique_ptr<TMainWin> StartedWin() {
  return StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
}

void SelectOneFile(TMainFrame &Fr) {
  Fr.ListView->addItem(QStringLiteral("a.jpg"));
  Fr.ListView->item(0)->setSelected(true);
}

class TRecordingDesktop : public TDesktopBackend {
public:
  explicit TRecordingDesktop(QList<QUrl> *Urls) : FUrls(Urls) {}
  bool OpenUrl(const QUrl &Url) override {
    FUrls->append(Url);
    return true;
  }

private:
  QList<QUrl> *FUrls;
};

} // namespace

// The menu bar as the program's menu tree fixes it: parent, name, caption, short-cuts, tag and
// whether the item starts enabled.
TEST(MainWinMenus, TreeMatchesTheDesign) {
  struct TRow {
    const char *Parent, *Name, *Caption, *Keys;
    int Tag;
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
    {"", "Edit1", "Edit", "", 0, true},
    {"Edit1", "Undo1", "Undo", "Ctrl+Z", 0, true},
    {"Edit1", "Redo1", "Redo", "Ctrl+Y", 0, true},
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
    {"Edit1", "Copy1", "Copy Image", "Ctrl+C", 0, true},
    {"Edit1", "Paste1", "Paste Image", "Ctrl+V", 0, false},
    {"Edit1", "Rotate2", "Rotate", "", 0, true},
    {"Rotate2", "RotateLeft1", "Rotate Left", "L", 0, true},
    {"Rotate2", "RotateRight1", "Rotate Right", "R", 0, true},
    {"Rotate2", "FlipHorizontal1", "Flip Horizontally", "H", 0, true},
    {"Rotate2", "FlipVertical1", "Flip Vertically", "V", 0, true},
    {"Rotate2", "Rotate1", "Rotate by any Degree", "Alt+R", 0, true},
    {"Edit1", "ResizeResample1", "Resize / Resample", "Ctrl+R", 0, true},
    {"Edit1", "CanvasSize1", "Canvas Size", "Ctrl+K", 0, true},
    {"Edit1", "CropSelectingBoard1", "Crop Board", "X", 0, true},
    {"Edit1", "TextBoard1", "Draw Board", "D", 0, true},
    {"Edit1", "SetDPI1", "Set DPI", "", 0, true},
    {"Edit1", "EnhanceColor1", "Enhance Colors", "Ctrl+E", 0, true},
    {"Edit1", "SharpenBlur1", "Sharpen / Blur", "Ctrl+L", 0, true},
    {"Edit1", "ReduceColors1", "Reduce Colors", "", 0, true},
    {"ReduceColors1", "N256Colors8bit1", "256 Colors (8bit)", "Ctrl+Shift+8", 256, true},
    {"ReduceColors1", "N128Colors7bit1", "128 Colors (7bit)", "Ctrl+Shift+7", 128, true},
    {"ReduceColors1", "N64Colors6bit1", "64 Colors (6bit)", "Ctrl+Shift+6", 64, true},
    {"ReduceColors1", "N32Colors5bit1", "32 Colors (5bit)", "Ctrl+Shift+5", 32, true},
    {"ReduceColors1", "N16Colors4bit1", "16 Colors (4bit)", "Ctrl+Shift+4", 16, true},
    {"ReduceColors1", "N8Colors3bit1", "8 Colors (3bit)", "Ctrl+Shift+3", 8, true},
    {"ReduceColors1", "N4Colors2bit1", "4 Colors (2bit)", "Ctrl+Shift+2", 4, true},
    {"ReduceColors1", "N2Color21bit1", "2 Colors (1bit)", "Ctrl+Shift+1", 2, true},
    {"Edit1", "CountColors1", "Count Colors", "Ctrl+Shift+T", 0, true},
    {"Edit1", "GrayScale1", "Grayscale", "", 0, true},
    {"Edit1", "Sepia1", "Sepia", "", 0, true},
    {"Edit1", "Negative1", "Negative", "Ctrl+I", 0, true},
    {"Edit1", "BorderEffects1", "Border Effects", "", 0, true},
    {"Edit1", "SoftShadow1", "Drop Shadow", "", 0, true},
    {"Edit1", "Frame1", "Frame Mask", "", 0, true},
    {"Edit1", "ObscureBlur1", "Obscure (Blur)", "Ctrl+Shift+O", 0, true},
    {"Edit1", "OtherEffects1", "Other Effects", "", 0, true},
    {"OtherEffects1", "BumpMap1", "Bump Map", "", 0, true},
    {"OtherEffects1", "EdgeDetect1", "Edge Detect", "", 0, true},
    {"OtherEffects1", "Lens1", "Lens", "", 0, true},
    {"OtherEffects1", "Morph1", "Morph", "", 0, true},
    {"Edit1", "RedEyeRemoval1", "Red-Eye Removal", "", 0, true},
    {"Edit1", "JPEGComment1", "JPEG Comment", "T", 0, true},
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
    {"ools1", "BatchConvertSelectedImages1", "Batch Convert Selected Images", "F3", 0, true},
    {"ools1", "BatchRenameSelectedImages1", "Batch Rename Selected Images", "F4", 0, true},
    {"ools1", "MassiveImageConverterRename1", "Open Batch Convert / Rename Dialog", "", 0, true},
    {"ools1", "ChangeTimestamp1", "Change Timestamp", "", 0, true},
    {"ools1", "JPEGLosslessRotate1", "JPEG Lossless Rotate", "", 0, true},
    {"JPEGLosslessRotate1", "LosslessRotateLeft1", "Rotate Left", "Ctrl+Shift+L", 0, true},
    {"JPEGLosslessRotate1", "LosslessRotateRight1", "Rotate Right", "Ctrl+Shift+R", 0, true},
    {"JPEGLosslessRotate1", "FlipHorizontally1", "Flip Horizontally", "Ctrl+Shift+H", 0, true},
    {"JPEGLosslessRotate1", "FlipVertically1", "Flip Vertically", "Ctrl+Shift+V", 0, true},
    {"JPEGLosslessRotate1", "RotateSelectedImagesbasedonEXIFOrientation1", "Auto-Rotate based on EXIF Orientation Tag", "", 0, true},
    {"ools1", "RemoveJPEGMetadata1", "Remove JPEG Metadata", "", 0, true},
    {"ools1", "CompareSelectedImages1", "Compare Images", "P", 0, true},
    {"ools1", "SetasWallpaper1", "Wallpaper", "", 0, true},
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
  QMap<QString, QStringList> Order;
  for (const TRow &R : Rows) {
    QAction *A = Win.MenuItem(R.Name);
    ASSERT_TRUE(A) << R.Name;
    EXPECT_EQ(A->objectName(), R.Name);
    EXPECT_EQ(ParentName(Win, A), R.Parent) << R.Name;
    EXPECT_EQ(Caption(A), QString::fromUtf8(R.Caption)) << R.Name;
    EXPECT_EQ(Keys(A), R.Keys) << R.Name;
    EXPECT_EQ(A->property("Tag").toInt(), R.Tag) << R.Name;
    EXPECT_EQ(A->isEnabled(), R.Enabled) << R.Name;
    Order[R.Parent] << R.Name;
  }
  // Nothing more, nothing in another order.
  QStringList Bar;
  for (QAction *A : Win.skSkinMainMenuBar1->actions())
    Bar << A->objectName();
  EXPECT_EQ(Bar, Order[""]);
  for (auto It = Order.begin(); It != Order.end(); ++It) {
    if (!It.key().isEmpty()) {
      EXPECT_EQ(ItemNames(Win.SubMenu(It.key())), It.value()) << qPrintable(It.key());
    }
  }

  // Exit shows Escape; the key itself goes through the window's key handler.
  EXPECT_EQ(Win.MenuItem("d1")->text(), "Exit\tEsc");
  EXPECT_TRUE(Win.MenuItem("d1")->shortcut().isEmpty());
  // The separators the menu state needs.
  EXPECT_TRUE(Win.MenuItem("N27")->isSeparator());
  EXPECT_EQ(Win.SubMenu("Favorites1")->actions().indexOf(Win.MenuItem("N27")), 2);
  EXPECT_TRUE(Win.MenuItem("N2")->isSeparator());
}

TEST(MainWinMenus, EveryCommandReachesItsRoutineOnlyOnceTheFrameExists) {
  struct TRow {
    const char *Item, *Routine, *Detail;
    bool NeedsFrame;
  };
  // clang-format off
  const TRow Rows[] = {
    {"NewFile1", "TMainFrame::PrepareNewImage", "0,0,ffffff", true},
    {"OpenFile1", "TMainFrame::BntOpenClick", "", true},
    {"SaveAs1", "TMainFrame::BntSaveAsClick", "", true},
    {"Reload1", "TMainFrame::Reload1Click", "", true},
    {"Email1", "TMainFrame::EmailImages1Click", "", true},
    {"Print1", "TMainFrame::Print1Click", "", true},
    {"DownloadfrmMemoryCard1", "TMainFrame::OpenPhotoDownload", "", true},
    {"Acquire1", "TMainFrame::Acquire1Click", "", true},
    {"CaptureForegroundWIndowMenu", "TMainFrame::CaptureForegroundWIndowMenuClick", "", true},
    {"CaptureAwindowOrObjectMenu", "TMainFrame::CaptureAwindowOrObjectMenuClick", "", true},
    {"CaptureRectangleMenu", "TMainFrame::CaptureRectangleMenuClick", "", true},
    {"CaptureFreeHandMenu", "TMainFrame::CaptureFreeHandMenuClick", "", true},
    {"CapturetheEntireScreenMenu", "TMainFrame::CapturetheEntireScreenMenuClick", "", true},
    {"Undo1", "TMainFrame::ImageUndoClick", "", true},
    {"Redo1", "TMainFrame::ImageRedoClick", "", true},
    {"AddRemovePrograms1", "TMainFrame::Context_AddRemoveProgramsClick", "", true},
    {"Copy1", "TMainFrame::CopyBitmap1Click", "", true},
    {"Paste1", "TMainFrame::Paste2Click", "", true},
    {"RotateLeft1", "TMainFrame::RotateLeft1Click", "", true},
    {"RotateRight1", "TMainFrame::RotateRight1Click", "", true},
    {"FlipHorizontal1", "TMainFrame::FlipHorizontal1Click", "", true},
    {"FlipVertical1", "TMainFrame::FlipVertical1Click", "", true},
    {"Rotate1", "TMainFrame::ImageRotate1Click", "", true},
    {"ResizeResample1", "TMainFrame::ImageResize1Click", "", true},
    {"CanvasSize1", "TMainFrame::ImageCanvasSizeClick", "", true},
    {"CropSelectingBoard1", "TMainFrame::CropSelecting2Click", "", true},
    {"TextBoard1", "TMainFrame::OpenDrawBoard", "", true},
    {"SetDPI1", "TMainFrame::SetDPI1Click", "", true},
    {"EnhanceColor1", "TMainFrame::EnhanceColors1Click", "", true},
    {"SharpenBlur1", "TMainFrame::SharpenBlur1Click", "", true},
    {"N256Colors8bit1", "TMainFrame::ReduceColors", "256", true},
    {"N16Colors4bit1", "TMainFrame::ReduceColors", "16", true},
    {"N2Color21bit1", "TMainFrame::ReduceColors", "2", true},
    {"CountColors1", "TMainFrame::CountColors1Click", "", true},
    {"GrayScale1", "TMainFrame::GrayScale1Click", "", true},
    {"Sepia1", "TMainFrame::Sepia1Click", "", true},
    {"Negative1", "TMainFrame::Nagetive1Click", "", true},
    {"BorderEffects1", "TMainFrame::BorderEffects1Click", "", true},
    {"SoftShadow1", "TMainFrame::SoftShadow1Click", "", true},
    {"Frame1", "TMainFrame::Frame1Click", "", true},
    {"ObscureBlur1", "TMainFrame::ObscureBlur1Click", "", true},
    {"BumpMap1", "TMainFrame::BumpMap2Click", "", true},
    {"EdgeDetect1", "TMainFrame::EdgeDetect1Click", "", true},
    {"Lens1", "TMainFrame::Lens2Click", "", true},
    {"Morph1", "TMainFrame::Morph2Click", "", true},
    {"RedEyeRemoval1", "TMainFrame::RedEyeRemoval2Click", "", true},
    {"JPEGComment1", "TMainFrame::Comment1Click", "", true},
    {"All1", "TImgView::SelectAll", "", true},
    {"None1", "TMainFrame::ClearSelection1Click", "", true},
    {"InvertSelection1", "TImgView::InvertSelection", "", true},
    {"ZoomtoWindow1", "TImgView::ZoomSelection", "", true},
    {"Copy2", "TMainFrame::CopytoClip1Click", "", true},
    {"Cut1", "TMainFrame::CuttoClipboard1Click", "", true},
    {"Paste2", "TMainFrame::Paste1Click", "", true},
    {"Crop1", "TMainFrame::Crop1Click", "", true},
    {"Delete1", "TMainFrame::Delete1Click", "", true},
    {"SavetoFile1", "TMainFrame::SaveSelectiontoFile1Click", "", true},
    {"SaveSelectionusingJPEGLosslessCrop1", "TMainFrame::JPEGLosslessCrop1Click", "", true},
    {"OpenWindowsExplorer1", "TMainFrame::Folder_ExplorerClick", "Context_OpeninWindowsExplorer", true},
    {"Slideshow1", "TMainFrame::Slideshow1Click", "", true},
    {"Histogram1", "TMainFrame::Histogram1Click", "", true},
    {"ImageProperties1", "TMainFrame::Properties1Click", "", true},
    {"FileProperties1", "TMainFrame::Context_FileProperityClick", "", true},
    {"Folder_IconView", "TMainFrame::IconListButtonClick", "", true},
    {"Folder_ReportView", "TMainFrame::DetailsButtonClick", "", true},
    {"Folder_ThumbnailView", "TMainFrame::TumbnailsButtonClick", "", true},
    {"Rectangle1", "TMainFrame::MagnifierMenuClick", "1", true},
    {"Full1", "TMainFrame::MagnifierMenuClick", "18", true},
    {"ActualSize1", "TMainFrame::Zoom_MenuClick", "11", true},
    {"N5001", "TMainFrame::Zoom_MenuClick", "5", true},
    {"N10001", "TMainFrame::Zoom_MenuClick", "12", true},
    {"ZoomOut1", "TMainFrame::Zoom_MenuClick", "14", true},
    {"Refresh1", "TMainFrame::BntRefreshFolderClick", "", true},
    {"ShuffleImages1", "TMainFrame::Shuffletheorder1Click", "", true},
    {"AllowImageTagging1", "TMainFrame::ApplyTaggingLayout", "", true},
    {"TagUntag1", "TMainFrame::TagUntagSelected", "", true},
    {"TagNone1", "TMainFrame::UntagAll", "", true},
    {"SelectTagged1", "TMainFrame::SelectTagged", "1", true},
    {"SelectUntagged1", "TMainFrame::SelectTagged", "0", true},
    {"ShowTaggedFilesOnly1", "TMainFrame::BntTagClick", "", true},
    {"SlideShowBuilder1", "TMainFrame::OpenSlideshowBuilder", "", true},
    {"ContactSheet1", "TMainFrame::OpenContactSheet", "", true},
    {"MultiPageFileBuilder1", "TMainFrame::OpenMultipageBuilder", "0", true},
    {"SplitMultiPageTIFFFile1", "TMainFrame::SplitMultipageFile", "", true},
    {"PanoramaImageBuilder1", "TMainFrame::OpenMultipageBuilder", "1", true},
    {"BatchConvertSelectedImages1", "TMainWin::ShowBatchConvertWindow", "1", true},
    {"BatchRenameSelectedImages1", "TMainWin::ShowBatchConvertWindow", "2", true},
    {"MassiveImageConverterRename1", "TMainWin::ShowBatchConvertWindow", "0", true},
    {"ChangeTimestamp1", "TMainFrame::ChangeTimestamp1Click", "", true},
    {"LosslessRotateLeft1", "TMainFrame::LosslessTransformSelected", "L", true},
    {"LosslessRotateRight1", "TMainFrame::LosslessTransformSelected", "R", true},
    {"FlipHorizontally1", "TMainFrame::LosslessTransformSelected", "H", true},
    {"FlipVertically1", "TMainFrame::LosslessTransformSelected", "V", true},
    {"RotateSelectedImagesbasedonEXIFOrientation1", "TMainFrame::RotatebasedonEXIFOrientation1Click", "", true},
    {"RemoveJPEGMetadata1", "TMainFrame::RemoveMetadataDialog", "", true},
    {"CompareSelectedImages1", "TMainFrame::BntCompareImageClick", "", true},
    {"SetWallpaper1", "TMainFrame::SetWallpaper1Click", "", true},
    {"SetWallpaperAnywhere1", "TMainFrame::OpenWallpaperAnywhere", "", true},
    {"Clear1", "TMainFrame::Context_ClearClick", "", true},
    {"Lang7", "TMainWin::SelectLanguage", "7", true},
    {"humbnailDatabaseManager1", "TMainFrame::BntOptimizeDBClick", "", true},
    // Last: these two leave the browser layout.
    {"FullScreen1", "TMainFrame::ToggleFullScreen", "", true},
    {"ShowFolderBrowserMenu", "TMainFrame::BntTreeClick", "", true},
    // The main window's own windows open without the frame.
    {"OrganizeFavorites1", "TMainWin::OrganizeFavorites1Click", "", false},
    {"Settings1", "TMainWin::Settings1Click", "", false},
    {"SkinMenu3", "TMainWin::SkinMenuClick", "", false},
    {"SkinWinBorder", "TMainWin::SkinWinBorderClick", "", false},
    {"Donate1", "TMainWin::Donate1Click", "", false},
    {"About1", "TMainWin::About1Click", "", false},
  };
  // clang-format on
  auto Win = CreateMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
  });
  for (bool WithFrame : {false, true}) {
    if (WithFrame) {
      Win->LoadingTimerTimer(Win->LoadingTimer);
      SelectOneFile(*Win->MainFrame());
      Win->MainFrame()->Img.HasSelection = true;
    }
    for (const TRow &R : Rows) {
      QAction *A = Win->MenuItem(R.Item);
      ASSERT_TRUE(A) << R.Item;
      A->setEnabled(true);
      ClearStubCalls();
      A->trigger();
      if (!WithFrame && R.NeedsFrame) {
        EXPECT_TRUE(Noted().isEmpty()) << R.Item << ": " << Noted().join(' ').toStdString();
        continue;
      }
      EXPECT_TRUE(Noted().contains(R.Routine)) << R.Item << " noted " << Noted().join(' ').toStdString();
      EXPECT_EQ(LastDetail(R.Routine), R.Detail) << R.Item;
    }
  }

  // Routines that keep their state in the frame or the settings.
  TMainFrame *Fr = Win->MainFrame();
  Win->MenuItem("SelectCircleMode1")->trigger();
  EXPECT_FALSE(Fr->PanMode);
  EXPECT_EQ(Fr->SelectKind, 2);
  Win->MenuItem("DragMode1")->trigger();
  EXPECT_TRUE(Fr->PanMode);
  Win->MenuItem("PopupMenuToFile")->trigger();
  EXPECT_EQ(Win->ProgramSettings()->ScreenCaptureDestionation, 2);
  const bool Rolled = Fr->PreviewSwitch.Rolled;
  Win->MenuItem("MenuPreview")->trigger();
  EXPECT_NE(Fr->PreviewSwitch.Rolled, Rolled);
  const bool Tagging = Win->ProgramSettings()->EnableImageTagging;
  Win->MenuItem("AllowImageTagging1")->trigger();
  EXPECT_NE(Win->ProgramSettings()->EnableImageTagging, Tagging);
  EXPECT_EQ(Win->MenuItem("AllowImageTagging1")->isChecked(), !Tagging);

  // Without a selection: File Properties shows the shown file's; selection-bound commands stop.
  Fr->ListView->clearSelection();
  Fr->Img.HasSelection = false;
  Fr->CurrentFile = QStringLiteral("/x.jpg");
  Fr->BntTree->setChecked(false); // windowed viewer: tagging works on the shown image
  ClearStubCalls();
  for (const char *Item : {"FileProperties1", "BatchConvertSelectedImages1", "LosslessRotateLeft1", "InvertSelection1",
                           "ZoomtoWindow1", "TagUntag1"})
    Win->MenuItem(Item)->trigger();
  EXPECT_EQ(Noted(), QStringList({"TMainFrame::FileProperties1Click", "TMainFrame::ToggleTagOfShownImage"}));

  // Opening the magnifier submenu ticks its items through the frame.
  ClearStubCalls();
  emit Win->SubMenu("MagnifierSettings1")->aboutToShow();
  EXPECT_TRUE(Noted().contains("TMainFrame::Magnifier1Click"));
}

TEST(MainWinMenus, StateFollowsTheViewerTheBrowserAndTheSettings) {
  struct TCase {
    const char *What;
    std::function<void(TMainWin &, TMainFrame &)> Setup;
    bool Clipboard;
    int Monitor;
    std::vector<std::tuple<const char *, const char *, QString>> Expect; // item, property, value
  };
  const QString On = "1", Off = "0";
  const TCase Cases[] = {
      {"pan mode", [](TMainWin &, TMainFrame &F) { F.PanMode = true; }, false, 1024,
       {{"DragMode1", "checked", On}, {"SelectRectangle1", "checked", Off}, {"All1", "enabled", Off},
        {"Copy2", "enabled", Off}, {"Copy1", "keys", "Ctrl+C"}, {"Copy2", "keys", ""},
        {"Paste1", "keys", "Ctrl+V"}, {"Paste2", "keys", ""}, {"Paste1", "enabled", Off}}},
      {"rectangle select, no selection, image on the clipboard",
       [](TMainWin &, TMainFrame &F) {
         F.PanMode = false;
         F.SelectKind = 1;
       },
       true, 1024,
       {{"DragMode1", "checked", Off}, {"SelectRectangle1", "checked", On}, {"All1", "enabled", On},
        {"None1", "enabled", Off}, {"Crop1", "enabled", Off}, {"Paste2", "enabled", On}, {"Paste1", "enabled", On},
        {"Copy1", "keys", "Ctrl+C"}, {"Paste2", "keys", "Ctrl+V"}, {"Paste1", "keys", ""}}},
      {"circle select with a selection in an unchanged JPEG",
       [](TMainWin &, TMainFrame &F) {
         F.PanMode = false;
         F.SelectKind = 2;
         F.Img.HasSelection = true;
         F.InfoFileType = 3;
         F.CurrentFile = "/a.jpg";
       },
       false, 1024,
       {{"SelectCircleMode1", "checked", On}, {"None1", "enabled", On}, {"Copy2", "enabled", On},
        {"SaveSelectionusingJPEGLosslessCrop1", "enabled", On}, {"Paste2", "enabled", Off},
        {"Copy2", "keys", "Ctrl+C"}, {"Copy1", "keys", ""}}},
      {"freehand select in a changed JPEG",
       [](TMainWin &, TMainFrame &F) {
         F.PanMode = false;
         F.SelectKind = 3;
         F.Img.HasSelection = true;
         F.Img.UndoCount = 1;
         F.InfoFileType = 3;
         F.CurrentFile = "/a.jpg";
       },
       false, 1024, {{"SelectFreehand1", "checked", On}, {"SaveSelectionusingJPEGLosslessCrop1", "enabled", Off}}},
      {"no image: the selection items are left as they are",
       [](TMainWin &W, TMainFrame &F) {
         W.Edit1->setEnabled(false);
         W.All1->setEnabled(true);
         F.PanMode = true;
       },
       true, 1024,
       {{"All1", "enabled", On}, {"Paste1", "enabled", Off}, {"Histogram1", "enabled", Off},
        {"ImageProperties1", "enabled", Off}, {"DragMode1", "checked", Off}}},
      {"a shown file, files selected, browser layout",
       [](TMainWin &, TMainFrame &F) {
         F.CurrentFile = "/a.jpg";
         SelectOneFile(F);
         F.ViewStyle = vsReport;
       },
       false, 1024,
       {{"Reload1", "enabled", On}, {"BatchConvertSelectedImages1", "enabled", On}, {"JPEGLosslessRotate1", "enabled", On},
        {"SetasWallpaper1", "enabled", On}, {"BrowserView1", "enabled", On}, {"Folder_ReportView", "checked", On},
        {"Folder_ThumbnailView", "checked", Off}, {"MenuPreview", "enabled", On}}},
      {"windowed viewer, nothing selected",
       [](TMainWin &, TMainFrame &F) { F.BntTree->setChecked(false); }, false, 1024,
       {{"Reload1", "enabled", Off}, {"BatchConvertSelectedImages1", "enabled", Off}, {"CompareSelectedImages1", "enabled", Off},
        {"BrowserView1", "enabled", Off}, {"MenuPreview", "enabled", Off}}},
      {"windowed launch mode swaps the layout keys",
       [](TMainWin &W, TMainFrame &) { W.ProgramSettings()->LaunchMode = 2; }, false, 1024,
       {{"FullScreen1", "keys", "F"}, {"ShowFolderBrowserMenu", "keys", "Return, Enter"}}},
      {"tagging on, capture to the clipboard, tagged files only",
       [](TMainWin &W, TMainFrame &F) {
         W.ProgramSettings()->EnableImageTagging = true;
         W.ProgramSettings()->ScreenCaptureDestionation = 1;
         F.FShowTaggedOnly = true;
       },
       false, 1024,
       {{"AllowImageTagging1", "checked", On}, {"TagUntag1", "enabled", On}, {"SelectUntagged1", "enabled", On},
        {"ShowTaggedFilesOnly1", "checked", On}, {"PopupMenuToClipboard", "checked", On},
        {"PopupMenuToViewer", "checked", Off}}},
      {"a 600-pixel monitor, no favourites", [](TMainWin &, TMainFrame &) {}, false, 600,
       {{"SetDPI1", "visible", Off}, {"CountColors1", "visible", Off}, {"N27", "visible", Off},
        {"TagUntag1", "enabled", Off}, {"PopupMenuToViewer", "checked", On}}},
      {"a 601-pixel monitor, one favourite",
       [](TMainWin &W, TMainFrame &) {
         W.Favorites().push_back({"Pics", "/", -1, {}});
         W.RebuildFavoritesMenus();
       },
       false, 601, {{"SetDPI1", "visible", On}, {"CountColors1", "visible", On}, {"N27", "visible", On}}},
  };
  for (const TCase &C : Cases) {
    auto Win = StartedWin();
    TMainFrame &Fr = *Win->MainFrame();
    C.Setup(*Win, Fr);
    Win->ApplyMenuState(C.Clipboard, C.Monitor);
    for (const auto &[Item, Property, Value] : C.Expect) {
      QAction *A = Win->MenuItem(Item);
      const QString P = QString::fromLatin1(Property);
      const QString Got = P == "keys"      ? Keys(A)
                          : P == "enabled" ? QString::number(A->isEnabled())
                          : P == "checked" ? QString::number(A->isChecked())
                                           : QString::number(A->isVisible());
      EXPECT_EQ(Got, Value) << C.What << ": " << Item << ' ' << Property;
    }
  }

  // The swap goes back with the launch mode; nothing changes before the frame exists.
  auto Win = StartedWin();
  Win->ProgramSettings()->LaunchMode = 2;
  Win->ApplyMenuState(false, 1024);
  Win->ProgramSettings()->LaunchMode = 0;
  Win->ApplyMenuState(false, 1024);
  EXPECT_EQ(Keys(Win->MenuItem("FullScreen1")), "Return, Enter");
  EXPECT_EQ(Keys(Win->MenuItem("ShowFolderBrowserMenu")), "Ctrl+Return, Ctrl+Enter");
  auto Early = CreateMainWin();
  Early->ApplyMenuState(true, 1024);
  EXPECT_FALSE(Early->MenuItem("Paste1")->isEnabled());
}

TEST(MainWinMenus, ExternalProgramsSubmenu) {
  TempDir D;
  auto Win = StartedWin();
  std::vector<TExProgram> &Programs = Win->ExPrograms();
  for (int I = 0; I < 11; ++I) {
    const QString Path = D.file(QStringLiteral("prog%1").arg(I));
    ASSERT_TRUE(WriteFile(Path, "#!/bin/sh\n"));
    Programs.push_back({QStringLiteral("Program %1").arg(I), Path, -1, {}});
  }
  QMenu *Menu = Win->EditWith1;
  emit Menu->aboutToShow();
  QList<QAction *> Items = Menu->actions();
  ASSERT_EQ(Items.size(), 13);
  const QStringList ExpectedKeys = {"E", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6",
                                    "Alt+7", "Alt+8", "Alt+9", "", ""};
  for (int I = 0; I < 11; ++I) {
    EXPECT_EQ(Items[I]->text(), QStringLiteral("Program %1").arg(I));
    EXPECT_EQ(Keys(Items[I]), ExpectedKeys[I]) << I;
    EXPECT_EQ(Items[I]->property("Tag").toInt(), I);
    EXPECT_GT(Programs[static_cast<size_t>(I)].ImageIndex, TMainFrame::FolderIconIndex);
    EXPECT_FALSE(Items[I]->icon().isNull());
  }
  EXPECT_EQ(Items[11]->objectName(), "N2");
  EXPECT_EQ(Items[12]->objectName(), "AddRemovePrograms1");

  // Every icon found: opening again rebuilds nothing.
  emit Menu->aboutToShow();
  EXPECT_EQ(Menu->actions(), Items);

  // The main menu runs a program on the selection, the frame's own menu on the shown file.
  ClearStubCalls();
  Items[3]->trigger();
  EXPECT_EQ(LastDetail("TMainFrame::EXProgramMenuClick3"), "3");
  QMenu *FrameMenu = Win->MainFrame()->EditWith1;
  emit FrameMenu->aboutToShow();
  ASSERT_EQ(FrameMenu->actions().size(), 13);
  FrameMenu->actions()[2]->trigger();
  EXPECT_EQ(LastDetail("TMainFrame::EXProgramMenuClick2"), "2");

  // A program whose file is missing keeps no icon and the submenu is rebuilt on every opening.
  Programs.resize(2);
  Programs.push_back({"Gone", D.file("missing"), -1, {}});
  emit Menu->aboutToShow();
  Items = Menu->actions();
  ASSERT_EQ(Items.size(), 5);
  EXPECT_EQ(Items[2]->text(), "Gone");
  EXPECT_EQ(Programs[2].ImageIndex, -1);
  emit Menu->aboutToShow();
  EXPECT_NE(Menu->actions().first(), Items.first());
  EXPECT_EQ(Menu->actions().size(), 5);
}

TEST(MainWinMenus, FavouritesMenuAndItsPopUpMirror) {
  TempDir D;
  auto Win = StartedWin();
  for (int I = 0; I < 10; ++I)
    Win->Favorites().push_back({QStringLiteral("Fav %1").arg(I), D.file(QString::number(I)), -1, {}});
  Win->RebuildFavoritesMenus();
  QMenu *Popup = Win->MainFrame()->FavoritePopupMenu;
  const QList<QAction *> Main = Win->Favorites1->actions(), Pop = Popup->actions();
  ASSERT_EQ(Main.size(), 13);
  ASSERT_EQ(Pop.size(), 13);
  EXPECT_EQ(Pop[0]->objectName(), "AddtoFavorites1");
  EXPECT_TRUE(Pop[2]->isSeparator());
  for (int I = 0; I < 10; ++I) {
    const QString Key = I < 9 ? QStringLiteral("Ctrl+Alt+%1").arg(I + 1) : QString();
    for (QAction *A : {Main[I + 3], Pop[I + 3]}) {
      EXPECT_EQ(A->text(), QStringLiteral("Fav %1").arg(I));
      EXPECT_EQ(Keys(A), Key) << I;
      EXPECT_EQ(A->property("Tag").toInt(), I);
      EXPECT_EQ(A->property("ImageIndex").toInt(), TMainFrame::FolderIconIndex);
    }
  }
  // Up to date: nothing is rebuilt.
  Win->RebuildFavoritesMenus();
  EXPECT_EQ(Win->Favorites1->actions(), Main);

  ClearStubCalls();
  Main[5]->trigger();
  EXPECT_EQ(LastDetail("TMainFrame::FavoriteMenuItemClick"), "2");
  EXPECT_EQ(Win->MainFrame()->FCurrentFolder, D.file("2") + '/');
}

TEST(MainWinMenus, AddingAFolderToTheFavourites) {
  TempDir D;
  ASSERT_TRUE(QDir().mkpath(D.file("pics")));
  const QString Broken = D.file("line\nbreak");
  ASSERT_TRUE(QDir().mkpath(Broken));
  struct {
    const char *What;
    QString Folder;
    std::optional<QString> Answer; // none: Cancel
    QString Proposed;              // empty: not asked
    QString Added;                 // the line added to FavoritesStringText; empty: none
  } const Cases[] = {
      {"the root", "/", "Root", "/", "Root:Program_LocationIs:/"},
      {"a folder", D.file("pics") + '/', "  My pics ", "pics", "My pics:Program_LocationIs:" + D.file("pics")},
      {"blanks", D.file("pics"), "   ", "pics", ""},
      {"cancel", D.file("pics"), std::nullopt, "pics", ""},
      {"a line break in the name", D.file("pics"), "a\nb", "pics", ""},
      {"the marker in the name", D.file("pics"), "x:Program_LocationIs:y", "pics", ""},
      {"a line break in the folder", Broken, "ok", "line\nbreak", ""},
      {"a missing folder", D.file("gone"), "x", "", ""},
  };
  for (const auto &C : Cases) {
    auto Win = StartedWin();
    Win->ProgramSettings()->FavoritesStringText = "Old:Program_LocationIs:/old\r\n";
    QString Proposed;
    SetInputBoxHook([&](const QString &Caption, const QString &Prompt, QString &Value) {
      EXPECT_EQ(Caption, "Add Folder to Favorites");
      EXPECT_EQ(Prompt, "Display Name:");
      Proposed = Value;
      if (C.Answer)
        Value = *C.Answer;
      return C.Answer.has_value();
    });
    const size_t Before = Win->Favorites().size();
    Win->AddFolderToFavorites(C.Folder);
    SetInputBoxHook(nullptr);
    EXPECT_EQ(Proposed, C.Proposed) << C.What;
    if (C.Added.isEmpty()) {
      EXPECT_EQ(Win->Favorites().size(), Before) << C.What;
      EXPECT_EQ(Win->ProgramSettings()->FavoritesStringText, "Old:Program_LocationIs:/old\r\n") << C.What;
    } else {
      ASSERT_EQ(Win->Favorites().size(), Before + 1) << C.What;
      EXPECT_EQ(Win->ProgramSettings()->FavoritesStringText, "Old:Program_LocationIs:/old\r\n" + C.Added + "\r\n");
      EXPECT_EQ(Win->Favorites1->actions().last()->text(), Win->Favorites().back().DisplayName);
    }
  }

  // "Add Folder to Favorites" takes the browser's folder.
  auto Win = StartedWin();
  Win->MainFrame()->FCurrentFolder = D.file("pics") + '/';
  QString Proposed;
  SetInputBoxHook([&](const QString &, const QString &, QString &Value) {
    Proposed = Value;
    return false;
  });
  Win->MenuItem("AddCurrentFoldert1")->trigger();
  SetInputBoxHook(nullptr);
  EXPECT_EQ(Proposed, "pics");
}

TEST(MainWinMenus, HelpAndWebItemsOpenTheBundledHelp) {
  QList<QUrl> Urls;
  SetDesktopBackend(std::make_unique<TRecordingDesktop>(&Urls));
  TMainWin Win;
  for (const char *Item : {"Help3", "HomePage1", "DownloadTutorial1", "LicenseAgreement1"})
    Win.MenuItem(Item)->trigger();
  SetDesktopBackend(nullptr);
  ASSERT_EQ(Urls.size(), 4);
  for (const QUrl &U : Urls) {
    EXPECT_TRUE(U.isLocalFile());
    EXPECT_TRUE(U.toLocalFile().endsWith("/help/index.html"));
    EXPECT_TRUE(QFileInfo::exists(U.toLocalFile()));
  }
  // The status bar's link opens the About window, as About does.
  ClearStubCalls();
  Win.CompanyLinkClick(nullptr);
  EXPECT_EQ(Noted(), QStringList({"TMainWin::About1Click"}));
}

TEST(MainWinMenus, LanguageItemMarksTheLanguageInUse) {
  auto Win = CreateMainWin({}, [](TProgramSettings &S) { S.LanguageNo = 7; });
  EXPECT_TRUE(Win->MenuItem("Lang7")->isChecked());
  EXPECT_FALSE(Win->MenuItem("Lang1")->isChecked());
  Win->ProgramSettings()->LanguageNo = 0;
  Win->Language1Click();
  EXPECT_TRUE(Win->MenuItem("Lang1")->isChecked());
  // A translated Language item keeps the English word beside its own.
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "Sprache", 7), "Sprache (Language)");
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "LANGUAGE", 7), "LANGUAGE");
  EXPECT_EQ(TMainWin::LanguageItemCaption("Language", "Sprache", 1), "Sprache");
  // Clicking an item does not tick it: the tick follows the language in use.
  Win->MenuItem("Lang12")->trigger();
  EXPECT_FALSE(Win->MenuItem("Lang12")->isChecked());
}
