// The full-screen window's construction and its edge panels.

#include "FullScreenWindow.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include "viewer/FullScreenStrip.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/ViewerInput.h"
#include "viewer/InfoPanel.h"

namespace {
// Edge panels are put away by moving them outside the window, not by hiding them, and the tests
// for "shown" read their position. The values must exceed the panels' sizes: the 225 high shell
// panel at -300 ends at -75, and the 260 wide function bar ends at -40.
constexpr int HiddenTop = -300, HiddenLeft = -300;
constexpr int ShellPanelHeight = 225, ToolBarHeight = 26, StatusBarHeight = 19;
constexpr int FunctionBarWidth = 260, FunctionBarFullHeight = 630;
constexpr int NavigatorWidth = 188;

// The label belongs to Parent, which frees it. The fixed width keeps the status bar from shifting
// as the counts change.
QLabel *StatusPanel(QWidget *Parent, const char *Name, int Width) {
  auto *L = new QLabel(Parent);
  L->setObjectName(QLatin1String(Name));
  L->setFixedWidth(Width);
  L->setContentsMargins(6, 0, 6, 0);
  L->setFrameShape(QFrame::StyledPanel);
  return L;
}
} // namespace

// The texts by number. "%1%" is a placeholder for the caller to fill, and an unknown number gives
// an empty string instead of failing.
QString TFullScreenWindow::Msg(int Number) {
  switch (Number) {
  case 1:
    return QStringLiteral("This is the first time that you are viewing an image in Full Screen.\n\nDid you "
                          "know?\n\nIn Full Screen, when you move your mouse to the \"borders\" of the "
                          "screen,\ndifferent windows will pop up to provide fast access to different "
                          "things:\n\n   - Thumbnail Images\n   - Image Properties\n   - Control Bar\n   - Major "
                          "Functions");
  case 2:
    return QStringLiteral("Animated gif or video format cannot be processed.");
  case 3:
    return QStringLiteral("Do you want to clear the History List?");
  case 4:
    return QStringLiteral("Folder \"%1%\" does not exist.");
  default:
    return {};
  }
}

// The panels are built before BindStrip and FormCreate, since the strip goes into the shell
// panel's column. The window has no parent widget, so Qt does not free it along with the frame.
TFullScreenWindow::TFullScreenWindow(TFrameRooms &Rooms)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FRooms(&Rooms) {
  setObjectName(QStringLiteral("FullScreenWindow"));
  setWindowTitle(QStringLiteral("Tallowick"));
  // Closing the window leaves the object alive, so the same window and its panels can be shown
  // again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAutoFillBackground(true);
  BuildShellPanel();
  BuildFunctionBar();
  BuildNavigatorPanel();
  BuildMenus();
  BindStrip();
  FormCreate();
}

// This body runs before QWidget's destructor deletes the children, which is the last moment at
// which borrowed widgets can be handed back.
TFullScreenWindow::~TFullScreenWindow() {
  ReturnBorrowedWidgets();
}

// Whatever still lies on this window goes back to the frame, so that it is not freed here.
void TFullScreenWindow::ReturnBorrowedWidgets() {
  if (FRooms)
    GiveBackAll();
}

