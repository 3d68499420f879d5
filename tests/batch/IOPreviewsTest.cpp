// The format-options dialog and its full-screen compare: page sets, the colour and TIFF
// compression tables, size texts, the zoom steps, OK and Cancel, the preview encode (EXIF,
// multi-page TIFF, quality below 5) and the Save dialog's "Options…".

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ConvertFixture.h"
#include "TestUtils.h"
#include "batch/MyFullPreview.h"
#include "batch/fIOPreviews.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "formats/pxmio/IOPreviews.h"
#include "imagecore/FormatRegistry.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxDefs.h"
#include "platform/Messager.h"
#include "imagecore/PxBitmap.h"
#include "viewer/ZoomLadder.h"

using namespace iopreviews;
using namespace twtest;

namespace {

std::unique_ptr<TPxBitmap> Picture(int W, int H) {
  auto B = std::make_unique<TPxBitmap>(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      auto *P = reinterpret_cast<TPxPixelBGR24 *>(B->GetScanline(Y)) + X;
      // Steeper than the width allows on purpose: the value wraps at 256, so X = 52 gives 260 and
      // is stored as 4. Together with the other channels this makes a busy picture, whose encoded
      // size reacts to the quality.
      P->r = uint8_t(X * 5);
      P->g = uint8_t(Y * 3);
      P->b = uint8_t((X ^ Y) * 7);
    }
  return B;
}

// The dialog over Params with the image, activated as when it comes up.
struct TDialog {
  // The dialog keeps plain pointers to Params and to the image, so both are declared before D and
  // are destroyed after it.
  TIOParamsVals Params;
  std::unique_ptr<TPxBitmap> Image = Picture(64, 48);
  TfIOPreviews D;
  explicit TDialog(int FileType, const QString &File = {}, int Pages = ppCurrent) {
    InitImageCore();
    Params.FILETYPE = FileType;
    Params.FILENAME = File;
    Params.JPEG_QUALITY = 80;
    Params.SAMPLESPERPIXEL = 3;
    Params.BITSPERSAMPLE = 8;
    // The dialog works on this very object, so a test reads from Params what OK wrote. It is set
    // before the pages are chosen and before FormActivate() fills the controls; the engine gets
    // the same values by AssignParams().
    D.Params = &Params;
    EXPECT_TRUE(D.SelectPages(Pages));
    D.SetImage(Image.get());
    D.Img1->IO()->AssignParams(&Params);
    D.FormActivate();
  }
};

} // namespace

TEST(IOPreviewsRules, PageSets) {
  struct {
    int Pages, FileType;
    bool Shown;
    int Result;
  } Cases[] = {
      {ppCurrent, ioWBMP, false, ppCurrent},       {ppCurrent, ioJPEG, true, ppCurrent | ppJPEG},
      {ppCurrent, ioJ2K, true, ppCurrent | ppJ2000}, {ppCurrent, ioJP2, true, ppCurrent | ppJ2000},
      {ppCurrent, ioTGA, true, ppCurrent | ppTGA}, {1, ioWBMP, true, 1},
      {ppPNG, ioWBMP, true, ppPNG},
  };
  // ppCurrent means the page of the file type: the type's own page is added to the result, and a
  // type without one returns false with ppCurrent unchanged. An explicit set, such as ppPNG with
  // ioWBMP, is taken as it is, whatever the type. R starts at 0 so a result that was not written
  // shows.
  for (const auto &C : Cases) {
    int R = 0;
    EXPECT_EQ(SelectPages(C.Pages, C.FileType, R), C.Shown) << C.FileType;
    EXPECT_EQ(R, C.Result) << C.FileType;
  }
}

