// The viewer's control table: every button of its tool bar, in the browser and in the windowed
// viewer, and the windowed viewer's keys, each acted on as a user does and checked by what it
// shows: a window, a caption, the zoom, the picture, a file on disk. The image commands of a
// rolled-up preview are disabled as the state table says.

#include <QApplication>
#include <QFileInfo>

#include "BrowserSteps.h"
#include "Journey.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "browser/FrameShell.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using ViewerControls = TJourney;

// In the order MakeQuarters paints them: top left, top right, bottom left, bottom right. Each
// quarter has its own colour, so a mirrored or turned picture can be told from the upright one by
// where the colours lie.
const QColor ViewQuarter[4] = {{220, 30, 30}, {30, 200, 40}, {30, 50, 220}, {230, 220, 30}};

// The rows run in order against one running program, and each starts from the zoom, picture and
// window the rows before it left behind. Moving or adding a row can therefore change what later
// rows see.
TEST_F(ViewerControls, EveryToolBarButtonAndKeyShowsItsEffect) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  // Joins the four photos as the fifth picture, which is why the captions below count to 5 and
  // q.jpg is expected at "[ 5 / 5 ]".
  const QString Q = Photos + QStringLiteral("q.jpg");
  MakeQuarters(Q, ViewQuarter);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.FirstTimeInFullScreen = true;
    S.AlwaysBackToBrowser = true;
    S.ArrowKeysForScroll = false; // Up and Down zoom
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ClickItem(QStringLiteral("ListView"), PhotoName(3));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 3 / 5 ]")); }))
        << Caption().toStdString();

    const auto CaptionIs = [&](const QString &Place) {
      return Eventually([&] { return Caption().contains(Place); });
    };
    // An empty title means that no window came. WindowOpenedBy gives "(untitled)" for a window
    // without a name, so such a window still counts, and it has tried to close what came before
    // the next row runs.
    const auto Opens = [&](const std::function<void()> &Act) {
      const QString Title = WindowOpenedBy(*this, Act);
      return !Title.isEmpty();
    };
    const auto ClickOpens = [&](const char *Key) { return Opens([&] { Click(QString::fromLatin1(Key)); }); };
    const auto KeyOpens = [&](int Key, Qt::KeyboardModifiers M = Qt::NoModifier) {
      return Opens([&] { PressKey(Key, M); });
    };
    // The zoom is read before the act and must then move strictly in the asked direction: from 75,
    // a step up passes at 76 or more and fails if the box stays at 75. The size of the step is
    // left open.
    const auto ZoomMoves = [&](const std::function<void()> &Act, bool Up) {
      const int Before = ZoomPercent(*this);
      Act();
      return Eventually([&] { return Up ? ZoomPercent(*this) > Before : ZoomPercent(*this) < Before; });
    };
    // Takes no reading beforehand: only the value the box ends on counts, and it must match
    // exactly.
    const auto ZoomBecomes = [&](const std::function<void()> &Act, int Percent) {
      Act();
      return Eventually([&] { return ZoomPercent(*this) == Percent; });
    };
    const auto FullScreenAndBack = [&](const std::function<void()> &Act) {
      Act();
      // Without full screen the Escape below would go to the window underneath and could close it,
      // so the row ends here.
      if (!Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); }))
        return false;
      PressKey(Qt::Key_Escape);
      return Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); });
    };
    // The centre of the top-left quarter's colour, against the top-right's (x) or bottom-left's (y).
    const auto Left = [&] { return ColorCentre(*this, ViewQuarter[0]).x() < ColorCentre(*this, ViewQuarter[1]).x(); };
    // True while red lies above blue, as painted. Left and Top together tell the mirrorings apart:
    // H turns Left false, V turns Top false.
    const auto Top = [&] { return ColorCentre(*this, ViewQuarter[0]).y() < ColorCentre(*this, ViewQuarter[2]).y(); };
    // Follows a quarter turn: the rows expect it to become false after L and true again after R
    // turns the picture back.
    const auto Wide = [&] { return ShownWide(ViewQuarter[0]); };

    // ---- The tool bar in the browser, on a.jpg 3 of 5.
    RunControlTable(*this, {
        {"Next Image", [&] { Click("BntPlayNext"); return CaptionIs("[ 4 / 5 ]"); }},
        {"Previous Image", [&] { Click("BntPlayPrev"); return CaptionIs("[ 3 / 5 ]"); }},
        {"Zoom In", [&] { return ZoomMoves([&] { Click("BntZoomIn"); }, true); }},
        {"Zoom Out", [&] { return ZoomMoves([&] { Click("BntZoomOut"); }, false); }},
        {"zoom box 75 + Enter", [&] { return ZoomBecomes([&] { TypeZoom(*this, "75"); }, 75); }},
        {"Open", [&] { return ClickOpens("BntOpen"); }},
        {"Save As", [&] { return ClickOpens("BntSaveAs"); }},
        {"Download Photos", [&] { return ClickOpens("BntDownload"); }},
        {"Resize/Resample", [&] { return ClickOpens("BntResize"); }},
        {"Crop", [&] { return ClickOpens("BntCrop"); }},
        {"Draw Board", [&] { return ClickOpens("BntTextBoard"); }},
        {"Compare Images", [&] { return ClickOpens("BntCompareImage"); }},
        {"Slideshow", [&] { return ClickOpens("BntSlideShow"); }},
        {"Screen Capture", [&] { return ClickOpens("BntScreen"); }},
        {"Email", [&] { return ClickOpens("BntEmail"); }},
        {"Print", [&] { return ClickOpens("BntImagePrint"); }},
        {"Settings", [&] { return ClickOpens("BntSettings"); }},
        {"Full Screen", [&] { return FullScreenAndBack([&] { Click("BntFullScreen2"); }); }},
    });

    // ---- The windowed viewer, on q.jpg 5 of 5.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("q.jpg"));
    // The viewer rows depend on this place: Previous Image must lead to 4 of 5 and Next Image back
    // to q.jpg.
    ASSERT_TRUE(CaptionIs("[ 5 / 5 ]"));
    RunControlTable(*this, {
        {"Switch to Windowed View", [&] {
           // The browser's preview can show the red quarter too, so the colour alone would not
           // prove the switch. The thumbnails must be gone as well.
           Click("BntTree");
           return Eventually([&] { return !Shown(QStringLiteral("ListView")) && ViewShows(ViewQuarter[0]); });
         }},
    });
    RunControlTable(*this, {
        // The tool bar.
        {"zoom box 75 + Enter", [&] {
           // Enter is also the viewer's key for full screen, as a later row checks. Typed in the
           // zoom box it must set the zoom and nothing else.
           return ZoomBecomes([&] { TypeZoom(*this, "75"); }, 75) && !Shown(QStringLiteral("FullScreenWindow"));
         }},
        {"Zoom In", [&] { return ZoomMoves([&] { Click("BntZoomIn"); }, true); }},
        {"Zoom Out", [&] { return ZoomMoves([&] { Click("BntZoomOut"); }, false); }},
        {"Open", [&] { return ClickOpens("BntOpen"); }},
        {"Save As", [&] { return ClickOpens("BntSaveAs"); }},
        {"Full Screen", [&] { return FullScreenAndBack([&] { Click("BntFullScreen2"); }); }},
        {"Previous Image", [&] { Click("BntPlayPrev"); return CaptionIs("[ 4 / 5 ]"); }},
        {"Next Image", [&] { Click("BntPlayNext"); return CaptionIs("[ 5 / 5 ]"); }},
    });
    // The keys go to the picture: the user clicks on it first.
    Click(QStringLiteral("Img"));
    // These rows count on five pictures and finish with End, which leaves q.jpg on view for the
    // rows that look at its quarters.
    RunControlTable(*this, MovingKeyRows(*this));
    RunControlTable(*this, {
        // Keys: zoom.
        {"2", [&] { return ZoomBecomes([&] { PressKey(Qt::Key_2); }, 200); }},
        {"1", [&] { return ZoomBecomes([&] { PressKey(Qt::Key_1); }, 100); }},
        {"=", [&] { return ZoomMoves([&] { PressKey(Qt::Key_Equal); }, true); }},
        {"-", [&] { return ZoomMoves([&] { PressKey(Qt::Key_Minus); }, false); }},
        {"Up", [&] { return ZoomMoves([&] { PressKey(Qt::Key_Up); }, true); }},
        {"Down", [&] { return ZoomMoves([&] { PressKey(Qt::Key_Down); }, false); }},
        {"/", [&] { return ZoomBecomes([&] { PressKey(Qt::Key_Slash); }, 100); }},
        {"3", [&] { return ZoomBecomes([&] { PressKey(Qt::Key_3); }, 300); }},
        {"A", [&] { return ZoomBecomes([&] { PressKey(Qt::Key_A); }, 100); }},
        {"0", [&] {
           // Puts the zoom at a known high value first, so that the key's effect shows as a fall
           // from 300. The percentage it ends on is not fixed here.
           EXPECT_TRUE(ZoomBecomes([&] { PressKey(Qt::Key_3); }, 300));
           return ZoomMoves([&] { PressKey(Qt::Key_0); }, false);
         }},
        {"B", [&] {
           // The same start from 300 as for 0, since that row has just lowered the zoom.
           EXPECT_TRUE(ZoomBecomes([&] { PressKey(Qt::Key_3); }, 300));
           return ZoomMoves([&] { PressKey(Qt::Key_B); }, false);
         }},
        // Keys: the picture.
        {"H", [&] { PressKey(Qt::Key_H); return Eventually([&] { return !Left(); }); }},
        {"V", [&] { PressKey(Qt::Key_V); return Eventually([&] { return !Top(); }); }},
        {"Ctrl+Z", [&] { PressKey(Qt::Key_Z, Qt::ControlModifier); return Eventually([&] { return Top() && !Left(); }); }},
        {"Ctrl+Y", [&] { PressKey(Qt::Key_Y, Qt::ControlModifier); return Eventually([&] { return !Top(); }); }},
        {"L", [&] { PressKey(Qt::Key_L); return Eventually([&] { return !Wide(); }); }},
        {"R", [&] { PressKey(Qt::Key_R); return Eventually([&] { return Wide(); }); }},
        {"Ctrl+I", [&] {
           // The inverse of the red quarter: 255 - 220 = 35 and 255 - 30 = 225 twice. Red itself
           // must be gone too, and none of the other quarters turns red when inverted.
           PressKey(Qt::Key_I, Qt::ControlModifier);
           return Eventually([&] { return !ViewShows(ViewQuarter[0]) && ViewShows(QColor(35, 225, 225)); });
         }},
        {"Shift+R", [&] {
           // By now the picture is mirrored both ways (H, and V redone by Ctrl+Y) and inverted.
           // Red back in the top left corner shows that all of this was dropped in one go.
           PressKey(Qt::Key_R, Qt::ShiftModifier);
           return Eventually([&] { return ViewShows(ViewQuarter[0]) && Left() && Top(); });
         }},
        // Keys: windows.
        {"Ctrl+O", [&] { return KeyOpens(Qt::Key_O, Qt::ControlModifier); }},
        {"Ctrl+S", [&] { return KeyOpens(Qt::Key_S, Qt::ControlModifier); }},
        {"Ctrl+P", [&] { return KeyOpens(Qt::Key_P, Qt::ControlModifier); }},
        {"Ctrl+R", [&] { return KeyOpens(Qt::Key_R, Qt::ControlModifier); }},
        {"Ctrl+K", [&] { return KeyOpens(Qt::Key_K, Qt::ControlModifier); }},
        {"Alt+R", [&] { return KeyOpens(Qt::Key_R, Qt::AltModifier); }},
        {"Ctrl+E", [&] { return KeyOpens(Qt::Key_E, Qt::ControlModifier); }},
        {"Ctrl+L", [&] { return KeyOpens(Qt::Key_L, Qt::ControlModifier); }},
        {"Ctrl+W", [&] { return KeyOpens(Qt::Key_W, Qt::ControlModifier); }},
        {"Ctrl+Shift+T", [&] { return KeyOpens(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"D", [&] { return KeyOpens(Qt::Key_D); }},
        {"X", [&] { return KeyOpens(Qt::Key_X); }},
        {"T", [&] { return KeyOpens(Qt::Key_T); }},
        {"S", [&] { return KeyOpens(Qt::Key_S); }},
        {"C", [&] { return KeyOpens(Qt::Key_C); }},
        {"M", [&] { return KeyOpens(Qt::Key_M); }},
        {"Delete (asked; No keeps the file)", [&] {
           // An empty result from AnswerQuestion is taken as no question asked. The file is looked
           // up on disk as well, because the rows after this one still work on the picture.
           PressKey(Qt::Key_Delete);
           return !AnswerQuestion(QStringLiteral("No")).isEmpty() && QFileInfo::exists(Q);
         }},
        {"F12", [&] { return KeyOpens(Qt::Key_F12); }},
        {"F3", [&] { return KeyOpens(Qt::Key_F3); }},
        {"F4", [&] { return KeyOpens(Qt::Key_F4); }},
        {"F6", [&] { return KeyOpens(Qt::Key_F6); }},
        {"Alt+S", [&] { return KeyOpens(Qt::Key_S, Qt::AltModifier); }},
        {"Alt+C", [&] { return KeyOpens(Qt::Key_C, Qt::AltModifier); }},
        {"Alt+M", [&] { return KeyOpens(Qt::Key_M, Qt::AltModifier); }},
        {"Alt+W", [&] { return KeyOpens(Qt::Key_W, Qt::AltModifier); }},
        {"I", [&] {
           // The key toggles the panel. The second press follows even if the panel was not seen,
           // so the first result is kept in Came and both halves must hold.
           PressKey(Qt::Key_I);
           const bool Came = Eventually([&] { return Shown(QStringLiteral("ImageInfoPanel")); });
           PressKey(Qt::Key_I);
           return Came && Eventually([&] { return !Shown(QStringLiteral("ImageInfoPanel")); });
         }},
        {"F", [&] { return FullScreenAndBack([&] { PressKey(Qt::Key_F); }); }},
        {"Enter", [&] { return FullScreenAndBack([&] { PressKey(Qt::Key_Return); }); }},
        {"Ctrl+Enter", [&] {
           // Has to stay the last row: it leaves the viewer, and the rows above need it, while the
           // preview steps below need the browser.
           PressKey(Qt::Key_Return, Qt::ControlModifier);
           return Eventually([&] { return Shown(QStringLiteral("ListView")); });
         }},
    });

    // ---- The preview rolled up: the image commands are off, as the state table says.
    Click(QStringLiteral("PreviewSwitch"));
    // Waits until one command is seen to be off, so that the loop does not compare buttons from
    // before the roll-up.
    ASSERT_TRUE(Eventually([&] { return !Enabled(QStringLiteral("BntZoomIn")); }));
    // The expected state is not written here but asked of CommandEnabled with the rooms' present
    // state, so a change in the rules needs no change in this list. Names that stay enabled are
    // compared in the same way as disabled ones.
    for (const char *Name : {"BntSaveAs", "BntZoomIn", "BntZoomOut", "ZoomCombo", "BntOpen", "BntPlayNext"}) {
      bool Rule = false;
      // The rule reads the live window, so it is worked out inside OnGui and only the bool is
      // carried out.
      OnGui([&] {
        Rule = CommandEnabled(TCommandPlace::ViewerToolbar, QString::fromLatin1(Name),
                              CommandStateOf(MainWin->FrameShell()->Rooms()));
      });
      // Does not stop the loop, so one wrong button does not hide the others. The name in the
      // message tells which one it was.
      EXPECT_EQ(Enabled(QString::fromLatin1(Name)), Rule) << Name;
    }
  });
}

} // namespace
} // namespace journey
