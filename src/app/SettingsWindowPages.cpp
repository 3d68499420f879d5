// The settings window's pages, built in code: every control under its program name.

#include "SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/SettingsWindow_p.h"
#include "settings/StringCollection30.h"
#include "platform/WindowUtils.h"

namespace {

// Edits only the first column of a list: the display name, never the folder beside it.
class TCaptionEditDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Returning no editor for the other columns makes the view refuse to edit them, whatever edit
  // triggers are set on the list.
  QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                        const QModelIndex &Index) const override {
    return Index.column() == 0 ? QStyledItemDelegate::createEditor(Parent, Option, Index) : nullptr;
  }
};

// Builds a drop-down whose item indexes follow the order of Items, starting at 0, so reordering a
// list in the page builders changes what each index means. The size policy lets the box widen when
// longer items are added after it was built.
QComboBox *Combo(const char *Name, std::initializer_list<const char *> Items) {
  auto *C = Named(new QComboBox, Name);
  for (const char *Item : Items)
    C->addItem(QString::fromUtf8(Item));
  C->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return C;
}

QCheckBox *Check(const char *Name, const char *Caption) {
  return Named(new QCheckBox(QString::fromUtf8(Caption)), Name);
}

QLabel *Label(const char *Name, const char *Caption) {
  return Named(new QLabel(QString::fromUtf8(Caption)), Name);
}

TColorPanel *Panel(const char *Name) {
  return Named(new TColorPanel, Name);
}

// In a dialog, a push button is auto-default unless told otherwise, and would take the Enter key
// while it has the focus. Turning that off leaves Enter to the one button that BuildForm marks as
// default.
QPushButton *Button(const char *Name, const char *Caption) {
  auto *B = Named(new QPushButton(QString::fromUtf8(Caption)), Name);
  B->setAutoDefault(false);
  return B;
}

QGroupBox *Group(const char *Name, const char *Caption) {
  auto *G = Named(new QGroupBox(QString::fromUtf8(Caption)), Name);
  return G;
}

// Passing Parent to the constructor installs the grid as that widget's layout, and a widget can
// hold only one. Controls added to the grid later become children of Parent, which is why the
// builders can create them without a parent.
QGridLayout *Grid(QWidget *Parent) {
  auto *L = new QGridLayout(Parent);
  L->setHorizontalSpacing(10);
  L->setVerticalSpacing(6);
  return L;
}

// A row of a label and a control (and an optional second control) in a grid.
void Row(QGridLayout *G, QLabel *L, QWidget *W, QWidget *Extra = nullptr) {
  // The row number is read once, because adding the label makes the grid grow. A second call to
  // rowCount() for the control would return the next row and put it below its label.
  const int R = G->rowCount();
  G->addWidget(L, R, 0);
  if (Extra) {
    auto *H = new QHBoxLayout;
    H->setSpacing(6);
    H->addWidget(W);
    H->addWidget(Extra, 1);
    G->addLayout(H, R, 1);
  } else {
    // Left alignment keeps the control at its preferred width instead of filling the cell. Rows
    // with a path field that must stretch are therefore laid out by hand in the page builders.
    G->addWidget(W, R, 1, Qt::AlignLeft);
  }
}

// Appends a control over both the label and the control column, so a long check box caption
// doesn't widen the label column for the other rows.
void Whole(QGridLayout *G, QWidget *W) {
  G->addWidget(W, G->rowCount(), 0, 1, 2);
}

QWidget *PageWidget(const char *Name) {
  return Named(new QWidget, Name);
}

// A page of group boxes stacked from the top.
QWidget *StackedPage(QWidget *Page, std::initializer_list<QWidget *> Boxes) {
  // The page takes ownership of the layout and, through it, of the boxes. The stretch added after
  // the last box takes up the spare height, so the boxes stay at the top at their own heights.
  auto *V = new QVBoxLayout(Page);
  V->setContentsMargins(10, 10, 10, 10);
  V->setSpacing(10);
  for (QWidget *B : Boxes)
    V->addWidget(B);
  V->addStretch(1);
  return Page;
}

// Builds a flat list with one row selected at most, which the handlers rely on when they work with
// the current row. Uniform row heights let the view measure one row for all, so rows must not
// differ in height.
QTreeWidget *ListWidget(const char *Name, std::initializer_list<const char *> Columns,
                        std::initializer_list<int> Widths) {
  auto *T = Named(new QTreeWidget, Name);
  QStringList Headers;
  for (const char *C : Columns)
    Headers << QString::fromUtf8(C);
  T->setHeaderLabels(Headers);
  T->setRootIsDecorated(false);
  T->setUniformRowHeights(true);
  T->setSelectionMode(QAbstractItemView::SingleSelection);
  T->setAllColumnsShowFocus(true);
  int I = 0;
  // Widths go to the columns from left to right, so the first number belongs to the first caption.
  // Give no more widths than there are columns; a column without one keeps its default width.
  for (int W : Widths)
    T->setColumnWidth(I++, W);
  return T;
}