TEST(IOPreviewsRules, TiffCompressionIndexesWithAndWithoutLzw) {
  // The position in this table is the index of the item in the list. Index and code agree up to 5;
  // code 6 has no item, so index 6 is code 7. Without LZW the item for code 5 drops out as well
  // and the later ones move up by one: index 5 is then code 7.
  const int Codes[] = {0, 1, 2, 3, 4, 5, 7, 8};
  for (int I = 0; I < 8; ++I) {
    EXPECT_EQ(IndexToTIFFCompression(I, true), Codes[I]);
    EXPECT_EQ(TIFFCompressionToIndex(Codes[I], true), I);
  }
  const int NoLzw[] = {0, 1, 2, 3, 4, 7, 8};
  for (int I = 0; I < 7; ++I) {
    EXPECT_EQ(IndexToTIFFCompression(I, false), NoLzw[I]);
    EXPECT_EQ(TIFFCompressionToIndex(NoLzw[I], false), I);
  }
  // LZW without its item lands on the last one; unknown codes on "UNCOMPRESSED".
  EXPECT_EQ(TIFFCompressionToIndex(5, false), 6);
  EXPECT_EQ(TIFFCompressionToIndex(6, true), 0);
  EXPECT_EQ(TIFFCompressionToIndex(32773, true), 0);
}

TEST(IOPreviewsRules, ColoursFromAndToSamplesAndBits) {
  // TIFF: samples, bits, photometric in -> colours index, photometric out.
  struct {
    int S, B, Ph, Colors, PhOut;
  } Tiff[] = {
      {1, 1, 1, 0, 1}, {1, 4, 3, 1, 3}, {1, 8, 1, 2, 1}, {1, 16, 0, 2, 0}, {3, 8, 2, 3, 2},
      {4, 8, 5, 3, 5}, {1, 1, 2, 3, 2}, {1, 8, 2, 2, 3}, {1, 4, 6, 3, 6}, {2, 8, 9, 3, 9},
      {1, 1, 9, 3, 9}, {1, 4, 0, 2, 0},
  };
  for (const auto &C : Tiff) {
    // A copy, because the photometric value goes in and comes out through the same argument. Among
    // these rows it changes in one: 1 sample, 8 bits, photometric 2 gives colours index 2 and
    // comes back as 3.
    int Ph = C.Ph;
    EXPECT_EQ(TiffColorsIndex(C.S, C.B, Ph), C.Colors) << C.S << ' ' << C.B << ' ' << C.Ph;
    EXPECT_EQ(Ph, C.PhOut) << C.S << ' ' << C.B << ' ' << C.Ph;
  }
  EXPECT_EQ(BmpColorsIndex(1, 1), 0);
  EXPECT_EQ(BmpColorsIndex(1, 3), 1);
  EXPECT_EQ(BmpColorsIndex(1, 8), 2);
  EXPECT_EQ(BmpColorsIndex(1, 16), 3);
  EXPECT_EQ(BmpColorsIndex(4, 8), 3);
  EXPECT_EQ(PcxColorsIndex(1, 4, 3), 1);
  EXPECT_EQ(PcxColorsIndex(1, 2, 1), 1); // no match keeps the previous choice
  // A match overrides the previous choice given as the third argument: 0 goes in, 3 samples of 8
  // bits give 3.
  EXPECT_EQ(PcxColorsIndex(3, 8, 0), 3);
  EXPECT_EQ(PngTgaColorsIndex(1, 1), 0);
  EXPECT_EQ(PngTgaColorsIndex(1, 4), 1);
  EXPECT_EQ(PngTgaColorsIndex(3, 8), 2);

  struct {
    int Tab, Index, Ph, S, B;
  } Back[] = {{iptTIFF, 0, 1, 1, 1}, {iptTIFF, 1, 3, 1, 4}, {iptTIFF, 2, 3, 1, 8}, {iptTIFF, 3, 2, 3, 8},
              {iptTIFF, 3, 5, 4, 8}, {iptBMP, 4, 0, 4, 8},  {iptPNG, 1, 0, 1, 8},  {iptTGA, 2, 0, 3, 8},
              {iptPNG, 0, 0, 1, 1}};
  // Not the exact reverse of the functions above: for PNG 1 sample of 4 bits gives index 1, but
  // index 1 goes back to 8 bits. For TIFF index 3 stands for two layouts, and the photometric
  // value decides: 2 gives 3 samples, 5 gives 4.
  for (const auto &C : Back) {
    int S = 0, B = 0;
    ColorsToSamplesBits(C.Tab, C.Index, C.Ph, S, B);
    EXPECT_EQ(S, C.S) << C.Tab << ' ' << C.Index;
    EXPECT_EQ(B, C.B) << C.Tab << ' ' << C.Index;
  }
}

