// Lists that follow what the user and the program did: typed names select in every view of the
// list and in the tree, "~" in the address box is the home folder, new and renamed items take
// their place in the current sort, and after a delete, paste or move the focused item is the
// selected one, as the status bar counts it.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "BrowserSteps.h"
#include "Journey.h"
#include "Journey_p.h"
#include "ViewerSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace listorder {

using FileListOrder = TJourney;

// Keys that the helpers look the widgets up by. Strip is the list inside full screen, which the
// last test brings up by pointing at the top edge.
const QString List = QStringLiteral("ListView");
const QString Strip = QStringLiteral("ListViewStrip");

// The list's captions in the order it shows them.
QStringList ItemsInOrder(TJourney &J, const QString &ListKey) {
  // Items is filled by reference from the GUI step and returned straight after it, so this relies
  // on OnGui finishing the lambda before it returns. When no list is found the result stays empty,
  // and a polling caller simply tries again.
  QStringList Items;
  J.OnGui([&Items, ListKey] {
    if (QAbstractItemView *V = detail::ListOf(ListKey))
      for (int Row = 0; Row < V->model()->rowCount(); ++Row)
        Items << detail::CaptionOf(V->model()->index(Row, 0));
  });
  return Items;
}

// A pause long enough for the next typed letter to start a new name.
void PauseTyping(TJourney &J) {
  int Interval = 0;
  // The item views use this interval to decide whether a letter extends the typed name or starts a
  // new one. The extra 300 makes sure it has run out: an interval of 400 gives a pause of 700.
  J.OnGui([&Interval] { Interval = QApplication::keyboardInputInterval(); });
  TJourney::Pause(Interval + 300);
}

// The focused item is the only selected one.
bool FocusIsSelection(TJourney &J, const QString &ListKey, const QString &Caption) {
  // Comparing with a one-element list rejects extra selected items as well as a missing selection.
  // An empty Caption therefore fails too when nothing is selected.
  return J.CurrentItem(ListKey) == Caption && J.SelectedItems(ListKey) == QStringList{Caption};
}

// Typed letters select by name in the list or tree shown as Key: two quick letters add up, a
// pause starts again, case does not matter. Names: garden, gull, umbra, Quay (plus extensions).
void TypeAheadSelects(TJourney &J, const QString &Key, const QString &Ext, const std::function<QString()> &Selected) {
  // "gu" tells the two outcomes apart: added up, the letters pass garden and reach gull, while a
  // "u" taken on its own would land on umbra.
  J.TypeText(QStringLiteral("gu"));
  EXPECT_TRUE(J.Eventually([&] { return Selected() == QStringLiteral("gull") + Ext; }, 5000))
      << Key.toStdString() << ": \"gu\" selects " << Selected().toStdString();
  // Without this wait the next letter would make "guu", which matches none of the names.
  PauseTyping(J);
  J.TypeText(QStringLiteral("u"));
  EXPECT_TRUE(J.Eventually([&] { return Selected() == QStringLiteral("umbra") + Ext; }, 5000))
      << Key.toStdString() << ": \"u\" after a pause selects " << Selected().toStdString();
  PauseTyping(J);
  // The lower-case letter has to find the capitalised Quay, which is the check that case does not
  // matter.
  J.TypeText(QStringLiteral("q"));
  EXPECT_TRUE(J.Eventually([&] { return Selected() == QStringLiteral("Quay") + Ext; }, 5000))
      << Key.toStdString() << ": \"q\" selects " << Selected().toStdString();
}