// A list page: the list on the left, the buttons in a column on the right.
QWidget *ListPage(const char *Name, QWidget *Top, QTreeWidget *List, std::initializer_list<QPushButton *> Buttons,
                  QWidget *Bottom = nullptr) {
  auto *Page = PageWidget(Name);
  auto *V = new QVBoxLayout(Page);
  V->setContentsMargins(12, 12, 12, 12);
  V->setSpacing(8);
  // Top and Bottom are optional: a null pointer leaves out that strip, and the list gets its
  // height.
  if (Top)
    V->addWidget(Top);
  auto *H = new QHBoxLayout;
  H->setSpacing(10);
  // The stretch of 1 gives the list the spare width while the button column stays at its natural
  // size. The same factor on the outer layout gives the list row the spare height, so the strips
  // above and below don't grow.
  H->addWidget(List, 1);
  auto *Side = new QVBoxLayout;
  Side->setSpacing(6);
  // Buttons appear from top to bottom in the order passed. The shared minimum width lines up short
  // captions such as "Up" and "Clear", and the stretch after the loop keeps the group level with
  // the top of the list.
  for (QPushButton *B : Buttons) {
    B->setMinimumWidth(96);
    Side->addWidget(B);
  }
  Side->addStretch(1);
  H->addLayout(Side);
  V->addLayout(H, 1);
  if (Bottom)
    V->addWidget(Bottom);
  return Page;
}

} // namespace

void TSettingsWindow::BuildStringCollection() {
  // The window is passed as the parent. The texts are filled in below as properties, each stored
  // under a numbered name.
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *const Texts[] = {
      "Specified startup folder does not exist.",
      "JPEG quality cannot be less than 10",
      "Cannot create the database file in the specified location.",
      "Database settings have changed. This application must shut down.",
      "Do you want to remove the selected item?",
      "Do you want to remove all the items?",
      "Thumbnail Database Location is different from the default :\r\n\r\n     Current location : %1%\r\n\r\n"
      "     Default location : %2%\r\n\r\nDo you want to change the Thumbnail Database Location back to default ?",
      "Name cannot be empty!",
      "Select Folder",
      "Startup folder",
      "Play",
      "Stop",
      "Select a favorite folder",
      "Add to Favorite",
      "Display Name:",
      "Thumbnail database location:"};
  // Numbering starts at 1 and is padded to two digits, so the first text becomes S01, the eleventh
  // ("Play") S11 and the twelfth ("Stop") S12. The position in the array is thus the text's
  // identity: add new ones at the end, since an insertion would shift the number of each text
  // after it.
  int N = 1;
  for (const char *T : Texts)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(N++, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(T)));
}

// Builds the pages first, then the button row, and installs the main layout last. Each page
// builder also assigns the control members that the window's handlers use, so those handlers must
// not run before this has finished.
void TSettingsWindow::BuildForm() {
  Pages = Named(new QTabWidget, "Pages");
  Pages->setDocumentMode(false);
  Pages->setUsesScrollButtons(true);
  Pages->setElideMode(Qt::ElideNone);
  // The braces are evaluated from left to right, so pages are built in the order of their tabs.
  // That order also matches the widget names: tab 0 is Page0 and tab 10 is Page10. A page moved or
  // inserted here breaks that match unless the names follow.
  const std::pair<QWidget *, const char *> All[] = {
      {BuildViewerPage(), "Viewer"},        {BuildThumbnailPage(), "Thumbnail"},
      {BuildMagnifierPage(), "Magnifier"},  {BuildJPEGPage(), "JPEG"},
      {BuildRAWPage(), "RAW"},              {BuildDualMonitorPage(), "Dual Monitor"},
      {BuildCMSPage(), "CMS"},              {BuildAssociationsPage(), "Associations"},
      {BuildFavoritesPage(), "Favorites"},  {BuildProgramsPage(), "Programs"},
      {BuildMusicPage(), "Music"}};
  for (const auto &[W, Caption] : All)
    Pages->addTab(W, QString::fromUtf8(Caption));

  BntOK = Button("BntOK", "OK");
  // This is the button that Enter presses, as the Button helper switches auto-default off for the
  // others.
  BntOK->setDefault(true);
  BntCancel = Button("BntCancel", "Cancel");
  BntReset = Button("BntReset", "Reset");
  BntReset->setToolTip(QStringLiteral("Restore default settings for this page"));
  for (QPushButton *B : {BntOK, BntCancel, BntReset})
    B->setMinimumWidth(88);
  auto *Bottom = Named(new QWidget, "BottomPanel");
  auto *H = new QHBoxLayout(Bottom);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(8);
  H->addWidget(BntReset);
  // The stretch separates the two sides: Reset stays at the left, OK and Cancel at the right,
  // however wide the window is.
  H->addStretch(1);
  H->addWidget(BntOK);
  H->addWidget(BntCancel);

  // Constructed on the window itself, so the tabs and the bottom panel, created without a parent,
  // become its children here. The stretch on the tabs makes them take the extra height while the
  // button row keeps its own.
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(10, 10, 10, 10);
  Main->setSpacing(10);
  Main->addWidget(Pages, 1);
  Main->addWidget(Bottom);
}

