// The download window and dialog offscreen: sources, settings, the example name, and a whole
// folder download through the dialog with the duplicate question.
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "platform/CameraSource.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/RemovableVolumes.h"
#include "platform/USBDetector.h"
#include "tools/download/DownloadDialog.h"
#include "tools/download/DownloadMemoryCard.h"
#include "tools/download/DownloadRun.h"

using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Every message box answered with Answer; the texts kept.
struct TMessages {
  QStringList Texts;
  explicit TMessages(int Answer = mrOk) {
    TMessager::SetAnswerHook([this, Answer](const QString &M, TMsgDlgType, TMsgDlgButtons) {
      Texts << M;
      return Answer;
    });
  }
  ~TMessages() { TMessager::SetAnswerHook(nullptr); }
};

std::unique_ptr<TDownloadMemoryCard> Window(TProgramSettings &S, const QList<TMountedVolume> &Mounts,
                                            const QString &Fixed = {}) {
  auto W = std::make_unique<TDownloadMemoryCard>(nullptr, &S, Fixed);
  W->Volumes = std::make_unique<TRemovableVolumes>([Mounts] { return Mounts; }, QStringLiteral("/nonexistent"));
  W->Camera.reset(); // the machine's cameras stay out of the tests
  W->FormShow();
  return W;
}

} // namespace

TEST(DownloadWindow, SourcesAndNotFound) {
  TProgramSettings S;
  auto None = Window(S, {});
  EXPECT_EQ(None->DriveList->currentText(), u"( Not Found )");
  EXPECT_FALSE(None->BntStart->isEnabled());

  TempDir D;
  QDir().mkpath(D.file(QStringLiteral("card/DCIM")));
  auto One = Window(S, {{D.file(QStringLiteral("card")), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("EOS")}});
  EXPECT_EQ(One->DriveList->currentText(), QStringLiteral("EOS - ") + D.file(QStringLiteral("card/DCIM/")));
  EXPECT_EQ(One->SourcePaths, QStringList{D.file(QStringLiteral("card/DCIM/"))});
  EXPECT_TRUE(One->BntStart->isEnabled());

  // "..." asks the desktop's folder dialog (where a path can be typed) for any folder.
  QDir().mkpath(D.file(QStringLiteral("photos")));
  QList<TFolderDialogRequest> Asked;
  SetFolderDialogHook([&](const TFolderDialogRequest &R) {
    Asked << R;
    return D.file(QStringLiteral("photos"));
  });
  QTest::mouseClick(None->BntSelect, Qt::LeftButton);
  SetFolderDialogHook(nullptr);
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_EQ(Asked[0].Title, QStringLiteral("Select Source Folder"));
  EXPECT_EQ(None->DriveList->currentText(), D.file(QStringLiteral("photos/")));
  EXPECT_TRUE(None->BntStart->isEnabled());
}

TEST(DownloadWindow, ACardMountedOrPulledReListsTheSources) {
  TProgramSettings S;
  TempDir D;
  QDir().mkpath(D.file(QStringLiteral("a/DCIM")));
  QDir().mkpath(D.file(QStringLiteral("b/DCIM")));
  auto Mounts = std::make_shared<QList<TMountedVolume>>();
  *Mounts << TMountedVolume{D.file(QStringLiteral("a")), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("A")};
  auto W = Window(S, {});
  W->Volumes = std::make_unique<TRemovableVolumes>([Mounts] { return *Mounts; }, QStringLiteral("/nonexistent"));
  ASSERT_TRUE(W->Detector);
  W->Detector->OnDeviceChange(W->Detector, 1);
  EXPECT_EQ(W->SourcePaths, QStringList{D.file(QStringLiteral("a/DCIM/"))});
  // A second card arrives: the first stays chosen.
  *Mounts << TMountedVolume{D.file(QStringLiteral("b")), QStringLiteral("/dev/mmcblk1p1"), QStringLiteral("B")};
  W->Detector->OnDeviceChange(W->Detector, 1);
  EXPECT_EQ(W->SourcePaths.size(), 2);
  EXPECT_EQ(W->DriveList->currentText(), QStringLiteral("A - ") + D.file(QStringLiteral("a/DCIM/")));
  // Both pulled: not found.
  Mounts->clear();
  W->Detector->OnDeviceChange(W->Detector, 0);
  EXPECT_EQ(W->DriveList->currentText(), u"( Not Found )");
  EXPECT_FALSE(W->BntStart->isEnabled());
}

TEST(DownloadWindow, SettingsRoundTripAndExample) {
  TProgramSettings S;
  S.MCRename = true;
  S.MCTemplate = QStringLiteral("IMG_####");
  S.MCExtCase = 1;
  S.MCSNStartsFrom = 3;
  S.MCSubFolder = 9; // out of range
  S.MCLoation = QStringLiteral("/tmp/pics");
  {
    auto W = Window(S, {});
    EXPECT_EQ(W->SubFolderList->currentIndex(), 0);
    EXPECT_EQ(W->Location->text(), u"/tmp/pics/");
    EXPECT_TRUE(W->SNEdit->isVisibleTo(W.get()));
    W->SNEdit->setValue(7);
    EXPECT_TRUE(W->ExampleFilename->text().startsWith(u"IMG_0007.jpg   (Example)"));
    W->SubFolderList->setCurrentIndex(6);
    W->SubFolder->setText(QStringLiteral("Trip"));
    W->UseFilter->setChecked(true);
    W->FileFilter->setText(QStringLiteral(" *.cr2 "));
    W->reject();
  }
  EXPECT_EQ(S.MCSubFolder, 6);
  EXPECT_TRUE(S.MCUseFilter);
  EXPECT_EQ(S.MCFilter.str(), u"*.cr2");
  EXPECT_EQ(S.MCLoation.str(), u"/tmp/pics/");
  auto Again = Window(S, {});
  EXPECT_EQ(Again->SubFolder->text(), u"Trip"); // kept until the program ends
  EXPECT_EQ(Again->SNEdit->value(), 1);          // never stored
  EXPECT_EQ(Again->Options().Base, u"/tmp/pics/Trip/");
}