// The pictures and the tree folders share the same four stems, so one typing check serves both. It
// differs just in the extension it expects and in how the selection is read.
TEST_F(FileListOrder, TypedNamesSelectInEveryViewAndInTheTree) {
  const QString Names = Folder(QStringLiteral("names"));
  const QStringList Stems{QStringLiteral("garden"), QStringLiteral("gull"), QStringLiteral("umbra"),
                          QStringLiteral("Quay")};
  // The paths are joined without a separator, so this relies on Folder returning a path that ends
  // in a slash.
  for (int I = 0; I < Stems.size(); ++I)
    MakeImage(Names + Stems[I] + QStringLiteral(".png"), PhotoColor(I + 1));
  const QString Tree = Folder(QStringLiteral("tree"));
  for (const QString &Stem : Stems)
    ASSERT_TRUE(QDir().mkpath(Tree + Stem));
  Run({Names}, [&] {
    ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).size() == 4; }));
    // Several selected names come back joined, such as "garden.png|gull.png". That equals no
    // expected name, so the check fails and the message shows what was selected.
    const auto ListSelection = [&] {
      const QStringList S = SelectedItems(List);
      return S.size() == 1 && CurrentItem(List) == S[0] ? S[0] : S.join(u'|');
    };
    struct TRow {
      const char *Name;
      const char *Button; // the view button
    };
    // The three buttons switch the view of one and the same list, so List stays the key
    // throughout.
    for (const TRow &Row : {TRow{"thumbnails", "TumbnailsButton"}, TRow{"small icons", "IconListButton"},
                            TRow{"details", "DetailsButton"}}) {
      SCOPED_TRACE(Row.Name);
      Click(QString::fromLatin1(Row.Button));
      // Starting from garden.png gives the list the keyboard and a known selection, so "gu" has to
      // move it rather than find gull already selected from the round before.
      ClickItem(List, QStringLiteral("garden.png"));
      ASSERT_TRUE(Eventually([&] { return ListSelection() == u"garden.png"; }));
      TypeAheadSelects(*this, QString::fromLatin1(Row.Name), QStringLiteral(".png"), ListSelection);
      // The last letter typed was "q". The pause keeps it from running into the "gu" of the next
      // view.
      PauseTyping(*this);
    }

    {
      SCOPED_TRACE("folder tree");
      ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("tree")); }));
      ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("tree")));
      // The child folders can be clicked once their parent is open, hence the wait for garden
      // before the click that puts the tree's selection on it.
      OpenTreeNode(*this, QStringLiteral("tree"));
      ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("garden")); }));
      ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("garden")));
      // Folders have no extension, so the expected names are the bare stems.
      TypeAheadSelects(*this, QStringLiteral("tree"), QString(), [&] { return TreeSelection(*this); });
    }
  });
}

// "~" and "~/x" typed into the address box open the home folder and x inside it.
TEST_F(FileListOrder, TildeInTheAddressBoxIsHome) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    struct TRow {
      QString Typed, Opens;
    };
    // The order matters. The program starts in photos, so "~" has to leave that folder before
    // "~/photos" can prove anything by coming back to it.
    for (const TRow &Row : {TRow{QStringLiteral("~"), Home + u'/'}, TRow{QStringLiteral("~/photos"), Photos}}) {
      SCOPED_TRACE(Row.Typed.toStdString());
      TypeIntoAddressBox(*this, Row.Typed);
      const bool Opened = Eventually([&] { return Text(QStringLiteral("HistroyList")) == Row.Opens; }, 10000);
      EXPECT_TRUE(Opened) << Text(QStringLiteral("HistroyList")).toStdString();
      // A path that was refused may have left a message box open, which would block the next row.
      // It is closed here and its text goes into the failure report.
      if (!Opened && WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 1000))
        ADD_FAILURE() << AnswerQuestion(QStringLiteral("OK")).toStdString();
    }
    // The second row ended in photos, so the panel counts the two pictures made at the start.
    EXPECT_TRUE(Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("2 Files")))
        << Text(QStringLiteral("FileNumberPanel")).toStdString();
    // A missing folder under home is named as typed.
    TypeIntoAddressBox(*this, QStringLiteral("~/not here"));
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")), QStringLiteral("Folder \"~/not here\" does not exist."));
  });
}