// Creates the top panel out of view, with its tool bar, its status bar and the separate folder
// tree panel. Positions across the tool bar are not decided here but in ArrangePanel, once the
// width is known.
void TFullScreenWindow::BuildShellPanel() {
  ShellPanel = new QWidget(this);
  ShellPanel->setObjectName(QStringLiteral("ShellPanel"));
  ShellPanel->setAutoFillBackground(true);
  ShellPanel->setGeometry(0, HiddenTop, 800, ShellPanelHeight);
  auto *Column = new QVBoxLayout(ShellPanel);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);

  ShellControl = new QWidget(ShellPanel);
  ShellControl->setObjectName(QStringLiteral("ShellControl"));
  ShellControl->setFixedHeight(ToolBarHeight);
  Column->addWidget(ShellControl);
  // Takes the member pointer by reference, so that one call both creates the button and stores it.
  auto Button = [this](QToolButton *&B, const char *Name, const QString &Hint) {
    B = new QToolButton(ShellControl);
    B->setObjectName(QLatin1String(Name));
    B->setAutoRaise(true);
    B->setFixedSize(26, 22);
    B->setToolTip(Hint);
    // The x of 0 is provisional. The y of 2 counts: ArrangePanel reads it back from BntFolderPrev
    // as the top of the whole row.
    B->move(0, 2);
  };
  Button(BntFolderPrev, "BntFolderPrev", QStringLiteral("Back"));
  Button(BntFolderNext, "BntFolderNext", QStringLiteral("Forward"));
  Button(ParentButton2, "ParentButton2", QStringLiteral("Up One Level"));
  Button(BntRefreshFolder, "BntRefreshFolder", QStringLiteral("Refresh"));
  Button(BntFavorite, "BntFavorite", QStringLiteral("Favorite Folders"));
  Button(NewFolderButton, "NewFolderButton", QStringLiteral("New Folder"));
  Button(BntCopyTo, "BntCopyTo", QStringLiteral("Copy to Folder"));
  Button(BntMoveTo, "BntMoveTo", QStringLiteral("Move to Folder"));
  Button(BntDelete, "BntDelete", QStringLiteral("Delete"));
  Button(Bnt_90, "Bnt_90", QStringLiteral("Rotate Left and Save (Lossless for JPEG files)"));
  Button(Bnt90, "Bnt90", QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"));
  Button(BntCompareImage, "BntCompareImage", QStringLiteral("Compare Images"));
  Button(BntSlideShow, "BntSlideShow", QStringLiteral("Slideshow"));
  Button(BntEmail, "BntEmail", QStringLiteral("E-mail"));
  Button(BntImagePrint, "BntImagePrint", QStringLiteral("Print"));
  Button(BntSettings, "BntSettings", QStringLiteral("Settings"));
  Button(BntImageExit, "BntImageExit", QStringLiteral("Close"));
  Button(BntExitApp, "BntExitApp", QStringLiteral("Terminate the Application    Alt-X"));
  HistroyList = new TMyFolderListComboBox(ShellControl);
  HistroyList->setObjectName(QStringLiteral("HistroyList"));
  HistroyList->setGeometry(4, 2, 258, 22);

  StatusBar = new QWidget(ShellPanel);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(StatusBarHeight + 4);
  auto *Row = new QHBoxLayout(StatusBar);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(2);
  ChkFolderTree = new TPreviewSwitch(StatusBar);
  ChkFolderTree->setObjectName(QStringLiteral("ChkFolderTree"));
  ChkFolderTree->SetCaption(QStringLiteral("Folder Tree"));
  ChkFolderTree->setFixedWidth(249);
  ChkFolderTree->Tag = 1;
  // The first state is set before the handler is assigned, so building the switch cannot open the
  // folder tree. Tag is 1 just for that moment.
  ChkFolderTree->SetRolled(false);
  ChkFolderTree->Tag = 0;
  ChkFolderTree->OnChangeRollState = [this] { ChkFolderTreeChangeRollState(); };
  Row->addWidget(ChkFolderTree);
  FolderNumberPanel = StatusPanel(StatusBar, "FolderNumberPanel", 110);
  FileNumberPanel = StatusPanel(StatusBar, "FileNumberPanel", 160);
  SelectedNumberPanel = StatusPanel(StatusBar, "SelectedNumberPanel", 125);
  TaggedNumberPanel = StatusPanel(StatusBar, "TaggedNumberPanel", 100);
  TaggedNumberPanel->hide();
  for (QLabel *L : {FolderNumberPanel, FileNumberPanel, SelectedNumberPanel, TaggedNumberPanel})
    Row->addWidget(L);
  Row->addStretch(1);
  ChkProWin = new TPreviewSwitch(StatusBar);
  ChkProWin->setObjectName(QStringLiteral("ChkProWin"));
  ChkProWin->SetCaption(QStringLiteral("Image Properties"));
  ChkProWin->setFixedWidth(150);
  ChkProWin->Tag = 1;
  ChkProWin->SetRolled(false);
  ChkProWin->Tag = 0;
  // Assigned after the first SetRolled for the same reason as above: the properties panel must not
  // react while the window is being built.
  ChkProWin->OnChangeRollState = [this] { ChkProWinChangeRollState(); };
  Row->addWidget(ChkProWin);
  Column->addStretch(1); // the strip goes in between (BindStrip)
  Column->addWidget(StatusBar);
  // The filter gives this window the panel's resizes, which move the folder tree, and the clicks
  // in its top right corner.
  ShellPanel->installEventFilter(this);

  // The tree panel is a child of the window, not of the shell panel, because it hangs below that
  // panel and would be clipped inside it.
  FolderTreePanel = new QFrame(this);
  FolderTreePanel->setObjectName(QStringLiteral("FolderTreePanel"));
  static_cast<QFrame *>(FolderTreePanel)->setFrameShape(QFrame::StyledPanel);
  FolderTreePanel->setAutoFillBackground(true);
  auto *TreeLayout = new QVBoxLayout(FolderTreePanel);
  TreeLayout->setContentsMargins(1, 1, 1, 1);
  FolderTreePanel->setGeometry(HiddenLeft, ShellPanelHeight, 252, 400);
}

