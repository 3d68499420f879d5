#pragma once
// The browser under test: a started main window (browser layout, offscreen) over a temporary
// folder, messages answered and recorded, and helpers that make files and wait for the
// thumbnail thread.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "../app/MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/MainFrame.h"

class TProgramSettings;

namespace browsertest {

// Small PNG files of W x H, one per name, in Folder.
void MakePngs(const QString &Folder, const QStringList &Names, int Width = 64, int Height = 48);
// Empty files (or folders, for names ending in "/") in Folder.
void MakeEntries(const QString &Folder, const QStringList &Names);
// The file's bytes, empty when it cannot be read.
QByteArray ReadAll(const QString &FileName);

class TBrowserTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void Start(const std::function<void(TProgramSettings &)> &Adjust = {});
  TProgramSettings &Settings();
  // Opens Folder (default: Dir) and waits until the thumbnail thread has finished.
  void Open(const QString &Folder = {});
  void WaitForThread();
  // The listed names, folders with a trailing "/".
  QStringList Listed() const;
  int RowOf(const QString &Name) const;
  void Select(const QStringList &Names);

  twtest::TempDir Dir;
  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
  QStringList Messages; // every message shown, in order
};

} // namespace browsertest