// Works in two passes: it creates all the member controls, then places them in four group boxes
// over two columns. A new control needs both steps, since one that is created but never added to a
// layout has no parent and does not appear on the page.
QWidget *TSettingsWindow::BuildViewerPage() {
  auto *Page = PageWidget("Page0");
  StartupFolderLabel = Label("StartupFolderLabel", "Startup Folder:");
  startFolderList = Combo("startFolderList", {"System Default (Fast Startup)", "Last Used", "Specified "});
  startupFolderName = Named(new QLineEdit, "startupFolderName");
  BntFolderSelect = Button("BntFolderSelect", "...");
  BntFolderSelect->setFixedWidth(40);
  NormalBKLabel = Label("NormalBKLabel", "Normal View Background:");
  NormalScreenBKColor = Panel("NormalScreenBKColor");
  FullScreenBKColor = Panel("FullScreenBKColor");
  OpenImagesIn = Combo("OpenImagesIn", {"Actual Size", "Auto Fit (Large Only)", "Auto Fit (All)",
                                        "Fit to Window Width", "Fit to Window Height", "Lock Zoom Ratio"});
  ChkRepeatMode = Check("ChkRepeatMode", "Loop");
  ChkDisplayFilename = Check("ChkDisplayFilename", "Show filename in Full Screen - Text");
  FilenameFontColor = Panel("FilenameFontColor");
  FilenameFontColorLabel = Label("FilenameFontColorLabel", "Text color:");
  ChkFilenameBold = Check("ChkFilenameBold", "Bold");
  FilenamePos = Combo("FilenamePos", {"Top", "Bottom"});
  FilenamePosLabel = Label("FilenamePosLabel", "Position:");
  ChkFilenameInFullTransparent =
      Check("ChkFilenameInFullTransparent", "Show filename in Full Screen - Background");
  FilenameBKColor = Panel("FilenameBKColor");
  FilenameBKColorLabel = Label("FilenameBKColorLabel", "Background color:");
  FilenameInFullOpacity = Named(new QSpinBox, "FilenameInFullOpacity");
  // The range makes the spin box clamp typed and assigned values alike, so 120 becomes 100.
  // Without it, the default upper limit would be 99 and full opacity could not be set.
  FilenameInFullOpacity->setRange(0, 100);
  FilenameInFullOpacity->setToolTip(QStringLiteral("0 - 100"));
  FilenameOpacityLabel = Label("FilenameOpacityLabel", "Opacity:");
  ChkSmoothMode = Check("ChkSmoothMode", "Smooth");
  ZoomFilterLabel = Label("ZoomFilterLabel", "Filter:");
  ZoomFilterList = Combo("ZoomFilterList", {"FastLinear", "Lanczos3 (slow)"});
  ChkLeftRight = Check("ChkLeftRight",
                       "Left / Right click for Previous / Next image. (Press Shift key for magnifier)");
  // A drop-down in spite of its Chk prefix. It says which mouse button goes to the next image and
  // sits directly below the check box for click navigation.
  ChkClickForNext = Combo("ChkClickForNext", {"Left Click for Next Image", "Right Click for Next Image"});
  ChkShowWinTaskBar = Check("ChkShowWinTaskBar", "Always show the taskbar in Full Screen");
  DefaultBrowserStyleList = Combo("DefaultBrowserStyleList", {"Small Icon View", "Report View", "Thumbnail View"});
  ChkConfirmOnESCExit = Check("ChkConfirmOnESCExit", "Confirm on ESC exit");
  ChkOverwriteConfirm = Check("ChkOverwriteConfirm", "Confirm on overwriting files");
  ChkAutoOrientation = Check("ChkAutoOrientation", "Auto-Rotate by EXIF orientation tag");
  LaunchMode = Combo("LaunchMode", {"Browser View", "Full Screen", "Windowed View"});
  DefaultUnit = Combo("DefaultUnit", {"inch", "cm"});
  ChkAutoHideCursor = Check("ChkAutoHideCursor", "Auto-Hide mouse cursor in Full Screen");
  ArrowKeysList = Combo("ArrowKeysList", {"Scroll", "Previous / Next Image"});
  ChkNoHourglassCursorInFullScreen =
      Check("ChkNoHourglassCursorInFullScreen", "No Hourglass (busy) cursor in Full Screen");
  ChkShowHiddenFiles = Check("ChkShowHiddenFiles", "Show Hidden files and folders");
  ChkAutoLoadInCropBoard = Check("ChkAutoLoadInCropBoard", "Auto-Load next image in Crop Board");
  MouseWheelList = Combo("MouseWheelList", {"Previous / Next Image", "Zoom In / Out", "Scroll Up / Down"});
  SingleFileDeletionList =
      Combo("SingleFileDeletionList", {"Trash, Confirmation", "Trash, No Confirmation",
                                       "No Trash, Confirmation", "No Trash, No Confirmation"});
  ChkResetImagePosition = Check("ChkResetImagePosition", "Reset image position to (0,0) when loading images");
  ChkRemindChanges = Check("ChkRemindChanges", "Remind me to save changes");
  DragBehavior = Combo("DragBehavior", {"Move Files If on Same Disk", "Always Move Files", "Always Copy Files"});

  // Left: start-up, display and input; right: full screen and files.
  auto *Start = Group("GroupStartup", "Startup and Display");
  auto *G1 = Grid(Start);
  {
    // Laid out by hand because Row takes a label and at most two controls, while this line has
    // three. The stretch goes to the path field, so the list and the browse button keep their
    // widths.
    const int R = G1->rowCount();
    G1->addWidget(StartupFolderLabel, R, 0);
    auto *H = new QHBoxLayout;
    H->setSpacing(6);
    H->addWidget(startFolderList);
    H->addWidget(startupFolderName, 1);
    H->addWidget(BntFolderSelect);
    G1->addLayout(H, R, 1);
  }
  Row(G1, Label("LaunchModeLabel", "Launch Mode:"), LaunchMode);
  Row(G1, Label("BrowserStyleLabel", "Browser Style:"), DefaultBrowserStyleList);
  Row(G1, NormalBKLabel, NormalScreenBKColor);
  Row(G1, Label("FullBKLabel", "Full Screen Background:"), FullScreenBKColor);
  Row(G1, Label("OpenImagesInLabel", "Open Images in:"), OpenImagesIn);
  {
    // Only column 1 is filled, which lines the smoothing options up with the controls above
    // instead of the labels. Smooth and its filter share the line because they belong together.
    const int R = G1->rowCount();
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    H->addWidget(ChkSmoothMode);
    H->addWidget(ZoomFilterLabel);
    H->addWidget(ZoomFilterList);
    H->addStretch(1);
    G1->addLayout(H, R, 1);
  }
  // Gives the spare width to the control column. Without it the grid would share the space with
  // the labels and leave gaps after them.
  G1->setColumnStretch(1, 1);

  auto *Input = Group("GroupInput", "Keyboard and Mouse");
  auto *G2 = Grid(Input);
  Row(G2, Label("ArrowKeysLabel", "Arrow Keys:"), ArrowKeysList);
  Row(G2, Label("MouseWheelLabel", "Mouse Wheel:"), MouseWheelList);
  Row(G2, Label("DragBehaviorLabel", "Drag and Drop:"), DragBehavior);
  Row(G2, Label("DeletionLabel", "Single File Deletion:"), SingleFileDeletionList);
  Row(G2, Label("DefaultUnitLabel", "Default Unit:"), DefaultUnit);
  Whole(G2, ChkLeftRight);
  {
    const int R = G2->rowCount();
    // Put in the control column, so it looks indented below the check box that spans the row
    // above.
    G2->addWidget(ChkClickForNext, R, 1, Qt::AlignLeft);
  }
  G2->setColumnStretch(1, 1);

  auto *Full = Group("GroupFullScreen", "Full Screen");
  auto *G3 = Grid(Full);
  Whole(G3, ChkDisplayFilename);
  {
    const int R = G3->rowCount();
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    // The fixed gap indents this line below its check box, to show that the colour, bold and
    // position settings belong to that option. The background line further down uses the same gap,
    // so change both together.
    H->addSpacing(18);
    H->addWidget(FilenameFontColorLabel);
    H->addWidget(FilenameFontColor);
    H->addWidget(ChkFilenameBold);
    H->addSpacing(6);
    H->addWidget(FilenamePosLabel);
    H->addWidget(FilenamePos);
    H->addStretch(1);
    G3->addLayout(H, R, 0, 1, 2);
  }
  Whole(G3, ChkFilenameInFullTransparent);
  {
    const int R = G3->rowCount();
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    H->addSpacing(18);
    H->addWidget(FilenameBKColorLabel);
    H->addWidget(FilenameBKColor);
    H->addSpacing(6);
    H->addWidget(FilenameOpacityLabel);
    H->addWidget(FilenameInFullOpacity);
    H->addStretch(1);
    G3->addLayout(H, R, 0, 1, 2);
  }
  // The loop adds one full-width row per check box, in the order listed, which is also the order
  // on screen. The braced list works because the entries share one pointer type.
  for (QCheckBox *C : {ChkAutoHideCursor, ChkNoHourglassCursorInFullScreen, ChkShowWinTaskBar, ChkRepeatMode,
                       ChkConfirmOnESCExit})
    Whole(G3, C);

  auto *Files = Group("GroupFiles", "Images and Files");
  auto *G4 = Grid(Files);
  for (QCheckBox *C : {ChkAutoOrientation, ChkResetImagePosition, ChkOverwriteConfirm, ChkRemindChanges,
                       ChkShowHiddenFiles, ChkAutoLoadInCropBoard})
    Whole(G4, C);

  // Each column ends in a stretch, so the shorter one keeps its boxes at the top instead of
  // spreading them over the height of the taller one.
  auto *Left = new QVBoxLayout;
  Left->setSpacing(8);
  Left->addWidget(Start);
  Left->addWidget(Input);
  Left->addStretch(1);
  auto *Right = new QVBoxLayout;
  Right->setSpacing(8);
  Right->addWidget(Full);
  Right->addWidget(Files);
  Right->addStretch(1);
  auto *H = new QHBoxLayout(Page);
  H->setContentsMargins(10, 10, 10, 10);
  H->setSpacing(10);
  // The factors 11 and 9 share the width as 55 to 45 percent: 900 spare pixels give about 495 to
  // the left column and 405 to the right, as far as the minimum widths allow.
  H->addLayout(Left, 11);
  H->addLayout(Right, 9);
  return Page;
}

