#pragma once
// The full-screen window: a frameless, stay-on-top window on the main window's screen that
// borrows the frame's image panel, image tool bar, image status bar, information panel and
// navigator while it is shown, and adds edge panels of its own (thumbnail panel with the strip
// and folder tools at the top, folder tree below it, function bar at the left, navigator at the
// bottom left). Created once by the full-screen room (TFullScreenRoom::ToggleFullScreen) and kept
// until the frame goes; it never frees the borrowed widgets and hands any still borrowed back to
// the frame when destroyed. GUI thread.

#include <functional>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/base/Events.h"

class QEventLoop;
class QLabel;
class QMenu;
class QAbstractItemView;
class QAction;
class QToolButton;
class QFrame;
class QModelIndex;
class QItemSelection;
class TFrameRooms;
class TMyFolderListComboBox;
class TPreviewSwitch;
class TFullScreenStrip;

class TFullScreenWindow : public QWidget {
  Q_OBJECT

public:
  explicit TFullScreenWindow(TFrameRooms &Rooms);
  ~TFullScreenWindow() override;

  TFrameRooms *Rooms() const { return FRooms; }

  // ---- Own controls
  QWidget *ShellPanel = nullptr;   // the thumbnail panel (tool bar, strip, status bar)
  QWidget *ShellControl = nullptr; // its tool bar
  TFullScreenStrip *ListView = nullptr;
  QWidget *StatusBar = nullptr;
  QToolButton *BntFolderPrev = nullptr, *BntFolderNext = nullptr, *ParentButton2 = nullptr,
              *BntRefreshFolder = nullptr, *BntFavorite = nullptr, *NewFolderButton = nullptr,
              *BntCopyTo = nullptr, *BntMoveTo = nullptr, *BntDelete = nullptr, *Bnt_90 = nullptr,
              *Bnt90 = nullptr, *BntCompareImage = nullptr, *BntSlideShow = nullptr, *BntEmail = nullptr,
              *BntImagePrint = nullptr, *BntSettings = nullptr, *BntImageExit = nullptr, *BntExitApp = nullptr;
  TMyFolderListComboBox *HistroyList = nullptr;
  // Two-state toggles: rolled out means on.
  TPreviewSwitch *ChkFolderTree = nullptr, *ChkProWin = nullptr, *NavigatorRollPanel = nullptr;
  QLabel *FolderNumberPanel = nullptr, *FileNumberPanel = nullptr, *SelectedNumberPanel = nullptr,
         *TaggedNumberPanel = nullptr;
  QWidget *FolderTreePanel = nullptr;
  QFrame *FunctionBar = nullptr;
  QWidget *NavigatorPanel = nullptr, *NavControl = nullptr;
  QMenu *FastResizeMenu = nullptr, *EditWithMenu = nullptr;
  QAction *LastFastResizeItem = nullptr, *ScreenSize1 = nullptr, *AsseenonScreen1 = nullptr,
          *AddRemovePrograms1 = nullptr;
  // The function bar's command labels by caption (tests and the language layer find them).
  QList<QLabel *> FunctionLabels;
  QList<QLabel *> ShortCutLabels; // the short-cut hints next to them

  // ---- State
  bool FActivatePending = true;
  bool FTipShown = false;
  bool FListArranged = false;
  int ShellControlTag = 0; // 1 once the tool bar took its glyphs
  int FunctionBarTag = 0;  // 1 once the function bar's buttons took their hints
  // Handed over by the frame before each show; re-parented, never freed.
  QPointer<QWidget> FImagePanel, FImageControlPanel, FImageStatusBar, FImageInfoPanel;
  // The screen rectangle the window covers (the main window's monitor).
  QRect FMonitorRect;
  // A borrowed widget's place in the frame, to put it back exactly.
  struct TBorrowed {
    QPointer<QWidget> Widget, Parent;
    int LayoutIndex = -1, Stretch = 0;
    QRect Geometry;
    bool Visible = false;
  };
  std::vector<TBorrowed> FBorrowed;
  // Re-parents W onto Host (shown, since setParent hides; into Host's layout with InLayout),
  // remembering its place once.
  void Borrow(QWidget *W, QWidget *Host, bool InLayout = false);
  // Every borrowed widget back to its place, in reverse order.
  void GiveBackAll();

  // ---- Messages (S01 to S04)
  static QString Msg(int Number);

