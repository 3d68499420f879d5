/*
 * Starts a real main window for each viewer test and makes the picture files it opens. SetUp hooks
 * the message boxes to answer OK, and Start then creates the window and fills Win and Fr.
 * Settings, Show and OpenFolder dereference those pointers, so Start must run first.
 */
#include "ViewerFixture.h"
#include "viewer/Viewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"

// The main windows of the tests come from the app suite's helpers.
#include "../app/MainWinTestUtils.cpp"

namespace viewertest {

void MakeImage(const QString &FileName, int Width, int Height, bool Alpha) {
  TPxBitmap B(Width, Height, pxRGB24);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
      // Ramps from 0 at the left edge to 255 at the right: at width 400, X = 200 gives 127 and X =
      // 399 gives 255. The max keeps a one-pixel side from dividing by zero.
      P->b = uint8_t(X * 255 / std::max(Width - 1, 1));
      P->g = uint8_t(Y * 255 / std::max(Height - 1, 1));
      P->r = uint8_t((X + Y) & 0xFF);
    }
  if (Alpha)
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width / 2; ++X)
        B.SetAlpha(X, Y, 128);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->JPEG_QUALITY = 90;
  IO.IOParams()->BITSPERSAMPLE = 8;
  IO.IOParams()->SAMPLESPERPIXEL = Alpha ? 4 : 3;
  IO.SaveToFile(FileName);
  // A fatal assertion leaves only this helper; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_FALSE(IO.AbortFlag()) << FileName.toStdString();
}

void Truncate(const QString &FileName, qint64 Size) {
  QFile F(FileName);
  ASSERT_TRUE(F.resize(Size));
}

QString SizeOf(TImgView &View) {
  if (View.IsEmpty())
    return QStringLiteral("empty");
  return QStringLiteral("%1x%2").arg(View.PxBitmap()->GetWidth()).arg(View.PxBitmap()->GetHeight());
}

void TViewerTest::SetUp() {
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
}

void TViewerTest::TearDown() {
  // The window goes while the hook is still set, so a message raised during its destruction is
  // still answered.
  Win.reset();
  TMessager::SetAnswerHook(nullptr);
}

void TViewerTest::Start(const std::function<void(TProgramSettings &)> &Adjust) {
  Win = twtest::StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = QStringLiteral("0");
    S.SmoothView2 = true;
    S.SmoothBeforeShown = true;
    S.BestFitWhenOpen = 1;
    S.UseCacheForNextImage = true;
    S.PreviewMinimized = false;
    S.AutoOrientation = true;
    // Runs last, so a test's own values win over the defaults above.
    if (Adjust)
      Adjust(S);
  });
  Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(192, 108); };
  Fr->Img.resize(100, 70);
}

TProgramSettings &TViewerTest::Settings() {
  return *Win->ProgramSettings();
}

void TViewerTest::Show(const QString &File, int KnownType, const QString &NextFile) {
  Fr->ShowImageFile(File, 0, 0, 0, 0, KnownType, false, NextFile, 0, 0, true, true, false, false);
}

void TViewerTest::OpenFolder() {
  Fr->Rooms().List().OpenFolder(TFolderID{SF_FILESYSTEMFOLDER, Dir.path() + u'/'});
  Fr->Rooms().View().GetDrawImageTimer()->SetEnabled(false);
}

bool TViewerTest::WaitFor(const std::function<bool()> &Done) {
  QElapsedTimer T;
  T.start();
  // Done is tested before the clock, so a condition that already holds returns true without
  // processing events. The limit is checked only between rounds, so a slow event handler can
  // overrun it.
  while (!Done()) {
    if (T.elapsed() > 2000)
      return false;
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  return true;
}

} // namespace viewertest
