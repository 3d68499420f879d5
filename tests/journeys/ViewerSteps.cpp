/*
 * Carries out and reads the viewer steps that journeys share: tables of controls, windows that
 * come and go, typed zooms and file names, wheel turns, and colours found in the shown picture. A
 * table row acts through the journey and returns whether its effect was seen, and RunControlTable
 * turns that into a test result. Steps that open something note the front window first, act, wait
 * for another one and close it again, so that the next step starts from the same window. Widgets
 * kept from one call to the next are held in QPointer, since the program may delete them in
 * between.
 */
#include "ViewerSteps.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "BrowserSteps.h"
#include "Journey_p.h"
#include "app/MainWin.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "settings/ProgramSettings.h"
#include "viewer/Viewer.h"

namespace journey {

using namespace detail;

// Each place follows from the one before: Home 1, PgDn 2, Space 3, Right 4, Left 3, PgUp 2,
// Backspace 1, End 5. Home comes first, so the starting picture does not matter, but the folder
// must hold exactly five and the order must stay.
std::vector<TViewerRow> MovingKeyRows(TJourney &J) {
  const auto Key = [&J](const char *Name, int K, int Place) {
    // The key and the place are copied because the row runs after this helper has returned. The
    // journey is held by reference and must outlive the rows.
    return TViewerRow{QString::fromLatin1(Name), [&J, K, Place] {
                        J.PressKey(K);
                        const QString Text = QStringLiteral("[ %1 / 5 ]").arg(Place);
                        return J.Eventually([&] { return J.Caption().contains(Text); });
                      }};
  };
  return {Key("Home", Qt::Key_Home, 1),   Key("PgDn", Qt::Key_PageDown, 2), Key("Space", Qt::Key_Space, 3),
          Key("Right", Qt::Key_Right, 4), Key("Left", Qt::Key_Left, 3),     Key("PgUp", Qt::Key_PageUp, 2),
          Key("Backspace", Qt::Key_Backspace, 1), Key("End", Qt::Key_End, 5)};
}

namespace {
// The window a user looks at now: an open menu, a modal dialog or the active window.
QWidget *FrontWindow() {
  // Qt keeps an open popup apart from the active window, so it is asked for first. The result may
  // be null.
  if (QWidget *P = QApplication::activePopupWidget())
    return P;
  return TJourney::ActiveWindow();
}

// W must not be null. A menu is named by its first entry that is not a separator, other windows by
// their title or else their object name, which may be empty too.
QString TitleOf(QWidget *W) {
  if (auto *M = qobject_cast<QMenu *>(W)) {
    for (const QAction *A : M->actions())
      if (!A->isSeparator())
        return Plain(A->text());
    return QStringLiteral("(menu)");
  }
  return W->windowTitle().isEmpty() ? W->objectName() : W->windowTitle();
}
} // namespace

// A failed row does not stop the table. The trace puts the control's name on failures raised
// inside its Run as well, and the window in front is looked up only for a row that failed.
void RunControlTable(TJourney &J, const std::vector<TViewerRow> &Rows) {
  for (const TViewerRow &R : Rows) {
    SCOPED_TRACE(R.Control.toStdString());
    const bool Seen = R.Run();
    QString Front;
    if (!Seen)
      J.OnGui([&Front] { Front = FrontWindow() ? TitleOf(FrontWindow()) : QString(); });
    EXPECT_TRUE(Seen) << R.Control.toStdString() << ": no visible effect (in front: " << Front.toStdString()
                      << ")";
  }
}

namespace {
// Closes the window as a user does: Escape, else the close button of its title bar (the window
// system's close request).
void CloseAsAUser(TJourney &J, QPointer<QWidget> Opened, const QString &Title) {
  J.PressKey(Qt::Key_Escape);
  // A window deleted on closing turns the QPointer null, which counts as closed just like a hidden
  // one.
  if (J.WaitUntil([&] { return !Opened || !Opened->isVisible(); }, 3000))
    return;
  J.OnGui([&] {
    if (Opened)
      Opened->close(); // what the window manager does for the title bar's close button
  });
  // close() is only a request that the window may refuse, so the result is waited for and checked.
  EXPECT_TRUE(J.WaitUntil([&] { return !Opened || !Opened->isVisible(); }))
      << Title.toStdString() << " does not close";
}
} // namespace

// Maps the object names of the menu's entries, submenus included, to whether they are enabled. If
// a name occurs twice, the entry read last wins.
std::map<QString, bool> MenuSeen(TJourney &J, const QString &Title) {
  std::map<QString, bool> Seen;
  J.MenuCommand({Title});
  EXPECT_TRUE(J.WaitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }))
      << "the menu " << Title.toStdString() << " does not open";
  J.OnGui([&Seen] {
    // A std::function, because the reader calls itself for submenus and a plain lambda has no name
    // to call itself by.
    std::function<void(const QMenu *)> Read = [&](const QMenu *M) {
      for (const QAction *A : M->actions()) {
        // An entry without an object name is passed over together with its submenu, as the descent
        // comes after this test.
        if (A->isSeparator() || A->objectName().isEmpty())
          continue;
        Seen[A->objectName()] = A->isEnabled();
        if (A->menu())
          Read(A->menu());
      }
    };
    if (auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
      Read(M);
  });
  J.PressKey(Qt::Key_Escape);
  J.WaitUntil([] { return QApplication::activePopupWidget() == nullptr; });
  return Seen;
}

