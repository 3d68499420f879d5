// The Thumbnail page's preview on its pixels, the colour schemes and each page's Reset.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow_p.h"
#include "controls/MyMCThumbnail.h"
#include "platform/Graphics.h"

using namespace twtest;

namespace {

// Opens the settings window with a 240 x 220 preview box and a different colour each for
// background, border, selection and tag, so that a pixel's colour tells which part painted it.
// Messages answers No until a test changes that.
struct TPreviewFixture {
  TMessageRecorder Messages{mrNo};
  std::unique_ptr<TMainWin> Win = StartMainWin();
  std::unique_ptr<TSettingsWindow> W;
  TPreviewFixture() {
    W = std::make_unique<TSettingsWindow>(Win.get());
    W->FormShow();
    W->ThumbnailBox->resize(240, 220);
    W->ChkEnableImageTagging->setChecked(true);
    W->EasyTag->setChecked(false);
    W->BrowserBKColor->SetColor(RGB(10, 20, 30));
    W->BorderColor->SetColor(RGB(200, 0, 0));
    W->SelectedBorderColor->SetColor(RGB(0, 0, 250));
    W->TagColor->SetColor(RGB(0, 250, 0));
    W->ThumbNailBorder->setCurrentIndex(1);
  }
  // The unset cell's left and top for a size index.
  QPoint Cell(int Width, int Height) const { return QPoint((240 - Width) / 2, (220 - Height) / 2); }
};

} // namespace

TEST(SettingsPreview, CellBorderSelectionTagBoxAndSizeLabel) {
  TPreviewFixture Fx;
  TSettingsWindow &W = *Fx.W;
  // 120 x 90: cell 138 x 124.
  W.ThumbnailSizeListBox->setCurrentIndex(2);
  // Half the free space lies on each side: (240 - 138) / 2 = 51 and (220 - 124) / 2 = 48, so the
  // cell starts at (51, 48).
  const QPoint C = Fx.Cell(138, 124);
  QImage I = W.PreviewImage();
  EXPECT_EQ(I.pixelColor(1, 1), QColor(10, 20, 30));
  // The sample picture fills the thumbnail area (5 in, 8 down).
  int Painted = 0;
  // Samples each fifth pixel: 120 / 5 = 24 columns by 90 / 5 = 18 rows, 432 points. More than 388
  // of them must differ from the background, which leaves room for a few picture pixels of that
  // same colour.
  for (int Y = C.y() + 8; Y < C.y() + 8 + 90; Y += 5)
    for (int X = C.x() + 5; X < C.x() + 5 + 120; X += 5)
      Painted += I.pixelColor(X, Y) != QColor(10, 20, 30);
  EXPECT_GT(Painted, 24 * 18 * 9 / 10);
  EXPECT_EQ(I.pixelColor(C.x() + 4, C.y() + 40), QColor(200, 0, 0)); // 1-pixel border
  // The tag box with its tagged fill.
  const int Bottom = C.y() + 124;
  // With Bottom at 172 this pixel is on the box's outline, drawn in the border colour; five pixels
  // further right lies the tag fill.
  EXPECT_EQ(I.pixelColor(C.x() + 5, Bottom - 10), QColor(200, 0, 0));
  EXPECT_EQ(I.pixelColor(C.x() + 10, Bottom - 10), QColor(0, 250, 0));
  // A click outside the tag box shows the selected look: a 5-pixel frame around the inset cell
  // (its inner part lies under the picture).
  W.ThumbnailBoxMouseDown(C.x() + 70, C.y() + 40);
  EXPECT_TRUE(W.FPreviewSelected);
  I = W.PreviewImage();
  // Offsets 2 to 4 are a part of the frame left of the picture, which starts at offset 5.
  for (int D = 2; D <= 4; ++D)
    EXPECT_EQ(I.pixelColor(C.x() + D, C.y() + 40), QColor(0, 0, 250)) << D;
  // A click in the tag box toggles the sample's tag instead.
  W.ThumbnailBoxMouseDown(C.x() + 10, Bottom - 10);
  EXPECT_FALSE(W.FSample->IsTagged);
  EXPECT_TRUE(W.FPreviewSelected);
  EXPECT_NE(W.PreviewImage().pixelColor(C.x() + 10, Bottom - 10), QColor(0, 250, 0));

  // 60 x 45: no tag box and no size label.
  W.FSample->IsTagged = true;
  // The sample is tagged again, so a missing tag fill below comes from the small size and not from
  // an untagged sample.
  W.FPreviewSelected = false;
  W.ThumbnailSizeListBox->setCurrentIndex(0);
  const QPoint S = Fx.Cell(78, 64);
  I = W.PreviewImage();
  const int SmallBottom = S.y() + 64;
  // Scans the 12 x 12 pixels in the cell's lower left corner. ASSERT stops at the first hit
  // instead of reporting up to 144.
  for (int X = S.x() + 5; X <= S.x() + 16; ++X)
    for (int Y = SmallBottom - 16; Y <= SmallBottom - 5; ++Y)
      ASSERT_NE(I.pixelColor(X, Y), QColor(0, 250, 0));
  // The label row of a 80 x 60 cell has text pixels; 60 x 45 has none below the picture.
  auto LabelPixels = [&](const QImage &Img, QPoint Cell, int ThumbHeight) {
    // Counts the pixels in twelve rows below the picture that are neither background nor border,
    // which leaves text.
    int N = 0;
    for (int Y = Cell.y() + ThumbHeight + 9; Y < Cell.y() + ThumbHeight + 21; ++Y)
      for (int X = Cell.x() + 20; X < Cell.x() + 70; ++X)
        N += Img.pixelColor(X, Y) != QColor(10, 20, 30) && Img.pixelColor(X, Y) != QColor(200, 0, 0);
    return N;
  };
  // With the file name off, the size label is the remaining text that can be counted.
  W.ChkShowThumbFilename->setChecked(false);
  EXPECT_EQ(LabelPixels(W.PreviewImage(), S, 45), 0);
  W.ThumbnailSizeListBox->setCurrentIndex(1);
  EXPECT_GT(LabelPixels(W.PreviewImage(), Fx.Cell(98, 91), 60), 0);
}

