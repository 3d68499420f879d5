// "Hold Down to Preview" on a real X server, with the mouse pressed and released by the server's
// test input (xdotool) as a hand does: the release must reach the program while the dialog waits
// off screen, the dialog comes back, and OK applies the change. Runs under xvfb-run only.

#include <atomic>
#include <functional>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "EditDialogFixture.h"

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

bool DialogOnScreen() {
  QDialog *D = Dialog();
  return D && D->isVisible() && D->screen() && D->screen()->geometry().contains(D->geometry().center());
}

class HoldPreviewOnX : public EditDialogTest {
protected:
  // Opens the dialog by Open, chooses Choice (a radio box name, or empty), holds the preview
  // button and lets it go, then clicks OK.
  void HoldThenOk(const std::function<void()> &Open, const QString &Choice) {
    Win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Win.get()));
    std::atomic<bool> Done = false;
    bool CameBack = false, Closed = false;
    std::thread User([&] {
      if (Until([] { return DialogOnScreen() && Dialog()->windowHandle()->isExposed(); })) {
        if (!Choice.isEmpty())
          ClickAt(CentreOf(Choice));
        MoveTo(CentreOf(QStringLiteral("BntPreview")));
        X({QStringLiteral("mousedown"), QStringLiteral("1")});
        const bool Left = Until([] { return !DialogOnScreen(); });
        X({QStringLiteral("mouseup"), QStringLiteral("1")});
        CameBack = Left && Until(DialogOnScreen, 3000);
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
    EXPECT_TRUE(CameBack) << "the dialog stayed off screen after the release";
    EXPECT_TRUE(Closed);
  }
};

TEST_F(HoldPreviewOnX, ReleasingTheButtonBringsTheDialogBackAndOkApplies) {
  if (QGuiApplication::platformName() != u"xcb")
    GTEST_SKIP() << "needs an X server";
  ShowPattern(60, 40);
  HoldThenOk([this] { Fr->ImageRotate1Click(); }, QStringLiteral("Angle90"));
  EXPECT_EQ(Size(), "40x60");
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);

  ShowPattern(60, 40);
  const QByteArray Before = PixelsOf(Bitmap());
  HoldThenOk([this] { Fr->Lens2Click(); }, {});
  EXPECT_NE(PixelsOf(Bitmap()), Before);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
}

} // namespace
