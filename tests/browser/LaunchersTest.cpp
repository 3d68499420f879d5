// The tool launchers: which files each hands its window, their refusals, splitting a
// multi-page file (names, pages, the question before replacing) and copying one image.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QAbstractItemView>

#include "BrowserFixture.h"
#include "ViewerProbe.h"
#include "app/MyBrowseForFolder.h"
#include "controls/FileListModel.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "slideshow/SlideShowEXE.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/email/EmailImagesWindow.h"
#include "tools/multipage/MultipageBuilder.h"
#include "tools/download/DownloadMemoryCard.h"
#include "viewer/CompareImagesWindow.h"
#include "browser/FolderNav.h"
#include "browser/ToolLaunchers.h"

using namespace browsertest;

namespace {

// These tests call the launchers, or press their keys, on a browser listing a temporary folder,
// and read what each tool window was given. The base fixture fills and opens the folder; a
// modal-form hook then meets each window, copies its file list and answers for the user, so no
// window waits for input. Split tests instead answer the folder and message questions through
// hooks and read the written files back. A test has to select or focus rows after the folder is
// open, since rows are looked up by name in the list.
class LaunchersTest : public TBrowserTest {
protected:
  // The split test's folder hook captures the fixture, so it is removed here, before the base
  // class tears down; that also covers a test ended early by an ASSERT.
  void TearDown() override {
    SetBrowseForFolderHook(nullptr);
    TBrowserTest::TearDown();
  }
  // Full paths joined by line feeds, so a missing file, an extra one or another order makes the
  // strings differ. No names give an empty string.
  QString Paths(const QStringList &Names) const {
    QStringList P;
    for (const QString &N : Names)
      P << Dir.path() + "/" + N;
    return P.join('\n');
  }
  // A multi-page file of Pages pages, page i (from 0) filled with grey 40 * (i + 1).
  static void MakePages(const QString &FileName, int Pages, bool Gif) {
    TPxBitmap B(32, 24, pxRGB24);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    for (int I = 0; I < Pages; ++I) {
      // The factor puts the same value in all three bytes: page 0 is 0x282828 (40), page 1 is 80,
      // page 2 is 120. Six pages reach 240; a seventh would need 280, which no longer fits a byte
      // and would carry into the next.
      B.Fill(0x010101 * (40 * (I + 1)));
      if (I == 0) {
        // The first page creates the file; each later one is inserted at index I, which is the
        // page count so far, so pages keep their fill order.
        Gif ? IO.SaveToFileGIF(FileName) : IO.SaveToFileTIFF(FileName);
      } else if (Gif) {
        IO.IOParams()->GIF_IMAGEINDEX = I;
        IO.InsertToFileGIF(FileName);
      } else {
        IO.IOParams()->TIFF_IMAGEINDEX = I;
        IO.InsertToFileTIFF(FileName);
      }
    }
    // B is a local, so IO lets go of it while both still exist.
    IO.SetAttachedPxBitmap(nullptr);
  }
  // The grey of a file's first pixel and its page count; -1 when it cannot be read.
  static std::pair<int, int> GreyAndPages(const QString &FileName) {
    TPxBitmap B;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.LoadFromFile(FileName);
    IO.SetAttachedPxBitmap(nullptr);
    // The pair -1, -1 matches no expected result, so an unreadable file fails the comparison.
    if (IO.AbortFlag() || B.IsEmpty())
      return {-1, -1};
    const TIOParamsVals *P = IO.IOParams();
    // One byte is enough because a page is a single grey, with equal channels. The suffix test is
    // case-sensitive: a name ending in ".GIF" would be given the TIFF count.
    return {B.GetScanline(0)[0], FileName.endsWith(".gif") ? P->GIF_IMAGECOUNT : P->TIFF_IMAGECOUNT};
  }
  void Focus(const QString &Name) { Fr->ListView->SetCurrentRow(RowOf(Name), true); }
};

} // namespace

