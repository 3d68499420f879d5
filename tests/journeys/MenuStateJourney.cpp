// Which commands a user finds enabled: every item of the main menu and every button and box of
// the viewer's tool bar, in the browser with nothing and with one image selected, in the
// windowed viewer before and after an edit, and in full screen.

#include "Journey.h"

#include <array>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

enum TState { stBrowserRolled, stBrowserNone, stBrowserOne, stViewer, stViewerEdited, stFullScreen, stCount };
const char *const StateNames[] = {"browser, preview rolled up",  "browser, nothing selected",
                                  "browser, one image selected", "viewer showing an image",
                                  "viewer, edited image",        "full screen"};

// The commands that are not enabled in every state, by object name: 1 enabled, 0 greyed, per
// state in TState's order. Every other menu item, tool-bar button and the zoom box are enabled in
// every state. The browser opens with its first image selected and previewed; Select None keeps
// the preview. Full screen hides the main window and its menus: only the tool bar is seen there.
const std::map<QString, std::array<int, stCount>> &Table() {
  static const std::map<QString, std::array<int, stCount>> T = {
      // The image commands: a still image is shown (not in a rolled-up preview).
      {"SaveAs1", {0, 1, 1, 1, 1, 1}},
      {"BntSaveAs", {0, 1, 1, 1, 1, 1}},
      {"BntZoomIn", {0, 1, 1, 1, 1, 1}},
      {"BntZoomOut", {0, 1, 1, 1, 1, 1}},
      {"ZoomCombo", {0, 1, 1, 1, 1, 1}},
      // The edit history.
      {"Undo1", {0, 0, 0, 0, 1, 0}},
      {"Redo1", {0, 0, 0, 0, 0, 0}},
      // The clipboard holds no image.
      {"Paste1", {0, 0, 0, 0, 0, 0}},
      // The viewer pans: the selection commands wait for a select mode.
      {"All1", {0, 0, 0, 0, 0, 0}},
      {"None1", {0, 0, 0, 0, 0, 0}},
      {"InvertSelection1", {0, 0, 0, 0, 0, 0}},
      {"ZoomtoWindow1", {0, 0, 0, 0, 0, 0}},
      {"Copy2", {0, 0, 0, 0, 0, 0}},
      {"Cut1", {0, 0, 0, 0, 0, 0}},
      {"Paste2", {0, 0, 0, 0, 0, 0}},
      {"Crop1", {0, 0, 0, 0, 0, 0}},
      {"Delete1", {0, 0, 0, 0, 0, 0}},
      {"SavetoFile1", {0, 0, 0, 0, 0, 0}},
      {"SaveSelectionusingJPEGLosslessCrop1", {0, 0, 0, 0, 0, 0}},
      // The browser layout's own commands.
      {"MenuPreview", {1, 1, 1, 0, 0, 0}},
      {"BrowserView1", {1, 1, 1, 0, 0, 0}},
      // Commands on the selected files.
      {"BatchConvertSelectedImages1", {1, 0, 1, 1, 1, 1}},
      {"BatchRenameSelectedImages1", {1, 0, 1, 1, 1, 1}},
      {"ChangeTimestamp1", {1, 0, 1, 1, 1, 1}},
      {"RemoveJPEGMetadata1", {1, 0, 1, 1, 1, 1}},
      {"JPEGLosslessRotate1", {1, 0, 1, 1, 1, 1}},
      {"CompareSelectedImages1", {1, 0, 1, 1, 1, 1}},
      {"SetasWallpaper1", {1, 0, 1, 1, 1, 1}},
      // Tagging is off on a fresh profile.
      {"TagUntag1", {0, 0, 0, 0, 0, 0}},
      {"TagNone1", {0, 0, 0, 0, 0, 0}},
      {"ShowTaggedFilesOnly1", {0, 0, 0, 0, 0, 0}},
      {"SelectTagged1", {0, 0, 0, 0, 0, 0}},
      {"SelectUntagged1", {0, 0, 0, 0, 0, 0}},
  };
  return T;
}

// Name -> enabled for what the user reaches: the main menu's items (each top menu opened by a
// click, its sub-menus read as they would show) or the viewer's tool bar.
using TSeen = std::map<QString, bool>;