TEST(IOPreviewsRules, SizeTextsAndZoomSteps) {
  EXPECT_EQ(FormatSizeText(0), "N/A");
  EXPECT_EQ(FormatSizeText(-1), "N/A");
  // Below 10240 bytes the exact number is shown, from there on KB rounded up: 10241 / 1024 is just
  // over 10 and becomes 11, and 5000000 / 1024 = 4882.8 becomes 4,883. The second argument drops
  // the space before the unit.
  EXPECT_EQ(FormatSizeText(10239), "10,239 bytes");
  EXPECT_EQ(FormatSizeText(10240), "10 KB");
  EXPECT_EQ(FormatSizeText(10241), "11 KB");
  EXPECT_EQ(FormatSizeText(10240, true), "10KB");
  EXPECT_EQ(FormatSizeText(5000000, true), "4,883KB");
  // A fit of 37 % takes the place of 40 %.
  EXPECT_EQ(zoomladder::NextZoomInLevel(37, 30), 37);
  EXPECT_EQ(zoomladder::NextZoomInLevel(37, 37), 50);
  EXPECT_EQ(zoomladder::NextZoomOutLevel(37, 50), 37);
}

TEST(IOPreviews, OkWritesTheActiveTabAndCancelNothing) {
  {
    TDialog T(ioJPEG);
    ASSERT_EQ(T.D.ActiveTab(), iptJPEG);
    EXPECT_EQ(T.D.Edit22->text(), "80");
    // Moving the controls must leave Params alone until OK. This first dialog is cancelled, so 80
    // and the cleared flag have to survive; the second makes the same changes and takes them over
    // with Button1Click().
    T.D.TrackBar13->setValue(40);
    T.D.CheckBox3->setChecked(true);
    T.D.reject();
    EXPECT_EQ(T.Params.JPEG_QUALITY, 80);
    EXPECT_FALSE(T.Params.JPEG_PROGRESSIVE);
  }
  {
    TDialog T(ioJPEG);
    T.D.TrackBar13->setValue(40);
    T.D.CheckBox3->setChecked(true);
    T.D.Button1Click();
    EXPECT_EQ(T.Params.JPEG_QUALITY, 40);
    EXPECT_TRUE(T.Params.JPEG_PROGRESSIVE);
    EXPECT_EQ(T.Params.FILETYPE, ioJPEG);
  }
  {
    // A JP2 file leaves as a code stream; only the active tab is written.
    TDialog T(ioJP2, {}, 1);
    ASSERT_EQ(T.D.ActiveTab(), iptJ2000);
    // The quality is changed on the JPEG tab, then the JPEG 2000 tab is made active again before
    // OK. JPEG_QUALITY has to stay at 80 and not become 33, while the first colour choice on the
    // active tab brings the samples from 3 down to 1.
    T.D.PageControl1->setCurrentWidget(T.D.TabSheet[iptJPEG]);
    T.D.TrackBar13->setValue(33);
    T.D.PageControl1->setCurrentWidget(T.D.TabSheet[iptJ2000]);
    T.D.ComboBox15->setCurrentIndex(0);
    T.D.Button1Click();
    EXPECT_EQ(T.Params.FILETYPE, ioJ2K);
    EXPECT_EQ(T.Params.SAMPLESPERPIXEL, 1);
    EXPECT_EQ(T.Params.JPEG_QUALITY, 80);
  }
}

