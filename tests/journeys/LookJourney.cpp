// What a user sees whole: the full-screen name line and background over an animated GIF, and
// windows whose texts and glyphs fit their controls.

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "BrowserSteps.h"
#include "GifFrames.h"
#include "Journey.h"
#include "Journey_p.h"
#include "WindowSteps.h"
#include "controls/FileListModel.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using Look = TJourney;

const QColor FullBack(0, 0, 64), NormalBack(0, 64, 0), NameColor(255, 0, 255);

// The colour of the widget's pixel at its bottom right corner, away from picture and caption.
QColor CornerColor(TJourney &J, const QString &Key) {
  const QImage I = J.Grab(Key);
  return I.isNull() ? QColor() : I.pixelColor(I.width() - 3, I.height() - 3);
}

// What of the button's or combo box's text the style leaves no room for: empty when it shows
// whole, else the text with the room it got and the room it needs.
QString CutText(const QWidget *W) {
  QString Text;
  QRect Room;
  if (const auto *B = qobject_cast<const QPushButton *>(W)) {
    QStyleOptionButton O;
    O.initFrom(B);
    O.text = Text = B->text();
    Room = B->style()->subElementRect(QStyle::SE_PushButtonContents, &O, B);
  } else if (const auto *C = qobject_cast<const QComboBox *>(W)) {
    QStyleOptionComboBox O;
    O.initFrom(C);
    O.editable = C->isEditable();
    O.currentText = Text = C->currentText();
    Room = C->style()->subControlRect(QStyle::CC_ComboBox, &O, QStyle::SC_ComboBoxEditField, C);
  } else {
    return QStringLiteral("not a button or combo box");
  }
  const QFontMetrics M = W->fontMetrics();
  const QRect Ink = M.boundingRect(Text);
  if (Room.width() >= M.horizontalAdvance(Text) && Room.height() >= M.height() - 2 && Ink.width() <= Room.width())
    return QString();
  return QStringLiteral("\"%1\" in %2 x %3 for %4 x %5")
      .arg(Text)
      .arg(Room.width())
      .arg(Room.height())
      .arg(M.horizontalAdvance(Text))
      .arg(M.height());
}

// The cut of the shown widget Key, read on the program's thread.
QString CutTextOf(TJourney &J, const QString &Key) {
  QString Why = QStringLiteral("not shown");
  J.OnGui([&] {
    if (const QWidget *W = TJourney::Find(Key))
      Why = CutText(W);
  });
  return Why;
}

// What of the report view's cell of Caption in Column is cut: empty when it shows whole.
QString CellCut(TJourney &J, const QString &Caption, int Column) {
  QString Why = QStringLiteral("not shown");
  J.OnGui([&] {
    QAbstractItemView *V = detail::ListOf(QStringLiteral("ListView"));
    const QModelIndex Row = V ? detail::ItemOf(V, Caption) : QModelIndex();
    if (!Row.isValid() || !V->isVisible())
      return;
    const QModelIndex Cell = Row.siblingAtColumn(Column);
    const QString Text = Cell.data().toString();
    const int Room =
        V->visualRect(Cell).width() - 2 * (V->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, V) + 1);
    const int Need = V->fontMetrics().horizontalAdvance(Text);
    Why = Room >= Need ? QString() : QStringLiteral("\"%1\" in %2 for %3").arg(Text).arg(Room).arg(Need);
  });
  return Why;
}

// An animated GIF in full screen sits on the same background as other pictures and shows the
// name line; entered from the browser with the GIF selected, and reached by paging.
TEST_F(Look, AGifHasTheBackgroundOfOtherPicturesAndFullScreensNameLine) {
  const QString Photos = Folder(QStringLiteral("photos"));
  MakeImage(Photos + QStringLiteral("a.jpg"), PhotoColor(1));
  ASSERT_TRUE(WriteSolidGifFile(Photos + QStringLiteral("b.gif"), {.Width = 160, .Height = 120, .Delay = 5}));
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.FullBKColor = TColor(0x400000);
    S.NormalBKColor = TColor(0x004000);
    S.DisplayFilenameInFull = true;
    S.FilenameInFullColor = TColor(0xFF00FF);
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 2; }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("b.gif"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("GifPic")); })) << "the GIF does not play";
    // In the preview the GIF sits on the background of the other pictures too.
    EXPECT_TRUE(Eventually([&] { return Near(CornerColor(*this, QStringLiteral("GifPic")), NormalBack, 8); }))
        << "the GIF sits on " << CornerColor(*this, QStringLiteral("GifPic")).name().toStdString();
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

// The rightmost column of the name line's colour in the top rows of the view (-1 for none).
int NameLineEnd(TJourney &J) {
  const QImage I = J.Grab(QStringLiteral("Img"));
  int End = -1;
  for (int Y = 0; Y < std::min(I.height(), 20); ++Y)
    for (int X = 0; X < I.width(); ++X)
      if (TJourney::Near(I.pixelColor(X, Y), NameColor, 60))
        End = std::max(End, X);
  return End;
}