TEST(SettingsPreview, HitTagBoxWithAndWithoutEasyTag) {
  TPreviewFixture Fx;
  TSettingsWindow &W = *Fx.W;
  W.ThumbnailSizeListBox->setCurrentIndex(2);
  const QPoint C = Fx.Cell(138, 124);
  // The lowest row that hits: 48 + 124 - 4 = 168. The cases probe each edge from both sides.
  // Offsets 4 to 24 across and up to 23 rows above hit in both modes; with EasyTag the strip
  // reaches on to offset 119, that is 138 - 19.
  const int B = C.y() + 124 - 4;
  struct {
    int X, Y;
    bool Plain, Easy;
  } const Cases[] = {
      {C.x() + 4, B, true, true},          {C.x() + 24, B - 23, true, true},
      {C.x() + 25, B, false, true},        {C.x() + 138 - 19, B - 23, false, true},
      {C.x() + 138 - 18, B, false, false}, {C.x() + 3, B, false, false},
      {C.x() + 10, B - 24, false, false},  {C.x() + 10, B + 1, false, false},
  };
  for (const auto &T : Cases) {
    W.EasyTag->setChecked(false);
    EXPECT_EQ(W.HitTagBox(T.X, T.Y), T.Plain) << T.X - C.x() << "," << T.Y - B;
    W.EasyTag->setChecked(true);
    EXPECT_EQ(W.HitTagBox(T.X, T.Y), T.Easy) << T.X - C.x() << "," << T.Y - B;
  }
  // EasyTag is still on from the loop's last pass, so this point would hit if tagging were
  // enabled.
  W.ChkEnableImageTagging->setChecked(false);
  EXPECT_FALSE(W.HitTagBox(C.x() + 10, B - 5));
}