QWidget *TSettingsWindow::BuildThumbnailPage() {
  auto *Page = PageWidget("Page1");
  ChkUseThumbnailDatabase = Check("ChkUseThumbnailDatabase", "Use Thumbnail Database");
  DBPathLabel = Label("DBPathLabel", "Thumbnail database location:");
  DBPath = Named(new QLineEdit, "DBPath");
  BntDBPathSelect = Button("BntDBPathSelect", "...");
  BntDBPathSelect->setFixedWidth(40);
  ThumbnailSizeListBox = Combo("ThumbnailSizeListBox", {"60 x 45", "80 x 60", "120 x 90", "160 x 120", "200 x 150"});
  ThumbNailBorder = Combo("ThumbNailBorder", {"None", "Rectangle", "Round"});
  ChkShowThumbFilename = Check("ChkShowThumbFilename", "Show File Names");
  BorderColor = Panel("BorderColor");
  SelectedBorderColor = Panel("SelectedBorderColor");
  SizeLabelColor = Panel("SizeLabelColor");
  BrowserBKColor = Panel("BrowserBKColor");
  BrowserTextColor = Panel("BrowserTextColor");
  TagColor = Panel("TagColor");
  TagColorLabel = Label("TagColorLabel", "Tag:");
  DragIndicatorColor = Panel("DragIndicatorColor");
  FolderTreeBKColor = Panel("FolderTreeBKColor");
  FolderTreeTextColor = Panel("FolderTreeTextColor");
  VideoThumbnail = Combo("VideoThumbnail", {"Text Only (faster)", "Captured Image"});
  ChkShowFloatingHintBox = Check("ChkShowFloatingHintBox", "Show Floating Hint Box");
  ChkEnableImageTagging = Check("ChkEnableImageTagging", "Enable Image Tagging");
  EasyTag = Check("EasyTag", "Easy Tag");
  FoldersInBrowser = Combo("FoldersInBrowser", {"4 Sample Thumbnails", "Simple Folder Icon", "Invisible"});
  HotTrack = Check("HotTrack", "Hot Tracking");
  LayoutColorScheme =
      Combo("LayoutColorScheme", {"(Select a preset color scheme)", "White", "Bright", "Gray", "Dark"});
  // The preview gets the window as its constructor argument. Adding it to the layout of the
  // Preview group further down makes that group its parent widget, so it is shown there.
  ThumbnailBox = Named(new TSettingsPreviewBox(this), "ThumbnailBox");

  auto *DB = Group("GroupDatabase", "Thumbnail Database");
  auto *GD = Grid(DB);
  Whole(GD, ChkUseThumbnailDatabase);
  {
    const int R = GD->rowCount();
    GD->addWidget(DBPathLabel, R, 0);
    // The path field takes the stretch, so a long path stays readable, while the browse button
    // keeps its fixed width of 40.
    auto *H = new QHBoxLayout;
    H->setSpacing(6);
    H->addWidget(DBPath, 1);
    H->addWidget(BntDBPathSelect);
    GD->addLayout(H, R, 1);
  }
  GD->setColumnStretch(1, 1);

  auto *Look = Group("GroupLayout", "Layout");
  auto *GL = Grid(Look);
  Row(GL, Label("ThumbSizeLabel", "Thumbnail Size:"), ThumbnailSizeListBox);
  Row(GL, Label("BorderLabel", "Border:"), ThumbNailBorder);
  Row(GL, Label("FoldersLabel", "Folders:"), FoldersInBrowser);
  Row(GL, Label("VideoLabel", "Video Files:"), VideoThumbnail);
  Whole(GL, ChkShowThumbFilename);
  Whole(GL, ChkShowFloatingHintBox);
  Whole(GL, HotTrack);
  {
    // Both tagging options share one row across the two columns; the stretch at its end keeps them
    // together at the left.
    const int R = GL->rowCount();
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    H->addWidget(ChkEnableImageTagging);
    H->addWidget(EasyTag);
    H->addStretch(1);
    GL->addLayout(H, R, 0, 1, 2);
  }

  auto *Colors = Group("GroupColors", "Colors");
  auto *GC = Grid(Colors);
  // Pairs each caption with its panel in display order: even entries go to the left pair of
  // columns, odd ones to the right. The panels must already exist, because the table copies their
  // pointers.
  const std::pair<const char *, TColorPanel *> ColorRows[] = {
      {"Background:", BrowserBKColor},    {"Text:", BrowserTextColor},
      {"Border:", BorderColor},           {"Selected Border:", SelectedBorderColor},
      {"Size Label:", SizeLabelColor},    {"Drag Indicator:", DragIndicatorColor},
      {"Folder Tree:", FolderTreeBKColor}, {"Folder Tree Text:", FolderTreeTextColor}};
  int I = 0;
  for (const auto &[Caption, P] : ColorRows) {
    auto *L = new QLabel(QString::fromUtf8(Caption));
    // The caption's object name is derived from the panel's, so a panel named BorderColor gets a
    // caption named BorderColorLabel. Renaming a panel renames its caption as well.
    L->setObjectName(P->objectName() + QStringLiteral("Label"));
    // Two entries share a grid row, each using a caption and a panel column. Entry 5, the drag
    // indicator, goes to row 5 / 2 = 2 with its caption in column 2 and its panel in column 3.
    GC->addWidget(L, I / 2, (I % 2) * 2);
    GC->addWidget(P, I / 2, (I % 2) * 2 + 1);
    ++I;
  }
  GC->addWidget(TagColorLabel, I / 2, 0);
  GC->addWidget(TagColor, I / 2, 1);
  // Columns 1 and 3 hold the panels. Equal stretch on both keeps the two halves balanced, whatever
  // the length of their captions.
  GC->setColumnStretch(1, 1);
  GC->setColumnStretch(3, 1);

  auto *Preview = Group("GroupPreview", "Preview");
  auto *GP = new QVBoxLayout(Preview);
  GP->setSpacing(8);
  GP->addWidget(LayoutColorScheme);
  GP->addWidget(ThumbnailBox, 1);

  auto *Left = new QVBoxLayout;
  Left->setSpacing(8);
  Left->addWidget(DB);
  Left->addWidget(Look);
  Left->addStretch(1);
  auto *Right = new QVBoxLayout;
  Right->setSpacing(8);
  // The preview absorbs the spare height and the colours stay at their natural size below it, so
  // this column needs no closing stretch as the left one does.
  Right->addWidget(Preview, 1);
  Right->addWidget(Colors);
  auto *H = new QHBoxLayout(Page);
  H->setContentsMargins(10, 10, 10, 10);
  H->setSpacing(10);
  H->addLayout(Left, 1);
  H->addLayout(Right, 1);
  return Page;
}