TEST(IOPreviews, PreviewEncodesDecodesAndKeepsTheEngineParameters) {
  TDialog T(ioJPEG);
  EXPECT_GT(T.D.NewSize, 0);
  EXPECT_EQ(T.D.SizeAfter->text(), FormatSizeText(T.D.NewSize));
  ASSERT_FALSE(T.D.Img2->IsEmpty());
  EXPECT_EQ(T.D.Img2->PxBitmap()->GetWidth(), 64);
  const int64_t At80 = T.D.NewSize;
  // The engine's own parameters come back after each encode.
  T.D.Img1->IO()->IOParams()->JPEG_QUALITY = 55;
  T.D.TrackBar13->setValue(20);
  // A changed control starts the timer and does not encode at once. The test then calls
  // UpdatePreview() itself to get the result without waiting.
  EXPECT_TRUE(T.D.UpdateTimer->isActive());
  T.D.UpdatePreview();
  EXPECT_LT(T.D.NewSize, At80);
  EXPECT_EQ(T.D.Img1->IO()->IOParams()->JPEG_QUALITY, 55);
  // Quality typed as 3: the track bar follows, no update is pending.
  T.D.Edit22->setText("3");
  T.D.Edit22Change();
  EXPECT_EQ(T.D.TrackBar13->value(), 3);
  EXPECT_FALSE(T.D.UpdateTimer->isActive());
  // Reset reloads from Params.
  T.D.BntResetClick();
  EXPECT_EQ(T.D.TrackBar13->value(), 80);
  // The same picture with the same parameters encodes to the same number of bytes, so the size is
  // back at its first value exactly.
  EXPECT_EQ(T.D.NewSize, At80);
}

TEST(IOPreviews, TheNewSizeIsWhatTheSaveWrites) {
  TempDir Dir;
  const std::pair<int, const char *> Types[] = {{ioJPEG, "out.jpg"}, {ioTIFF, "out.tif"}, {ioPNG, "out.png"},
                                                {ioBMP, "out.bmp"},  {ioGIF, "out.gif"},  {ioTGA, "out.tga"}};
  for (const auto &[Type, Name] : Types) {
    SCOPED_TRACE(Name);
    // Declared before the dialog, which refers to it, so that it outlives it. It replaces the 64 x
    // 48 picture the helper had set.
    const auto Image = Picture(300, 200);
    TDialog T(Type);
    T.D.SetImage(Image.get());
    if (Type == ioJPEG) {
      T.D.TrackBar13->setValue(40);
      // Flipped and not set to a fixed value, so whatever the default is, the preview and the save
      // both run with a setting that differs from it.
      T.D.CheckBox2->setChecked(!T.D.CheckBox2->isChecked());
    }
    T.D.UpdatePreview();
    // Params receive the controls' values at this point, and the save below is made from Params by
    // an engine of its own. The sizes can then agree to the byte only if the preview was encoded
    // with the same settings.
    T.D.Button1Click();
    TImgIO IO;
    IO.SetAttachedPxBitmap(Image.get());
    IO.AssignParams(&T.Params);
    IO.SaveToFile(Dir.file(Name));
    // The bitmap belongs to the unique_ptr above, so it is detached before the engine goes out of
    // scope.
    IO.SetAttachedPxBitmap(nullptr);
    ASSERT_FALSE(IO.AbortFlag());
    EXPECT_EQ(T.D.NewSize, QFileInfo(Dir.file(Name)).size());
    EXPECT_EQ(T.D.Img2->PxBitmap()->GetWidth(), 300);
  }
}

