/*
 * Hosts the frame's information panel in a small fixed-size tool window and gives it back when the
 * window dies. The constructor builds an empty MainPanel over a Close bar and sets language, size
 * and position; SetPanel must follow to bring in the borrowed panel. Keys from the window and from
 * the panel's controls meet in FormKeyDown, which closes the window or passes a command to the
 * information panel's object. FForm empties itself when the frame's form is deleted, so it is
 * tested before FRooms is used after construction.
 */
#include "ImagePropertiesWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "platform/WindowPlacement.h"
#include "viewer/InfoPanel.h"

namespace {
constexpr int ClientWidth = 320;
constexpr int BaseClientHeight = 577;
constexpr int BarHeight = 30;
// A saved left edge of this value is refused on whatever monitor, so the window is centred.
constexpr int NeverPlaced = -18298;
} // namespace

// CustomizeWindowHint with the title hint alone leaves a title bar without the system's close
// button, hence the Close button below.
TImagePropertiesWindow::TImagePropertiesWindow(QWidget *Owner, TFrameRooms &Rooms)
    : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FRooms(&Rooms), FForm(&Rooms.Form().FormWidget()) {
  setObjectName(QStringLiteral("ImagePropertiesWindow"));
  setWindowTitle(QStringLiteral("Image Properties"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  MainPanel = new QWidget(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  auto *MainLayout = new QVBoxLayout(MainPanel);
  MainLayout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(MainPanel, 1);
  skSkinPanel1 = new QWidget(this);
  skSkinPanel1->setObjectName(QStringLiteral("skSkinPanel1"));
  skSkinPanel1->setFixedHeight(BarHeight);
  auto *Bar = new QHBoxLayout(skSkinPanel1);
  Bar->setContentsMargins(4, 2, 4, 2);
  Bar->addStretch(1);
  BntOK = new QPushButton(QStringLiteral("Close"), skSkinPanel1);
  BntOK->setObjectName(QStringLiteral("BntOK"));
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  Bar->addWidget(BntOK);
  Layout->addWidget(skSkinPanel1);
  FormCreate();
}

// Must run before the base destructor, which deletes the children and would take the panel along.
TImagePropertiesWindow::~TImagePropertiesWindow() {
  if (FPanel && FForm) {
    FPanel->hide();
    FPanel->setParent(FForm);
  }
}

void TImagePropertiesWindow::FormCreate() {
  auto *Main = FForm ? qobject_cast<TMainWin *>(parentWidget()) : nullptr;
  if (Main)
    Main->ApplyLanguage(this);
  // The size is fixed before placing, so that centring can use it.
  ApplySkinSettings();
  // Placement: the saved position while it lies on the main window's monitor, else centred.
  const TProgramSettings *S = Main ? Main->ProgramSettings() : nullptr;
  const QScreen *Screen = Main && Main->screen() ? Main->screen() : QGuiApplication::primaryScreen();
  const QRect M = Screen ? Screen->geometry() : QRect(0, 0, 1024, 768);
  if (S && SavedPositionFits(S->ProWX, S->ProWY, M))
    move(S->ProWX, S->ProWY);
  else
    CenterWindowOnMainMonitor(this);
}

// Added to the base height of 577: skin 1 gives 578, skin 7 gives 575, and an unlisted number 581.
int TImagePropertiesWindow::SkinHeightDelta(int SkinNewNo) {
  switch (SkinNewNo) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 8:
    return 1;
  case 6:
  case 9:
    return 0;
  case 7:
    return -2;
  default:
    return 4;
  }
}

// On a 1920 x 1080 monitor at 0,0 the left edge may lie from -150 to 1880 and the top from -30 to
// 1030, so part of the window stays within reach.
bool TImagePropertiesWindow::SavedPositionFits(int Left, int Top, const QRect &M) {
  // QRect's right and bottom are inclusive; the limits use the exclusive edges.
  const int Right = M.x() + M.width(), Bottom = M.y() + M.height();
  return Left != NeverPlaced && Left >= M.left() - 150 && Left <= Right - 40 && Top >= M.top() - 30 &&
         Top <= Bottom - 50;
}

// Run at each show too, so a changed skin takes effect then. Without settings skin 0 is used.
void TImagePropertiesWindow::ApplySkinSettings() {
  auto *Main = qobject_cast<TMainWin *>(parentWidget());
  const int Skin = Main && Main->ProgramSettings() ? Main->ProgramSettings()->SkinNewNo : 0;
  setFixedSize(ClientWidth, BaseClientHeight + SkinHeightDelta(Skin));
}

void TImagePropertiesWindow::SetPanel(QWidget *Panel) {
  FPanel = Panel;
  Panel->setParent(MainPanel);
  MainPanel->layout()->addWidget(Panel);
  // Needed because setParent hides a widget.
  Panel->show();
  // Key preview: the window sees the keys of every control on the panel first.
  Panel->installEventFilter(this);
  // Goes down all levels, but sees only the controls that exist now.
  for (QWidget *W : Panel->findChildren<QWidget *>())
    W->installEventFilter(this);
}

// Closing only hides the window, so Properties1Click can still read its position later.
void TImagePropertiesWindow::BntOKClick() {
  close();
}

void TImagePropertiesWindow::showEvent(QShowEvent *Event) {
  QWidget::showEvent(Event);
  ApplySkinSettings();
  // Page 1 is the histogram, redrawn as the image may have changed while the window was hidden.
  // The null sender leaves the focus alone.
  if (FForm && FRooms->Info().EXIF_IPTC_Page() && FRooms->Info().EXIF_IPTC_Page()->currentIndex() == 1)
    FRooms->Info().EXIF_IPTC_PageChange(nullptr);
}

bool TImagePropertiesWindow::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  const Qt::KeyboardModifiers Mods = Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (Key == Qt::Key_Escape) {
    close();
    return true;
  }
  if (!FForm)
    return false;
  if (Key == Qt::Key_H && Mods == Qt::ControlModifier) {
    FRooms->Info().Histogram1Click();
    return true;
  }
  if (Key == Qt::Key_I) {
    FRooms->Info().Properties1Click(nullptr);
    return true;
  }
  return false;
}

void TImagePropertiesWindow::keyPressEvent(QKeyEvent *Event) {
  if (!FormKeyDown(Event->key(), Event->modifiers()))
    QWidget::keyPressEvent(Event);
}

// Returning true keeps a taken key from the control. BntOK lies outside the panel and is not
// filtered; keys it leaves unused arrive through keyPressEvent.
bool TImagePropertiesWindow::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    if (FormKeyDown(K->key(), K->modifiers()))
      return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
