#pragma once
// The viewer under test: a started main window whose frame has a folder of made images, its
// view and monitor pinned small (the reduction rules are ratios, so 400 x 300 plays 4000 x 3000
// in a 1000 x 700 preview on a 1920 x 1080 monitor), and helpers that make the files.

#include <memory>

#include <gtest/gtest.h>

#include <QString>

#include "../app/MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/MainFrame.h"

class TProgramSettings;

namespace viewertest {

// A 24-bit image of a smooth pattern saved as FileName by the program's writers (the type by
// the extension); with Alpha the left half is half transparent.
void MakeImage(const QString &FileName, int Width, int Height, bool Alpha = false);
// The file cut to Size bytes.
void Truncate(const QString &FileName, qint64 Size);
// The bitmap's size as "WxH", "empty" when it holds no image.
QString SizeOf(TImgView &View);

class TViewerTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the window with the settings changed by Adjust (after the defaults of these tests).
  void Start(const std::function<void(TProgramSettings &)> &Adjust = {});
  TProgramSettings &Settings();
  // A list selection's call: nothing known of the file but its type, preload of NextFile.
  void Show(const QString &File, int KnownType = 0, const QString &NextFile = {});
  // Opens the test folder in the browser (the list fills, nothing is shown yet).
  void OpenFolder();
  // Runs the event loop until Done or about two seconds passed.
  static bool WaitFor(const std::function<bool()> &Done);

  twtest::TempDir Dir;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
};

} // namespace viewertest