// Returns the title of the first window that came, or an empty text if none did. Later windows are
// closed but do not change the title.
QString WindowOpenedBy(TJourney &J, const std::function<void()> &Act) {
  QPointer<QWidget> Before;
  // Has to be read before Act: whatever visible window is in front afterwards and differs from
  // this one counts as opened.
  J.OnGui([&Before] { Before = FrontWindow(); });
  Act();
  QString Title;
  // A window may come after another (a progress window before its tool): each is closed.
  for (int Round = 0; Round < 3; ++Round) {
    QPointer<QWidget> Opened;
    const auto Other = [&] {
      QWidget *W = FrontWindow();
      if (W && W != Before && W->isVisible()) {
        Opened = W;
        return true;
      }
      return false;
    };
    if (!J.WaitUntil(Other))
      break;
    QString This;
    // The window may have gone since it was found. Its title is then empty and becomes
    // "(untitled)" below, so it still counts as opened.
    J.OnGui([&] { This = Opened ? TitleOf(Opened) : QString(); });
    if (Title.isEmpty())
      Title = This.isEmpty() ? QStringLiteral("(untitled)") : This;
    CloseAsAUser(J, Opened, This);
    // With the old window in front again the work is done. If another one stands there after 1.5
    // seconds, the next round closes it, up to three in all.
    if (J.WaitUntil([&] { return FrontWindow() == Before; }, 1500))
      break;
  }
  ClickPause();
  return Title;
}

// Climbs from the dialog's parent to the top-level window that holds it. Empty if no modal dialog
// is open, if it has no parent or if that window has no object name.
QString ModalOwnerName(TJourney &J) {
  QString Name;
  J.OnGui([&Name] {
    QWidget *D = QApplication::activeModalWidget();
    QWidget *Owner = D ? D->parentWidget() : nullptr;
    Name = Owner ? Owner->window()->objectName() : QString();
  });
  return Name;
}

// Leaves the delay as the only thing a journey sets, with random order, effects, repeat, folder
// change, text and music off.
void PresetPlainSlideShow(TProgramSettings &S, int DelaySeconds) {
  S.SS_AutoPlay = true;
  S.SS_DelayTime = DelaySeconds;
  S.SS_RandomPlay = false;
  S.SS_UseEffects = false;
  S.SS_UseRepeat = false;
  S.SS_AutoNextFolder = false;
  S.SS_UseText = false;
  S.SS_UseMP3 = false;
}

// Works on a Qt file dialog in save mode. Ctrl+A lets the typed name replace the suggested one. If
// no dialog comes, the failed ASSERT leaves only this function, and the caller runs on.
void SaveAsTyped(TJourney &J, const QString &Name) {
  ASSERT_TRUE(J.WaitUntil([] {
    auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return D && D->isVisible() && D->acceptMode() == QFileDialog::AcceptSave;
  })) << "no save dialog";
  J.PressKey(Qt::Key_A, Qt::ControlModifier);
  J.TypeText(Name);
  J.PressKey(Qt::Key_Return);
}

