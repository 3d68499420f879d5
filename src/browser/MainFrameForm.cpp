// The frame's controls, built in code: the viewer tool bar on top; under it the folder tree
// above the preview on the left and the file list with its tool panel, history combo and
// status bar on the right.

#include "MainFrame.h"
#include "viewer/Viewer.h"
#include "browser/ThumbCacheLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"

namespace {

// The parent owns the button, so callers keep the pointer and do not delete it. The icon is 5
// smaller than the square button, so a 27 button holds a 22 icon. Qt draws Text as long as no icon
// is set. The button comes back at no particular place; the caller moves it or adds it to a
// layout.
QToolButton *NewButton(QWidget *Parent, const char *Name, const QString &Hint, const QString &Text, int Size) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  B->setText(Text);
  B->setAutoRaise(true);
  B->setFixedSize(Size, Size);
  B->setIconSize(QSize(Size - 5, Size - 5));
  return B;
}

// MinWidth is only a floor: a stretch factor in the layout can make the cell wider.
QLabel *NewPanel(QWidget *Parent, const char *Name, int MinWidth) {
  auto *L = new QLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setMinimumWidth(MinWidth);
  L->setFrameShape(QFrame::StyledPanel);
  L->setFrameShadow(QFrame::Sunken);
  L->setContentsMargins(4, 0, 4, 0);
  return L;
}

} // namespace

// The timer comes back switched off with interval 0, so its user sets the interval first and
// enables it after that, as HistroyListKeyDown does with ListViewFocusTimer.
TTimer *TFrameForm::NewTimer(QObject *Owner, const char *Name) {
  auto *T = new TTimer(Owner);
  T->SetName(QString::fromLatin1(Name));
  T->SetEnabled(false);
  T->SetInterval(0);
  return T;
}

// The order matters. BuildShellPanel hangs its panel on VSpliter, so the splitter must exist by
// then, and LeftPanel must already be in it, because a splitter lines up its panes in the order
// they are created.
void TMainFrame::BuildForm() {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  BuildImageControlPanel();
  Layout->addWidget(ImageControlPanel);

  // The splitter names follow the handle, not the Qt orientation: Qt::Horizontal sets panes side
  // by side with an upright handle, while HSpliter below uses Qt::Vertical to stack its panes.
  VSpliter = new QSplitter(Qt::Horizontal, this);
  VSpliter->setObjectName(QStringLiteral("VSpliter"));
  // Without this, dragging the handle far enough would fold a pane away to nothing; now it stops
  // at the pane's minimum size.
  VSpliter->setChildrenCollapsible(false);
  VSpliter->setHandleWidth(5);
  Layout->addWidget(VSpliter, 1);

  // Left: the tree above the preview.
  LeftPanel = new QWidget(VSpliter);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  // The filter is here for the Show event, on which eventFilter sets FBrowserLaidOut.
  LeftPanel->installEventFilter(this);
  auto *LeftLayout = new QVBoxLayout(LeftPanel);
  LeftLayout->setContentsMargins(4, 4, 0, 4);
  HSpliter = new QSplitter(Qt::Vertical, LeftPanel);
  HSpliter->setObjectName(QStringLiteral("HSpliter"));
  HSpliter->setChildrenCollapsible(false);
  HSpliter->setHandleWidth(5);
  LeftLayout->addWidget(HSpliter);
  // Created before ImageMainPanel, so the tree is pane 0 of HSpliter and lies on top.
  DirTree = new TShellFolderTree(HSpliter);
  DirTree->setObjectName(QStringLiteral("DirTree"));
  // A right click now emits customContextMenuRequested instead of opening a menu by itself, so a
  // menu appears only if something is connected to that signal.
  DirTree->setContextMenuPolicy(Qt::CustomContextMenu);
  ImageMainPanel = new QWidget(HSpliter);
  ImageMainPanel->setObjectName(QStringLiteral("ImageMainPanel"));
  auto *PreviewLayout = new QVBoxLayout(ImageMainPanel);
  PreviewLayout->setContentsMargins(0, 0, 0, 0);
  PreviewLayout->setSpacing(0);
  PreviewSwitch = new TPreviewSwitch(ImageMainPanel);
  PreviewSwitch->setToolTip(QStringLiteral("Preview On / Off"));
  PreviewLayout->addWidget(PreviewSwitch);
  ImageMainPanel1 = new QFrame(ImageMainPanel);
  ImageMainPanel1->setObjectName(QStringLiteral("ImageMainPanel1"));
  // The member's declared type lacks the frame calls. The cast is valid because the object was
  // created as a QFrame just above; change that type and both casts must change too.
  static_cast<QFrame *>(ImageMainPanel1)->setFrameShape(QFrame::StyledPanel);
  static_cast<QFrame *>(ImageMainPanel1)->setFrameShadow(QFrame::Sunken);
  auto *ImageLayout = new QVBoxLayout(ImageMainPanel1);
  ImageLayout->setContentsMargins(1, 1, 1, 1);
  ImagePanel = new QWidget(ImageMainPanel1);
  ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
  // A plain child widget lets its parent's background show through; this makes Qt fill it with the
  // palette's own colour first.
  ImagePanel->setAutoFillBackground(true);
  // As HSpliter's panes cannot collapse, this also limits how far the user can drag the handle
  // down over the preview.
  ImagePanel->setMinimumHeight(40);
  ImageLayout->addWidget(ImagePanel);
  PreviewLayout->addWidget(ImageMainPanel1, 1);
  // Only the tree gets a stretch factor, so extra window height goes to it and the preview keeps
  // the height it had.
  HSpliter->setStretchFactor(0, 1);

  BuildShellPanel();
  // Pane 1 is the ShellPanel that BuildShellPanel has just added, so this must come after that
  // call. The file list takes the extra width and the left side keeps its own.
  VSpliter->setStretchFactor(1, 1);

  Messager = new TMessager(this);
  Messager->SetName(QStringLiteral("Messager"));
  GoFullScreenTimer = NewTimer(this, "GoFullScreenTimer");
  FolderChangedTimer = NewTimer(this, "FolderChangedTimer");
  DirTreeSynchronizeTimer = NewTimer(this, "DirTreeSynchronizeTimer");
  ListViewFocusTimer = NewTimer(this, "ListViewFocusTimer");
  SmartRefreshTimer = NewTimer(this, "SmartRefreshTimer");
  SmartRefreshTimer->SetInterval(1000);
  // Of the five timers this is the only one running from the start; the others stay off until
  // other code enables them.
  SmartRefreshTimer->SetEnabled(true);
}