TEST(DownloadWindow, StartFailuresSayWhy) {
  TProgramSettings S;
  TempDir Src;
  QDir().mkpath(Src.file(QStringLiteral("DCIM")));
  auto W = Window(S, {{Src.path(), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("CARD")}});
  bool Ran = false;
  W->RunDialog = [&Ran](TDownloadMemoryCard &) { return Ran = true; };
  TMessages M;
  EXPECT_FALSE(W->StartFromFolder()); // empty card
  WriteFile(Src.file(QStringLiteral("DCIM/a.jpg")), "x");
  W->Location->setText(QString());
  EXPECT_FALSE(W->StartFromFolder());
  W->RenameFilename->setChecked(true);
  W->FilenameTemplate->setEditText(QStringLiteral("  "));
  EXPECT_FALSE(W->StartFromFolder());
  EXPECT_EQ(M.Texts, (QStringList{"No files found in the Source.", "Destination location has not been specified.",
                                  "Filename template has not been specified."}));
  EXPECT_FALSE(Ran);
}

TEST(DownloadWindow, FolderDownloadThroughTheDialog) {
  TProgramSettings S;
  TempDir Src, Dst;
  WriteFile(Src.file(QStringLiteral("DCIM/100/IMG_0001.JPG")), "one");
  WriteFile(Src.file(QStringLiteral("DCIM/100/IMG_0002.JPG")), "two");
  WriteFile(Dst.file(QStringLiteral("IMG_0001.JPG")), "older");
  S.MCSubFolder = 7;
  S.MCLoation = Dst.path();
  auto W = Window(S, {{Src.path(), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("CARD")}});
  int Asked = 0;
  QStringList Summary;
  W->RunDialog = [&](TDownloadMemoryCard &Win) {
    TDownloadDialog D(Win, nullptr);
    D.AskDuplicate = [&Asked](const TMCOject &, const QString &) {
      ++Asked;
      return 1;
    };
    D.show(); // the list is filled once the dialog is up
    EXPECT_TRUE(QTest::qWaitFor([&] { return D.ListView->rowCount() == 2; }, 60000));
    EXPECT_EQ(D.ListView->item(0, 4)->text(), u"DIFF SIZE");
    EXPECT_EQ(D.ListView->item(1, 4)->text(), u"new");
    EXPECT_TRUE(D.BntDownload->isEnabled());
    QTest::mouseClick(D.BntDownload, Qt::LeftButton);
    Summary << D.FilenameCopying->text() << D.ListView->item(0, 1)->text() << D.ListView->item(0, 4)->text();
    EXPECT_TRUE(D.BntDel->isEnabled());
    TMessages Yes;
    QTest::mouseClick(D.BntDel, Qt::LeftButton);
    EXPECT_EQ(Yes.Texts.last(), u"2 original files in the source folder have been deleted!");
    return D.Done;
  };
  TMessages M;
  EXPECT_TRUE(W->StartFromFolder());
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Summary, (QStringList{"2 of 2 file(s) successfully transferred.", "IMG_0001_2.JPG", "downloaded"}));
  EXPECT_EQ(twtest::ReadFile(Dst.file(QStringLiteral("IMG_0001_2.JPG"))), "one");
  EXPECT_EQ(twtest::ReadFile(Dst.file(QStringLiteral("IMG_0001.JPG"))), "older");
  EXPECT_FALSE(QFileInfo::exists(Src.file(QStringLiteral("DCIM/100/IMG_0002.JPG"))));
  EXPECT_EQ(W->LastDestFolder, Dst.path() + u'/');
}

TEST(DownloadWindow, NothingNewShowsOnlyClose) {
  TProgramSettings S;
  TempDir Src, Dst;
  WriteFile(Src.file(QStringLiteral("DCIM/a.jpg")), "one");
  QFile::copy(Src.file(QStringLiteral("DCIM/a.jpg")), Dst.file(QStringLiteral("a.jpg")));
  {
    QFile F(Dst.file(QStringLiteral("a.jpg")));
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    F.setFileTime(QFileInfo(Src.file(QStringLiteral("DCIM/a.jpg"))).lastModified(), QFileDevice::FileModificationTime);
  }
  S.MCSubFolder = 7;
  S.MCLoation = Dst.path();
  S.MCShowNewFiles = true;
  auto W = Window(S, {{Src.path(), QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("CARD")}});
  W->RunDialog = [](TDownloadMemoryCard &Win) {
    TDownloadDialog D(Win, nullptr);
    D.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return D.FilenameCopying->text() == u"No new files found !"; }, 60000));
    EXPECT_EQ(D.BntCancel->text(), u"Close");
    EXPECT_TRUE(D.BntDownload->isHidden());
    return D.Done;
  };
  EXPECT_TRUE(W->StartFromFolder());
}
