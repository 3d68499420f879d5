// The information panel: the file texts, the JPEG comment, the EXIF grid of camera JPEGs, the
// colour count, the panel toggled in full screen and in the floating "Image Properties" window,
// and the scroll-bar item.

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QKeyEvent>
#include <QUrl>

#include "../formats/ExifFixture.h"
#include "ViewerProbe.h"
#include "ViewerFixture.h"
#include "app/MainWin.h"
#include "viewer/FullScreenWindow.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/DesktopBackend.h"
#include "platform/base/Timer.h"
#include "controls/ExifTexts.h"
#include "controls/InfoVariablesExpand.h"
#include "viewer/ImagePropertiesWindow.h"
#include "viewer/FullScreenRoom.h"
#include "editing/Editing.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

// Drives a running viewer frame and checks the texts, positions and settings it ends up with.
// Start must run before Fr is used; the panel is then reached through Fr->Rooms().Info(). Data
// gets in by two routes: image files made in Dir and opened with Show, or fields of the view
// overwritten through TViewerProbe. The tests then call UpdateFileInfoPanel for the labels or
// FillExifGrid for the grid before they read either, because both hold the result of the last
// refresh. Clicks and keys are delivered synchronously, so their effect can be checked on the next
// line.
class InfoPanelTest : public TViewerTest {
protected:
  // Returns void because ASSERT_TRUE needs a void function. A failed open therefore leaves this
  // helper only, and the calling test runs on. F is closed and flushed on return, so the file is
  // complete when Show reads it.
  void WriteBytes(const QString &Name, const QByteArray &Bytes) {
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
  }
  // sendEvent runs the handlers before it returns and needs no keyboard focus. Only the press is
  // sent, with no release.
  static void KeyClick(QWidget *W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, Key, Mods);
    QApplication::sendEvent(W, &Press);
  }
  // Column 1 holds the value and column 0 the label. The cell must have an item: item() returns
  // null for an unset cell, so an absent tag has to be an empty text, not a missing item.
  QString Row(int R) const { return Fr->Rooms().Info().Grid()->item(R, 1)->text(); }
  // Null when there is no window, which is why callers assert the result before using it.
  TImagePropertiesWindow *PropWin() const {
    return qobject_cast<TImagePropertiesWindow *>(Fr->Rooms().Info().PropertiesWindow());
  }
};

// Records the URLs it is asked to open instead of launching anything. The list belongs to the
// test, so the backend must be taken out before that list goes out of scope.
class TFakeDesktop : public TDesktopBackend {
public:
  explicit TFakeDesktop(QList<QUrl> *Opened) : FOpened(Opened) {}
  // Reports success without calling the callback.
  bool OpenUrl(const QUrl &Url, const std::function<void()> & = {}) override {
    *FOpened << Url;
    return true;
  }

private:
  QList<QUrl> *FOpened;
};

} // namespace