// The controls here get sizes but no layout and no positions. eventFilter calls
// ImageControlPanelResize whenever the panel is resized, so a control added here has to be placed
// there as well.
void TMainFrame::BuildImageControlPanel() {
  ImageControlPanel = new QFrame(this);
  ImageControlPanel->setObjectName(QStringLiteral("ImageControlPanel"));
  static_cast<QFrame *>(ImageControlPanel)->setFrameShape(QFrame::StyledPanel);
  ImageControlPanel->setFixedHeight(34);
  ImageControlPanel->installEventFilter(this);
  QWidget *P = ImageControlPanel;
  // Button is the address of the member pointer, so the loop can store each new button straight
  // into its field.
  struct TDef {
    QToolButton **Button;
    const char *Name, *Hint, *Text;
  };
  const TDef Defs[] = {
      {&BntDownload, "BntDownload", "Download Photos", "D"},
      {&BntOpen, "BntOpen", "Open", "O"},
      {&BntSaveAs, "BntSaveAs", "Save As", "S"},
      {&BntPlayPrev, "BntPlayPrev", "Previous Image", "<"},
      {&BntPlayNext, "BntPlayNext", "Next Image", ">"},
      {&BntZoomIn, "BntZoomIn", "Zoom In", "+"},
      {&BntZoomOut, "BntZoomOut", "Zoom Out", "-"},
      {&BntResize, "BntResize", "Resize/Resample", "R"},
      {&BntCrop, "BntCrop", "Crop", "C"},
      {&BntTextBoard, "BntTextBoard", "Draw Board", "T"},
      {&Bnt_90, "Bnt_90", "Rotate Left", "L"},
      {&Bnt90, "Bnt90", "Rotate Right", "R"},
      {&BntCompareImage, "BntCompareImage", "Compare Images", "="},
      {&BntSlideShow, "BntSlideShow", "Slideshow", "P"},
      {&BntScreen, "BntScreen", "Screen Capture", "#"},
      {&BntEmail, "BntEmail", "Email", "@"},
      {&BntImagePrint, "BntImagePrint", "Print Selected Images", "P"},
      {&BntSettings, "BntSettings", "Settings", "*"},
      {&BntImageExit, "BntImageExit", "Close", "x"},
      {&BntFullScreen2, "BntFullScreen2", "Full Screen", "F"},
      {&BntTree, "BntTree", "Switch to Windowed View", "W"},
  };
  // The button members hold valid pointers only after this loop, so anything that touches them,
  // such as the hide below, has to follow it.
  for (const TDef &D : Defs)
    *D.Button = NewButton(P, D.Name, QString::fromLatin1(D.Hint), QString::fromLatin1(D.Text), 27);
  BntImageExit->hide(); // full screen only
  // A button ignores setChecked until it is checkable, so these two calls cannot change places.
  BntTree->setCheckable(true);
  BntTree->setChecked(true);
  ZoomCombo = new QComboBox(P);
  ZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
  ZoomCombo->setFixedWidth(62);
  // The first item added to an empty combo becomes the current one, so the box starts on Fit.
  ZoomCombo->addItem(QStringLiteral("Fit"));
  chkSmooth = new QCheckBox(QStringLiteral("Smooth"), P);
  chkSmooth->setObjectName(QStringLiteral("chkSmooth"));
  chkSmooth->setToolTip(QStringLiteral("Better image rendering"));
  Rooms().ViewInput().BuildPanSelectList();
}