TEST_F(LaunchersTest, WindowsReceiveTheirFiles) {
  MakePngs(Dir.path(), {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"});
  MakeEntries(Dir.path(), {"sub/"});
  Start();
  Open();

  // Compare: the first four selected files in list order; one file is refused with S25.
  Select({"6.png", "2.png", "1.png", "sub/", "5.png", "3.png"});
  QStringList Compared;
  {
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TCompareImagesWindow *>(D))
        Compared = W->FFiles;
    });
    Fr->Rooms().Tools().BntCompareImageClick();
    // The selection holds files 1, 2, 3, 5 and 6; 6.png is the fifth in list order and is left
    // out, and the folder takes none of the four places.
    EXPECT_EQ(Compared.join('\n'), Paths({"1.png", "2.png", "3.png", "5.png"}));
    Select({"2.png", "sub/"});
    Compared.clear();
    Messages.clear();
    Fr->Rooms().Tools().CompareSelectedImages1Click();
    EXPECT_TRUE(Compared.isEmpty());
    // Still the one window from the first call: one file and a folder do not make two images, so
    // the refusal opened none.
    EXPECT_EQ(Forms.Shown.size(), 1);
  }
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith("To perform image comparison, select 2 to 4 images first."));

  // Contact sheet: one file takes every file of the list; one folder takes that folder's images
  // (none in the empty "sub"); several items are taken as they are, folders included.
  const QString AllFiles = Paths({"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"});
  const struct {
    QStringList Selected;
    QString Expected;
  } Sheets[] = {
      {{"3.png"}, AllFiles},
      {{}, AllFiles},
      {{"sub/"}, ""},
      {{"sub/", "4.png"}, Paths({"4.png"})},
  };
  for (const auto &C : Sheets) {
    Select(C.Selected);
    QString Listed;
    bool Busy = false;
    {
      twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
        if (auto *W = qobject_cast<TContactSheet *>(D)) {
          QStringList Files;
          for (const TSheetItem &I : W->FEngine->Items)
            Files << I.FullPath();
          Listed = Files.join('\n');
          Busy = Fr->FBusy;
        }
      });
      Fr->Rooms().Tools().OpenContactSheet();
    }
    EXPECT_EQ(Listed, C.Expected) << C.Selected.join(',').toStdString();
    // The "sub/" case expects an empty list, which would also match if no sheet had opened. Busy
    // becomes true only inside the callback, so this shows that the window came up, and with the
    // browser held.
    EXPECT_TRUE(Busy);
    EXPECT_FALSE(Fr->FBusy);
    EXPECT_FALSE(Fr->Rooms().Tools().ToolWindowShown());
  }

  // E-mail and the multi-page builder: the selected files; none selected, the shown file.
  Select({"4.png", "sub/"});
  QStringList Built, Mailed;
  {
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      // The mode goes in front of the files so that one comparison checks both; the argument 1
      // below must give "strip".
      if (auto *W = qobject_cast<TMultipageBuilder *>(D))
        Built = QStringList{W->FStripMode ? "strip" : "pages"} + W->FFileList;
      if (auto *W = qobject_cast<TEmailImagesWindow *>(D))
        Mailed = W->FileList;
    });
    Fr->Rooms().Tools().EmailImages1Click();
    Fr->Rooms().Tools().OpenMultipageBuilder(1);
  }
  EXPECT_EQ(Mailed.join('\n'), Paths({"4.png"}));
  EXPECT_EQ(Built.join('\n'), "strip\n" + Paths({"4.png"}));
  Select({});
  // The shown file differs from the 4.png still in Mailed, so a launcher that opened no window
  // would fail the check.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.path() + "/5.png";
  {
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *W = qobject_cast<TEmailImagesWindow *>(D))
        Mailed = W->FileList;
    });
    Fr->Rooms().Tools().EmailImages2Click();
  }
  EXPECT_EQ(Mailed.join('\n'), Paths({"5.png"}));

  // Photo download from the list's menu: the current folder.
  QStringList Fixed;
  twtest::TModalForms Downloads(2, [&Fixed](QDialog *D) {
    if (auto *W = qobject_cast<TDownloadMemoryCard *>(D))
      Fixed << W->FixedDest;
  });
  Fr->Rooms().Tools().DownloadPhotosHere1Click();
  EXPECT_EQ(Fixed, QStringList{Dir.path() + "/"});
  // From the tree's menu: its folder, unless that is a volume's root.
  Fixed.clear();
  for (const QString &Folder : {QString("/"), Dir.path() + "/sub/"}) {
    Fr->Rooms().Nav().SetTreeContext(Folder);
    Fr->DownloadPhotosHere2->trigger();
  }
  // Two triggers, one entry: a window opened for "/" would have added its own entry, even with an
  // empty FixedDest.
  EXPECT_EQ(Fixed, QStringList{Dir.path() + "/sub/"});
  EXPECT_FALSE(Fr->FBusy);
}

