// The frame-mask dialog: the strip lists "00" and the masks that load under the browser's
// extensions, OK applies the chosen mask to the viewer behind one entry, "00" closes without
// change, and activating the window again shows the mask on the unprocessed preview.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "EditDialogFixture.h"
#include "MaskFixture.h"
#include "app/SettingsWindow.h"
#include "controls/ImgMView.h"
#include "editing/FrameMarks.h"
#include "editing/FrameMask.h"

using namespace editdialogtest;
using masktest::WriteMask;

namespace {

class FrameMarksTest : public EditDialogTest {
protected:
  // good.png (black left half), bad.png (not a picture) and a text file.
  QString MakeFolder() {
    WriteMask(Dir.filePath("good.png"), 20, 10, [](int X, int) { return X < 10 ? 0 : 255; });
    QFile Bad(Dir.filePath("bad.png"));
    EXPECT_TRUE(Bad.open(QIODevice::WriteOnly));
    Bad.write("not a picture");
    Bad.close();
    QFile Text(Dir.filePath("a.txt"));
    EXPECT_TRUE(Text.open(QIODevice::WriteOnly));
    Text.write("x");
    return Dir.path();
  }
  QTemporaryDir Dir;
};

} // namespace

TEST_F(FrameMarksTest, TheStripListsOnlyMasksThatLoadUnderTheBrowsersExtensions) {
  ShowPattern(60, 40);
  TFrameMarks D(*Fr, nullptr);
  // The shipped masks, sorted, after "00".
  const QStringList Shipped = QDir(FrameMaskFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  EXPECT_EQ(D.ImgMView1->ImageCount(), Shipped.size() + 1);
  ASSERT_GE(D.Masks.size(), 13);
  EXPECT_TRUE(D.Masks[0].isEmpty());
  EXPECT_EQ(QFileInfo(D.Masks[1]).fileName(), Shipped[0]);

  D.LoadMasks(MakeFolder());
  EXPECT_EQ(D.Masks, (QStringList{QString(), Dir.filePath("good.png")}));
  EXPECT_EQ(D.ImgMView1->ImageCount(), 2);
  EXPECT_EQ(D.Selected(), -1);

  for (const QString &Folder : {Dir.filePath("missing"), Dir.path()}) {
    Fr->Settings().BrowserContent = 1; // videos only
    D.LoadMasks(Folder);
    EXPECT_EQ(D.ImgMView1->ImageCount(), 1);
    Fr->Settings().BrowserContent = 0;
  }
}

TEST_F(FrameMarksTest, NoMaskClosesWithoutChangeAndAMaskAddsOneEntry) {
  ShowWithHistory();
  const TViewerState Before = State();
  {
    TFrameMarks D(*Fr, nullptr);
    D.LoadMasks(Dir.filePath("missing"));
    D.FormShow();
    EXPECT_FALSE(D.BntOK->isEnabled());
    D.BntOK->click(); // nothing selected: nothing happens
    EXPECT_EQ(D.result(), 0);
    D.ImgMView1->SetSelectedImage(0);
    EXPECT_TRUE(D.BntOK->isEnabled());
    D.BntOK->click();
    EXPECT_EQ(D.result(), int(QDialog::Accepted));
  }
  EXPECT_EQ(State(), Before);

  MakeFolder();
  TPxBitmap Expected;
  Expected.Assign(Bitmap());
  ASSERT_TRUE(ApplyFrameMask(Expected, Dir.filePath("good.png"), RGB(0, 0, 255), true));
  TFrameMarks D(*Fr, nullptr);
  D.LoadMasks(Dir.path());
  D.FormShow();
  EXPECT_FALSE(Fr->Img.Proc()->AutoUndo()); // for the life of the dialog
  D.BackgroundColor->SetColor(RGB(0, 0, 255));
  D.ImgMView1->SetSelectedImage(1);
  // The preview's left half is covered.
  EXPECT_EQ(D.ImgView1->PxBitmap()->GetPixelAsRGB(1, 1), PxBGR(0, 0, 255));
  D.BntOK->click();
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_EQ(PixelsOf(Bitmap()), PixelsOf(&Expected));
  ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 2);
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(1), "Earlier");
  EXPECT_TRUE(Fr->Img.Proc()->AutoUndo());
  Fr->Img.Proc()->Undo();
  EXPECT_EQ(PixelsOf(Bitmap()), Before.Pixels);
}

TEST_F(FrameMarksTest, ActivationShowsTheMaskOnTheUnprocessedPreview) {
  ShowPattern(60, 40);
  MakeFolder();
  TFrameMarks D(*Fr, nullptr);
  D.LoadMasks(Dir.path());
  D.FormShow();
  const QByteArray Unprocessed = PixelsOf(D.ImgView1->PxBitmap());
  D.ImgMView1->SetSelectedImage(1);
  const QByteArray Masked = PixelsOf(D.ImgView1->PxBitmap());
  EXPECT_NE(Masked, Unprocessed);
  D.FormActivate();
  D.FormActivate();
  EXPECT_EQ(PixelsOf(D.ImgView1->PxBitmap()), Masked); // not masked twice
  D.ImgMView1->SetSelectedImage(0);
  EXPECT_EQ(PixelsOf(D.ImgView1->PxBitmap()), Unprocessed);
}