TEST(IOPreviews, JpegWithExifCountsItsMetadataAndMultiPageTiffSaysNA) {
  TempDir Dir;
  const QString Plain = Dir.file("plain.jpg"), Exif = Dir.file("exif.jpg");
  WriteImage(Plain, 64, 48, false);
  WriteImage(Exif, 64, 48, true);
  TDialog A(ioJPEG, Plain);
  TDialog B(ioJPEG, Exif);
  // The constructor has already made a preview without this flag, so the flag is set afterwards
  // and the preview made again. The two files have the same size in pixels, which leaves the
  // metadata as the reason for B being larger by more than 20 bytes.
  B.Params.EXIF_HASEXIF = true;
  B.D.UpdatePreview();
  EXPECT_GT(A.D.SourceSize, 0);
  EXPECT_TRUE(A.D.OriginalQuality->isVisibleTo(&A.D));
  EXPECT_TRUE(A.D.OriginalQuality->text().startsWith("Original quality: "));
  EXPECT_GT(B.D.NewSize, A.D.NewSize + 20);
  EXPECT_FALSE(B.D.Img2->IsEmpty());

  TDialog Tiff(ioTIFF);
  // With three images in the file the size after saving one of them is not the size of the file,
  // so the text has to be "N/A". The check after it covers the other side: a source that is not on
  // the disk has no size before.
  Tiff.Params.TIFF_IMAGECOUNT = 3;
  Tiff.D.UpdatePreview();
  EXPECT_EQ(Tiff.D.SizeAfter->text(), "N/A");
  EXPECT_EQ(TDialog(ioPNG, Dir.file("missing.png")).D.SizeBefore->text(), "N/A");
}

TEST(IOPreviews, SwitchingTabsKeepsTheLastResultUntilAChange) {
  TDialog T(ioJPEG, {}, 1);
  const int64_t Jpeg = T.D.NewSize;
  T.D.PageControl1->setCurrentWidget(T.D.TabSheet[iptPNG]);
  EXPECT_EQ(T.D.NewSize, Jpeg);
  // Flipping a PNG option is the first real change after the switch. It starts the timer, and only
  // the update that follows replaces the JPEG size.
  T.D.CheckBox6->setChecked(!T.D.CheckBox6->isChecked());
  EXPECT_TRUE(T.D.UpdateTimer->isActive());
  T.D.UpdatePreview();
  EXPECT_NE(T.D.NewSize, Jpeg);
  EXPECT_FALSE(T.D.Img2->IsEmpty());
}

TEST(IOPreviews, FullScreenCompareOpensAtLeastAtActualSizeAndHandsTheZoomBack) {
  TDialog T(ioJPEG);
  T.D.resize(900, 700);
  // Below actual size, so the compare has to raise it: it must open at 100 and not at 50.
  T.D.Img1->SetZoom(50);
  T.D.NewSize = 10240;
  double Opened = 0;
  QString NewText;
  // Runs in place of the modal dialog and so can act on it while it is open. It captures locals of
  // this test by reference, so it is reset right after the click. The cast relies on the dialog
  // handed over being the full-screen compare.
  TfIOPreviews::FullPreviewRunner() = [&](QDialog &Dialog) {
    auto &F = static_cast<TMyFullPreview &>(Dialog);
    F.show();
    Opened = F.Img1->Zoom();
    NewText = F.NewFileSizeText->text();
    F.Img2->SetZoom(60);
    EXPECT_EQ(F.Img1->Zoom(), 60); // the left view follows the right
    F.reject();
  };
  T.D.BntLargePreview1Click();
  TfIOPreviews::FullPreviewRunner() = nullptr;
  EXPECT_EQ(Opened, 100);
  EXPECT_EQ(NewText, "10KB");
  EXPECT_EQ(T.D.Img1->Zoom(), 100);
  EXPECT_EQ(T.D.Img2->Zoom(), 100);
}

