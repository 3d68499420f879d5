// Screen capture: the frozen desktop of two monitors, the rectangle and free-hand overlays
// driven by mouse and keys, and the delivery of a capture to the viewer, the clipboard and a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "FakePortal.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenshotPortal.h"
#include "tools/capture/CaptureFreeHand.h"
#include "tools/capture/RectangleCapture.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/capture/WindowsCapture.h"

using namespace twtest;

namespace {

// A picture whose pixel (x, y) is (x, y, 77), so that a crop shows where it came from.
QImage Ramp(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      I.setPixel(X, Y, qRgb(X % 256, Y % 256, 77));
  return I;
}

TScreenGrabber::TScreenSource TwoMonitors() {
  return [] {
    return QList<TScreenGrabber::TScreen>{
        {QRect(0, 0, 200, 150), [] { return Ramp(200, 150); }},
        {QRect(200, 0, 100, 80), [] {
           QImage I(100, 80, QImage::Format_RGB32);
           I.fill(Qt::black);
           return I;
         }}};
  };
}

void Mouse(QWidget &W, QEvent::Type T, QPoint P, Qt::MouseButton B = Qt::LeftButton) {
  const Qt::MouseButtons Held = T == QEvent::MouseButtonRelease || T == QEvent::MouseMove ? Qt::NoButton : B;
  QMouseEvent E(T, QPointF(P), W.mapToGlobal(QPointF(P)), T == QEvent::MouseMove ? Qt::NoButton : B, Held,
                Qt::NoModifier);
  QCoreApplication::sendEvent(&W, &E);
}

void Key(QWidget &W, int K) {
  QKeyEvent E(QEvent::KeyPress, K, Qt::NoModifier);
  QCoreApplication::sendEvent(&W, &E);
}

void Click(QWidget &W, QPoint P) {
  Mouse(W, QEvent::MouseMove, P);
  Mouse(W, QEvent::MouseButtonPress, P);
  Mouse(W, QEvent::MouseButtonRelease, P);
}

} // namespace

TEST(ScreenCapture, TwoMonitorsOfDifferentHeightsLeaveWhiteGaps) {
  const TScreenGrabber G(TwoMonitors());
  EXPECT_EQ(G.DesktopRect(), QRect(0, 0, 300, 150));
  const QImage D = G.GrabDesktop();
  ASSERT_EQ(D.size(), QSize(300, 150));
  EXPECT_EQ(D.pixel(10, 20), qRgb(10, 20, 77));
  EXPECT_EQ(D.pixel(250, 40), qRgb(0, 0, 0));
  EXPECT_EQ(D.pixel(250, 100), qRgb(255, 255, 255)); // below the short monitor
  EXPECT_TRUE(G.Supports(TScreenGrabber::ckRectangle));
}