// Builds the heading and its switch. The navigator's picture is not made here: PlaceNavigatorPanel
// deals with it when it has been placed on this panel.
void TFullScreenWindow::BuildNavigatorPanel() {
  NavigatorPanel = new QWidget(this);
  NavigatorPanel->setObjectName(QStringLiteral("NavigatorPanel"));
  NavigatorPanel->setAutoFillBackground(true);
  auto *Column = new QVBoxLayout(NavigatorPanel);
  Column->setContentsMargins(1, 1, 1, 1);
  Column->setSpacing(0);
  NavControl = new QWidget(NavigatorPanel);
  NavControl->setObjectName(QStringLiteral("NavControl"));
  NavControl->setFixedHeight(21);
  auto *NavRow = new QHBoxLayout(NavControl);
  NavRow->setContentsMargins(0, 0, 0, 0);
  NavigatorRollPanel = new TPreviewSwitch(NavControl);
  NavigatorRollPanel->setObjectName(QStringLiteral("NavigatorRollPanel"));
  NavigatorRollPanel->SetCaption(QStringLiteral("Navigator"));
  NavigatorRollPanel->setFixedHeight(21);
  NavigatorRollPanel->OnChangeRollState = [this] { NavigatorRollPanelChangeRollState(); };
  NavRow->addWidget(NavigatorRollPanel);
  Column->addWidget(NavControl);
  NavigatorPanel->setGeometry(0, HiddenTop, NavigatorWidth, 188);
}

// ---- Edge panel state

bool TFullScreenWindow::ThumbnailPanelShown() const {
  // Position is the state: ShowThumbnailPanel puts the panel at y 0 and HideThumbnailPanel at
  // -300. Code that moves the panel changes this answer as well.
  return ShellPanel->y() >= 0;
}

bool TFullScreenWindow::FunctionBarShown() const {
  return FunctionBar->x() >= 0;
}

bool TFullScreenWindow::ControlPanelOut() const {
  // The control panel can lie on another parent, where its y says nothing about this window, so
  // the parent is compared before the position.
  return FImageControlPanel && FImageControlPanel->parentWidget() == this && FImageControlPanel->y() >= 0;
}

bool TFullScreenWindow::NavigatorExpanded() const {
  return NavigatorRollPanel->Rolled();
}

bool TFullScreenWindow::ProWinRolledUp() const {
  // Rolled() is true for an open switch, hence the negation: the properties panel is rolled up
  // when its switch is not on.
  return !ChkProWin->Rolled();
}

int TFullScreenWindow::FunctionBarTop() const {
  return FunctionBar->y();
}

int TFullScreenWindow::FunctionBarHeight() const {
  return FunctionBar->height();
}