namespace {

// Runs the Save dialog as the program does, clicks its "Options…" button when it is enabled and
// cancels the dialog: 1 when the button was enabled, 0 when not.
int ClickOptionsInDialog(TSaveImgDialog &Save) {
  SetModalDialogsOffscreen(true);
  // Neither of the two valid results, so a caller's comparison with 0 or 1 fails if the timer did
  // not fire.
  int Enabled = -1;
  // Execute() blocks until the dialog closes, so the work is queued beforehand and runs inside the
  // dialog's own event loop. A click on the button returns after the options dialog has ended, and
  // reject() then lets Execute() return.
  QTimer::singleShot(0, &Save, [&] {
    Enabled = Save.AdvancedButton()->isEnabled() ? 1 : 0;
    if (Enabled)
      QTest::mouseClick(Save.AdvancedButton(), Qt::LeftButton);
    Save.reject();
  });
  EXPECT_FALSE(Save.Execute());
  SetModalDialogsOffscreen(false);
  return Enabled;
}

// Every control of the shown page is whole in sight: the page never needs its scroll bars.
void ExpectPageControlsWhole(TfIOPreviews &D) {
  auto *Scroll = D.PageControl1->currentWidget()->findChild<QScrollArea *>();
  ASSERT_NE(Scroll, nullptr);
  (void)QTest::qWaitFor([&] {
    // Gives the layout time to settle. The result of the wait is dropped on purpose, as the two
    // checks below report which bar is still in use.
    return Scroll->verticalScrollBar()->maximum() == 0 && Scroll->horizontalScrollBar()->maximum() == 0;
  });
  EXPECT_EQ(Scroll->verticalScrollBar()->maximum(), 0) << D.ActiveTab();
  EXPECT_EQ(Scroll->horizontalScrollBar()->maximum(), 0) << D.ActiveTab();
  for (QWidget *W : D.PageControl1->currentWidget()->findChildren<QWidget *>())
    if ((qobject_cast<QAbstractButton *>(W) || qobject_cast<QComboBox *>(W) || qobject_cast<QSlider *>(W) ||
         qobject_cast<QLineEdit *>(W)) &&
        W->isVisibleTo(&D)) {
      // The visible region is cut off by the parents, the scroll area included, so it equals the
      // control's own rectangle just when nothing is clipped. Labels are not looked at, nor are
      // controls hidden on this page.
      EXPECT_EQ(W->visibleRegion().boundingRect(), W->rect()) << W->objectName().toStdString();
    }
}

// The tips beside the page show their whole text: every line lies inside the label's shown rect.
void ExpectTipsWhole(TfIOPreviews &D) {
  QLabel *Tips = D.Tips;
  ASSERT_TRUE(Tips->isVisibleTo(&D));
  // The space the text needs when wrapped to the label's width. Text that is too long makes this
  // rectangle higher than the label, so it no longer fits in the shown one.
  const QRect Text = Tips->fontMetrics().boundingRect(Tips->contentsRect(), int(Tips->alignment()) | Qt::TextWordWrap,
                                                      Tips->text());
  const QRect Shown = Tips->visibleRegion().boundingRect();
  EXPECT_TRUE(Shown.contains(Text)) << D.ActiveTab() << ": text " << Text.height() << " high, shown "
                                    << Shown.height() << " of " << Tips->height();
}

} // namespace

TEST(IOPreviews, SaveDialogOptionsRunTheDialogOfTheChosenType) {
  InitImageCore();
  RegisterIOPreviewsDialog();
  auto Image = Picture(40, 30);
  TImgIO IO;
  IO.SetAttachedPxBitmap(Image.get());
  // Differs from the type chosen in the Save dialog, so the ioJPEG found at the end must come from
  // the filter and not from the engine's earlier state.
  IO.IOParams()->FILETYPE = ioPNG;
  IO.IOParams()->JPEG_QUALITY = 90;
  TSaveImgDialog Save(nullptr);
  Save.SetFilter("JPEG (*.jpg)|*.jpg;*.jpeg|Windows Bitmap|*.bmp|Wireless Bitmap|*.wbmp");
  Save.AttachedImgIO = &IO;
  int Shown = 0;
  TfIOPreviews::Runner() = [&](TfIOPreviews &D) {
    ++Shown;
    // The dialog is not shown in this runner, so the activation that fills its controls is called
    // by hand.
    D.FormActivate();
    EXPECT_EQ(D.ActiveTab(), iptJPEG);
    D.TrackBar13->setValue(40);
    D.Button1Click();
    return int(QDialog::Accepted);
  };
  Save.FilterIndex = 1;
  EXPECT_EQ(ClickOptionsInDialog(Save), 1); // enabled
  // The Save dialog itself was cancelled, yet the options confirmed inside it stay in the engine.
  EXPECT_EQ(IO.IOParams()->JPEG_QUALITY, 40);
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioJPEG);
  // A type without option pages has no "Options…".
  Save.FilterIndex = 3;
  EXPECT_EQ(ClickOptionsInDialog(Save), 0);
  TfIOPreviews::Runner() = nullptr;
  // The runner and the factory are global, so both are cleared; the runner also holds references
  // to locals of this test.
  SetIOPreviewsFactory(nullptr);
  IO.SetAttachedPxBitmap(nullptr);
  EXPECT_EQ(Shown, 1);
}