// No file is loaded here: the view's fields are filled by hand, so each text follows from known
// numbers. 5123456 / 1048576 is 4.886, and the expected "4.88 MB" shows that the size is cut off,
// not rounded. 6000 x 4000 is 24,000,000 pixels, giving 24.00 MP.
TEST_F(InfoPanelTest, FileTexts) {
  Start();
  TIOParamsVals *P = Fr->Img.IO()->IOParams();
  // The bit depth is not simply samples times bits: 3 x 5 = 15 is shown as 16bit, and 4 x 8 = 32
  // with alpha as 24bit. The last row keeps the width and height but has no file type, and that
  // alone turns the attributes into N/A.
  struct TCase {
    const char *What;
    int FileType, Samples, Bits;
    bool Edited;
    const char *TypeText;
    int64_t Size;
    const char *Attributes, *Type, *SizeText, *Status;
  } const Cases[] = {
      {"24-bit JPEG", ioJPEG, 3, 8, false, "JPEG", 5123456, "6000 x 4000 (24.00 MP)   24bit", "JPEG", "4.88 MB",
       " JPEG   4.88 MB   2024-05-06 07:08:09"},
      {"5-5-5 shows 16bit", ioBMP, 3, 5, false, "BMP", 900, "6000 x 4000 (24.00 MP)   16bit", "BMP", "900 Bytes",
       " BMP   900 Bytes   2024-05-06 07:08:09"},
      {"alpha counts three samples", ioPNG, 4, 8, false, "PNG", 900, "6000 x 4000 (24.00 MP)   24bit", "PNG",
       "900 Bytes", " PNG   900 Bytes   2024-05-06 07:08:09"},
      {"an edited image has no bit depth", ioJPEG, 3, 8, true, "JPEG", 900, "6000 x 4000 (24.00 MP)", "JPEG",
       "900 Bytes", " JPEG   900 Bytes   2024-05-06 07:08:09"},
      {"no file type, no size", 0, 3, 8, false, "", 0, "N/A", "<N/A>", "N/A", " N/A   "},
  };
  // The bitmap is 8 x 8 while the labels must say 6000 x 4000, so the dimensions shown come from
  // the view's fields and not from the bitmap.
  Fr->Img.PxBitmap()->Allocate(8, 8, pxRGB24);
  for (const TCase &C : Cases) {
    // An undo step is what marks the image as edited. Clearing it first keeps one case from
    // leaking into the next.
    Fr->Rooms().Editing().ClearUndoRedo();
    if (C.Edited)
      Fr->Img.Proc()->SaveUndo(1);
    // The type is kept both in the load parameters and in the view; both are set so that they
    // agree.
    P->FILETYPE = TViewerProbe::InfoFileType(Fr->Rooms().View()) = C.FileType;
    P->SAMPLESPERPIXEL = C.Samples;
    P->BITSPERSAMPLE = C.Bits;
    TViewerProbe::InfoFile(Fr->Rooms().View()) = "/p/x.jpg";
    TViewerProbe::InfoFolder(Fr->Rooms().View()) = "/p/";
    TViewerProbe::InfoTypeText(Fr->Rooms().View()) = C.TypeText;
    TViewerProbe::InfoFileSize(Fr->Rooms().View()) = C.Size;
    TViewerProbe::InfoDateText(Fr->Rooms().View()) = "2024-05-06 07:08:09";
    TViewerProbe::InfoWidth(Fr->Rooms().View()) = 6000;
    TViewerProbe::InfoHeight(Fr->Rooms().View()) = 4000;
    Fr->Rooms().Info().UpdateFileInfoPanel();
    EXPECT_EQ(Fr->Rooms().Info().Info_Attributes()->text(), C.Attributes) << C.What;
    EXPECT_EQ(Fr->Rooms().Info().Info_Type()->text(), C.Type) << C.What;
    EXPECT_EQ(Fr->Rooms().Info().Info_Size()->text(), C.SizeText) << C.What;
    EXPECT_EQ(Fr->Rooms().View().GetImageStatusText()->text(), C.Status) << C.What;
    EXPECT_EQ(Fr->Rooms().Info().Info_FolderName()->text(), "/p/");
    EXPECT_TRUE(Fr->Rooms().Info().Info_FileName()->isEnabled());
  }
  Fr->Rooms().Editing().ClearUndoRedo();
  // No file: the labels are disabled and the caption goes.
  TViewerProbe::InfoFile(Fr->Rooms().View()).clear();
  // A caption has to be there beforehand, or the empty one expected below would prove nothing.
  Fr->Rooms().Info().SetOverlayCaption("old");
  Fr->Rooms().Info().UpdateFileInfoPanel();
  EXPECT_FALSE(Fr->Rooms().Info().Info_FileName()->isEnabled());
  EXPECT_FALSE(Fr->Rooms().Info().Info_FolderName()->isEnabled());
  EXPECT_EQ(Fr->Rooms().Info().OverlayCaption(), "");
  // Nothing changes while a load runs.
  TViewerProbe::InfoTypeText(Fr->Rooms().View()) = "TIFF";
  TViewerProbe::Loading(Fr->Rooms().View()) = true;
  Fr->Rooms().Info().UpdateFileInfoPanel();
  // Still the text of the previous update, although the type text is now "TIFF".
  EXPECT_EQ(Fr->Rooms().Info().Info_Type()->text(), "<N/A>");
  TViewerProbe::Loading(Fr->Rooms().View()) = false;
}