// Collapsed, the height is the 21 pixel heading plus 2 for the margins, 23. Expanded, the picture
// area keeps the window's proportions: 188 wide on a 1920 by 1080 window gives 105.75, rounded to
// 106, and with the heading, the margins and a bottom panel of 20 the result is 149.
int TFullScreenWindow::NavigatorPanelHeight() const {
  if (!NavigatorRollPanel->Rolled())
    return NavControl->height() + 2;
  // A window that has no width yet would otherwise divide by zero.
  const int W = std::max(1, width());
  const int Bottom = FRooms && FRooms->ViewInput().NavBottomPanel() ? FRooms->ViewInput().NavBottomPanel()->height() : 0;
  return static_cast<int>(std::lround(double(NavigatorPanel->width()) * height() / W)) + NavControl->height() +
         Bottom + 2;
}

void TFullScreenWindow::ShowThumbnailPanel() {
  try {
    // The cells are set up on the first showing only; later calls go straight to the layout.
    if (!FListArranged) {
      FListArranged = true;
      SetupStripCells();
      if (FRooms)
        FRooms->View().NoteActivity();
    }
    // The buttons are placed while the panel is still out of view, so they are not seen jumping
    // into position.
    ArrangePanel(0);
    ShellPanel->move(0, 0);
    ShellPanel->raise();
    // The two calls cancel out in size. What they leave behind is the resizing itself, which makes
    // the box lay out its contents again.
    HistroyList->resize(HistroyList->width() + 1, HistroyList->height());
    HistroyList->resize(HistroyList->width() - 1, HistroyList->height());
    // The switch keeps its state while the panel is away, so a tree that was open comes back with
    // it.
    ShowFolderTreePanel(ChkFolderTree->Rolled());
    if (ListView && ListView->isVisible())
      ListView->ActiveView()->setFocus();
    // With one monitor the cursor is kept inside the panel, right of the folder tree.
    const QPoint C = mapFromGlobal(QCursor::pos());
    // QRect::right() is the last column inside, hence the + 1: a tree 252 wide at x 0 gives 252. A
    // tree that is put away gives 0 and restricts nothing.
    const int TreeRight = FolderTreePanel->x() >= 0 ? FolderTreePanel->geometry().right() + 1 : 0;
    // In a panel 225 high, a cursor at y 210 is lifted to 195 with its x kept. On several monitors
    // the cursor is left where it is.
    if (QGuiApplication::screens().size() == 1 && C.y() > ShellPanel->height() - 30 && C.x() > TreeRight &&
        isVisible())
      QCursor::setPos(mapToGlobal(QPoint(C.x(), ShellPanel->height() - 30)));
  } catch (...) {
  }
}

// The tree hangs from this panel and must go with it. ChkFolderTree is not touched, so the next
// showing can restore the tree.
void TFullScreenWindow::HideThumbnailPanel() {
  ShellPanel->move(0, HiddenTop);
  ShowFolderTreePanel(false);
}

void TFullScreenWindow::ShowFunctionBar() {
  try {
    ArrangePanel(1);
    FunctionBar->resize(FunctionBarWidth, FunctionBarFullHeight);
    // Centred on the left edge: a window 1080 high puts the 630 high bar at y 225.
    FunctionBar->move(0, (height() - FunctionBarFullHeight) / 2);
    FunctionBar->raise();
  } catch (...) {
  }
}

void TFullScreenWindow::HideFunctionBar() {
  // Only x changes; FunctionBarTop goes on giving the height at which the bar was last shown.
  FunctionBar->move(HiddenLeft, FunctionBar->y());
}

// Sizes the panel for its present state and sets it at the left, directly above the control panel.
// The resize has to come first, because the position uses the new height: an image panel of 1080,
// a navigator of 149 and a control panel of 40 give y 891.
void TFullScreenWindow::PlaceNavigatorPanel(bool Shown) {
  // Collapsed, the panel is its heading alone.
  if (FRooms && FRooms->ViewInput().NavigatorPanelInner() && FRooms->ViewInput().NavigatorPanelInner()->parentWidget() == NavigatorPanel)
    FRooms->ViewInput().NavigatorPanelInner()->setVisible(NavigatorExpanded());
  NavigatorPanel->resize(NavigatorWidth, NavigatorPanelHeight());
  if (!Shown || !FImageControlPanel || !FImagePanel) {
    NavigatorPanel->move(0, HiddenTop);
    return;
  }
  NavigatorPanel->move(0, FImagePanel->height() - NavigatorPanel->height() - FImageControlPanel->height());
  NavigatorPanel->raise();
}