TEST_F(LaunchersTest, SlideshowBuilderWaitsForThumbnails) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  Start();
  Open();
  Select({"a.png", "b.png"});
  // One unfinished record among the selected ones is enough for a refusal. Setting it back is the
  // only change before the second call, which then opens the window.
  Fr->ListView->Model()->Record(RowOf("b.png"))->ThumbReady = false;
  QStringList Shown;
  int Opened = 0;
  SetModalFormHook([&](QDialog *Form) {
    if (auto *W = qobject_cast<TSlideShowEXE *>(Form)) {
      ++Opened;
      Shown = W->Files();
    }
    return mrCancel;
  });
  Fr->Rooms().Tools().OpenSlideshowBuilder();
  EXPECT_EQ(Opened, 0);
  // value(0) gives an empty string when no message came, so the check fails instead of reading
  // past the list.
  EXPECT_EQ(Messages.value(0), "Background thread is busy scanning the current folder, try it later!");
  Fr->ListView->Model()->Record(RowOf("b.png"))->ThumbReady = true;
  Fr->Rooms().Tools().OpenSlideshowBuilder();
  SetModalFormHook(nullptr);
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Shown.join('\n'), Paths({"a.png", "b.png"}));
}

TEST_F(LaunchersTest, SplitPageNames) {
  // The number is padded to three digits but never cut (1000 stays 1000), only the last suffix is
  // dropped (x.y.gif gives x.y), and the new suffix follows the Gif flag, so Scan.TIFF becomes
  // .tif.
  const struct {
    QString File;
    int Page;
    bool Gif;
    QString Expected;
  } Cases[] = {
      {"/p/a.tif", 1, false, "/o/a_001.tif"},
      {"/p/Scan.TIFF", 12, false, "/o/Scan_012.tif"},
      {"/p/x.y.gif", 3, true, "/o/x.y_003.gif"},
      {"/p/big.tif", 1000, false, "/o/big_1000.tif"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TMainFrame::SplitPageFileName("/o/", C.File, C.Page, C.Gif), C.Expected);
}

TEST_F(LaunchersTest, SplitWritesEachPageAndAsksBeforeReplacing) {
  MakePages(Dir.path() + "/a.tif", 3, false);
  MakePages(Dir.path() + "/anim.gif", 2, true);
  MakePngs(Dir.path(), {"single.png"});
  Start();
  Open();
  // The output folder is the listed folder itself, so the new pages appear in the list and their
  // names are taken when a.tif is split again below.
  SetBrowseForFolderHook([this](const QString &, const QString &, bool) { return Dir.path(); });

  Focus("single.png");
  Fr->SplitMultipageFile();
  EXPECT_EQ(Messages.value(0), "The selected image is not a multi-page file.");

  // Into the current folder: three single pages, each its own, and the list rescanned.
  Messages.clear();
  Focus("a.tif");
  Fr->SplitMultipageFile();
  EXPECT_EQ(Messages, QStringList{"3 files have been created."});
  // Page 2 must read as grey 80 with a count of 1; a copy of the whole file would show 40 and 3.
  for (int I = 1; I <= 3; ++I)
    EXPECT_EQ(GreyAndPages(Dir.path() + QString("/a_00%1.tif").arg(I)), std::make_pair(40 * I, 1)) << I;
  // The rescan runs on a thread, so the new row can be looked up only after it ends.
  WaitForThread();
  EXPECT_GE(RowOf("a_003.tif"), 0);

  Focus("anim.gif");
  Fr->SplitMultipageFile();
  EXPECT_EQ(GreyAndPages(Dir.path() + "/anim_002.gif").first, 80);

  // A taken name: Cancel writes nothing, No keeps the old file, Yes replaces it.
  const QString Second = Dir.path() + "/a_002.tif";
  // a_001.tif is left from the first split, a_002.tif is set to "old" and a_003.tif is removed
  // each round. The third file's return shows that the split ran to its end, the second's content
  // whether taken names were overwritten.
  const struct {
    int Answer;
    bool Written, Replaced;
  } Answers[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const auto &A : Answers) {
    twtest::WriteFile(Second, "old");
    QFile::remove(Dir.path() + "/a_003.tif");
    QStringList Asked;
    TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
      Asked << Text;
      // Only the question gets the case's answer; other messages are simply acknowledged.
      return Type == mtConfirmation ? A.Answer : int(mrOk);
    });
    Focus("a.tif");
    Fr->SplitMultipageFile();
    SCOPED_TRACE(A.Answer);
    EXPECT_EQ(Asked.value(0), "a_001.tif already exists in the output folder.\r\rReplace the existing files?");
    EXPECT_EQ(QFile::exists(Dir.path() + "/a_003.tif"), A.Written);
    EXPECT_EQ(ReadAll(Second) == "old", !A.Replaced);
    // The round's rescan ends before the next round changes the files again.
    WaitForThread();
  }
}