QWidget *TSettingsWindow::BuildMagnifierPage() {
  auto *Page = PageWidget("Page2");
  MagnifierCombox = Combo("MagnifierCombox", {"1.0 (Original)", "1.5", "2.0", "2.5", "3.0"});
  // The last entry is a word, not a number, so code that converts the chosen text to a size has to
  // treat "Full" as a case of its own.
  MagnifierSizeCombox =
      Combo("MagnifierSizeCombox", {"100", "150", "200", "300", "400", "500", "550", "600", "650", "Full"});
  MagnifierShapeComboBox = Combo("MagnifierShapeComboBox", {"Rectangle", "Round Rectangle", "Round"});
  MagnifierBackground = Panel("MagnifierBackground");
  ChkMagnifierSmooth = Check("ChkMagnifierSmooth", "Smooth");
  auto *Box = Group("GroupMagnifier", "Magnifier");
  auto *G = Grid(Box);
  Row(G, Label("MagnifierZoomLabel", "Zoom:"), MagnifierCombox);
  Row(G, Label("MagnifierSizeLabel", "Size (pixels):"), MagnifierSizeCombox);
  Row(G, Label("MagnifierShapeLabel", "Shape:"), MagnifierShapeComboBox);
  Row(G, Label("MagnifierBackgroundLabel", "Background:"), MagnifierBackground);
  Whole(G, ChkMagnifierSmooth);
  G->setColumnStretch(1, 1);
  return StackedPage(Page, {Box});
}