TEST(ScreenCapture, RectangleByDragTwoClicksAndKeys) {
  const QImage Frozen = Ramp(100, 60);
  {
    TRectangleCapture O(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
    O.Active = true;
    Mouse(O, QEvent::MouseMove, {10, 10});
    Mouse(O, QEvent::MouseButtonPress, {10, 10});
    Mouse(O, QEvent::MouseMove, {19, 14});
    EXPECT_EQ(O.SizeLabelText(), u" 10x5 ");
    EXPECT_EQ(O.SizeLabelRect().topLeft(), QPoint(34, 29));
    Mouse(O, QEvent::MouseButtonRelease, {19, 14});
    ASSERT_EQ(O.Result.size(), QSize(10, 5));
    EXPECT_EQ(O.Result.pixel(0, 0), qRgb(10, 10, 77));
    EXPECT_EQ(O.Result.pixel(9, 4), qRgb(19, 14, 77));
  }
  {
    TRectangleCapture O(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
    O.Active = true;
    Click(O, {40, 30}); // first corner, then wait
    EXPECT_TRUE(O.Result.isNull());
    Mouse(O, QEvent::MouseMove, {20, 10});
    EXPECT_LT(O.SizeLabelRect().right(), 20); // up and to the left: the label sits above-left
    Click(O, {20, 10});
    EXPECT_EQ(O.Result.size(), QSize(21, 21));
  }
  {
    TRectangleCapture O(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
    O.Active = true;
    Mouse(O, QEvent::MouseMove, {50, 50});
    Key(O, Qt::Key_Return);
    for (int K : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
      Key(O, K);
    Key(O, Qt::Key_Return);
    ASSERT_EQ(O.Result.size(), QSize(5, 3));
    EXPECT_EQ(O.Result.pixel(0, 0), qRgb(50, 50, 77));
  }
  {
    TRectangleCapture O(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
    O.Active = true;
    Mouse(O, QEvent::MouseButtonPress, {5, 5});
    Mouse(O, QEvent::MouseButtonRelease, {30, 30}, Qt::RightButton);
    EXPECT_TRUE(O.Result.isNull());
    EXPECT_EQ(O.result(), int(QDialog::Rejected));
  }
}

TEST(ScreenCapture, FreeHandClosesAndKeepsOnlyThePolygon) {
  const QImage Frozen = Ramp(100, 60);
  TCaptureFreeHand O(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
  O.Active = true;
  Click(O, {10, 10});
  Click(O, {30, 10});
  Click(O, {11, 12}); // within 3 pixels of the first, but only 3 points
  EXPECT_FALSE(O.Taken);
  Click(O, {11, 11});
  EXPECT_TRUE(O.Taken);
  EXPECT_TRUE(O.CloseTimer->isActive());

  TCaptureFreeHand T(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
  T.Active = true;
  for (QPoint P : {QPoint(10, 10), QPoint(40, 10), QPoint(10, 40), QPoint(11, 11)})
    Click(T, P);
  // Points right of or below their predecessor moved on by one: the box reaches x = 40; the
  // pixel row of the bottom tip lies on the edge and stays out.
  ASSERT_EQ(T.Result.size(), QSize(31, 30));
  EXPECT_EQ(T.Result.pixel(5, 5), qRgb(15, 15, 77));      // inside
  EXPECT_EQ(T.Result.pixel(25, 25), qRgb(255, 255, 255)); // outside the triangle

  TCaptureFreeHand E(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
  E.Active = true;
  Click(E, {10, 10});
  Click(E, {20, 10});
  Mouse(E, QEvent::MouseMove, {20, 20});
  Key(E, Qt::Key_Space);
  EXPECT_EQ(E.Path.size(), 3);
  Key(E, Qt::Key_Return);
  EXPECT_TRUE(E.Taken);
  EXPECT_FALSE(E.Result.isNull());

  TCaptureFreeHand C(Frozen, QRect(0, 0, 100, 60), QRect(0, 0, 100, 60));
  C.Active = true;
  Click(C, {10, 10});
  Key(C, Qt::Key_Escape);
  EXPECT_TRUE(C.Result.isNull());
}

TEST(ScreenCapture, DeliveryToViewerClipboardAndFile) {
  auto W = StartMainWin();
  TMainFrame &F = *W->MainFrame();
  TProgramSettings &S = *W->ProgramSettings();
  screencapture::SetScreenSource(TwoMonitors());

  S.ScreenCaptureDestionation = 0;
  F.CapturetheEntireScreenMenuClick();
  EXPECT_EQ(F.Img.PxBitmap()->GetWidth(), 300);
  EXPECT_EQ(F.Img.PxBitmap()->GetHeight(), 150);
  EXPECT_FALSE(F.Img.PxBitmap()->HasAlphaChannel());

  S.ScreenCaptureDestionation = 1;
  screencapture::SetOverlayRunner([](TCaptureOverlay &O) {
    O.Active = true;
    Mouse(O, QEvent::MouseButtonPress, {0, 0});
    Mouse(O, QEvent::MouseButtonRelease, {9, 4});
  });
  F.CaptureRectangleMenuClick();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(10, 5));

  // To a file: an extension the browser does not list proposes a ".jpg" name of the time.
  TempDir D;
  F.Rooms().Nav().SetOpenFolder(D.path() + u'/');
  S.NewImageSaveFormat = QStringLiteral(".xyz");
  const QDateTime T(QDate(2009, 5, 3), QTime(14, 25, 30));
  EXPECT_EQ(screencapture::ProposedNewImageName(F, T), D.path() + QStringLiteral("/2009-05-03_142530.jpg"));
  EXPECT_EQ(S.NewImageSaveFormat.str(), u".jpg");
  S.ScreenCaptureDestionation = 2;
  QString Proposed;
  TImgFileDialog::SetTestHook([&](TImgFileDialog &Dialog) {
    Proposed = Dialog.FileName;
    Dialog.FileName = D.file(QStringLiteral("shot.png"));
    return true;
  });
  F.CaptureRectangleMenuClick();
  EXPECT_TRUE(Proposed.endsWith(u".jpg"));
  EXPECT_TRUE(QFileInfo(D.file(QStringLiteral("shot.png"))).size() > 0);
  EXPECT_EQ(S.NewImageSaveFormat.str(), u".png");

  // Cancelled overlay: nothing delivered.
  screencapture::SetOverlayRunner([](TCaptureOverlay &O) { Key(O, Qt::Key_Escape); });
  QFile::remove(D.file(QStringLiteral("shot.png")));
  F.CaptureFreeHandMenuClick();
  EXPECT_FALSE(QFileInfo::exists(D.file(QStringLiteral("shot.png"))));

  TImgFileDialog::SetTestHook(nullptr);
  screencapture::SetOverlayRunner(nullptr);
  screencapture::SetScreenSource(nullptr);
}

TEST(ScreenCapture, ForegroundWindowIsCutOutWhiteOutsideItsShape) {
  // Two windows, the lower one active; it reaches past the second monitor's bottom and is shaped.
  const QList<TScreenGrabber::TWindow> Windows{
      {QRect(10, 10, 50, 40), {}, false},
      {QRect(180, 60, 60, 40), {QRect(0, 0, 30, 40)}, true},
  };
  const TScreenGrabber G(TwoMonitors(), [&] { return Windows; });
  EXPECT_TRUE(G.Supports(TScreenGrabber::ckForeground));
  TScreenGrabber::TWindow W;
  ASSERT_TRUE(G.ForegroundWindow(W));
  EXPECT_EQ(W.Bounds, QRect(180, 60, 60, 40));
  const QImage Frozen = G.GrabDesktop();
  const QImage C = G.CaptureWindow(Frozen, W);
  ASSERT_EQ(C.size(), QSize(60, 40));
  EXPECT_EQ(C.pixel(5, 5), Frozen.pixel(185, 65));   // inside the shape
  EXPECT_EQ(C.pixel(45, 5), qRgb(255, 255, 255));    // outside the shape
  EXPECT_EQ(C.pixel(25, 30), Frozen.pixel(205, 90)); // the gap below the second monitor stays white
  // Off the desktop: nothing; no active window: none.
  EXPECT_TRUE(G.CaptureWindow(Frozen, {QRect(400, 400, 10, 10), {}, true}).isNull());
  const TScreenGrabber None(TwoMonitors(), [] { return QList<TScreenGrabber::TWindow>{{QRect(0, 0, 5, 5), {}, false}}; });
  EXPECT_FALSE(None.ForegroundWindow(W));

  // The command delivers the cut-out to the viewer.
  auto Win = StartMainWin();
  TMainFrame &F = *Win->MainFrame();
  Win->ProgramSettings()->ScreenCaptureDestionation = 0;
  screencapture::SetScreenSource(TwoMonitors());
  screencapture::SetWindowSource([&] { return Windows; });
  QStringList Said;
  TMessager::SetAnswerHook([&](const QString &M, TMsgDlgType, TMsgDlgButtons) {
    Said << M;
    return mrOk;
  });
  F.CaptureForegroundWIndowMenuClick();
  EXPECT_EQ(F.Img.PxBitmap()->GetWidth(), 60);
  EXPECT_EQ(F.Img.PxBitmap()->GetHeight(), 40);
  EXPECT_TRUE(Said.isEmpty());
  // An active window wholly off the desktop cannot be cut out: the frame says so and keeps its image.
  const QList<TScreenGrabber::TWindow> OffDesk{{QRect(400, 400, 10, 10), {}, true}};
  screencapture::SetWindowSource([&] { return OffDesk; });
  F.CaptureForegroundWIndowMenuClick();
  EXPECT_EQ(Said, QStringList{"No foreground window found."});
  EXPECT_EQ(F.Img.PxBitmap()->GetWidth(), 60);
  // No active window at all: nothing is said.
  screencapture::SetWindowSource([] { return QList<TScreenGrabber::TWindow>{}; });
  F.CaptureForegroundWIndowMenuClick();
  EXPECT_EQ(Said.size(), 1);
  TMessager::SetAnswerHook(nullptr);
  screencapture::SetWindowSource(nullptr);
  screencapture::SetScreenSource(nullptr);
}

TEST(ScreenCapture, WindowOverlayFramesTheWindowUnderTheMouseAndTakesItOnAClick) {
  const TScreenGrabber G(TwoMonitors());
  const QImage Frozen = G.GrabDesktop();
  // The top window is shaped: its right half belongs to the window below.
  const QList<TScreenGrabber::TWindow> Windows{
      {QRect(20, 20, 40, 30), {QRect(0, 0, 20, 30)}, false},
      {QRect(10, 10, 100, 80), {}, true},
  };
  TWindowsCapture O(Frozen, G.DesktopRect(), G.DesktopRect(), Windows);
  O.Active = true;
  Mouse(O, QEvent::MouseMove, {25, 25});
  EXPECT_EQ(O.Framed(), 0);
  Mouse(O, QEvent::MouseMove, {50, 25}); // outside the top window's shape
  EXPECT_EQ(O.Framed(), 1);
  Mouse(O, QEvent::MouseMove, {250, 140}); // nothing there: the frame stays
  EXPECT_EQ(O.Framed(), 1);
  const QImage Shot = O.grab().toImage();
  EXPECT_EQ(Shot.pixel(12, 50), qRgb(255, 0, 0));   // the frame
  EXPECT_EQ(Shot.pixel(30, 50), Frozen.pixel(30, 50)); // inside, untouched
  Mouse(O, QEvent::MouseMove, {25, 25});
  Mouse(O, QEvent::MouseButtonPress, {25, 25});
  ASSERT_EQ(O.Result.size(), QSize(40, 30));
  EXPECT_EQ(O.Result.pixel(5, 5), Frozen.pixel(25, 25));
  EXPECT_EQ(O.Result.pixel(30, 5), qRgb(255, 255, 255));

  // A right button cancels: nothing taken.
  TWindowsCapture C(Frozen, G.DesktopRect(), G.DesktopRect(), Windows);
  C.Active = true;
  Mouse(C, QEvent::MouseMove, {25, 25});
  Mouse(C, QEvent::MouseButtonRelease, {25, 25}, Qt::RightButton);
  EXPECT_TRUE(C.Result.isNull());
}

TEST(ScreenCapture, WaylandSessionCapturesThroughThePortal) {
  if (!HasDbusDaemon())
    GTEST_SKIP() << "dbus-daemon is not installed";
  TFakePortal Fake;
  ASSERT_TRUE(Fake.Started);
  TEnvGuard Env;
  Env.Set("XDG_SESSION_TYPE", "wayland");
  QStringList Texts;
  TMessager::SetAnswerHook([&](const QString &M, TMsgDlgType, TMsgDlgButtons) {
    Texts << M;
    return int(mrOk);
  });
  auto W = StartMainWin();
  TMainFrame &F = *W->MainFrame();
  W->ProgramSettings()->ScreenCaptureDestionation = 0;
  screencapture::SetPortal(std::make_shared<TScreenshotPortal>(Fake.Client));

  // Full screen: the portal's picture (left half red, right half blue) at the desktop's size.
  Fake.SetMode("ok");
  F.CapturetheEntireScreenMenuClick();
  const QRect Desk = TScreenGrabber().DesktopRect();
  TPxBitmap &B = *F.Img.PxBitmap();
  const TPxPixelBGR24 Red{0, 0, 255}, Blue{255, 0, 0};
  ASSERT_EQ(B.GetWidth(), Desk.width());
  ASSERT_EQ(B.GetHeight(), Desk.height());
  EXPECT_EQ(B.GetPixelRGB24(Desk.width() / 4, Desk.height() / 2), Red);
  EXPECT_EQ(B.GetPixelRGB24(Desk.width() * 3 / 4, Desk.height() / 2), Blue);

  // A rectangle is picked over the portal's picture as over an X11 grab.
  const QPoint At(Desk.width() * 3 / 4, Desk.height() / 2);
  screencapture::SetOverlayRunner([At](TCaptureOverlay &O) {
    O.Active = true;
    Mouse(O, QEvent::MouseButtonPress, At);
    Mouse(O, QEvent::MouseButtonRelease, At + QPoint(9, 4));
  });
  F.CaptureRectangleMenuClick();
  ASSERT_EQ(F.Img.PxBitmap()->GetWidth(), 10);
  ASSERT_EQ(F.Img.PxBitmap()->GetHeight(), 5);
  EXPECT_EQ(F.Img.PxBitmap()->GetPixelRGB24(0, 0), Blue);
  EXPECT_TRUE(Texts.isEmpty()) << Texts.join(u'|').toStdString();

  // The portal knows no windows: those kinds say so and ask the portal nothing.
  const QString Before = Fake.Calls();
  F.CaptureAwindowOrObjectMenuClick();
  F.CaptureForegroundWIndowMenuClick();
  EXPECT_EQ(Texts.size(), 2);
  EXPECT_TRUE(Texts.value(0).contains(u"not supported"));
  EXPECT_EQ(Fake.Calls(), Before);

  // Cancelled in the portal: nothing delivered, nothing said; failed: said, nothing delivered.
  Texts.clear();
  W->ProgramSettings()->ScreenCaptureDestionation = 1;
  QGuiApplication::clipboard()->clear();
  Fake.SetMode("cancel");
  F.CaptureRectangleMenuClick();
  EXPECT_TRUE(Texts.isEmpty());
  Fake.SetMode("fail");
  F.CapturetheEntireScreenMenuClick();
  EXPECT_EQ(Texts, QStringList{TScreenshotPortal::StatusText(TScreenshotPortal::psFailed)});
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

  screencapture::SetOverlayRunner(nullptr);
  screencapture::SetPortal(nullptr);
  TMessager::SetAnswerHook(nullptr);
}