// Slides the tree out under the shell panel or puts it away. The first showing in full screen
// borrows the frame's own tree control; later ones find it already here and just place it again.
void TFullScreenWindow::ShowFolderTreePanel(bool Show) {
  try {
    if (!Show) {
      FolderTreePanel->move(HiddenLeft, FolderTreePanel->y());
      return;
    }
    // Override cursors are stacked, so this one needs exactly one restore, at the normal end or in
    // the catch. The hiding path returns before it is set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int Top = ShellPanel->height();
    // The tree fills the space below the shell panel less 20 pixels, and never less than 40: a
    // window of 1080 with a panel of 225 gives 835.
    FolderTreePanel->setGeometry(0, Top, ChkFolderTree->width() + 3, std::max(40, height() - Top - 20));
    // The tree comes to the folder the strip shows (another one may have been opened from it).
    if (FRooms)
      FRooms->Nav().DirTreeSynchronizeTimerTimer();
    if (FRooms && FRooms->W().DirTree && FRooms->W().DirTree->parentWidget() != FolderTreePanel && FRooms->Form().IsFullScreen()) {
      TShellFolderTree *Tree = FRooms->W().DirTree;
      const QString Selected = Tree->SelectedFolder();
      // The former state is kept because tree changes may already have been disabled by a caller;
      // switching them on regardless would undo that.
      const bool Enabled = FRooms->Nav().TreeChangeEnabled();
      FRooms->Nav().EnableTreeChange(false);
      {
        // Moving the tree to a new parent can disturb its selection. With signals blocked and tree
        // changes disabled, putting the selection back does not count as the user opening a
        // folder.
        const QSignalBlocker Block(Tree);
        Borrow(Tree, FolderTreePanel, true);
        if (!Selected.isEmpty() && Tree->SelectedFolder() != Selected)
          Tree->SelectPath(Selected);
      }
      FRooms->Nav().EnableTreeChange(Enabled);
    }
    FolderTreePanel->raise();
    QApplication::restoreOverrideCursor();
  } catch (...) {
    QApplication::restoreOverrideCursor();
  }
}

void TFullScreenWindow::ChkFolderTreeChangeRollState() {
  ShowFolderTreePanel(ChkFolderTree->Rolled());
}

void TFullScreenWindow::ChkProWinChangeRollState() {
  if (FRooms)
    FRooms->Info().ShowInfoPanelInFullScreen(ChkProWin->Rolled());
}

void TFullScreenWindow::NavigatorRollPanelChangeRollState() {
  // Tag 1 marks a switch that is being set by code, which must neither link the navigator nor
  // alter the saved setting.
  if (NavigatorRollPanel->Tag == 1 || !FRooms)
    return;
  try {
    const bool On = NavigatorRollPanel->Rolled();
    // NavImg.Tag records whether the navigator is linked, so a switch that already agrees with it
    // leads to placing alone, not to a second link or unlink.
    const bool Attached = FRooms->W().NavImg.Tag == 1;
    if (On && !Attached) {
      PlaceNavigatorPanel(true);
      FRooms->ViewInput().LinkNavigator(true);
    } else if (!On && Attached) {
      FRooms->ViewInput().LinkNavigator(false);
      // Once unlinked, the panel shows as a bare heading, and that only while the control panel is
      // out.
      PlaceNavigatorPanel(ControlPanelOut());
    } else {
      PlaceNavigatorPanel(ControlPanelOut());
    }
    FRooms->App().Settings().UseTWNavigator = On;
  } catch (...) {
  }
}