QWidget *TSettingsWindow::BuildJPEGPage() {
  auto *Page = PageWidget("Page3");
  BrightSlide = Named(new QSlider(Qt::Horizontal), "BrightSlide");
  // The slider and the spin box below have the same range, 1 to 100, so a value taken from one
  // fits the other without being clamped. Change both ranges together.
  BrightSlide->setRange(1, 100);
  BrightSlide->setValue(1);
  BrightSlide->setTickPosition(QSlider::TicksBelow);
  BrightSlide->setTickInterval(10);
  BrightEdit = Named(new QSpinBox, "BrightEdit");
  BrightEdit->setRange(1, 100);
  BrightEdit->setValue(1);
  ChkUseOriginalJPEGQuality =
      Check("ChkUseOriginalJPEGQuality", "Use JPEG quality from the original file, if possible");
  JPEGSubSampling = Combo("JPEGSubSampling", {"Disabled (Better Quality)", "Medium", "High (Smaller File Size)"});
  ChkJPEGHuffman = Check("ChkJPEGHuffman", "Optimize Huffman table");
  auto *Box = Group("GroupJPEG", "JPEG Saving");
  auto *G = Grid(Box);
  {
    const int R = G->rowCount();
    G->addWidget(Label("QualityLabel", "Quality:"), R, 0);
    auto *H = new QHBoxLayout;
    H->setSpacing(8);
    // The slider stretches and the number box keeps its width, so the row fills the control column
    // at any window size.
    H->addWidget(BrightSlide, 1);
    H->addWidget(BrightEdit);
    G->addLayout(H, R, 1);
  }
  Whole(G, ChkUseOriginalJPEGQuality);
  Row(G, Label("SubSamplingLabel", "Subsampling:"), JPEGSubSampling);
  Whole(G, ChkJPEGHuffman);
  G->setColumnStretch(1, 1);
  return StackedPage(Page, {Box});
}

