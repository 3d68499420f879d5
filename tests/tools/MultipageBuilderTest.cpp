// The multi-page and strip builder windows: their rows by format and mode, the standard sizes,
// and Create through the save dialog.
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "MainWinTestUtils.h"
#include "SheetFixtures.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "editing/Editing.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "platform/Messager.h"
#include "tools/multipage/MultipageBuilder.h"

using namespace twtest;
using namespace sheettest;

// Drives the builder window through its real widgets, in multi-page mode (second constructor
// argument false) and strip mode (true). Hooks stand in for the save dialog and the message boxes:
// the dialog hook reads the proposed name, puts in its own and returns true to accept, and the
// answer hook collects texts. The hooks are static and often capture locals by reference, so they
// are set back to nullptr before those locals go. Results are judged by widget state, by pixels in
// a grab of the list, and by the files written.
TEST(MultipageBuilder, RowsByFormatAndMode) {
  TMultipageBuilder W(nullptr, false);
  const struct {
    int Format, Compression;
    bool Compress, QualityLabel, Quality, Interval;
    const char *Label;
  } Cases[] = {
      {0, 2, false, true, true, false, "Quality:"},  {1, 2, true, true, true, false, "Quality:"},
      {1, 1, true, false, false, false, "Quality:"}, {2, 1, false, true, false, true, "Interval:"},
  };
  for (const auto &C : Cases) {
    // Format and compression make one number for the trace, 12 for format 1 with compression 2,
    // because the format alone would not tell the second row from the third.
    SCOPED_TRACE(C.Format * 10 + C.Compression);
    W.CompressionList->setCurrentIndex(C.Compression);
    W.MPOutputFormat->setCurrentIndex(C.Format);
    // Called directly because setCurrentIndex sends no change signal when the index stays the
    // same, as with format 1 in the third row.
    W.MPOutputFormatChange();
    // The window is never shown, so isVisible would be false throughout; isVisibleTo asks whether
    // the widget would appear if W did.
    EXPECT_EQ(W.CompressionList->isVisibleTo(&W), C.Compress);
    EXPECT_EQ(W.LabelQuality->isVisibleTo(&W), C.QualityLabel);
    EXPECT_EQ(W.MPQuality->isVisibleTo(&W), C.Quality);
    EXPECT_EQ(W.GifInterval->isVisibleTo(&W), C.Interval);
    EXPECT_EQ(W.LabelQuality->text(), QString::fromLatin1(C.Label));
  }
  W.ChkResize->setChecked(true);
  EXPECT_TRUE(W.SHeight->isVisibleTo(&W));
  EXPECT_TRUE(W.StandardSize->isVisibleTo(&W));
  W.StandardSize->setCurrentIndex(6); // "800 x 600"
  W.StandardSizeChange();
  EXPECT_EQ(W.SWidth->value(), 800);
  EXPECT_EQ(W.SHeight->value(), 600);
  // Picking a size fills both boxes and then returns the list to its first entry, so the same size
  // can be picked again.
  EXPECT_EQ(W.StandardSize->currentIndex(), 0);

  TMultipageBuilder S(nullptr, true);
  EXPECT_EQ(S.MPOutputFormat->count(), 2);
  EXPECT_FALSE(S.CompressionList->isVisibleTo(&S));
  EXPECT_FALSE(S.MPQuality->isVisibleTo(&S));
  S.ChkResize->setChecked(true);
  // No direct call of the change handler follows here, so this also checks that the list's signal
  // is connected. With this format a strip asks for a width only, and the height box goes away.
  S.MPOutputFormat->setCurrentIndex(1);
  EXPECT_EQ(S.Label4->text(), QStringLiteral(" Width ="));
  EXPECT_TRUE(S.Label4->isVisibleTo(&S));
  EXPECT_FALSE(S.SHeight->isVisibleTo(&S));
}

TEST(MultipageBuilder, CreateWritesTheChosenFileAndReports) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(255, 0, 0)));
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return mrOk;
  });
  TMultipageBuilder W(nullptr, false);
  // The same file twice gives two pages: duplicates are kept.
  ASSERT_TRUE(W.AddFiles({A, A}));
  EXPECT_EQ(W.ImgMView1->ImageCount(), 2);
  EXPECT_TRUE(W.windowTitle().endsWith(QStringLiteral("2 image(s)")));
  W.MPOutputFormat->setCurrentIndex(1);
  QString Proposed;
  const QString Target = Dir.file(QStringLiteral("out.gif"));
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    // Read before it is overwritten, since FileName carries the proposal in and the choice out.
    Proposed = D.FileName;
    D.FileName = Target;
    return true;
  });
  W.BntCreateClick();
  TImgFileDialog::SetTestHook(nullptr);
  TMessager::SetAnswerHook(nullptr);
  EXPECT_TRUE(Proposed.endsWith(QStringLiteral(".tif")));
  EXPECT_TRUE(QFileInfo(Target).isFile());
  EXPECT_EQ(W.LastMessage, QStringLiteral("File has been created successfully!"));
}