// A damaged JPEG in full screen: the name line says what the windowed viewer's status line says,
// so it runs on well past the line of a sound picture of the same size.
TEST_F(Look, ADamagedJpegSaysSoOnFullScreensNameLine) {
  const QString Photos = Folder(QStringLiteral("photos"));
  MakeImage(Photos + QStringLiteral("a.jpg"), PhotoColor(1), 640, 480);
  MakeImage(Photos + QStringLiteral("b.jpg"), PhotoColor(2), 640, 480);
  {
    QFile Cut(Photos + QStringLiteral("b.jpg"));
    ASSERT_TRUE(Cut.resize(Cut.size() * 6 / 10));
  }
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.DisplayFilenameInFull = true;
    S.FilenameInFullTop = true;
    S.FilenameInFullColor = TColor(0xFF00FF);
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 2; }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("b.jpg"));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("a.jpg"));
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
    MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); })) << "no full screen";
    ASSERT_TRUE(Eventually([&] { return NameLineEnd(*this) > 0; })) << "no name line";
    const int Sound = NameLineEnd(*this);
    PressKey(Qt::Key_PageDown);
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)); })) << "Page Down did not show b.jpg";
    EXPECT_TRUE(Eventually([&] { return NameLineEnd(*this) > Sound + 200; }))
        << "the damaged picture's name line ends at " << NameLineEnd(*this) << ", a sound one's at " << Sound;
    Shot(QStringLiteral("damaged jpeg in full screen"));
  });
}

// The browser's sort box with a custom order, the favourites' name box, the image properties'
// print size and the rename page's "?" button: each text and glyph shows whole.
TEST_F(Look, TextsShowWhole) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  {
    QFile Order(Photos + QStringLiteral("twsort.ini"));
    ASSERT_TRUE(Order.open(QIODevice::WriteOnly));
    Order.write((PhotoName(2) + QStringLiteral("\r\n") + PhotoName(1) + QStringLiteral("\r\n")).toUtf8());
  }
  // A picture of 144 MB (its tail unused).
  const QString Big = Folder(QStringLiteral("big"));
  MakeImage(Big + QStringLiteral("big.jpg"), PhotoColor(3));
  ASSERT_TRUE(QFile::resize(Big + QStringLiteral("big.jpg"), 144000000));
  // A narrow folder tree leaves the tool row room for the sort box on the small screen.
  PresetSettings([](TProgramSettings &S) { S.LeftPanelW = 150; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); })) << "the thumbnails are not drawn";

    // The sort box, and the button beside it that deletes the custom order.
    ChooseInCombo(QStringLiteral("SortByList"), QStringLiteral("Custom Sort"));
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("SortByList")) == QStringLiteral("Custom Sort"); }))
        << Text(QStringLiteral("SortByList")).toStdString();
    EXPECT_EQ(CutTextOf(*this, QStringLiteral("SortByList")), QString());
    bool Apart = false;
    OnGui([&] {
      const QWidget *Sort = Find(QStringLiteral("SortByList")), *Delete = Find(QStringLiteral("BntDeleteCS"));
      Apart = Sort && Delete && !Sort->geometry().intersects(Delete->geometry());
    });
    EXPECT_TRUE(Apart) << "the delete button lies over the sort box";

    // The favourites' name box is wide enough for its title beside the window's buttons.
    MenuCommand({QStringLiteral("Favorites"), QStringLiteral("Add Folder to Favorites")});
    ASSERT_TRUE(Eventually([] {
      const QWidget *D = QApplication::activeModalWidget();
      return D && D->windowTitle() == QStringLiteral("Add Folder to Favorites");
    })) << "no name box";
    int Width = 0, Need = 0;
    OnGui([&] {
      const QWidget *D = QApplication::activeModalWidget();
      QFont Bold = QApplication::font();
      Bold.setBold(true);
      Width = D->width();
      Need = QFontMetrics(Bold).horizontalAdvance(D->windowTitle()) + 3 * 20;
    });
    EXPECT_GE(Width, Need) << "the title is cut";
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(Eventually([] { return !QApplication::activeModalWidget(); }));

    // Image Properties: the print size, "DPI:" at its end, stays clear of the DPI button.
    MenuCommand({QStringLiteral("View"), QStringLiteral("Image Properties (EXIF ...)")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("BntSetDPI")); })) << "no image properties";
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("Info_PrintSize")).contains(QStringLiteral("DPI:")); }));
    QString Overlap = QStringLiteral("not shown");
    OnGui([&] {
      const auto *Label = qobject_cast<const QLabel *>(Find(QStringLiteral("Info_PrintSize")));
      const QWidget *Button = Find(QStringLiteral("BntSetDPI"));
      if (!Label || !Button)
        return;
      const QRect Text = Label->fontMetrics().boundingRect(QRect(0, 0, Label->contentsRect().width(), 0),
                                                           Qt::TextWordWrap, Label->text());
      const int TextRight = Label->mapTo(Label->window(), QPoint(Text.right(), 0)).x();
      const int ButtonLeft = Button->mapTo(Button->window(), QPoint(0, 0)).x();
      Overlap = TextRight + 3 <= ButtonLeft && Text.width() <= Label->contentsRect().width()
                    ? QString()
                    : QStringLiteral("text to %1, button from %2").arg(TextRight).arg(ButtonLeft);
    });
    EXPECT_EQ(Overlap, QString());
    Shot(QStringLiteral("image properties"));
    Click(QStringLiteral("Close"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("BntSetDPI")); }));

    // The rename page: "?" beside the start number.
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_F4);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("StartFromNO")); })) << "no rename page";
    EXPECT_EQ(CutTextOf(*this, QStringLiteral("BntRename")), QString());
    Shot(QStringLiteral("rename page"));
    Click(QStringLiteral("BntClose"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("StartFromNO")); }));

    // The Details view shows a big file's size whole ("140,625KB").
    TypeIntoAddressBox(*this, Big);
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Big; }));
    Click(QStringLiteral("DetailsButton"));
    ASSERT_TRUE(Eventually([&] { return CellCut(*this, QStringLiteral("big.jpg"), TFileListModel::colSize) != u"not shown"; }));
    EXPECT_TRUE(Eventually([&] { return CellCut(*this, QStringLiteral("big.jpg"), TFileListModel::colSize).isEmpty(); }, 5000))
        << CellCut(*this, QStringLiteral("big.jpg"), TFileListModel::colSize).toStdString();
  });
}

} // namespace
} // namespace journey