QWidget *TSettingsWindow::BuildRAWPage() {
  auto *Page = PageWidget("Page4");
  CanonViewSizeList = Combo("CanonViewSizeList",
                            {"Embedded Preview Image (Fastest)", "Half Size (Faster)", "Actual Size (Slow)"});
  // Starts with no items, so its current index is -1 until some are added.
  ProcessRawList = Combo("ProcessRawList", {});
  ChkRawHightQuality = Check("ChkRawHightQuality", "High-quality color interpolation (Slower)");
  ChkRawAutoWhite = Check("ChkRawAutoWhite", "Use automatic white balance");
  ChkRawCameraWhite = Check("ChkRawCameraWhite", "Use camera white balance, if possible");
  RawBrightness = Named(new QDoubleSpinBox, "RawBrightness");
  // The precision is set before the range because limits are rounded to the number of decimals in
  // force. The starting value of 0 lies below the range, so it is raised to 0.10.
  RawBrightness->setDecimals(2);
  RawBrightness->setRange(0.10, 10.0);
  RawBrightness->setSingleStep(0.05);
  auto *Box = Group("GroupRAW", "Camera RAW");
  auto *G = Grid(Box);
  Row(G, Label("ViewRawLabel", "View RAW images in:"), CanonViewSizeList);
  Row(G, Label("ProcessRawLabel", "Batch-convert RAW images in:"), ProcessRawList);
  Whole(G, ChkRawHightQuality);
  Whole(G, ChkRawAutoWhite);
  Whole(G, ChkRawCameraWhite);
  // The note goes in as the extra control, which puts it right beside the spin box. It is plain
  // text and does not set the value.
  Row(G, Label("RawBrightnessLabel", "Brightness:"), RawBrightness, Label("RawBrightnessDefault", "(default 1.00)"));
  G->setColumnStretch(1, 1);
  return StackedPage(Page, {Box});
}

QWidget *TSettingsWindow::BuildDualMonitorPage() {
  auto *Page = PageWidget("Page5");
  ChkPreviewOn2ndScreen = Check("ChkPreviewOn2ndScreen", "Show the preview on the secondary monitor");
  ChkSlideshowOn2ndScreen = Check("ChkSlideshowOn2ndScreen", "Play slideshows on the secondary monitor");
  PreviewOn2ndLabel1 = Label("PreviewOn2ndLabel1", "No secondary monitor found !");
  // Edits a copy of the label's font and sets it back, which changes the weight alone and keeps
  // the family and size of the current style.
  QFont Bold = PreviewOn2ndLabel1->font();
  Bold.setBold(true);
  PreviewOn2ndLabel1->setFont(Bold);
  PreviewOn2ndLabel2 =
      Label("PreviewOn2ndLabel2", "These options are available when a second monitor is connected.");
  PreviewOn2ndLabel2->setWordWrap(true);
  auto *Box = Group("GroupDualMonitor", "Dual Monitor");
  auto *V2 = new QVBoxLayout(Box);
  V2->setSpacing(8);
  // The element type is spelled out because the list mixes check boxes and labels, and the
  // compiler cannot deduce a common type from two different pointer types.
  for (QWidget *W : std::initializer_list<QWidget *>{ChkPreviewOn2ndScreen, ChkSlideshowOn2ndScreen,
                                                     PreviewOn2ndLabel1, PreviewOn2ndLabel2})
    V2->addWidget(W);
  return StackedPage(Page, {Box});
}

QWidget *TSettingsWindow::BuildCMSPage() {
  auto *Page = PageWidget("Page6");
  ChkUseCMS = Check("ChkUseCMS", "Enable Color Management System (CMS), i.e. Color Space aware");
  auto *Box = Group("GroupCMS", "Color Management");
  auto *V2 = new QVBoxLayout(Box);
  V2->addWidget(ChkUseCMS);
  return StackedPage(Page, {Box});
}

QWidget *TSettingsWindow::BuildAssociationsPage() {
  auto *Page = PageWidget("Page7");
  // Names, Captions and AssocBoxes are parallel arrays: one index stands for the same file type in
  // each. A new type has to go in at the same position in both tables, or a box would show one
  // type and carry the name of another.
  static const char *const Names[AssociationTypeCount] = {
      "chkJPGRegister", "chkBMPRegister", "chkGIFRegister", "chkTIFRegister", "chkPNGRegister",
      "chkPCXRegister", "chkPSDRegister", "chkWMFRegister", "chkTGARegister", "chkCRWRegister",
      "chkCR2Register", "chkNEFRegister", "chkORFRegister", "chkRAFRegister", "chkDNGRegister",
      "chkMRWRegister", "chkPEFRegister", "chkSRFRegister", "chkARWRegister", "chkRW2Register"};
  static const char *const Captions[AssociationTypeCount] = {
      " JPG,JPE,JPEG", " BMP", " GIF", " TIF,TIFF", " PNG", " PCX", " PSD", " WMF", " TGA", " CRW",
      " CR2",          " NEF", " ORF", " RAF",      " DNG", " MRW", " PEF", " SRF", " ARW", " RW2"};
  auto *Box = Group("GroupFileTypes", "Open these file types with Tallowick");
  auto *G = new QGridLayout(Box);
  G->setHorizontalSpacing(24);
  G->setVerticalSpacing(8);
  for (int I = 0; I < AssociationTypeCount; ++I) {
    AssocBoxes[I] = Check(Names[I], Captions[I]);
    // Fills rows of four from left to right. Index 13, the RAF box, lands in row 13 / 4 = 3 and
    // column 13 % 4 = 1.
    G->addWidget(AssocBoxes[I], I / 4, I % 4);
  }
  BntAllExt = Button("BntAllExt", "Select All");
  BntNoneExt = Button("BntNoneExt", "Select None");
  auto *H = new QHBoxLayout;
  H->setSpacing(8);
  H->addWidget(BntAllExt);
  H->addWidget(BntNoneExt);
  H->addStretch(1);
  // The row is worked out from the count, so the buttons stay below the boxes when types are
  // added. With the 20 types listed here the boxes end in row 4 and the buttons go to row 6,
  // across all four columns.
  G->addLayout(H, AssociationTypeCount / 4 + 1, 0, 1, 4);
  ChkFolderResisted =
      Check("ChkFolderResisted", "Show \"Browse with Tallowick\" folder context menu in the file manager");
  auto *Folder = Group("GroupFolderCommand", "Folders");
  auto *V2 = new QVBoxLayout(Folder);
  V2->addWidget(ChkFolderResisted);
  return StackedPage(Page, {Box, Folder});
}

