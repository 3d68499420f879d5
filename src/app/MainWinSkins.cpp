// Skins: numbered style sheets of the whole application, and the browser colours that follow
// the dark skin.

#include "MainWin.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "settings/ProgramSettings.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "platform/Messager.h"
#include "viewer/ImagePropertiesWindow.h"
#include "platform/Skins.h"
#include "viewer/InfoPanel.h"

namespace {

// Switching to or from this number makes SkinMenuClick replace the browser colours.
constexpr int DarkSkin = 10;

} // namespace

// The table starts at skin 1: skin 4 gives 20 and skin 10 gives 21. Numbers outside 1 to 10 get
// 22.
int TMainWin::MenuPanelHeight(int SkinNo) {
  static const int Heights[] = {22, 21, 21, 20, 20, 22, 22, 22, 20, 21};
  return SkinNo >= 1 && SkinNo <= 10 ? Heights[SkinNo - 1] : 22;
}

// The folder is joined without a separator, so FSkinFolder has to end with one.
QString TMainWin::SkinFileName(int SkinNo) const {
  return FSkinFolder + QStringLiteral("%1.qss").arg(SkinNo);
}

// Only changes the settings; the caller has the frame apply them. The dark set leaves TagColor as
// it was, and the light set assigns it.
void TMainWin::SetSkinColors(TProgramSettings &S, bool Dark) {
  if (Dark) {
    S.BorderColor = RGB(192, 192, 192);
    S.SelectedBorderColor = RGB(238, 88, 38);
    S.SizeLabelColor = RGB(220, 220, 220);
    S.DragIndicatorColor = RGB(0, 230, 0);
    S.BrowserBKColor = RGB(53, 53, 53);
    S.BrowserTextColor = RGB(230, 230, 230);
    S.FolderTreeBKColor = RGB(53, 53, 53);
    S.FolderTreeTextColor = RGB(230, 230, 230);
    S.NormalBKColor = clBlack;
    S.HotTrack = false;
  } else {
    S.BorderColor = RGB(160, 160, 160);
    S.SelectedBorderColor = RGB(49, 106, 197);
    S.SizeLabelColor = RGB(80, 80, 80);
    S.DragIndicatorColor = RGB(236, 76, 19);
    S.TagColor = RGB(255, 0, 128);
    S.BrowserBKColor = RGB(244, 243, 234);
    S.BrowserTextColor = clBlack;
    S.FolderTreeBKColor = RGB(244, 243, 234);
    S.FolderTreeTextColor = clBlack;
    S.NormalBKColor = RGB(200, 200, 200);
    S.HotTrack = true;
  }
}

// Loads the sheet and records the skin in force. If loading fails, 5 is ticked and stored in place
// of the number asked for, so the menu and the settings agree.
void TMainWin::ApplySkin(int SkinNo) {
  try {
    if (!FProgramSettings)
      return;
    const int Height = MenuPanelHeight(SkinNo);
    // Both heights are compared because the panel may happen to have the right height without
    // being fixed to it.
    if (MenuPanel->height() != Height || MenuPanel->minimumHeight() != Height)
      MenuPanel->setFixedHeight(Height);
    QString Sheet, Error;
    // A failed load alone does not tell a missing sheet from an unusable one, so presence is noted
    // separately.
    const bool Present = QFileInfo::exists(SkinFileName(SkinNo));
    if (LoadSkinSheet(SkinFileName(SkinNo), Sheet, Error)) {
      ApplyApplicationStyleSheet(Sheet);
    } else {
      SkinNo = 5; // the look in use stays
      // Only a sheet that is there but unusable is worth a word.
      if (Present)
        ShowShellMessage(Error, mtError);
    }
    // Runs after the fallback, so the tick goes to the number finally used and not to the one
    // requested.
    if (QMenu *M = SubMenu(QStringLiteral("Options1")))
      for (QAction *A : M->actions())
        if (A->objectName().startsWith(QLatin1String("SkinMenu")))
          A->setChecked(A->property("Tag").toInt() == SkinNo);
    SkinWinBorder->setChecked(FProgramSettings->SkinWinBorder);
    FProgramSettings->SkinNewNo = SkinNo;
    FProgramSettings->SkinNo = SkinNo;
  } catch (...) {
  }
}