TEST(IOPreviews, OptionsOpensWithEveryPagesControlsWholeAndOnTheTypedNamesPage) {
  InitImageCore();
  RegisterIOPreviewsDialog();
  auto Image = Picture(40, 30);
  TImgIO IO;
  IO.SetAttachedPxBitmap(Image.get());
  TSaveImgDialog Save(nullptr);
  Save.SetFilter("JPEG|*.jpg|TIFF|*.tif|GIF|*.gif|BMP|*.bmp|PCX|*.pcx|PNG|*.png|TGA|*.tga|JPEG 2000|*.jp2");
  Save.AttachedImgIO = &IO;
  std::vector<int> Tabs;
  TfIOPreviews::Runner() = [&](TfIOPreviews &D) {
    D.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
    Tabs.push_back(D.ActiveTab());
    ExpectPageControlsWhole(D);
    ExpectTipsWhole(D);
    D.hide();
    return int(QDialog::Rejected);
  };
  // In the order of the filter entries above. FilterIndex counts from 1, so entry 1 is compared
  // with Expected[0].
  const int Expected[] = {iptJPEG, iptTIFF, iptGIF, iptBMP, iptPCX, iptPNG, iptTGA, iptJ2000};
  // The built-in tips, then the ones the program gives the dialog.
  for (const bool Shared : {false, true}) {
    // Global settings that other dialogs read too, which is why both are put back after the loop.
    // The second round checks that the longer shared text still fits beside the page.
    UseSavePreviewTexts = Shared;
    SavePreviewMessages[22] =
        Shared ? QStringLiteral("Tips:\r\r1) Scroll mouse wheel to zoom.\r\r2) Press 1 for 100%, 2 for 200% ...")
               : QString();
    Tabs.clear();
    for (int I = 1; I <= 8; ++I) {
      Save.FilterIndex = I;
      EXPECT_EQ(ClickOptionsInDialog(Save), 1) << I;
    }
    EXPECT_EQ(Tabs, std::vector<int>(std::begin(Expected), std::end(Expected)));
  }
  UseSavePreviewTexts = false;
  SavePreviewMessages[22].clear();

  // A name typed as .tif under the JPEG filter opens the TIFF page.
  Tabs.clear();
  Save.FilterIndex = 1;
  Save.FileName = QStringLiteral("picture.jpg");
  SetModalDialogsOffscreen(true);
  // The helper above cannot be used here because the name has to be typed before the button is
  // clicked. selectAll() makes the typed name replace picture.jpg.
  QTimer::singleShot(0, &Save, [&] {
    auto *Name = Save.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(Name, nullptr);
    Name->selectAll();
    QTest::keyClicks(Name, QStringLiteral("scan.tif"));
    QTest::mouseClick(Save.AdvancedButton(), Qt::LeftButton);
    Save.reject();
  });
  EXPECT_FALSE(Save.Execute());
  SetModalDialogsOffscreen(false);
  TfIOPreviews::Runner() = nullptr;
  IO.SetAttachedPxBitmap(nullptr);
  EXPECT_EQ(Tabs, std::vector<int>{iptTIFF});
  // The runner returned Rejected and the Save dialog was cancelled too, but the engine's type
  // already follows the typed name: it is set before the options dialog opens.
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioTIFF);
}