QWidget *TSettingsWindow::BuildFavoritesPage() {
  FavListView = ListWidget("FavListView", {"Display Name", "Folder"}, {200, 380});
  // Editing starts with the edit key or a click on a row that is already selected. Qt also
  // requires the item itself to be flagged editable, which a new QTreeWidgetItem is not, so the
  // triggers alone are not enough.
  FavListView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // A view does not take ownership of its delegate, so the list is passed as parent to have it
  // deleted along with the list.
  FavListView->setItemDelegate(new TCaptionEditDelegate(FavListView));
  BntFavAdd = Button("BntFavAdd", "Add");
  BntFavDel = Button("BntFavDel", "Remove");
  BntFavClear = Button("BntFavClear", "Clear");
  BntFavUp = Button("BntFavUp", "Up");
  BntFavDn = Button("BntFavDn", "Down");
  return ListPage("Page8", nullptr, FavListView, {BntFavAdd, BntFavDel, BntFavClear, BntFavUp, BntFavDn});
}

QWidget *TSettingsWindow::BuildProgramsPage() {
  ListView = ListWidget("ListView", {"Display Name", "Program", "Parameters"}, {170, 280, 140});
  // In-place editing is off because a change goes through the edit window opened by
  // EPEditTimerTimer, which also refuses blank names and fills in default parameters.
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BntExAdd = Button("BntExAdd", "Add");
  BntExEdit = Button("BntExEdit", "Edit");
  BntExDel = Button("BntExDel", "Remove");
  BntExClear = Button("BntExClear", "Clear");
  BntExUp = Button("BntExUp", "Up");
  BntExUp->setToolTip(QStringLiteral("Move up, the first one is the default external program"));
  BntExDn = Button("BntExDn", "Down");
  EPEditTimer = Named(new QTimer(this), "EPEditTimer");
  // A single-shot timer runs out once for each start, so one request opens the edit window once.
  // With a repeating timer, it would come back shortly after being closed.
  EPEditTimer->setSingleShot(true);
  EPEditTimer->setInterval(30);
  auto *Top = Label("ProgramsLabel1", "Programs can be used via \"Edit with External Program\"  menu.");
  auto *Bottom = Label("ProgramsLabel2", "Press E key to open the first (top in this list) external program.");
  return ListPage("Page9", Top, ListView, {BntExAdd, BntExEdit, BntExDel, BntExClear, BntExUp, BntExDn}, Bottom);
}

QWidget *TSettingsWindow::BuildMusicPage() {
  ListViewMp3 = ListWidget("ListViewMp3", {"File Name", "Location"}, {200, 380});
  BntMp3Add = Button("BntMp3Add", "Add");
  BntMp3Remove = Button("BntMp3Remove", "Remove");
  BntMp3Clear = Button("BntMp3Clear", "Clear");
  BntMp3Up = Button("BntMp3Up", "Up");
  BntMp3Down = Button("BntMp3Down", "Down");
  // This caption doubles as the playing state: BntMp3PlayClick compares it with the stop text to
  // decide whether a click starts or stops, so nothing else should change it.
  BntMp3Play = Button("BntMp3Play", "Play");
  PlayingText = Label("PlayingText", "");
  TrackBar = Named(new QSlider(Qt::Horizontal), "TrackBar");
  // Disabled, so the user cannot drag it; it only shows progress. Values set from code still work,
  // which is how TrackBarChange moves it.
  TrackBar->setEnabled(false);
  // No interval is set here; BntMp3PlayClick passes 1000 ms when it starts the timer. It repeats
  // until StopPlayback stops it.
  TrackBarTimer = Named(new QTimer(this), "TrackBarTimer");
  auto *Bottom = new QWidget;
  auto *H = new QHBoxLayout(Bottom);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(8);
  // The track name and the slider have equal stretch, so a change of title doesn't shift the
  // slider as long as the name fits in its half.
  H->addWidget(PlayingText, 1);
  H->addWidget(TrackBar, 1);
  return ListPage("Page10", nullptr, ListViewMp3,
                  {BntMp3Add, BntMp3Remove, BntMp3Clear, BntMp3Up, BntMp3Down, BntMp3Play}, Bottom);
}
