// Keys whose meaning depends on where the focus is: copy and paste in the folder tree act on
// files, never on the shown picture; Enter in the list opens the item it is on (a folder as a
// folder, nothing when nothing is selected).

#include <functional>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "BrowserSteps.h"
#include "Journey.h"
#include "TestUtils.h"
#include "Journey_p.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace treekeys {

using TreeKeys = TJourney;

const QString List = QStringLiteral("ListView");

// One case of the table: Act makes the keystrokes, then Holds is polled until it is true or the
// wait runs out, so Holds must only look at state and be safe to call again and again.
struct TKeyRow {
  const char *Name;
  std::function<void()> Act;
  std::function<bool()> Holds;
};

TEST_F(TreeKeys, CopyPasteInTheTreeAndEnterInTheList) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("sub")));
  MakeImage(Photos + QStringLiteral("sub/inner.jpg"), PhotoColor(5));
  const QString Other = Folder(QStringLiteral("other"));
  MakeImage(Other + QStringLiteral("o.jpg"), PhotoColor(6));
  // Taken before the program starts, so the first row can tell by comparing bytes that the paste
  // did not write to the photo's file.
  const QByteArray FirstPhoto = twtest::ReadFile(Photos + PhotoName(1));
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });

  const auto FullScreen = [&] { return Shown(QStringLiteral("FullScreenWindow")); };
  const auto OpenPhotos = [&] {
    TypeIntoAddressBox(*this, Photos);
    EXPECT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
  };
  // The modal widget is looked up on the GUI thread, and Open is read only after OnGui has run the
  // lookup.
  const auto NoQuestionShown = [&] {
    bool Open = false;
    OnGui([&Open] { Open = QApplication::activeModalWidget() != nullptr; });
    return !Open;
  };

  // The rows share one running program and go in order, each starting from the folder, view and
  // clipboard the one before left. The lambdas are built here but act only inside Run.
  const std::vector<TKeyRow> Rows = {
      {"Ctrl+V in the tree with a picture on the clipboard leaves the shown picture alone",
       [&] {
         CopyPictureElsewhere(*this);
         ClickItem(List, PhotoName(1));
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
         EXPECT_TRUE(ClickTreeNode(*this, QStringLiteral("photos")));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         // Leaving photo 1 is the probe: the row fails if the view does not move on to photo 2 or
         // a question comes up.
         ClickItem(List, PhotoName(2));
       },
       [&] { return ViewShows(PhotoColor(2)) && NoQuestionShown() && twtest::ReadFile(Photos + PhotoName(1)) == FirstPhoto; }},
      {"Ctrl+V in the tree pastes the files copied in the list into the tree's folder",
       [&] {
         ClickItem(List, PhotoName(3));
         // Replaces the picture that the first row left on the clipboard with a file.
         PressKey(Qt::Key_C, Qt::ControlModifier);
         EXPECT_TRUE(ClickTreeNode(*this, QStringLiteral("other")));
         // The paste goes to the tree's folder, so the keys wait until the address shows that the
         // program has moved there.
         EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Other; }));
         PressKey(Qt::Key_V, Qt::ControlModifier);
       },
       [&] { return twtest::ReadFile(Other + PhotoName(3)) == twtest::ReadFile(Photos + PhotoName(3)); }},
      {"Enter on a folder in the thumbnails opens the folder",
       [&] {
         // The row before ended in the other folder.
         OpenPhotos();
         ClickItem(List, QStringLiteral("sub"));
         PressKey(Qt::Key_Return);
       },
       [&] { return !FullScreen() && Text(QStringLiteral("HistroyList")) == Photos + QStringLiteral("sub/"); }},
      {"Enter on a folder in the details opens the folder",
       [&] {
         OpenPhotos();
         Click(QStringLiteral("DetailsButton"));
         ClickItem(List, QStringLiteral("sub"));
         PressKey(Qt::Key_Return);
         EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")); }));
         // The view outlasts the row, and the next OpenPhotos waits for drawn thumbnails.
         Click(QStringLiteral("TumbnailsButton"));
       },
       [&] { return !FullScreen() && Text(QStringLiteral("HistroyList")) == Photos + QStringLiteral("sub/"); }},
      {"Enter with nothing selected does nothing",
       [&] {
         OpenPhotos();
         OnGui([] {
           QAbstractItemView *V = detail::ListOf(QStringLiteral("ListView"));
           // Five pixels in from the bottom right corner, for example (795, 595) in an 800 by 600
           // viewport, where no item lies, so the click clears the selection.
           detail::MouseClick(V->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(V->viewport()->width() - 5, V->viewport()->height() - 5));
         });
         detail::ClickPause();
         EXPECT_TRUE(SelectedItems(List).isEmpty());
         PressKey(Qt::Key_Return);
       },
       [&] { return !FullScreen() && NoQuestionShown(); }},
  };

  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    for (const TKeyRow &Row : Rows) {
      // Names the row in failures raised inside Act too.
      SCOPED_TRACE(Row.Name);
      Row.Act();
      EXPECT_TRUE(Eventually(Row.Holds, 20000)) << "row failed: " << Row.Name;
      // What a failed row left open, closed as a user would.
      if (FullScreen()) {
        // A dialog over the full screen would take the Escape meant for it, so it is closed first.
        if (!NoQuestionShown())
          CloseFirstFullScreenTip();
        PressKey(Qt::Key_Escape);
        EXPECT_TRUE(Eventually([&] { return !FullScreen(); }));
      }
      // Five tries at most, so a dialog that ignores Escape cannot hang the run.
      for (int Tries = 0; Tries < 5 && !NoQuestionShown(); ++Tries)
        PressKey(Qt::Key_Escape);
    }
  });
}

} // namespace treekeys
} // namespace journey