TEST_F(InfoPanelTest, JpegCommentReadsUtf8ElseLatin1) {
  Start();
  const QString Plain = Dir.file("plain.jpg");
  MakeImage(Plain, 16, 12);
  QFile In(Plain);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  const QByteArray Jpeg = In.readAll();
  // The first comment is valid UTF-8 and also loses its outer spaces. In the second, 0xE9 would
  // begin a multi-byte UTF-8 sequence that nothing completes, so the bytes are read as Latin-1,
  // where 0xE9 is é. The first literal is split before the "e" because the hex escape would
  // otherwise swallow it.
  struct TCase {
    QByteArray Comment;
    const char *Want;
  } const Cases[] = {{"  Gr\xc3\xbc\xc3\x9f" "e ", "Grüße"}, {"Caf\xe9\0", "Café"}};
  for (const TCase &C : Cases) {
    // The distance from the start of the table is the row index, giving c0.jpg and c1.jpg.
    const QString Name = Dir.file(QStringLiteral("c%1.jpg").arg(&C - Cases));
    // 0xFE is the code of the JPEG comment segment (COM).
    WriteBytes(Name, codecfix::Splice(Jpeg, codecfix::Segment(0xFE, C.Comment)));
    Show(Name);
    Fr->Rooms().Info().UpdateFileInfoPanel();
    EXPECT_EQ(Fr->Rooms().View().GetInfoComment(), QString::fromUtf8(C.Want));
    EXPECT_EQ(Fr->Rooms().Info().Info_Description()->toPlainText(), QString::fromUtf8(C.Want));
    EXPECT_TRUE(Fr->Rooms().Info().Info_Description()->isEnabled());
  }
  // Shown right after a JPEG with a comment, so a comment left over from the previous file would
  // be noticed here.
  const QString Png = Dir.file("p.png");
  MakeImage(Png, 16, 12);
  Show(Png);
  Fr->Rooms().Info().UpdateFileInfoPanel();
  EXPECT_EQ(Fr->Rooms().View().GetInfoComment(), "");
  EXPECT_FALSE(Fr->Rooms().Info().Info_Description()->isEnabled());
}

TEST_F(InfoPanelTest, ExifGridOfCameraJpegs) {
  Start();
  exiffix::TExifFields S;
  S.FullGps = true;
  S.LatitudeRef = "S";
  S.LongitudeRef = "W";
  S.Iso = 200;
  const QString Gps = Dir.file("gps.jpg");
  WriteBytes(Gps, exiffix::JpegWithExif(S));
  Show(Gps);
  Fr->Rooms().Info().FillExifGrid();
  EXPECT_FALSE(Fr->Rooms().Info().ExifGridStale());
  EXPECT_EQ(Row(exiftexts::erMake), "Canon");
  EXPECT_EQ(Row(exiftexts::erDateTime), "2005-06-07 08:09:10");
  EXPECT_EQ(Row(exiftexts::erExposureTime), "1/125 sec");
  EXPECT_EQ(Row(exiftexts::erIso), "ISO 200");
  EXPECT_EQ(Row(exiftexts::erFocal35), "42 mm");
  EXPECT_EQ(Row(exiftexts::erGps), "33 51' 31.23\" S    151 12' 45.67\" W");
  // isVisibleTo asks whether the button panel would show if the info panel did. Plain isVisible
  // would also depend on the info panel being on screen.
  EXPECT_TRUE(Fr->Rooms().Info().GEPanel()->isVisibleTo(Fr->Rooms().Info().ImageInfoPanel()));
  // South and west make the values negative: 33 + 51/60 + 31.23/3600 = 33.858675 becomes
  // -33.858675.
  EXPECT_NEAR(Fr->Rooms().Info().GpsLatitude(), -(33 + 51 / 60.0 + 31.23 / 3600), 1e-9);
  EXPECT_NEAR(Fr->Rooms().Info().GpsLongitude(), -(151 + 12 / 60.0 + 45.67 / 3600), 1e-9);
  EXPECT_EQ(Fr->Rooms().Info().Grid()->item(exiftexts::erGps, 0)->text(), "GPS");

  // The same parameters said to come from a PNG: the file is not read again.
  Fr->Img.IO()->IOParams()->FILETYPE = ioPNG;
  Fr->Rooms().Info().FillExifGrid();
  EXPECT_EQ(Row(exiftexts::erGps), "");
  EXPECT_EQ(Row(exiftexts::erFocal35), "");
  EXPECT_EQ(Row(exiftexts::erMake), "Canon");
  EXPECT_FALSE(Fr->Rooms().Info().GEPanel()->isVisibleTo(Fr->Rooms().Info().ImageInfoPanel()));
  EXPECT_EQ(Fr->Rooms().Info().GpsLatitude(), 0);

  // A JPEG with a latitude alone hides the map button; no EXIF empties every row.
  const QString Partial = Dir.file("partial.jpg");
  WriteBytes(Partial, exiffix::JpegWithExif(exiffix::TExifFields()));
  Show(Partial);
  Fr->Rooms().Info().FillExifGrid();
  EXPECT_EQ(Row(exiftexts::erGps), "");
  EXPECT_FALSE(Fr->Rooms().Info().GEPanel()->isVisibleTo(Fr->Rooms().Info().ImageInfoPanel()));
  const QString Plain = Dir.file("plain.png");
  MakeImage(Plain, 8, 8);
  Show(Plain);
  Fr->Rooms().Info().FillExifGrid();
  for (int R = 0; R < exiftexts::RowCount; ++R)
    EXPECT_EQ(Row(R), "") << R;

  // The summary reads the 35 mm value from the file the parameters name.
  TIOParamsVals P;
  // A second loader reads gps.jpg while the viewer still has plain.png as its file. The 42 mm can
  // therefore only be found through the parameters passed in.
  TImgIO IO;
  IO.SetAttachedPxBitmap(Fr->Img.PxBitmap());
  IO.LoadFromFile(Gps);
  const QString Summary = Fr->GetExifSummaryText(*IO.IOParams(), true);
  EXPECT_TRUE(Summary.startsWith("Date/Time: 2005-06-07 08:09:10\rExposure Time: 1/125 sec\r")) << Summary.toStdString();
  EXPECT_TRUE(Summary.contains("\r35mm Equivalent: 42 mm\r"));
  EXPECT_FALSE(Summary.contains("GPS"));
}