  // ---- Edge panels (FullScreenWindow.cpp)
  bool ThumbnailPanelShown() const;
  bool FunctionBarShown() const;
  bool ControlPanelOut() const;
  bool NavigatorExpanded() const;
  bool ProWinRolledUp() const;
  int FunctionBarTop() const;
  int FunctionBarHeight() const;
  int NavigatorPanelHeight() const;
  // 0 the thumbnail panel's tool bar, 1 the function bar.
  void ArrangePanel(int Kind);
  void ShowThumbnailPanel();
  void HideThumbnailPanel();
  void ShowFunctionBar();
  void HideFunctionBar();
  // Puts the navigator panel just above the image tool bar (hidden with it).
  void PlaceNavigatorPanel(bool Shown);
  void ShowFolderTreePanel(bool Show);
  void FitToMonitor();
  void BringToFront();
  void ChkFolderTreeChangeRollState();
  void ChkProWinChangeRollState();
  void NavigatorRollPanelChangeRollState();
  void ShellPanelResize();
  void ShellPanelMouseUp(int X, int Y);

  // ---- Show, activation and close (FullScreenWindow.cpp)
  void FormShow();
  void FormActivate();
  // CanClose false refuses the close (Cancel on the save question).
  void FormCloseQuery(bool &CanClose);
  // Shows the window; runs its own event loop until it closes where modal loops can run
  // (returns at once on the offscreen platform, the window staying shown).
  void ShowModal();
  // Runs when the window has closed (the frame's after-close step).
  std::function<void()> OnClosed;
  // The window's rectangle for the monitor, the taskbar rule applied (pure).
  static QRect WindowRectFor(const QRect &Monitor, const QRect &Taskbar, bool ShowWindowTaskBar, bool Primary);
  // A command-line rectangle is used when both sides are at least 30.
  static bool UsableScreenRect(const QRect &R) { return R.width() >= 30 && R.height() >= 30; }

  // ---- Keys and wheel (FullScreenWindowKeys.cpp)
  // True when the key was taken.
  bool FormKeyDown(int &Key, TShiftState Shift);
  void FormMouseWheelDown(TShiftState Shift, QPoint MousePos, bool &Handled);
  void FormMouseWheelUp(TShiftState Shift, QPoint MousePos, bool &Handled);
  void FormMouseWheel(bool Up, TShiftState Shift, bool &Handled);
  void SendStripWheelNotch(bool Up);
  // The terminate command: the program ends with full screen.
  void BntExitAppClick();
  // Leaves full screen into the browser.
  void BntImageExitClick();
  void BntSlideShowClick();

  // ---- Function bar and menus (FullScreenFunctionBar.cpp)
  bool ImageIsEditable(bool Slide);
  void ShowCannotProcessMessage();
  // Runs the function bar's command with this caption as a click on its label would.
  bool RunFunctionCommand(const QString &Caption);
  QLabel *FunctionLabel(const QString &Caption) const;
  void Left_FastResizeClick();
  void FastResizeMenuPopup();
  void ScreenSize1Click(QAction *Item);
  void AsseenonScreen1Click();
  void Left_EditWithClick();
  void EditWithMenuPopup();
  void AddRemovePrograms1Click();
  // The label colours of the function bar (skin 10: all black).
  void SetFunctionLabelColors();
  // Where pop-up menus open; replaceable so tests can record it instead.
  std::function<void(QMenu *Menu, const QPoint &GlobalPos)> PopupMenuRunner;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void showEvent(QShowEvent *Event) override;
  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void FormCreate();
  void BuildShellPanel();
  void BuildFunctionBar();
  void BuildNavigatorPanel();
  void BuildMenus();
  // Gives every borrowed widget still here back to the frame (destruction).
  void ReturnBorrowedWidgets();
  // Key preview: keys and wheel of the window's widgets reach the window first.
  bool PreviewEvent(QObject *Watched, QEvent *Event);
  TFrameRooms *FRooms;
  bool FClosing = false;
  QEventLoop *FLoop = nullptr; // the modal show's loop while it runs

public:
  // ---- strip
  // The strip, its folder tools and the history box (FullScreenWindowStrip.cpp).
  void ApplyListColors();
  // The strip's cells for the thumbnail size, and the thumbnail panel's height to hold them.
  void SetupStripCells();
  // The strip as an item view (null until BindStrip made it).
  QAbstractItemView *StripView() const;
  void HistroyListNavigateUrl(QObject *Sender, const QString &Folder);
  void HistroyListKeyDown(int &Key, TShiftState Shift);
  void BntFolderPrevClick();
  void BntFolderNextClick();
  void ParentButton2Click();
  void BntRefreshFolderClick();
  void BntFavoriteClick();
  void NewFolderButtonClick();
  void BntCopyToClick();
  void BntMoveToClick();
  void BntDeleteClick();
  void Bnt_90Click();
  void Bnt90Click();
  void BntCompareImageClick();
  void BntEmailClick();
  void BntImagePrintClick();
  void BntSettingsClick();
  // Wires the strip's and the tool bar's events (called by the constructor).
  void BindStrip();
  void BindToolBar();
};
