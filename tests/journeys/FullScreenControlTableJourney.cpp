// Full screen's control table: every command of its function bar, the buttons of its control
// panel (the viewer's tool bar), the toggles and buttons of its thumbnail panel and its keys,
// each acted on as a user does (at the edge it slides in from) and checked by what it shows.
// Dialogs open over full screen, not behind it.

#include <QApplication>
#include <QWidget>

#include "BrowserSteps.h"
#include "Journey.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using FullScreenControls = TJourney;

// The order carries meaning in the checks below: quarter 0 (red) starts left of quarter 1 (green)
// and above quarter 2 (blue), so a flip or a turn can be read from where these colours stand on
// screen.
const QColor FsQuarter[4] = {{220, 30, 30}, {30, 200, 40}, {30, 50, 220}, {230, 220, 30}};

// One full-screen session serves all the rows, so they build on each other: undo steps, the
// current picture and the file on disk pass from one row to the next. Moving, adding or dropping a
// row can break the rows after it.
TEST_F(FullScreenControls, EveryCommandShowsItsEffect) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 4);
  // The path ends in a slash, as the file name is appended to it directly and the address text is
  // compared with it whole.
  const QString Sub = Folder(QStringLiteral("photos/more"));
  MakeImage(Sub + QStringLiteral("c1.jpg"), PhotoColor(6));
  // This is the fifth picture beside the four photos, and it sorts last. The "[ 4 / 5 ]" and "[ 5
  // / 5 ]" checks rest on that, and the sub-folder is not counted in the five.
  const QString Q = Photos + QStringLiteral("q.jpg");
  MakeQuarters(Q, FsQuarter);
  PresetSettings([](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.FirstTimeInFullScreen = true;
    S.AlwaysBackToBrowser = true;
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(4); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("q.jpg"));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    // Waiting for the red quarter as well as the window makes sure that q.jpg is the picture on
    // screen before any row acts on it.
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(FsQuarter[0]); }))
        << "no full screen";

    const auto CaptionIs = [&](const QString &Place) {
      return Eventually([&] { return Caption().contains(Place); });
    };
    // A window over full screen: opened by Act, owned by the full-screen window while shown.
    const auto OpensOver = [&](const std::function<void()> &Act) {
      // Filled in while the window is up, from inside the action given to WindowOpenedBy. It stays
      // empty when no modal window appears within three seconds, as with a window that is not
      // modal.
      QString Owner;
      const QString Title = WindowOpenedBy(*this, [&] {
        Act();
        if (WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 3000))
          Owner = ModalOwnerName(*this);
      });
      // An empty owner passes, so only a modal window with another owner is reported here. The
      // row's own result depends on the title alone: no title means that nothing opened.
      EXPECT_TRUE(Owner.isEmpty() || Owner == u"FullScreenWindow") << Title.toStdString() << " opens over " << Owner.toStdString();
      return !Title.isEmpty();
    };
    // The function bar's command Caption, clicked where the bar slides in.
    const auto Bar = [&](const char *Caption) {
      // The pointer goes to the edge anew for every command, since earlier rows may have moved it
      // or let the bar slide out. The text must match the bar's wording exactly, as in "Save As
      // ...". The parameter hides the fixture's Caption() inside this lambda.
      PointAtEdge(*this, Qt::LeftEdge);
      EXPECT_TRUE(Eventually([&] { return Shown(QString::fromLatin1(Caption)); })) << "no function bar";
      Click(QString::fromLatin1(Caption));
    };
    const auto Panel = [&](const char *Key) {
      PointAtEdge(*this, Qt::BottomEdge);
      // The exit button stands for the whole panel: once it shows, the panel counts as out and the
      // wanted button is clicked.
      EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("BntImageExit")); })) << "no control panel";
      Click(QString::fromLatin1(Key));
    };
    // True while the red quarter is left of the green one; a horizontal flip makes it false. It
    // only holds for an unturned picture, because a quarter turn puts the two above each other.
    const auto Left = [&] { return ColorCentre(*this, FsQuarter[0]).x() < ColorCentre(*this, FsQuarter[1]).x(); };
    // The same for up and down: red above blue until a vertical flip.
    const auto Top = [&] { return ColorCentre(*this, FsQuarter[0]).y() < ColorCentre(*this, FsQuarter[2]).y(); };
    const auto Wide = [&] { return ShownWide(FsQuarter[0]); };
    // The view may redraw some time after a command, so the condition is polled instead of being
    // read once.
    const auto Picture = [&](const std::function<bool()> &Seen) { return Eventually(Seen); };
    // Inverts each channel: red (220, 30, 30) becomes (35, 225, 225), a colour that is not among
    // the four quarters.
    const auto Negative = [](const QColor &C) { return QColor(255 - C.red(), 255 - C.green(), 255 - C.blue()); };

    RunControlTable(*this, {
        // ---- The thumbnail panel.
        {"top edge: the strip takes the keys", [&] {
           PointAtEdge(*this, Qt::TopEdge);
           EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderNumberPanel")); }));
           return Eventually([&] {
             // Starts false on each poll, so an earlier reading can't leak into a later one. The
             // focus may sit on a child of the strip, hence the ancestor test beside the plain
             // comparison.
             bool InStrip = false;
             OnGui([&] {
               QWidget *Strip = Find(QStringLiteral("ListViewStrip"));
               QWidget *Focus = QApplication::focusWidget();
               InStrip = Strip && Focus && (Strip == Focus || Strip->isAncestorOf(Focus));
             });
             return InStrip;
           });
         }},
        {"Folder Tree (at the folder opened from the strip)", [&] {
           DoubleClickItem(QStringLiteral("ListViewStrip"), QStringLiteral("more"));
           EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Sub; }));
           PointAtEdge(*this, Qt::TopEdge);
           EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ChkFolderTree")); }));
           Click(QStringLiteral("ChkFolderTree"));
           // Kept in a variable so that the tree is switched off again and the photos are reopened
           // even when this check fails; the later rows need the photos folder with its five
           // pictures.
           const bool AtFolder = Eventually([&] { return TreeSelection(*this) == u"more"; });
           Click(QStringLiteral("ChkFolderTree"));
           Click(QStringLiteral("BntFolderPrev")); // back to the photos
           EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Photos; }));
           return AtFolder;
         }},
    });
    // The strip has the keys while its panel was out: the user clicks on the picture first.
    Click(QStringLiteral("Img"));
    // These rows have to end on q.jpg, the fifth picture: the panel's Previous Image row below
    // expects to arrive at 4 of 5, and the editing rows look for its colours.
    RunControlTable(*this, MovingKeyRows(*this));
    RunControlTable(*this, {
        // ---- Keys.
        {"Ctrl+O", [&] { return OpensOver([&] { PressKey(Qt::Key_O, Qt::ControlModifier); }); }},
        {"Ctrl+S", [&] { return OpensOver([&] { PressKey(Qt::Key_S, Qt::ControlModifier); }); }},
        {"S", [&] { return OpensOver([&] { PressKey(Qt::Key_S); }); }},
        {"F12", [&] { return OpensOver([&] { PressKey(Qt::Key_F12); }); }},
        {"E (no program yet: the list of programs)", [&] { return OpensOver([&] { PressKey(Qt::Key_E); }); }},
        {"I", [&] {
           PressKey(Qt::Key_I);
           const bool Came = Eventually([&] { return Shown(QStringLiteral("ImageInfoPanel")); });
           // The second press hides the panel again. Left open, it would let the Histogram row
           // pass without its command having done anything.
           PressKey(Qt::Key_I);
           return Came;
         }},
        // ---- The control panel (the viewer's tool bar at the bottom edge).
        {"panel: Open", [&] { return OpensOver([&] { Panel("BntOpen"); }); }},
        {"panel: Save As", [&] { return OpensOver([&] { Panel("BntSaveAs"); }); }},
        {"panel: Zoom In", [&] {
           // Read before the click, because the starting zoom is not fixed and only the direction
           // of the change is checked.
           const int Before = ZoomPercent(*this);
           Panel("BntZoomIn");
           return Eventually([&] { return ZoomPercent(*this) > Before; });
         }},
        {"panel: Zoom Out", [&] {
           const int Before = ZoomPercent(*this);
           Panel("BntZoomOut");
           return Eventually([&] { return ZoomPercent(*this) < Before; });
         }},
        {"panel: zoom box 75 + Enter", [&] {
           PointAtEdge(*this, Qt::BottomEdge);
           EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("ZoomCombo")); }));
           TypeZoom(*this, "75");
           return Eventually([&] { return ZoomPercent(*this) == 75; });
         }},
        {"panel: Previous Image", [&] { Panel("BntPlayPrev"); return CaptionIs("[ 4 / 5 ]"); }},
        {"panel: Next Image", [&] { Panel("BntPlayNext"); return CaptionIs("[ 5 / 5 ]"); }},
        {"panel: Resize/Resample", [&] { return OpensOver([&] { Panel("BntResize"); }); }},
        {"panel: Crop", [&] { return OpensOver([&] { Panel("BntCrop"); }); }},
        {"panel: Draw Board", [&] { return OpensOver([&] { Panel("BntTextBoard"); }); }},
        {"panel: Compare Images", [&] { return OpensOver([&] { Panel("BntCompareImage"); }); }},
        {"panel: Email", [&] { return OpensOver([&] { Panel("BntEmail"); }); }},
        {"panel: Print", [&] { return OpensOver([&] { Panel("BntImagePrint"); }); }},
        {"panel: Settings", [&] { return OpensOver([&] { Panel("BntSettings"); }); }},
        {"panel: Screen Capture", [&] { return OpensOver([&] { Panel("BntScreen"); }); }},
        {"panel: Download Photos", [&] { return OpensOver([&] { Panel("BntDownload"); }); }},
        {"panel: Slideshow (the panel goes)", [&] {
           // Two things are needed: the slideshow's window opened, and the control panel is gone
           // afterwards. If no window opened, the second wait is skipped.
           const bool Opened = OpensOver([&] { Panel("BntSlideShow"); });
           return Opened && Eventually([&] { return !Shown(QStringLiteral("BntImageExit")); });
         }},
        // ---- The function bar.
        {"Open", [&] { return OpensOver([&] { Bar("Open"); }); }},
        {"Save As ...", [&] { return OpensOver([&] { Bar("Save As ..."); }); }},
        {"Print", [&] { return OpensOver([&] { Bar("Print"); }); }},
        {"Slideshow", [&] { return OpensOver([&] { Bar("Slideshow"); }); }},
        {"Edit with External Program: Add/Remove Programs", [&] {
           // The menu choice belongs inside the action, since the bar's button only brings up a
           // menu and the window comes from the entry.
           return OpensOver([&] {
             Bar("Edit with External Program");
             PopupCommand({QStringLiteral("Add/Remove Programs")});
           });
         }},
        {"Horizontal", [&] { Bar("Horizontal"); return Picture([&] { return !Left(); }); }},
        {"Vertical", [&] { Bar("Vertical"); return Picture([&] { return !Top(); }); }},
        {"Undo", [&] { Bar("Undo"); return Picture([&] { return Top() && !Left(); }); }},
        {"Redo", [&] { Bar("Redo"); return Picture([&] { return !Top(); }); }},
        {"Left", [&] { Bar("Left"); return Picture([&] { return !Wide(); }); }},
        {"Right", [&] { Bar("Right"); return Picture([&] { return Wide(); }); }},
        {"Other", [&] { return OpensOver([&] { Bar("Other"); }); }},
        {"Resize / Resample", [&] { return OpensOver([&] { Bar("Resize / Resample"); }); }},
        {"Quick Resize / Resample", [&] { return OpensOver([&] { Bar("Quick Resize / Resample"); }); }},
        {"Canvas Size", [&] { return OpensOver([&] { Bar("Canvas Size"); }); }},
        {"Crop Board", [&] { return OpensOver([&] { Bar("Crop Board"); }); }},
        {"Draw Board", [&] { return OpensOver([&] { Bar("Draw Board"); }); }},
        {"Count", [&] { return OpensOver([&] { Bar("Count"); }); }},
        {"Enhance Colors", [&] { return OpensOver([&] { Bar("Enhance Colors"); }); }},
        {"Sharpen / Blur", [&] { return OpensOver([&] { Bar("Sharpen / Blur"); }); }},
        {"Frame Mask", [&] { return OpensOver([&] { Bar("Frame Mask"); }); }},
        {"Drop Shadow", [&] { return OpensOver([&] { Bar("Drop Shadow"); }); }},
        {"Red-Eye Removal (Escape closes it)", [&] {
           Bar("Red-Eye Removal");
           // Returning here matters: with no such window open, the Escape below would go to full
           // screen itself and could end it for all the rows that follow.
           if (!Eventually([&] { return Title() == u"Red-Eye Removal"; }))
             return false;
           EXPECT_EQ(ModalOwnerName(*this), QStringLiteral("FullScreenWindow"));
           PressKey(Qt::Key_Escape);
           return Eventually([&] { return Title() != u"Red-Eye Removal"; });
         }},
        {"Bump Map", [&] { return OpensOver([&] { Bar("Bump Map"); }); }},
        {"Border Effects", [&] { return OpensOver([&] { Bar("Border Effects"); }); }},
        {"Morph", [&] { return OpensOver([&] { Bar("Morph"); }); }},
        {"Obscure (Blur)", [&] { return OpensOver([&] { Bar("Obscure (Blur)"); }); }},
        {"Negative", [&] { Bar("Negative"); return Picture([&] { return ViewShows(Negative(FsQuarter[0])); }); }},
        {"Grayscale", [&] {
           Bar("Grayscale");
           // The picture is still negative from the row before, so the proof is that the inverted
           // red has gone; the exact grey is not checked.
           return Picture([&] { return !ViewShows(Negative(FsQuarter[0])); });
         }},
        {"Sepia", [&] {
           // Two steps back, one for Grayscale and one for Negative, so that Sepia starts from the
           // true colours. Otherwise the missing red would prove nothing about Sepia.
           PressKey(Qt::Key_Z, Qt::ControlModifier);
           PressKey(Qt::Key_Z, Qt::ControlModifier);
           EXPECT_TRUE(Eventually([&] { return ViewShows(FsQuarter[0]); }));
           Bar("Sepia");
           return Picture([&] { return !ViewShows(FsQuarter[0]); });
         }},
        {"Edge Detect", [&] {
           // One step is enough here, as only Sepia lies on top of the true colours.
           PressKey(Qt::Key_Z, Qt::ControlModifier);
           EXPECT_TRUE(Eventually([&] { return ViewShows(FsQuarter[0]); }));
           Bar("Edge Detect");
           return Picture([&] { return !ViewShows(FsQuarter[0]); });
         }},
        {"Histogram", [&] {
           // Takes back Edge Detect, so that the picture has its own colours again for the rows
           // below.
           PressKey(Qt::Key_Z, Qt::ControlModifier);
           Bar("Histogram");
           return Eventually([&] { return Shown(QStringLiteral("ImageInfoPanel")); });
         }},
        // The panel's rotate buttons turn the selected file on disk, after a question.
        {"panel: Rotate Left and Save", [&] {
           Panel("Bnt_90");
           // The question has to be answered before the file is turned; an empty answer text would
           // mean that none came up.
           EXPECT_FALSE(AnswerQuestion(QStringLiteral("OK")).isEmpty());
           // The size is read from the file, not from the view: a quarter turn makes 320 x 240
           // into 240 x 320.
           return Eventually([&] { return StoredSize(Q) == QSize(240, 320); });
         }},
        {"panel: Rotate Right and Save", [&] {
           Panel("Bnt90");
           EXPECT_FALSE(AnswerQuestion(QStringLiteral("OK")).isEmpty());
           // Turning the other way brings back 320 x 240, which shows that this turn too was
           // written to the file.
           return Eventually([&] { return StoredSize(Q) == QSize(320, 240); });
         }},
        {"Ctrl+I", [&] {
           // Needs the true colours at the start, and the Ctrl+Z row after it takes the inversion
           // back.
           PressKey(Qt::Key_I, Qt::ControlModifier);
           return Picture([&] { return ViewShows(Negative(FsQuarter[0])); });
         }},
        {"Ctrl+Z", [&] { PressKey(Qt::Key_Z, Qt::ControlModifier); return Picture([&] { return ViewShows(FsQuarter[0]); }); }},
        // ---- Leaving.
        {"panel: Close", [&] {
           // Must stay the last row, because it leaves full screen and every other row works
           // there. The list has to be visible again as well, so closing the whole program would
           // not pass.
           Panel("BntImageExit");
           return Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")) && Shown(QStringLiteral("ListView")); });
         }},
    });
  });
}

} // namespace
} // namespace journey
