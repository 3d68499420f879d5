// "Hold Down to Preview" on a real X server, with the mouse pressed and released by the server's
// test input (xdotool) as a hand does: while the button is held nothing of the dialog is on the
// screen, the release reaches the program, the dialog comes back where and as large as it was,
// and OK applies the change. Runs under xvfb-run only, with openbox managing the windows where it
// is installed (a window manager keeps part of a window moved off screen in view).

#include <atomic>
#include <functional>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "EditDialogFixture.h"
#include "editing/Editing.h"

using namespace editdialogtest;

namespace {

// The user's hand on the X server.
void X(const QStringList &Args) {
  QProcess::execute(QStringLiteral("xdotool"), Args);
}

void On(const std::function<void()> &Fn) {
  QMetaObject::invokeMethod(qApp, Fn, Qt::BlockingQueuedConnection);
}

bool Until(const std::function<bool()> &Check, int Ms = 10000) {
  for (int Waited = 0; Waited < Ms; Waited += 20) {
    bool Ok = false;
    On([&] { Ok = Check(); });
    if (Ok)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

QDialog *Dialog() {
  return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

// The screen centre of the dialog's button (or radio box) Name.
QPoint CentreOf(const QString &Name) {
  QPoint P;
  On([&] {
    if (auto *B = Dialog() ? Dialog()->findChild<QAbstractButton *>(Name) : nullptr)
      P = B->mapToGlobal(B->rect().center());
  });
  return P;
}

void MoveTo(QPoint P) {
  X({QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y())});
}

void ClickAt(QPoint P) {
  MoveTo(P);
  X({QStringLiteral("click"), QStringLiteral("1")});
}

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the screen shows of the main window's client area and, outside its frame, of the desktop
// (as it was before the dialog opened): nothing else lies on either.
bool ShowsOnlyMainWindow(QWidget *Win, const QImage &Desktop) {
  QImage Now = Screen(), Was = Desktop;
  const QRect Client = Win->geometry();
  if (Now.copy(Client) != Win->grab().toImage().convertToFormat(QImage::Format_RGB32))
    return false;
  for (QImage *I : {&Now, &Was}) {
    QPainter P(I);
    P.fillRect(Win->frameGeometry(), Qt::black);
  }
  return Now == Was;
}

// The dialog's client area as the dialog draws it.
bool DialogShown() {
  QDialog *D = Dialog();
  return D && D->isVisible() &&
         Screen().copy(D->geometry()) == D->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class HoldPreviewOnX : public EditDialogTest {
protected:
  static void SetUpTestSuite() {
    if (QGuiApplication::platformName() != u"xcb")
      return;
    const QString Openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (Openbox.isEmpty())
      return;
    WindowManager = new QProcess;
    WindowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    WindowManager->setStandardOutputFile(QProcess::nullDevice());
    WindowManager->start(Openbox, {});
    ASSERT_TRUE(WindowManager->waitForStarted()) << "openbox did not start";
  }
  static void TearDownTestSuite() {
    if (!WindowManager)
      return;
    WindowManager->terminate();
    WindowManager->waitForFinished();
    delete WindowManager;
    WindowManager = nullptr;
  }

  // Opens the dialog by Open, chooses Choice (a radio box name, or empty), holds the preview
  // button and lets it go, then clicks OK.
  void HoldThenOk(const std::function<void()> &Open, const QString &Choice) {
    Win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Win.get()));
    // Managed: the window manager has framed the main window.
    if (WindowManager) {
      ASSERT_TRUE(QTest::qWaitFor([this] { return Win->frameGeometry() != Win->geometry(); }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return ShowsOnlyMainWindow(Win.get(), Screen()); }, 5000));
    const QImage Desktop = Screen();
    std::atomic<bool> Done = false;
    bool Left = false, CameBack = false, Closed = false;
    QRect Before, After;
    std::thread User([&] {
      if (Until([] { return DialogShown(); })) {
        if (!Choice.isEmpty())
          ClickAt(CentreOf(Choice));
        MoveTo(CentreOf(QStringLiteral("BntPreview")));
        On([&] { Before = Dialog()->geometry(); });
        X({QStringLiteral("mousedown"), QStringLiteral("1")});
        Left = Until([&] { return ShowsOnlyMainWindow(Win.get(), Desktop); }, 5000);
        X({QStringLiteral("mouseup"), QStringLiteral("1")});
        CameBack = Until(DialogShown, 5000);
        // Where it was and as large.
        Until(
            [&] {
              After = Dialog() ? Dialog()->geometry() : QRect();
              return After == Before;
            },
            3000);
        if (CameBack)
          ClickAt(CentreOf(QStringLiteral("BntOK")));
        Closed = Until([] { return Dialog() == nullptr; }, 5000);
        // A stuck dialog is closed for the next test.
        On([] {
          if (Dialog())
            Dialog()->reject();
        });
      }
      Done = true;
    });
    QTimer::singleShot(0, Win.get(), Open);
    while (!Done)
      QTest::qWait(20);
    User.join();
    EXPECT_TRUE(Left) << "the dialog stayed in view while the button was held";
    EXPECT_TRUE(CameBack) << "the dialog stayed out of sight after the release";
    EXPECT_EQ(After, Before);
    EXPECT_TRUE(Closed);
  }

  static inline QProcess *WindowManager = nullptr;
};

TEST_F(HoldPreviewOnX, ReleasingTheButtonBringsTheDialogBackAndOkApplies) {
  if (QGuiApplication::platformName() != u"xcb")
    GTEST_SKIP() << "needs an X server";
  ShowPattern(60, 40);
  HoldThenOk([this] { Fr->Rooms().Editing().ImageRotate1Click(); }, QStringLiteral("Angle90"));
  EXPECT_EQ(Size(), "40x60");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);

  ShowPattern(60, 40);
  const QByteArray Before = PixelsOf(Bitmap());
  HoldThenOk([this] { Fr->Rooms().Editing().Lens2Click(); }, {});
  EXPECT_NE(PixelsOf(Bitmap()), Before);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
}

} // namespace