TEST(IOPreviews, OptionsButtonHandsTheDialogTheEnginesFontSizesAndLockPreview) {
  InitImageCore();
  RegisterIOPreviewsDialog();
  auto Image = Picture(40, 30);
  TImgIO IO;
  IO.SetAttachedPxBitmap(Image.get());
  IO.IOParams()->FILETYPE = ioJPEG;
  TFont Font;
  Font.Name = QStringLiteral("DejaVu Serif");
  Font.Size = 13;
  IO.SetPreviewFont(Font);
  IO.SetPreviewsParams(ioppDefaultLockPreview);
  TSaveImgDialog Save(nullptr);
  Save.SetFilter("JPEG (*.jpg)|*.jpg;*.jpeg");
  Save.AttachedImgIO = &IO;
  const double Ppi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
  struct Seen {
    QString Family;
    int PixelSize = 0, PageHeight = 0, Height = 0;
    bool Lock = false;
  };
  std::vector<Seen> Runs;
  TfIOPreviews::Runner() = [&](TfIOPreviews &D) {
    D.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
    // Measured while the dialog is on screen, since its final sizes are known after it has been
    // laid out; the comparisons follow once both runs are done.
    Runs.push_back({D.font().family(), D.font().pixelSize(), D.PageControl1->height(), D.height(), D.LockPreview});
    ExpectPageControlsWhole(D);
    ExpectTipsWhole(D);
    D.hide();
    return int(QDialog::Rejected);
  };
  Save.FilterIndex = 1;
  EXPECT_EQ(ClickOptionsInDialog(Save), 1);
  // Not simplified: the dialog keeps its own sizes; the lock default follows the engine.
  IO.SetPreviewsParams(0);
  IO.setProperty("SimplifiedParamsDialogs", false);
  EXPECT_EQ(ClickOptionsInDialog(Save), 1);
  TfIOPreviews::Runner() = nullptr;
  SetIOPreviewsFactory(nullptr);
  IO.SetAttachedPxBitmap(nullptr);
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[0].Family, QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Runs[0].PixelSize, Font.PixelSize());
  // The simplified sizes, or more where the font needs it.
  EXPECT_GE(Runs[0].PageHeight, int(std::nearbyint(Ppi * 61 / 48)));
  EXPECT_GE(Runs[0].Height, int(std::nearbyint(Ppi * 3.75)));
  EXPECT_TRUE(Runs[0].Lock);
  EXPECT_FALSE(Runs[1].Lock);
  EXPECT_NE(Runs[1].Height, int(std::nearbyint(Ppi * 3.75)));
}

// The mouse over a preview gives it the keyboard; its zoom keys act there and Escape still
// cancels the dialog, as everywhere else.
TEST(IOPreviews, EscapeInAPreviewCancelsTheDialog) {
  for (const bool Right : {false, true}) {
    TDialog T(ioJPEG);
    T.D.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&T.D));
    TImgView *View = Right ? T.D.Img2 : T.D.Img1;
    QTest::mouseMove(View->viewport(), View->viewport()->rect().center());
    // The focus arrives through the event loop after the pointer moves. The keys below are meant
    // for a view that has it, so the test stops here if it does not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->hasFocus(); }));
    QTest::keyClick(View, Qt::Key_2);
    // Read from the left view in both rounds: when the key goes to the right view, the left one
    // has to follow it to 200.
    EXPECT_EQ(T.D.Img1->Zoom(), 200);
    QTest::keyClick(View, Qt::Key_Escape);
    EXPECT_FALSE(T.D.isVisible());
    EXPECT_EQ(T.D.result(), int(QDialog::Rejected));
  }
}