void TFullScreenWindow::ShellPanelResize() {
  // The tree's top is the panel's height, so a resize has to place it again. An x of 0 means the
  // tree is out; when it is away nothing is done.
  if (FolderTreePanel->x() == 0)
    ShowFolderTreePanel(true);
}

// Makes the top right corner of the panel act as the exit button, also where the click misses the
// button itself. In a panel 800 wide it covers x 778 to 799 and y 0 to 22.
void TFullScreenWindow::ShellPanelMouseUp(int X, int Y) {
  const int W = ShellPanel->width();
  if (Y >= 0 && Y < 23 && X > W - 23 && X < W)
    BntExitAppClick();
}

// The tool bar's buttons from the right edge; the history box fills what is left.
void TFullScreenWindow::ArrangePanel(int Kind) {
  // Kind 1 is the function bar, which needs nothing but its label colours; other values lay out
  // the tool bar.
  if (Kind == 1) {
    if (FunctionBarTag == 0)
      FunctionBarTag = 1;
    SetFunctionLabelColors();
    return;
  }
  // Icons and hints are fetched once. The positions further down are worked out on each call,
  // since the width may have changed.
  if (ShellControlTag == 0) {
    ShellControlTag = 1;
    if (FRooms && !FRooms->W().FIconStrip.isNull()) {
      const QImage &Strip = FRooms->W().FIconStrip;
      // Cells lie 17 pixels apart, starting at x 6, in the row at y 38, and are 16 pixels square.
      // Index 3 is therefore copied from x 57.
      auto Cell = [&Strip](int Index) { return QPixmap::fromImage(Strip.copy(17 * Index + 6, 38, 16, 16)); };
      auto Pair = [&Cell](QToolButton *B, int Normal, int Disabled) {
        QIcon Icon;
        Icon.addPixmap(Cell(Normal), QIcon::Normal);
        Icon.addPixmap(Cell(Disabled), QIcon::Disabled);
        B->setIcon(Icon);
      };
      Pair(BntFolderPrev, 0, 1);
      Pair(BntFolderNext, 2, 3);
      const std::pair<QToolButton *, int> Single[] = {
          {ParentButton2, 4}, {BntRefreshFolder, 5}, {BntFavorite, 6}, {NewFolderButton, 7}, {BntCopyTo, 8},
          {BntMoveTo, 9},     {BntDelete, 10}};
      for (const auto &[B, I] : Single)
        B->setIcon(QIcon(Cell(I)));
    }
    // The image commands wear the glyphs of the frame's buttons of the same role.
    if (FRooms) {
      const std::pair<QToolButton *, QToolButton *> Glyphs[] = {
          {Bnt_90, FRooms->W().Bnt_90},           {Bnt90, FRooms->W().Bnt90},       {BntCompareImage, FRooms->W().BntCompareImage},
          {BntSlideShow, FRooms->W().BntSlideShow}, {BntEmail, FRooms->W().BntEmail}, {BntImagePrint, FRooms->W().BntImagePrint},
          {BntSettings, FRooms->W().BntSettings}, {BntImageExit, FRooms->W().BntImageExit}};
      // A frame button that is null or has no icon is skipped, and the button here keeps what it
      // has.
      for (const auto &[Own, Theirs] : Glyphs)
        if (Theirs && !Theirs->icon().isNull())
          Own->setIcon(Theirs->icon());
    }
    BntExitApp->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // Hints of the browser's buttons of the same role.
    if (FRooms) {
      const std::pair<QToolButton *, QToolButton *> Same[] = {
          {BntFolderPrev, FRooms->W().BntFolderPrev}, {BntFolderNext, FRooms->W().BntFolderNext},
          {ParentButton2, FRooms->W().ParentButton2}, {BntRefreshFolder, FRooms->W().BntRefreshFolder},
          {BntFavorite, FRooms->W().BntFavorite},     {NewFolderButton, FRooms->W().NewFolderButton},
          {BntCopyTo, FRooms->W().BntCopyTo},         {BntMoveTo, FRooms->W().BntMoveTo},
          {BntDelete, FRooms->W().BntDelete},         {Bnt_90, FRooms->W().Bnt_90},
          {Bnt90, FRooms->W().Bnt90},                 {BntCompareImage, FRooms->W().BntCompareImage},
          {BntSlideShow, FRooms->W().BntSlideShow},   {BntEmail, FRooms->W().BntEmail},
          {BntImagePrint, FRooms->W().BntImagePrint}, {BntSettings, FRooms->W().BntSettings},
          {BntImageExit, FRooms->W().BntImageExit}};
      // The texts from BuildShellPanel stay as the fallback where the frame's button has no hint.
      for (const auto &[Own, Theirs] : Same)
        if (Theirs && !Theirs->toolTip().isEmpty())
          Own->setToolTip(Theirs->toolTip());
    }
  }
  const int T = ShellControl->width();
  const int Top = BntFolderPrev->y();
  // The numbers are distances from the right edge to the button's left side, 28 apart after the
  // exit button. At a width of 1000 BntExitApp stands at 974, BntImageExit at 900 and Bnt_90 at
  // 704.
  const std::pair<QToolButton *, int> Right[] = {{BntExitApp, 26},      {BntImageExit, 100}, {BntSettings, 128},
                                                 {BntImagePrint, 156},  {BntEmail, 184},     {BntSlideShow, 212},
                                                 {BntCompareImage, 240}, {Bnt90, 268},       {Bnt_90, 296}};
  for (const auto &[B, Offset] : Right)
    B->move(T - Offset, Top);
  const bool Tagging = FRooms && FRooms->App().Settings().EnableImageTagging;
  // Tagging moves the left group one 28 pixel place further left to make room for BntTag. At a
  // width of 1000 BntDelete stands at 1000 - 8 * 28 - 100 = 676 without tagging and at 648 with
  // it, and BntTag then fits at 678.
  const int b = Tagging ? 2 : 1;
  QToolButton *const Left[] = {BntDelete,   BntMoveTo,        BntCopyTo,     NewFolderButton, BntFavorite,
                               BntRefreshFolder, ParentButton2, BntFolderNext, BntFolderPrev};
  for (int I = 0; I < 9; ++I)
    Left[I]->move(T - (b + 7 + I) * 28 - 100, Top);
  // Must follow the loop above, since it reads the new place of BntFolderPrev. With that button at
  // 452 and the box at x 4, the box becomes 444 wide; on a narrow window it stops shrinking at 40.
  HistroyList->setGeometry(HistroyList->x(), HistroyList->y(), std::max(40, BntFolderPrev->x() - 4 - HistroyList->x()),
                           HistroyList->height());
  // BntTag is the frame's button. It is moved only while it lies on this tool bar; otherwise the
  // frame's own layout would be upset.
  if (FRooms && FRooms->W().BntTag && FRooms->W().BntTag->parentWidget() == ShellControl) {
    FRooms->W().BntTag->setVisible(Tagging);
    FRooms->W().BntTag->move(T - 322, Top + 1);
  }
}

bool TFullScreenWindow::eventFilter(QObject *Watched, QEvent *Event) {
  // PreviewEvent sees keys and the wheel before the watched widget does, and an event it uses goes
  // no further.
  if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::Wheel) && PreviewEvent(Watched, Event))
    return true;
  if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
    if (auto *L = qobject_cast<QLabel *>(Watched); L && FunctionLabels.contains(L)) {
      // The label's text selects the command, so a changed caption must stay in step with
      // RunFunctionCommand. A disabled label runs nothing but still uses up the click.
      if (L->isEnabled())
        RunFunctionCommand(L->text());
      return true;
    }
  // The panel's events are observed, not consumed: they go on to the base class and then to the
  // panel itself.
  if (Watched == ShellPanel) {
    if (Event->type() == QEvent::Resize)
      ShellPanelResize();
    else if (Event->type() == QEvent::MouseButtonRelease) {
      const auto *M = static_cast<QMouseEvent *>(Event);
      ShellPanelMouseUp(M->position().toPoint().x(), M->position().toPoint().y());
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
