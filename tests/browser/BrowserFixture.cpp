/*
 * Drives a real main window over a temporary folder for the browser tests. SetUp installs a
 * message hook that records each text and answers OK, so no message box waits for a click. Start
 * has to run before the other window calls, because it creates Win and fetches the frame Fr they
 * work through. Open changes the folder and then waits for the thumbnail thread, after which tests
 * read and select rows by name.
 */
#include "BrowserFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"

// The main windows of the tests come from the app suite's helpers.

namespace browsertest {

void MakePngs(const QString &Folder, const QStringList &Names, int Width, int Height) {
  TPxBitmap B(Width, Height, pxRGB24);
  B.Fill(0x306090);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  for (const QString &N : Names)
    IO.SaveToFile(Folder + "/" + N);
  IO.SetAttachedPxBitmap(nullptr);
}

void MakeEntries(const QString &Folder, const QStringList &Names) {
  for (const QString &N : Names)
    if (N.endsWith('/'))
      QDir(Folder).mkpath(N);
    else
      twtest::WriteFile(Folder + "/" + N, "x");
}

QByteArray ReadAll(const QString &FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void TBrowserTest::SetUp() {
  TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return int(mrOk);
  });
}

void TBrowserTest::TearDown() {
  // The window goes first, so that a message shown while it closes still meets the hook. The hook
  // captures this and must be gone before the fixture is.
  Win.reset();
  TMessager::SetAnswerHook(nullptr);
}

void TBrowserTest::Start(const std::function<void(TProgramSettings &)> &Adjust) {
  Win = twtest::StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    if (Adjust)
      Adjust(S);
  });
  Win->resize(1100, 700);
  Win->show();
  Fr = Win->MainFrame();
  ASSERT_TRUE(Fr);
}

TProgramSettings &TBrowserTest::Settings() {
  return *Win->ProgramSettings();
}

void TBrowserTest::Open(const QString &Folder) {
  Fr->Rooms().Nav().GoToFolder(Folder.isEmpty() ? Dir.path() : Folder);
  WaitForThread();
}

void TBrowserTest::WaitForThread() {
  // Events are handled in slices of up to 5 ms while waiting. After 20 s the loop gives up and the
  // assertion below reports it.
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < 20000 && !Fr->Rooms().ThumbLink().ThumbThreadDone())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(Fr->Rooms().ThumbLink().ThumbThreadDone());
}

QStringList TBrowserTest::Listed() const {
  QStringList Names;
  for (const TMyMCThumbnail *R : Fr->ListView->Model()->Records())
    Names << R->FileName + (R->IsFolder ? "/" : "");
  return Names;
}

// Looks for a file first, then for a folder of that name, so callers may leave out the trailing
// "/". Gives -1 when neither is listed.
int TBrowserTest::RowOf(const QString &Name) const {
  const QStringList L = Listed();
  int Row = static_cast<int>(L.indexOf(Name));
  return Row >= 0 ? Row : static_cast<int>(L.indexOf(Name + "/"));
}

void TBrowserTest::Select(const QStringList &Names) {
  Fr->ListView->ClearSelection();
  for (const QString &N : Names)
    Fr->ListView->SelectRow(RowOf(N), true);
}

} // namespace browsertest