// The program's own new and renamed items take the place the current sort gives them: a new
// folder before the files, a pasted file, a picture saved from the preview and a renamed file
// between their neighbours by name.
TEST_F(FileListOrder, NewAndRenamedItemsTakeTheirPlaceInTheSort) {
  // The odd numbers leave gaps, so b2 and b4 have to land between existing files rather than at an
  // end of the list.
  const QString Photos = Folder(QStringLiteral("photos"));
  for (const char *Name : {"b1.jpg", "b3.jpg", "b5.jpg", "b7.jpg"})
    MakeImage(Photos + QLatin1String(Name), PhotoColor(1));
  const QString Other = Folder(QStringLiteral("other"));
  MakeImage(Other + QStringLiteral("b2.jpg"), PhotoColor(2));
  MakeImage(Other + QStringLiteral("b6.jpg"), PhotoColor(3));
  // The whole list as one string, so a single comparison covers both the order and any missing or
  // extra item.
  const auto Order = [&] { return ItemsInOrder(*this, List).join(u' '); };
  // Copies Name of the other folder through the file menu and pastes it into photos.
  const auto CopyOver = [&](const QString &Name) {
    TypeIntoAddressBox(*this, Other);
    // The address and the list are waited for separately, since the new path alone does not show
    // that the item to click is there yet.
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Other; }));
    ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(Name); }));
    ClickItem(List, Name, Qt::RightButton);
    PopupCommand({QStringLiteral("Copy")});
    TypeIntoAddressBox(*this, Photos);
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Photos; }));
    // The other folder has no b1.jpg, so its appearance shows that the list now holds photos.
    ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(QStringLiteral("b1.jpg")); }));
    ClickItem(List, QStringLiteral("b1.jpg"), Qt::RightButton);
    PopupCommand({QStringLiteral("Paste")});
    // This proves the copy on disk. Its place in the list is checked by the caller.
    ASSERT_TRUE(Eventually([&] { return QFile::exists(Photos + Name); }));
  };
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return Order() == u"b1.jpg b3.jpg b5.jpg b7.jpg"; })) << Order().toStdString();

    Click(QStringLiteral("NewFolderButton"));
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    // By name alone "m folder" would sort after the b files, so finding it first shows that
    // folders go before files.
    TypeText(QStringLiteral("m folder"));
    AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Eventually([&] { return Order() == u"m folder b1.jpg b3.jpg b5.jpg b7.jpg"; }, 10000))
        << "new folder: " << Order().toStdString();

    CopyOver(QStringLiteral("b2.jpg"));
    EXPECT_TRUE(Eventually([&] { return Order() == u"m folder b1.jpg b2.jpg b3.jpg b5.jpg b7.jpg"; }, 10000))
        << "paste: " << Order().toStdString();

    // The click picks the picture that Ctrl+S then saves under a new name. b4.jpg belongs right
    // after its source and before b5.jpg.
    ClickItem(List, QStringLiteral("b3.jpg"));
    PressKey(Qt::Key_S, Qt::ControlModifier);
    SaveAsTyped(*this, QStringLiteral("b4.jpg"));
    EXPECT_TRUE(Eventually([&] {
      return Order() == u"m folder b1.jpg b2.jpg b3.jpg b4.jpg b5.jpg b7.jpg";
    }, 10000)) << "saved from the preview: " << Order().toStdString();

    ClickItem(List, QStringLiteral("b7.jpg"));
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("newNameEdit")); })) << "no rename dialog";
    // The name is typed without its extension, yet the item is expected as b0.jpg. It has to
    // travel from the last place to the first one after the folder.
    TypeText(QStringLiteral("b0"));
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(Eventually([&] {
      return Order() == u"m folder b0.jpg b1.jpg b2.jpg b3.jpg b4.jpg b5.jpg";
    }, 10000)) << "renamed: " << Order().toStdString();
    // The order has settled by now, so one reading is enough to show that focus and selection
    // followed the item to its new place.
    EXPECT_TRUE(FocusIsSelection(*this, List, QStringLiteral("b0.jpg")));

  });
}