TEST_F(InfoPanelTest, ColourCount) {
  Start();
  TPxBitmap *B = Fr->Img.PxBitmap();
  B->Allocate(50, 30, pxRGB24);
  // Red is X and green is Y, so no two pixels share a colour: 50 x 30 = 1,500. The constant blue
  // adds none.
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 50; ++X) {
      TPxPixelBGR24 *Px = B->GetPixelRGB24Address(X, Y);
      Px->r = uint8_t(X), Px->g = uint8_t(Y), Px->b = 7;
    }
  Fr->Img.Update();
  Fr->Rooms().Info().BntNumOfColorsClick();
  EXPECT_EQ(Fr->Rooms().Info().LBL_OldColors()->text(), "1,500 colors");
  EXPECT_TRUE(Fr->Rooms().Info().BntNumOfColors()->isEnabled());
}

TEST_F(InfoPanelTest, PropertiesWindowTogglesAndRemembersItsPlace) {
  Start();
  Fr->BntTree->click(); // the windowed viewer
  ASSERT_FALSE(Fr->IsFullScreen());
  // The value held while no place has been stored. It is still there after the first opening
  // below, so opening alone stores nothing.
  EXPECT_EQ(Settings().ProWX, -18298);

  // First I: a new window, centred, holding the panel.
  Fr->Rooms().Info().Properties1Click(Win->ImageProperties1);
  TImagePropertiesWindow *W = PropWin();
  ASSERT_TRUE(W);
  EXPECT_TRUE(W->isVisible());
  EXPECT_EQ(W->windowTitle(), "Image Properties");
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->window(), W);
  EXPECT_TRUE(Fr->Rooms().Info().ImageInfoPanel()->isVisible());
  EXPECT_EQ(Settings().ProWX, -18298);

  // Ctrl+H switches to the histogram page and keeps the window; a key typed on the grid reaches
  // the window first.
  Fr->Rooms().Info().EXIF_IPTC_Page()->setCurrentIndex(0);
  KeyClick(Fr->Rooms().Info().Grid(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(Fr->Rooms().Info().EXIF_IPTC_Page()->currentIndex(), 1);
  EXPECT_TRUE(W->isVisible());
  // A second I closes it.
  KeyClick(W, Qt::Key_I, Qt::ShiftModifier);
  EXPECT_FALSE(W->isVisible());
  // Closing only hides the window; the object and its position live on until the next toggle.
  ASSERT_EQ(PropWin(), W); // kept until toggled on again

  // Toggled on again: the old window is freed, its place stored and reused.
  W->move(150, 120);
  Fr->Rooms().Info().Properties1Click(nullptr);
  TImagePropertiesWindow *W2 = PropWin();
  ASSERT_TRUE(W2);
  EXPECT_NEAR(Settings().ProWX, 150, 4); // the offscreen platform's frame may shift it
  EXPECT_NEAR(Settings().ProWY, 120, 4);
  EXPECT_EQ(W2->pos(), QPoint(Settings().ProWX, Settings().ProWY));
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->window(), W2);
  // Escape and the Close button close it.
  KeyClick(W2, Qt::Key_Escape);
  EXPECT_FALSE(W2->isVisible());
  Fr->Rooms().Info().Properties1Click(nullptr);
  // Fetched anew, since the toggle above freed the window W2 pointed to.
  W2 = PropWin();
  W2->BntOK->click();
  EXPECT_FALSE(W2->isVisible());

  // The histogram item on a closed window opens it on the histogram page.
  Fr->Rooms().Info().EXIF_IPTC_Page()->setCurrentIndex(0);
  Fr->Rooms().Info().Histogram1Click();
  ASSERT_TRUE(PropWin());
  EXPECT_TRUE(PropWin()->isVisible());
  EXPECT_EQ(Fr->Rooms().Info().EXIF_IPTC_Page()->currentIndex(), 1);
  // Freeing the window gives the panel back to the frame.
  delete PropWin();
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->parentWidget(), Fr);
  EXPECT_FALSE(Fr->Rooms().Info().ImageInfoPanel()->isVisibleTo(Fr));
}