// A TIFF of three pictures: page i of 3 carries PageNumber (i, 3), as tiffinfo reads it.
TEST(MultipageBuilder, ATiffNumbersItsPages) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(255, 0, 0)));
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrOk; });
  TMultipageBuilder W(nullptr, false);
  ASSERT_TRUE(W.AddFiles({A, A, A}));
  // Index 1 is the entry that proposes .tif, as the test above shows, yet a TIFF is expected here:
  // the extension of the chosen name decides.
  W.MPOutputFormat->setCurrentIndex(0);
  const QString Target = Dir.file(QStringLiteral("out.tif"));
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    D.FileName = Target;
    return true;
  });
  W.BntCreateClick();
  TImgFileDialog::SetTestHook(nullptr);
  TMessager::SetAnswerHook(nullptr);
  QProcess Info;
  Info.start(QStringLiteral("tiffinfo"), {Target});
  ASSERT_TRUE(Info.waitForFinished(60000));
  QStringList Numbers;
  // The line "Page Number: 0-3" is cut at the colon and trimmed to "0-3". Numbers start at 0, so
  // three pages end with "2-3".
  for (const QString &Line : QString::fromUtf8(Info.readAllStandardOutput()).split(u'\n'))
    if (Line.trimmed().startsWith(QLatin1String("Page Number:")))
      Numbers << Line.section(u':', 1).trimmed();
  EXPECT_EQ(Numbers, QStringList({QStringLiteral("0-3"), QStringLiteral("1-3"), QStringLiteral("2-3")}));
}

TEST(MultipageBuilder, ScreenWidthsAndThePageBadge) {
  TempDir Dir;
  const QString Tiff = Dir.file(QStringLiteral("three.tif")), Jpeg = Dir.file(QStringLiteral("one.jpg"));
  ASSERT_TRUE(MakeThreePageTiff(Tiff));
  ASSERT_TRUE(MakeSolid(Jpeg, 40, 30, qRgb(0, 0, 255)));
  for (bool Strip : {false, true}) {
    SCOPED_TRACE(Strip);
    TMultipageBuilder W(nullptr, Strip);
    W.show();
    // The screen size is passed in, so the result does not depend on the machine's display. Both
    // modes share the same widths, and the height stays 228.
    W.ApplyScreenLayout(QSize(1280, 1024));
    EXPECT_EQ(W.size(), QSize(818, 228));
    W.ApplyScreenLayout(QSize(800, 600));
    EXPECT_EQ(W.size(), QSize(760, 228));
  }
  // The badge's red frame shows on the multi-page entry only.
  TMultipageBuilder W(nullptr, false);
  W.show();
  ASSERT_TRUE(W.AddFiles({Jpeg, Tiff}));
  EXPECT_EQ(W.ImgMView1->ImagePageCount(0), 1);
  EXPECT_EQ(W.ImgMView1->ImagePageCount(1), 3);
  // Counts pure red only. The JPEG is solid blue and adds none, so red has to come from the
  // multi-page entry.
  const auto RedPixels = [&] {
    const QImage Shot = W.ImgMView1->viewport()->grab().toImage();
    int Red = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
      for (int X = 0; X < Shot.width(); ++X)
        Red += Shot.pixel(X, Y) == qRgb(255, 0, 0);
    return Red;
  };
  EXPECT_GT(RedPixels(), 20);
  // With the TIFF removed and the JPEG left, a count of 0 shows that single-page entries get no
  // frame.
  W.ImgMView1->SetSelectedImage(1);
  W.BntRemoveClick();
  EXPECT_EQ(RedPixels(), 0);
}

