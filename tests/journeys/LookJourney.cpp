// What a user sees whole: the full-screen name line and background over an animated GIF, and
// windows whose texts and glyphs fit their controls.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include "BrowserSteps.h"
#include "GifFrames.h"
#include "Journey.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using Look = TJourney;

const QColor FullBack(0, 0, 64), NameColor(255, 0, 255);

// The colour of the widget's pixel at its bottom right corner, away from picture and caption.
QColor CornerColor(TJourney &J, const QString &Key) {
  const QImage I = J.Grab(Key);
  return I.isNull() ? QColor() : I.pixelColor(I.width() - 3, I.height() - 3);
}

// An animated GIF in full screen sits on the same background as other pictures and shows the
// name line; entered from the browser with the GIF selected, and reached by paging.
TEST_F(Look, FullScreenGifHasTheNameLineAndTheBackground) {
  const QString Photos = Folder(QStringLiteral("photos"));
  MakeImage(Photos + QStringLiteral("a.jpg"), PhotoColor(1));
  ASSERT_TRUE(WriteSolidGifFile(Photos + QStringLiteral("b.gif"), {.Width = 160, .Height = 120, .Delay = 5}));
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.FullBKColor = TColor(0x400000);
    S.DisplayFilenameInFull = true;
    S.FilenameInFullColor = TColor(0xFF00FF);
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 2; }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("b.gif"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("GifPic")); })) << "the GIF does not play";
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    EXPECT_TRUE(Eventually([&] { return Near(CornerColor(*this, QStringLiteral("GifPic")), FullBack, 8); }))
        << "the GIF sits on " << CornerColor(*this, QStringLiteral("GifPic")).name().toStdString();
    EXPECT_TRUE(Eventually([&] { return ColorShare(Grab(QStringLiteral("GifPic")), NameColor, 60) > 0; }))
        << "no name line over the GIF";
    Shot(QStringLiteral("gif in full screen"));

    PressKey(Qt::Key_PageUp);
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "Page Up did not show a.jpg";
    EXPECT_TRUE(Near(CornerColor(*this, QStringLiteral("Img")), FullBack, 8));
    PressKey(Qt::Key_PageDown);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("GifPic")); }));
    EXPECT_TRUE(Eventually([&] { return Near(CornerColor(*this, QStringLiteral("GifPic")), FullBack, 8); }));
    EXPECT_TRUE(Eventually([&] { return ColorShare(Grab(QStringLiteral("GifPic")), NameColor, 60) > 0; }));
  });
}

} // namespace
} // namespace journey