TEST_F(InfoPanelTest, PropertiesWindowPlacementAndSizes) {
  const QRect M(0, 0, 1920, 1080);
  // The pairs sit on both sides of the limits for a 1920 x 1080 monitor. Left may run from -150 to
  // 1880 (1920 - 40) and top from -30 to 1030 (1080 - 50); one pixel further is refused.
  struct TPlace {
    int Left, Top;
    bool Fits;
  } const Places[] = {{-18298, 10, false}, {-150, -30, true}, {-151, 0, false}, {1880, 1030, true},
                      {1881, 0, false},    {0, -31, false},   {0, 1031, false}};
  for (const TPlace &P : Places)
    EXPECT_EQ(TImagePropertiesWindow::SavedPositionFits(P.Left, P.Top, M), P.Fits) << P.Left << "," << P.Top;
  // A second monitor left of the first: its saved place is discarded on the first.
  EXPECT_FALSE(TImagePropertiesWindow::SavedPositionFits(-1500, 100, M));
  EXPECT_TRUE(TImagePropertiesWindow::SavedPositionFits(-1500, 100, QRect(-1920, 0, 1920, 1080)));

  Start([](TProgramSettings &S) { S.SkinNewNo = 7; });
  // Skins 0, 5 and 42 share the height 581, while 1 and 8, 6 and 9, and 7 have their own.
  const std::pair<int, int> Skins[] = {{1, 578}, {8, 578}, {6, 577}, {9, 577}, {7, 575}, {0, 581}, {5, 581}, {42, 581}};
  TImagePropertiesWindow W(Win.get(), Fr->Rooms());
  for (auto [Skin, Height] : Skins) {
    Settings().SkinNewNo = Skin;
    // The setting is read on each call, so one window can be resized through the whole table.
    W.ApplySkinSettings();
    EXPECT_EQ(W.size(), QSize(320, Height)) << Skin;
  }
}