TEST_F(LaunchersTest, ImageCopyPutsOneImageOnTheClipboard) {
  MakePngs(Dir.path(), {"a.png", "b.png"}, 40, 30);
  Start();
  Open();
  // Emptied first, so the null image below shows that two selected files copy nothing.
  QApplication::clipboard()->clear();
  Select({"a.png", "b.png"});
  Fr->Rooms().Tools().Context_ImageCopyClick();
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
  Select({"b.png"});
  Fr->Rooms().Tools().Context_ImageCopyClick();
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
}

// The launchers that load their images first hold the browser while they collect, without the
// busy cursor over their progress, and free it before their window shows: Alt+W (wallpaper
// anywhere, and Alt+S, the slideshow builder, under "Collecting Images..."), F6 (e-mail), Alt+M
// (multi-page builder), P (compare).
TEST_F(LaunchersTest, CollectingHoldsTheBrowserUntilTheWindowShows) {
  MakePngs(Dir.path(), {"a.png", "b.png"});
  Start();
  Open();
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char *Window;
  } Launchers[] = {
      {Qt::Key_W, Qt::AltModifier, "WallpaperAnywhere"},
      {Qt::Key_F6, Qt::NoModifier, "EmailImagesWindow"},
      {Qt::Key_M, Qt::AltModifier, "MultipageBuilder"},
      {Qt::Key_P, Qt::NoModifier, "CompareImagesWindow"},
      {Qt::Key_S, Qt::AltModifier, "SlideShowEXE"},
  };
  for (const auto &L : Launchers) {
    SCOPED_TRACE(L.Window);
    Select({"a.png", "b.png"});
    QAbstractItemView *View = Fr->ListView->ActiveView();
    View->setFocus();
    // These start at the values the checks reject, so a callback that never ran cannot pass for a
    // good result.
    bool Collecting = false, EnabledWhileCollecting = true, CursorWhileCollecting = true;
    QString Label;
    // Fires once events are processed, which the launcher does while it collects, so the lambda
    // sees the browser in the middle of that work.
    QTimer::singleShot(0, Fr, [&] {
      Collecting = true;
      EnabledWhileCollecting = Fr->ControlsAreEnabled();
      CursorWhileCollecting = QApplication::overrideCursor() != nullptr;
      Label = Fr->SharedProgressDialog()->labelText();
    });
    bool EnabledAtShow = false, CursorAtShow = true;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *) {
      EnabledAtShow = Fr->ControlsAreEnabled();
      CursorAtShow = QApplication::overrideCursor() != nullptr;
    });
    QTest::keyClick(View, L.Key, L.Mods);
    EXPECT_EQ(Forms.Shown, QStringList{L.Window});
    // Had the timer not fired, the values below would be mere defaults, so the test stops here.
    ASSERT_TRUE(Collecting);
    EXPECT_FALSE(EnabledWhileCollecting);
    EXPECT_FALSE(CursorWhileCollecting);
    if (QByteArray(L.Window) == "WallpaperAnywhere" || QByteArray(L.Window) == "SlideShowEXE") {
      EXPECT_EQ(Label, "Collecting Images...");
    }
    EXPECT_TRUE(EnabledAtShow);
    EXPECT_FALSE(CursorAtShow);
  }
}