TEST(SettingsPreview, ColorSchemesSetThePanelsAndReturnToThePrompt) {
  TPreviewFixture Fx;
  TSettingsWindow &W = *Fx.W;
  struct {
    int Scheme;
    TColor Back, Text, Selected;
    bool Hot;
  } const Cases[] = {
      {1, clWhite, clBlack, RGB(49, 106, 197), true},
      {2, RGB(244, 243, 234), clBlack, RGB(49, 106, 197), true},
      {3, RGB(85, 85, 85), RGB(230, 230, 230), RGB(238, 88, 38), false},
      {4, RGB(53, 53, 53), RGB(220, 220, 220), RGB(238, 88, 38), false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Scheme);
    // Sets border, file name and flag to values the scheme has to change, so each pass proves it
    // afresh.
    W.ThumbNailBorder->setCurrentIndex(0);
    W.ChkShowThumbFilename->setChecked(false);
    W.FLayoutChanged = false;
    W.LayoutColorScheme->setCurrentIndex(C.Scheme);
    // The box returns to entry 0, so choosing the same scheme again is a change of index and
    // signals again.
    EXPECT_EQ(W.LayoutColorScheme->currentIndex(), 0);
    EXPECT_EQ(W.ThumbNailBorder->currentIndex(), 2);
    EXPECT_TRUE(W.ChkShowThumbFilename->isChecked());
    EXPECT_EQ(W.BrowserBKColor->Color(), C.Back);
    EXPECT_EQ(W.FolderTreeBKColor->Color(), C.Back);
    EXPECT_EQ(W.BrowserTextColor->Color(), C.Text);
    EXPECT_EQ(W.FolderTreeTextColor->Color(), C.Text);
    EXPECT_EQ(W.SelectedBorderColor->Color(), C.Selected);
    EXPECT_EQ(W.TagColor->Color(), TColor(0x8000FF));
    EXPECT_EQ(W.HotTrack->isChecked(), C.Hot);
    EXPECT_TRUE(W.FLayoutChanged);
    EXPECT_EQ(W.PreviewImage().pixelColor(1, 1), ToQColor(C.Back));
  }
}

TEST(SettingsPreview, ResetRestoresEachPagesDefaults) {
  TPreviewFixture Fx;
  TSettingsWindow &W = *Fx.W;
  // Reset acts on the current page, so each part below selects its page first.
  W.Pages->setCurrentIndex(TSettingsWindow::pgViewer);
  W.LaunchMode->setCurrentIndex(0);
  W.MouseWheelList->setCurrentIndex(2);
  W.ChkRemindChanges->setChecked(false);
  W.BntResetClick();
  EXPECT_EQ(W.LaunchMode->currentIndex(), 1);
  EXPECT_EQ(W.MouseWheelList->currentIndex(), 0);
  EXPECT_EQ(W.startFolderList->currentIndex(), 1);
  EXPECT_EQ(W.FilenameInFullOpacity->value(), 30);
  EXPECT_FALSE(W.ChkRemindChanges->isChecked()); // left as it is

  W.Pages->setCurrentIndex(TSettingsWindow::pgMagnifier);
  W.BntResetClick();
  EXPECT_EQ(W.MagnifierSizeCombox->currentIndex(), 9);
  EXPECT_EQ(W.MagnifierCombox->currentIndex(), 2);
  W.Pages->setCurrentIndex(TSettingsWindow::pgJPEG);
  W.BrightSlide->setValue(20);
  W.BntResetClick();
  EXPECT_EQ(W.BrightEdit->value(), 90);
  W.Pages->setCurrentIndex(TSettingsWindow::pgRAW);
  W.RawBrightness->setValue(3);
  W.BntResetClick();
  EXPECT_DOUBLE_EQ(W.RawBrightness->value(), 1.0);
  EXPECT_EQ(W.ProcessRawList->currentIndex(), 2);

  // Thumbnail: the database in another folder asks S07; No keeps it. Nothing is stored.
  TempDir Other;
  W.Pages->setCurrentIndex(TSettingsWindow::pgThumbnail);
  W.DBPath->setText(Other.path() + "/");
  const TColor Tag = W.TagColor->Color();
  W.BntResetClick();
  // One message in total also means that the resets of the other pages asked nothing.
  ASSERT_EQ(Fx.Messages.Texts.size(), 1);
  EXPECT_TRUE(Fx.Messages.Texts[0].contains("     Current location : " + Other.path() + "/"));
  EXPECT_TRUE(Fx.Messages.Texts[0].contains("     Default location : " + CacheFolder()));
  EXPECT_EQ(W.DBPath->text(), Other.path() + "/");
  // No concerns the database folder alone: size and background are reset all the same, while the
  // tag colour is left as it was.
  EXPECT_EQ(W.ThumbnailSizeListBox->currentIndex(), 2);
  EXPECT_EQ(W.BrowserBKColor->Color(), RGB(244, 243, 234));
  EXPECT_EQ(W.TagColor->Color(), Tag);
  Fx.Messages.SetAnswer(mrYes);
  W.BntResetClick();
  EXPECT_EQ(W.DBPath->text(), CacheFolder());
}