// After a delete (in the browser and in full screen), a paste and a move, the focused item is the
// selected one and the status bar counts it.
TEST_F(FileListOrder, TheFocusedItemIsSelectedAfterDeletePasteAndMove) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 6);
  const QString Away = Folder(QStringLiteral("away"));
  const QString Other = Folder(QStringLiteral("other"));
  // The six photos use colours 1 to 6, so the seventh keeps this picture distinct from them.
  MakeImage(Other + QStringLiteral("c1.jpg"), PhotoColor(7));
  PresetSettings([](TProgramSettings &S) { S.FirstTimeInFullScreen = true; });
  const auto SelectedCount = [&](const QString &Count) {
    return Eventually([&] { return Text(QStringLiteral("SelectedNumberPanel")) == Count + QStringLiteral(" Selected"); }, 5000);
  };
  const auto Focused = [&](const QString &ListKey) {
    QString F;
    // Waits until there is both a focused item and a selection. The outcome of the wait is not
    // checked here: after a timeout F may be empty, and the caller's FocusIsSelection check
    // reports it.
    Eventually([&] { return !(F = CurrentItem(ListKey)).isEmpty() && !SelectedItems(ListKey).isEmpty(); }, 5000);
    return F;
  };
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(6); }));
    {
      SCOPED_TRACE("delete in the browser");
      ClickItem(List, PhotoName(2));
      PressKey(Qt::Key_Delete);
      AnswerQuestion(QStringLiteral("Yes"));
      ASSERT_TRUE(Eventually([&] { return !QFile::exists(Photos + PhotoName(2)); }));
      // Which neighbour takes over is left open here. The test asks that whichever item has the
      // focus is also the selected one.
      const QString Now = Focused(List);
      EXPECT_TRUE(FocusIsSelection(*this, List, Now)) << Now.toStdString() << " / "
                                                       << SelectedItems(List).join(u'|').toStdString();
      EXPECT_TRUE(SelectedCount(QStringLiteral("1"))) << Text(QStringLiteral("SelectedNumberPanel")).toStdString();
    }
    {
      SCOPED_TRACE("delete in full screen");
      ClickItem(List, PhotoName(3));
      MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
      // The colour shows that full screen displays photo 3, so the Delete that follows hits the
      // intended file.
      ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(3)); }));
      PressKey(Qt::Key_Delete);
      AnswerQuestion(QStringLiteral("Yes"));
      ASSERT_TRUE(Eventually([&] { return !QFile::exists(Photos + PhotoName(3)); }));
      // With 2 and 3 gone, photo 4 is next. The view, the strip and later the browser list all
      // have to agree on it.
      EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(4)); }));
      PointAtEdge(*this, Qt::TopEdge);
      ASSERT_TRUE(Eventually([&] { return Shown(Strip); })) << "no strip";
      EXPECT_TRUE(Eventually([&] { return FocusIsSelection(*this, Strip, PhotoName(4)); }, 5000))
          << CurrentItem(Strip).toStdString() << " / " << SelectedItems(Strip).join(u'|').toStdString();
      EXPECT_TRUE(SelectedCount(QStringLiteral("1"))) << Text(QStringLiteral("SelectedNumberPanel")).toStdString();
      PressKey(Qt::Key_Escape);
      // The browser's list is read once full screen has closed, to show that the item reached
      // there carries over.
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")) && Shown(List); }));
      EXPECT_TRUE(Eventually([&] { return FocusIsSelection(*this, List, PhotoName(4)); }, 5000))
          << CurrentItem(List).toStdString() << " / " << SelectedItems(List).join(u'|').toStdString();
    }
    {
      SCOPED_TRACE("paste");
      TypeIntoAddressBox(*this, Other);
      ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List) == QStringList{QStringLiteral("c1.jpg")}; }));
      ClickItem(List, QStringLiteral("c1.jpg"), Qt::RightButton);
      PopupCommand({QStringLiteral("Cut")});
      TypeIntoAddressBox(*this, Photos);
      // Photos 1, 4, 5 and 6 are left at this point, so 6 is a valid sign that the folder is
      // listed and 5 can be clicked for the menu.
      ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(PhotoName(6)); }));
      ClickItem(List, PhotoName(5), Qt::RightButton);
      PopupCommand({QStringLiteral("Paste")});
      ASSERT_TRUE(Eventually([&] { return QFile::exists(Photos + QStringLiteral("c1.jpg")); }));
      ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(QStringLiteral("c1.jpg")); }));
      const QString Now = Focused(List);
      EXPECT_TRUE(FocusIsSelection(*this, List, Now)) << Now.toStdString() << " / "
                                                       << SelectedItems(List).join(u'|').toStdString();
      // The expected count comes from the list itself, so the panel is still compared with the
      // real selection if the check above has failed.
      EXPECT_TRUE(SelectedCount(QString::number(SelectedItems(List).size())))
          << Text(QStringLiteral("SelectedNumberPanel")).toStdString();
    }
    {
      SCOPED_TRACE("move");
      ClickItem(List, PhotoName(5));
      PressKey(Qt::Key_M);
      // The path must go into the dialog. Typed too early, its letters would reach the list
      // instead.
      ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
      TypeText(Away);
      PressKey(Qt::Key_Return);
      ASSERT_TRUE(Eventually([&] { return QFile::exists(Away + PhotoName(5)); }));
      // The file can arrive in the target before the list drops it, so the focus is read after the
      // item has gone from the list.
      ASSERT_TRUE(Eventually([&] { return !ItemsInOrder(*this, List).contains(PhotoName(5)); }));
      const QString Now = Focused(List);
      EXPECT_TRUE(FocusIsSelection(*this, List, Now)) << Now.toStdString() << " / "
                                                       << SelectedItems(List).join(u'|').toStdString();
      EXPECT_TRUE(SelectedCount(QStringLiteral("1"))) << Text(QStringLiteral("SelectedNumberPanel")).toStdString();
    }
  });
}

} // namespace listorder
} // namespace journey