// A file that cannot be read, added with Add: its cell shows the red cross the browser list shows
// for such a file, and Create says it was left out.
TEST(MultipageBuilder, AnUnreadableFileShowsTheCrossAndIsLeftOut) {
  TempDir Dir;
  const QString Good = Dir.file(QStringLiteral("a.png")), Bad = Dir.file(QStringLiteral("b.jpg"));
  ASSERT_TRUE(MakeSolid(Good, 40, 30, qRgb(0, 0, 255)));
  WriteFile(Bad, "just some text");
  for (bool Strip : {false, true}) {
    SCOPED_TRACE(Strip);
    TMultipageBuilder W(nullptr, Strip);
    W.show();
    TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
      // The unreadable file is handed over first on purpose: the list sorts by name, so a.png ends
      // up at index 0 and b.jpg at 1.
      D.Files = {Bad, Good};
      D.FileName = Bad;
      return true;
    });
    QTest::mouseClick(W.BntAdd, Qt::LeftButton);
    ASSERT_EQ(W.ImgMView1->ImageCount(), 2);
    const QImage Shot = W.ImgMView1->viewport()->grab().toImage();
    const auto RedIn = [&](int Index) {
      // Cut to the grabbed image, because a cell reaching past the viewport would ask for pixels
      // outside it.
      const QRect Cell = W.ImgMView1->CellRect(Index) & Shot.rect();
      int Red = 0;
      for (int Y = Cell.top(); Y <= Cell.bottom(); ++Y)
        for (int X = Cell.left(); X <= Cell.right(); ++X) {
          const QRgb P = Shot.pixel(X, Y);
          // Thresholds instead of an exact colour, so softened edges of the cross count as well.
          Red += qRed(P) > 180 && qGreen(P) < 60 && qBlue(P) < 60;
        }
      return Red;
    };
    EXPECT_GT(RedIn(1), 100); // b.jpg sorts second
    EXPECT_EQ(RedIn(0), 0);
    QStringList Messages;
    TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Messages << Text;
      return mrOk;
    });
    const QString Target = Dir.file(Strip ? QStringLiteral("strip.jpg") : QStringLiteral("pages.tif"));
    TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
      D.FileName = Target;
      return true;
    });
    QTest::mouseClick(W.BntCreate, Qt::LeftButton);
    TImgFileDialog::SetTestHook(nullptr);
    TMessager::SetAnswerHook(nullptr);
    EXPECT_TRUE(QFileInfo(Target).isFile());
    // One message in all: the note about the file left out is part of the report on the finished
    // file, not a second box.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("could not be read")) && Messages[0].contains(QStringLiteral("b.jpg")))
        << Messages[0].toStdString();
  }
}

TEST(MultipageBuilder, LastSaveFolderRules) {
  TempDir Dir;
  const QString Browser = Dir.path() + QStringLiteral("/browser/"), Other = Dir.path() + QStringLiteral("/other/");
  ASSERT_TRUE(QDir().mkpath(Browser));
  ASSERT_TRUE(QDir().mkpath(Other));
  const QString A = Browser + QStringLiteral("a.png");
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(0, 0, 255)));
  auto Win = StartMainWin({}, [](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = QStringLiteral("0");
  });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_NE(Fr, nullptr);
  // Saving into this folder is the special case below, so the browser has to stand in it before
  // the first save.
  Fr->Rooms().Nav().SetOpenFolder(Browser);
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
  // Each save: the chosen folder, then the folder remembered and the next proposal's folder.
  const struct {
    // The rows build on each other, because the remembered folder lives in Fr and outlasts each
    // window. Row 1 stores Other, row 2 clears it, row 3 stores it again, and row 4 shows that a
    // strip saved in the browser's folder leaves Other in place.
    bool Strip;
    QString Folder, Remembered, NextProposal;
  } Cases[] = {
      {false, Other, Other, Other},
      {false, Browser, QString(), Browser}, // the browser's own folder clears it
      {true, Other, Other, Other},
      {true, Browser, Other, Other}, // the strip keeps it
  };
  int N = 0;
  for (const auto &C : Cases) {
    SCOPED_TRACE(N);
    TMultipageBuilder W(Fr, C.Strip);
    ASSERT_TRUE(W.AddFiles({A}));
    QStringList Proposed;
    // The counter gives each row its own file, out0.pdf to out3.jpg, so the isFile check cannot be
    // met by an earlier row's output.
    const QString Target = C.Folder + QStringLiteral("out%1.%2").arg(N++).arg(C.Strip ? "jpg" : "pdf");
    TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
      Proposed << D.FileName;
      D.FileName = Target;
      return true;
    });
    W.BntCreateClick();
    EXPECT_TRUE(QFileInfo(Target).isFile());
    EXPECT_EQ(Fr->GetLastSaveFolder(), C.Remembered);
    // The second save is there for its proposal: Proposed[1] shows the folder offered after the
    // first save has been remembered or cleared. With nothing remembered, the browser's folder is
    // offered.
    W.BntCreateClick();
    TImgFileDialog::SetTestHook(nullptr);
    ASSERT_EQ(Proposed.size(), 2);
    EXPECT_TRUE(Proposed[1].startsWith(C.NextProposal)) << Proposed[1].toStdString();
  }
  TMessager::SetAnswerHook(nullptr);
}