// Both parts are needed: the name tells which file was read ahead, and the zero thread count that
// no such reading is still running.
bool ReadAheadDone(const QString &File) {
  const TViewer &V = MainWin->FrameShell()->Rooms().View();
  return V.GetPreloadedFile() == File && V.PreloadThreads() == 0;
}

// "75%" gives 75. A text that is no whole number gives 0, as toInt does.
int ZoomPercent(TJourney &J) {
  QString T = J.Text(QStringLiteral("ZoomCombo"));
  return T.remove(u'%').trimmed().toInt();
}

// The size is invalid while the file is missing or cannot be read as an image, so a journey can
// wait for a save by polling isValid().
QSize StoredSize(const QString &FileName) {
  return QImageReader(FileName).size();
}

void MakeQuarters(const QString &FileName, const QColor (&Quarter)[4], int Width, int Height) {
  QImage I(Width, Height, QImage::Format_RGB32);
  QPainter P(&I);
  // The halves are rounded down and the right and bottom quarters take the rest, so no pixel stays
  // unpainted: a width of 101 splits into 50 and 51.
  const int W = Width / 2, H = Height / 2;
  P.fillRect(0, 0, W, H, Quarter[0]);
  P.fillRect(W, 0, Width - W, H, Quarter[1]);
  P.fillRect(0, H, W, Height - H, Quarter[2]);
  P.fillRect(W, H, Width - W, Height - H, Quarter[3]);
  // The painter must let go of the image before it is saved.
  P.end();
  ASSERT_TRUE(I.save(FileName, "JPEG", 95)) << FileName.toStdString();
}

// Averages the positions of matching pixels, looking at every second row and column. The tolerance
// of 30 allows for JPEG's altered colours. A colour that is not on view gives (-1, -1), which no
// real match can.
QPointF ColorCentre(TJourney &J, const QColor &Color) {
  const QImage View = J.Grab(QStringLiteral("Img")).convertToFormat(QImage::Format_RGB32);
  double X = 0, Y = 0;
  qint64 N = 0;
  for (int Row = 0; Row < View.height(); Row += 2)
    for (int Col = 0; Col < View.width(); Col += 2)
      if (TJourney::Near(View.pixelColor(Col, Row), Color, 30)) {
        X += Col;
        Y += Row;
        ++N;
      }
  return N ? QPointF(X / double(N), Y / double(N)) : QPointF(-1, -1);
}

void TypeZoom(TJourney &J, const QString &Text) {
  ClickToType(J, QStringLiteral("ZoomCombo"));
  J.PressKey(Qt::Key_A, Qt::ControlModifier);
  J.TypeText(Text);
  J.PressKey(Qt::Key_Return);
}

void TurnWheel(TJourney &J, const QString &Key, bool Up) {
  J.OnGui([&] {
    QWidget *W = TJourney::Find(Key);
    // A scroll area shows its content in its viewport, and that is the widget that takes the mouse
    // and wheel events.
    if (auto *Area = qobject_cast<QAbstractScrollArea *>(W))
      W = Area->viewport();
    ASSERT_NE(W, nullptr) << "nothing shown called " << Key.toStdString();
    const QPoint Middle = W->mapToGlobal(W->rect().center());
    MouseMove(W, W->rect().center());
    // The window system hands the wheel to the widget under the mouse.
    QWidget *Under = QApplication::widgetAt(Middle);
    ASSERT_NE(Under, nullptr);
    // The widget under the mouse may be a child of W, so the point is converted to its own
    // coordinates.
    const QPointF Local = Under->mapFromGlobal(QPointF(Middle));
    // 120 is one notch of a usual wheel in Qt's eighths of a degree, positive for a turn away from
    // the user.
    QWheelEvent Turn(Local, QPointF(Middle), QPoint(), QPoint(0, Up ? 120 : -120), Qt::NoButton,
                     QApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QApplication::sendEvent(Under, &Turn);
  });
}

} // namespace journey