TEST_F(InfoPanelTest, PanelSlidesInFullScreenAndOnTheSecondMonitor) {
  Start();
  // With the preview on the second monitor, the same menu item slides the panel inside ImagePanel
  // instead of opening a window, and PropertiesWindow stays null.
  Fr->Rooms().Full().SetPreviewOnSecondMonitorShown(true);
  // A fixed size makes the positions computable: the 320 wide panel ends flush right at x = 580,
  // centred vertically.
  Fr->ImagePanel->resize(900, 700);
  // The grid must be stale beforehand to show that sliding in refills it.
  Fr->Rooms().Info().MarkExifGridStale();
  Fr->Rooms().Info().Properties1Click(nullptr);
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->parentWidget(), Fr->ImagePanel);
  EXPECT_TRUE(Fr->Rooms().Info().InfoPanelSlidIn());
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->x(), 900 - 320);
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->y(), (700 - Fr->Rooms().Info().ImageInfoPanel()->height()) / 2);
  EXPECT_FALSE(Fr->Rooms().Info().ExifGridStale());
  EXPECT_FALSE(Fr->Rooms().Info().PropertiesWindow());
  // The histogram item switches the page and leaves the panel in; I then slides it out.
  Fr->Rooms().Info().EXIF_IPTC_Page()->setCurrentIndex(0);
  Fr->Rooms().Info().Histogram1Click();
  EXPECT_EQ(Fr->Rooms().Info().EXIF_IPTC_Page()->currentIndex(), 1);
  EXPECT_TRUE(Fr->Rooms().Info().InfoPanelSlidIn());
  Fr->Rooms().Info().Properties1Click(nullptr);
  EXPECT_FALSE(Fr->Rooms().Info().InfoPanelSlidIn());
  // At x = -350 a 320 wide panel ends at -30, fully outside the left edge.
  EXPECT_EQ(Fr->Rooms().Info().ImageInfoPanel()->x(), -350);
  EXPECT_FALSE(Fr->Rooms().Info().ImageInfoPanel()->isVisibleTo(Fr->ImagePanel));
}

TEST_F(InfoPanelTest, DeferredRefresh) {
  Start([](TProgramSettings &S) { S.NormalBKColor = 0x123456; });
  // Differs from the configured colour, so the change to 0x123456 must come from the timer
  // handler.
  Fr->Img.SetBackground(0);
  Fr->Rooms().Info().FillExifGrid(); // the grid is fresh
  Fr->UpdateEXIFTableTimer->SetEnabled(true);
  // Called directly instead of waiting for a tick. The handler switches its timer off, so one
  // start gives one refresh.
  Fr->Rooms().Info().UpdateEXIFTableTimerTimer(Fr->UpdateEXIFTableTimer);
  EXPECT_FALSE(Fr->UpdateEXIFTableTimer->Enabled());
  EXPECT_TRUE(Fr->Rooms().Info().ExifGridStale()); // the panel is not in sight: the grid waits
  EXPECT_EQ(Fr->Img.Background(), TColor(0x123456));
  // While the comment editor is open the grid is refilled at once.
  const QString Jpeg = Dir.file("a.jpg");
  MakeImage(Jpeg, 8, 8);
  Show(Jpeg);
  // The callback runs while the comment editor is open, so it has to be registered before the
  // double click that opens the editor.
  twtest::TModalForms Forms(mrCancel, [&](QDialog *) {
    Fr->Rooms().Info().MarkExifGridStale();
    Fr->Rooms().Info().UpdateEXIFTableTimerTimer(Fr->UpdateEXIFTableTimer);
    EXPECT_FALSE(Fr->Rooms().Info().ExifGridStale());
  });
  Fr->Rooms().Info().Info_DescriptionDblClick();
  // Without this check the test would also pass if the editor had never opened and the callback
  // had never run.
  EXPECT_EQ(Forms.Shown.size(), 1);
}