// Handles all skin items through the Tag of the sender. Choosing the skin already in force does
// nothing, which also keeps the colours as they are.
void TMainWin::SkinMenuClick(QObject *Sender) {
  try {
    if (!Sender || !FProgramSettings)
      return;
    TProgramSettings &S = *FProgramSettings;
    const int N = Sender->property("Tag").toInt();
    if (N == S.SkinNewNo)
      return;
    // Going from 3 to 7 keeps the current colours, 3 to 10 sets the dark ones and 10 to 3 the
    // light ones. This has to come before ApplySkin, which overwrites SkinNewNo and with it the
    // knowledge of the old skin.
    if (N == DarkSkin || S.SkinNewNo == DarkSkin) {
      SetSkinColors(S, N == DarkSkin);
      if (FFrameShell) {
        FFrameShell->ApplyBrowserColors();
        FFrameShell->ApplyViewerBackground();
      }
    }
    ApplySkin(N);
    if (FFrameShell) {
      FFrameShell->LoadToolbarIcons(true);
      FFrameShell->SetInfoGridValueWidth(185);
      // The cast gives null when no properties window exists, and the step is skipped.
      if (auto *Properties = qobject_cast<TImagePropertiesWindow *>(FFrameShell->Rooms().Info().PropertiesWindow()))
        Properties->ApplySkinSettings();
    }
  } catch (...) {
  }
}

void TMainWin::SkinWinBorderClick(QObject *) {
  // The frame sets the tag while it ticks the item itself.
  if (SkinWinBorder->property("Tag").toInt() == 1)
    return;
  if (FFrameShell)
    FFrameShell->ToggleSkinnedBorder();
}

namespace {

// Serves both as the grab zone for resizing and as the contents margin. The two must match: the
// margin keeps laid-out children off the strip, so that the mouse reaches the window itself there.
constexpr int SkinnedFrameWidth = 4;

// Near a corner two edges are combined. In a window 800 wide, x from 0 to 3 is the left edge and x
// from 796 the right one; a point at (2, 2) gives left and top.
Qt::Edges EdgesAt(const QWidget *W, const QPoint &P) {
  Qt::Edges E;
  if (P.x() < SkinnedFrameWidth)
    E |= Qt::LeftEdge;
  if (P.x() >= W->width() - SkinnedFrameWidth)
    E |= Qt::RightEdge;
  if (P.y() < SkinnedFrameWidth)
    E |= Qt::TopEdge;
  if (P.y() >= W->height() - SkinnedFrameWidth)
    E |= Qt::BottomEdge;
  return E;
}

// The corners are tested first, because the single-side tests below would also match them.
Qt::CursorShape CursorFor(Qt::Edges E) {
  if (E == (Qt::LeftEdge | Qt::TopEdge) || E == (Qt::RightEdge | Qt::BottomEdge))
    return Qt::SizeFDiagCursor;
  if (E == (Qt::RightEdge | Qt::TopEdge) || E == (Qt::LeftEdge | Qt::BottomEdge))
    return Qt::SizeBDiagCursor;
  if (E & (Qt::LeftEdge | Qt::RightEdge))
    return Qt::SizeHorCursor;
  if (E & (Qt::TopEdge | Qt::BottomEdge))
    return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

QToolButton *TitleButton(QWidget *Parent, const char *Name, QStyle::StandardPixmap Icon) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setAutoRaise(true);
  // A click on a title button leaves the keyboard focus where it was.
  B->setFocusPolicy(Qt::NoFocus);
  B->setIcon(Parent->style()->standardIcon(Icon));
  B->setIconSize(QSize(12, 12));
  B->setFixedSize(20, 18);
  return B;
}

} // namespace