void ReadMenu(const QMenu *Menu, TSeen &Seen) {
  for (const QAction *A : Menu->actions()) {
    if (A->isSeparator() || !A->isVisible() || A->objectName().isEmpty())
      continue;
    Seen[A->objectName()] = A->isEnabled();
    if (A->menu())
      ReadMenu(A->menu(), Seen);
  }
}

class MenuState : public TJourney {
protected:
  // Each top menu of the bar, opened by a click on the first and the mouse moved along the bar.
  TSeen MainMenu() {
    TSeen Seen;
    QStringList Tops;
    QList<QPoint> Places;
    OnGui([&Tops, &Places] {
      const auto *Bar = MainWin->findChild<QMenuBar *>();
      for (QAction *A : Bar->actions()) {
        Tops << A->text().remove(u'&');
        Places << Bar->actionGeometry(A).center();
      }
    });
    for (qsizetype I = 0; I < Tops.size(); ++I) {
      if (I == 0)
        MenuCommand({Tops[0]});
      else
        MoveMouse(QStringLiteral("skSkinMainMenuBar1"), Places[I]);
      const QString Top = Tops[I];
      EXPECT_TRUE(WaitUntil([Top] {
        auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return M && M->title().remove(u'&') == Top;
      })) << Top.toStdString()
          << " did not open";
      OnGui([&Seen] {
        if (auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
          ReadMenu(M, Seen);
      });
    }
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    return Seen;
  }

  TSeen ToolBar() {
    TSeen Seen;
    OnGui([&Seen] {
      QWidget *Bar = Find(QStringLiteral("ImageControlPanel"));
      if (!Bar)
        return;
      for (const QWidget *W : Bar->findChildren<QWidget *>())
        if ((qobject_cast<const QToolButton *>(W) || qobject_cast<const QComboBox *>(W)) && W->isVisible() &&
            !W->objectName().isEmpty())
          Seen[W->objectName()] = W->isEnabled();
    });
    return Seen;
  }

  void Check(TState State, const TSeen &Seen) {
    EXPECT_FALSE(Seen.empty()) << StateNames[State] << ": nothing seen";
    for (const auto &[Name, Enabled] : Seen) {
      const auto It = Table().find(Name);
      const bool Expected = It == Table().end() || It->second[State];
      EXPECT_EQ(Enabled, Expected) << StateNames[State] << ": " << Name.toStdString();
    }
  }
};

TEST_F(MenuState, EveryCommandIsEnabledAsItsStateSays) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    ASSERT_EQ(SelectedItems(QStringLiteral("ListView")), QStringList{PhotoName(1)});
    Click(QStringLiteral("PreviewSwitch"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("Img")); })) << "the preview stayed";
    Check(stBrowserRolled, MainMenu());
    Check(stBrowserRolled, ToolBar());

    Click(QStringLiteral("PreviewSwitch"));
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the preview stayed rolled up";
    // Select None. (A second click on the selected item would rename it.)
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    PressKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(Eventually([&] { return SelectedItems(QStringLiteral("ListView")).isEmpty(); }));
    Check(stBrowserNone, MainMenu());
    Check(stBrowserNone, ToolBar());

    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
    Check(stBrowserOne, MainMenu());
    Check(stBrowserOne, ToolBar());

    DoubleClickItem(QStringLiteral("ListView"), PhotoName(1));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")) && ViewShows(PhotoColor(1)); }));
    Check(stViewer, MainMenu());
    Check(stViewer, ToolBar());

    MenuCommand({QStringLiteral("Edit"), QStringLiteral("Rotate"), QStringLiteral("Rotate Left")});
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)) && !ShownWide(PhotoColor(1)); }))
        << "the photo did not turn";
    Check(stViewerEdited, MainMenu());
    Check(stViewerEdited, ToolBar());
    MenuCommand({QStringLiteral("Edit"), QStringLiteral("Undo")});
    ASSERT_TRUE(Eventually([&] { return ShownWide(PhotoColor(1)); })) << "Undo did not turn the photo back";

    PressKey(Qt::Key_F);
    CloseFirstFullScreenTip();
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")); }));
    // Its tool bar comes out at the bottom edge.
    MoveMouse(QStringLiteral("Img"), QPoint(40, -1));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ImageControlPanel")); })) << "no control panel";
    Check(stFullScreen, ToolBar());
    PressKey(Qt::Key_Escape);
  });
}

} // namespace
} // namespace journey