TEST_F(InfoPanelTest, ScrollBarItemAndFileProperties) {
  Start();
  QAction *Item = Fr->Rooms().Info().ScrollBarinFullScreenMenu();
  ASSERT_TRUE(Item);
  EXPECT_EQ(Item->text(), "Show Scroll Bars in Full Screen");
  ASSERT_FALSE(Item->isChecked()); // a fresh profile
  Item->trigger();
  EXPECT_TRUE(Item->isChecked());
  // The item only records the choice while windowed; the bars appear once it is checked in full
  // screen.
  EXPECT_EQ(Fr->Img.ScrollBars(), ivsbNone); // not full screen
  Fr->Rooms().Full().ToggleFullScreen();
  ASSERT_TRUE(Fr->IsFullScreen());
  Item->trigger();
  EXPECT_FALSE(Item->isChecked());
  EXPECT_EQ(Fr->Img.ScrollBars(), ivsbNone);
  Item->trigger();
  EXPECT_EQ(Fr->Img.ScrollBars(), ivsbBoth);
  Fr->Rooms().Full().ToggleFullScreen();

  // The first half has already run by now; the skip covers only the file properties part. With a
  // session bus the request might go to a real file manager instead of the fake backend.
  if (QDBusConnection::sessionBus().isConnected())
    GTEST_SKIP() << "a session bus may hold a file manager";
  QList<QUrl> Opened;
  SetDesktopBackend(std::make_unique<TFakeDesktop>(&Opened));
  const QString File = Dir.file("a.png");
  MakeImage(File, 4, 4);
  // A path that does not exist must open nothing.
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = Dir.file("missing.png");
  Fr->Rooms().Info().FileProperties1Click();
  EXPECT_TRUE(Opened.isEmpty());
  TViewerProbe::CurrentFile(Fr->Rooms().View()) = File;
  Fr->Rooms().Info().FileProperties1Click();
  // The folder of the file is opened, not the file itself.
  EXPECT_EQ(Opened, QList<QUrl>{QUrl::fromLocalFile(Dir.path())});
  // The fake holds a pointer to the local Opened, so it must be removed before this function
  // returns.
  SetDesktopBackend(nullptr);
}

// Camera tags there and not there, in JPEG and TIFF files: the grid and the caption variables
// print nothing for an absent tag (no "F 1" from a default 0) and the text of every present one.
TEST_F(InfoPanelTest, ExifTagsThereAndNotThereInJpegAndTiff) {
  const QString Exiftool = QStandardPaths::findExecutable("exiftool");
  if (Exiftool.isEmpty())
    GTEST_SKIP() << "exiftool writes the tags";
  Start();
  struct TCase {
    const char *Name;
    // The # in a tag name makes exiftool take the raw number instead of a text. The "zero" row
    // sets real zeros, which must print "0 EV" and not be mistaken for absent tags.
    QStringList Tags;
    QStringList Texts; // exposure bias, maximum aperture, flash
  } const Cases[] = {
      {"absent", {}, {"", "", ""}},
      {"zero",
       {"-ExposureCompensation=0", "-MaxApertureValue=1", "-EXIF:Flash#=0"},
       {"0 EV", "F 1", "Flash did not fire"}},
      {"set",
       {"-ExposureCompensation=-0.7", "-MaxApertureValue=2", "-EXIF:Flash#=16"},
       {"-0.7 EV", "F 2", "Flash did not fire [off]"}},
  };
  for (const char *Type : {"jpg", "tif"})
    for (const TCase &C : Cases) {
      SCOPED_TRACE(std::string(Type) + " " + C.Name);
      const QString F = Dir.file(QStringLiteral("%1.%2").arg(QLatin1String(C.Name), QLatin1String(Type)));
      MakeImage(F, 16, 16);
      QProcess Tool;
      // Make and exposure time are written in every case, so even the "absent" files carry EXIF
      // data.
      Tool.start(Exiftool, QStringList{"-q", "-overwrite_original", "-Make=OLYMPUS", "-ExposureTime=1/125"} +
                               C.Tags + QStringList{F});
      ASSERT_TRUE(Tool.waitForFinished(20000));
      ASSERT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
      Show(F);
      Fr->Rooms().Info().FillExifGrid();
      // Proves that the tags were read; otherwise empty rows in the "absent" case would mean
      // nothing.
      ASSERT_EQ(Row(exiftexts::erMake), "OLYMPUS");
      EXPECT_EQ(QStringList(
                    {Row(exiftexts::erExposureBias), Row(exiftexts::erMaxAperture), Row(exiftexts::erFlash)}),
                C.Texts);
      // The three variables stand in the order of Texts, so the absent case must expand to "||".
      EXPECT_EQ(ExpandInfoVariables("($L)|($N)|($P)", &Fr->Img, F, F), C.Texts.join(u'|'));
      const QString Summary = Fr->GetExifSummaryText(*Fr->Img.IO()->IOParams(), true);
      // The summary keeps its Flash line even when the value is empty.
      EXPECT_TRUE(Summary.contains("\rFlash: " + C.Texts[2] + "\r")) << Summary.toStdString();
    }
}