// The rows are added from top to bottom: history, tool panel, file list, status bar. Only the list
// has a stretch factor, so it takes all the spare height while the other rows keep theirs.
void TMainFrame::BuildShellPanel() {
  ShellPanel = new QWidget(VSpliter);
  ShellPanel->setObjectName(QStringLiteral("ShellPanel"));
  auto *Layout = new QVBoxLayout(ShellPanel);
  Layout->setContentsMargins(0, 4, 4, 0);
  Layout->setSpacing(3);

  HistroyListPanel = new QWidget(ShellPanel);
  HistroyListPanel->setObjectName(QStringLiteral("HistroyListPanel"));
  auto *HistoryLayout = new QHBoxLayout(HistroyListPanel);
  // The box takes the width less 29; the clear button sits 26 from the right edge.
  HistoryLayout->setContentsMargins(0, 0, 2, 0);
  // The 29 is the button's 24, this spacing of 3 and the right margin of 2; the 26 is the button's
  // 24 plus that margin. Change one of them and the note above no longer holds.
  HistoryLayout->setSpacing(3);
  BntClearHistory = NewButton(HistroyListPanel, "BntClearHistory", QStringLiteral("Clear History"), "x", 24);
  HistroyList = new TMyFolderListComboBox(HistroyListPanel);
  HistroyList->setObjectName(QStringLiteral("HistroyList"));
  HistoryLayout->addWidget(HistroyList, 1);
  HistoryLayout->addWidget(BntClearHistory);
  Layout->addWidget(HistroyListPanel);

  ShellControl = new QWidget(ShellPanel);
  ShellControl->setObjectName(QStringLiteral("ShellControl"));
  // The height fits the fixed places below: buttons of 25 at top 1 and combos of 24 at top 2 both
  // end at 26.
  ShellControl->setFixedHeight(28);
  ShellControl->installEventFilter(this);
  struct TDef {
    QToolButton **Button;
    const char *Name, *Hint, *Text;
    int Left;
  };
  // Left is a fixed x position. Within a group the step is 26, the 25 wide button plus a gap of 1.
  // A new group starts after a wider gap: New Folder ends at 132 + 25 = 157 and Copy starts at
  // 164. A wider button or a new row means moving everything to its right, including the two
  // combos.
  const TDef Defs[] = {
      {&BntFolderPrev, "BntFolderPrev", "Back", "<", 2},
      {&BntFolderNext, "BntFolderNext", "Forward", ">", 28},
      {&ParentButton2, "ParentButton2", "Up", "^", 54},
      {&BntRefreshFolder, "BntRefreshFolder", "Refresh", "R", 80},
      {&BntFavorite, "BntFavorite", "Favorites", "*", 106},
      {&NewFolderButton, "NewFolderButton", "New Folder", "N", 132},
      {&BntCopyTo, "BntCopyTo", "Copy to Folder", "C", 164},
      {&BntMoveTo, "BntMoveTo", "Move to Folder", "M", 190},
      {&BntDelete, "BntDelete", "Delete", "D", 216},
      {&TumbnailsButton, "TumbnailsButton", "Thumbnails", "T", 248},
      {&DetailsButton, "DetailsButton", "Details", "=", 274},
      {&IconListButton, "IconListButton", "List", "L", 300},
      {&BntTag, "BntTag", "Show Tagged Files Only", "#", 337},
      {&BntDeleteCS, "BntDeleteCS", "Delete Custom Sort", "x", 540},
  };
  for (const TDef &D : Defs) {
    QToolButton *B = NewButton(ShellControl, D.Name, QString::fromLatin1(D.Hint), QString::fromLatin1(D.Text), 25);
    B->move(D.Left, 1);
    *D.Button = B;
  }
  // They can stay pressed, but nothing here makes them exclude one another, so the code that
  // changes the view must set all three.
  for (QToolButton *B : {TumbnailsButton, DetailsButton, IconListButton})
    B->setCheckable(true);
  BntDeleteCS->hide();
  SortByList = new QComboBox(ShellControl);
  SortByList->setObjectName(QStringLiteral("SortByList"));
  // The second five repeat the first five in brackets, in the same order, so an entry and its
  // bracketed form are 5 apart: Size is 1 and (Size) is 6. Keep both halves in step when adding an
  // entry.
  SortByList->addItems({"Filename", "Size", "Date", "Dimension", "Type", "(Filename)", "(Size)", "(Date)",
                        "(Dimension)", "(Type)"});
  SortByList->setToolTip(QStringLiteral("Sort by"));
  // From 447 the box reaches 538, just short of BntDeleteCS at 540; the content box below runs
  // from 363 to 443 and so ends before this one.
  SortByList->setGeometry(447, 2, 91, 24);
  BrowserContentList = new QComboBox(ShellControl);
  BrowserContentList->setObjectName(QStringLiteral("BrowserContentList"));
  BrowserContentList->addItems({"Images", "Videos", "Both"});
  BrowserContentList->setToolTip(QStringLiteral("Show"));
  BrowserContentList->setGeometry(363, 2, 80, 24);
  Layout->addWidget(ShellControl);

  ListView = new TFileListView(ShellPanel);
  ListView->setObjectName(QStringLiteral("ListView"));
  QFont ListFont(QStringLiteral("Verdana"));
  ListFont.setPointSize(8);
  // The two views are separate widgets, so each is given the font itself.
  ListView->IconView()->setFont(ListFont);
  ListView->ReportView()->setFont(ListFont);
  Layout->addWidget(ListView, 1);
  FRooms.ThumbLink().SetupThumbPictures();
  // Both message labels are children of the list and sit in no layout, so they float over it.
  // Whoever shows them also has to give them their place and size.
  NoItemsMessage = new QLabel(ListView);
  NoItemsMessage->setObjectName(QStringLiteral("NoItemsMessage"));
  NoItemsMessage->setAlignment(Qt::AlignCenter);
  NoItemsMessage->setWordWrap(true);
  NoItemsMessage->hide();
  RetrieveingInfoMessage = new QLabel(QStringLiteral("Retrieving information..."), ListView);
  RetrieveingInfoMessage->setObjectName(QStringLiteral("RetrieveingInfoMessage"));
  RetrieveingInfoMessage->setAlignment(Qt::AlignCenter);
  RetrieveingInfoMessage->hide();

  StatusBar = new QWidget(ShellPanel);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  auto *StatusLayout = new QHBoxLayout(StatusBar);
  StatusLayout->setContentsMargins(0, 0, 0, 2);
  StatusLayout->setSpacing(2);
  // The four cells need at least 150 + 90 + 80 + 90 = 410, plus three gaps of 2, so 416. A layout
  // skips hidden widgets; once ThumbPBar is shown it adds its 100 and one more gap, making 518.
  FileNumberPanel = NewPanel(StatusBar, "FileNumberPanel", 150);
  ThumbPBar = new QProgressBar(StatusBar);
  ThumbPBar->setObjectName(QStringLiteral("ThumbPBar"));
  ThumbPBar->setFixedWidth(100);
  ThumbPBar->setTextVisible(false);
  ThumbPBar->hide();
  SelectedNumberPanel = NewPanel(StatusBar, "SelectedNumberPanel", 90);
  TaggedNumberPanel = NewPanel(StatusBar, "TaggedNumberPanel", 80);
  FolderNumberPanel = NewPanel(StatusBar, "FolderNumberPanel", 90);
  // Spare width is shared 2 to 1 to 1 to 1 among the cells; the progress bar is fixed and takes
  // none.
  StatusLayout->addWidget(FileNumberPanel, 2);
  StatusLayout->addWidget(ThumbPBar);
  StatusLayout->addWidget(SelectedNumberPanel, 1);
  StatusLayout->addWidget(TaggedNumberPanel, 1);
  StatusLayout->addWidget(FolderNumberPanel, 1);
  Layout->addWidget(StatusBar);
}

// Qt calls this before the watched widget handles the event itself. A branch works only for
// objects on which this filter has been installed.
bool TMainFrame::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::Resize) {
    if (Watched == ImageControlPanel)
      ImageControlPanelResize();
    else if (Watched == ShellControl)
      FRooms.List().ShellControlResize();
  } else if (Event->type() == QEvent::Show && Watched == LeftPanel) {
    FBrowserLaidOut = true; // its sizes are the user's from now on
  } else if (Event->type() == QEvent::MouseMove && Watched == DirTree->viewport()) {
    FRooms.View().NoteActivity(); // the second stage waits while the mouse moves
  }
  // The base class answers false, so the event still reaches the widget. Returning true from a
  // branch would swallow it.
  return QWidget::eventFilter(Watched, Event);
}