// Switches between the system's frame and the drawn one. The title widgets are built on the first
// real change and afterwards only shown or hidden.
void TMainWin::SetSkinnableForm(bool On) {
  try {
    if (On == FSkinnableForm || !skSkinMainMenuBar1)
      return;
    FSkinnableForm = On;
    if (!FTitleButtons) {
      FTitleButtons = new QWidget(skSkinMainMenuBar1);
      FTitleButtons->setObjectName(QStringLiteral("SkinTitleButtons"));
      auto *Row = new QHBoxLayout(FTitleButtons);
      Row->setContentsMargins(0, 0, 0, 0);
      Row->setSpacing(0);
      FTitleCaption = new QLabel(FTitleButtons);
      FTitleCaption->setObjectName(QStringLiteral("SkinTitleCaption"));
      FTitleCaption->setText(windowTitle());
      // The text set above is only the starting value; this connection keeps the caption in step
      // with the window title.
      connect(this, &QWidget::windowTitleChanged, FTitleCaption, &QLabel::setText);
      Row->addWidget(FTitleCaption);
      Row->addSpacing(8);
      QToolButton *Min = TitleButton(FTitleButtons, "SkinMinimizeButton", QStyle::SP_TitleBarMinButton);
      QToolButton *Max = TitleButton(FTitleButtons, "SkinMaximizeButton", QStyle::SP_TitleBarMaxButton);
      QToolButton *Close = TitleButton(FTitleButtons, "SkinCloseButton", QStyle::SP_TitleBarCloseButton);
      connect(Min, &QToolButton::clicked, this, [this] { showMinimized(); });
      connect(Max, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
      connect(Close, &QToolButton::clicked, this, [this] { close(); });
      for (QToolButton *B : {Min, Max, Close})
        Row->addWidget(B);
      skSkinMainMenuBar1->setCornerWidget(FTitleButtons, Qt::TopRightCorner);
      // Inside the build-once block, so that repeated switching does not install the filter again.
      installEventFilter(this);
    }
    // Changing the frame hides the window: it comes back in the state it had.
    const bool Shown = isVisible();
    const Qt::WindowStates State = windowState();
    setWindowFlag(Qt::FramelessWindowHint, On);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over the edges.
    setMouseTracking(On);
    const int M = On ? SkinnedFrameWidth : 0;
    setContentsMargins(M, M, M, M);
    FTitleButtons->setVisible(On);
    skSkinMainMenuBar1->adjustSize();
    if (Shown) {
      setWindowState(State);
      show();
    }
  } catch (...) {
  }
}

// True means the event is used up, false lets normal handling go on. With the system's frame in
// use everything passes through.
bool TMainWin::SkinnedFrameEvent(QObject *Watched, QEvent *Event) {
  if (!FSkinnableForm)
    return false;
  const QEvent::Type T = Event->type();
  if (Watched == this) {
    if (T == QEvent::Paint) {
      QPainter P(this);
      P.setPen(palette().color(QPalette::Dark));
      // A one pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it is
      // shrunk by one to stay inside the window.
      P.drawRect(rect().adjusted(0, 0, -1, -1));
      return false;
    }
    if (T != QEvent::MouseMove && T != QEvent::MouseButtonPress)
      return false;
    const auto *Mouse = static_cast<QMouseEvent *>(Event);
    // A maximized window reports no edges, so it keeps the arrow cursor and cannot be resized by
    // dragging.
    const Qt::Edges E = isMaximized() ? Qt::Edges() : EdgesAt(this, Mouse->position().toPoint());
    if (T == QEvent::MouseMove) {
      setCursor(CursorFor(E));
      return false;
    }
    // The window system carries out the resize. If it declines, the result is false and the press
    // is handled normally.
    if (Mouse->button() == Qt::LeftButton && E && windowHandle())
      return windowHandle()->startSystemResize(E);
    return false;
  }
  // The menu bar's free space is the title bar.
  if (Watched == skSkinMainMenuBar1 && (T == QEvent::MouseButtonPress || T == QEvent::MouseButtonDblClick)) {
    const auto *Mouse = static_cast<QMouseEvent *>(Event);
    // A press on a menu title belongs to the menu bar; only a left press beside the titles moves
    // the window.
    if (Mouse->button() != Qt::LeftButton || skSkinMainMenuBar1->actionAt(Mouse->position().toPoint()))
      return false;
    if (T == QEvent::MouseButtonDblClick) {
      isMaximized() ? showNormal() : showMaximized();
      return true;
    }
    return windowHandle() && windowHandle()->startSystemMove();
  }
  return false;
}
