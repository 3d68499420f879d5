// View › Preview: the item's check mark and caption say whether the browser's preview is shown,
// and the item rolls it up and out again.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "Journey.h"
#include "Journey_p.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using namespace detail;

using PreviewMenu = TJourney;

// One reading of a menu item. The defaults stand for an item that was not there, so Found tells a
// missing item from one that is merely not ticked.
struct TItemSeen {
  QString Text;
  bool Checked = false;
  bool Found = false;
};

// Opens the View menu with a click, reads the item Name as it shows, and closes the menu.
TItemSeen SeenInViewMenu(TJourney &J, const QString &Name) {
  // The menu is picked by object name, whatever its caption says, and clicked at the centre of its
  // title in the bar's own coordinates.
  J.OnGui([] {
    auto *Bar = MainWin->findChild<QMenuBar *>();
    for (QAction *A : Bar->actions())
      if (A->menu() && A->menu()->objectName() == u"View1") {
        const QPoint At = Bar->actionGeometry(A).center();
        MouseMove(Bar, At);
        MouseClick(Bar, Qt::LeftButton, Qt::NoModifier, At);
      }
  });
  TItemSeen Seen;
  // A menu that stays closed fails the test but does not stop it: the reading below then finds no
  // popup and Seen keeps its defaults.
  EXPECT_TRUE(J.WaitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }))
      << "the View menu does not open";
  J.OnGui([&] {
    if (auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
      for (QAction *A : M->actions())
        if (A->objectName() == Name && A->isVisible()) {
          // A hidden item never gets here, so it is reported as not found.
          Seen = {Plain(A->text()), A->isCheckable() && A->isChecked(), true};
        }
  });
  // The popup must be gone before the caller sends further clicks or keys, which it would
  // otherwise take.
  J.PressKey(Qt::Key_Escape);
  J.WaitUntil([] { return QApplication::activePopupWidget() == nullptr; });
  return Seen;
}

TEST_F(PreviewMenu, TheCheckMarkSaysWhetherThePreviewIsShown) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "no preview";

    TItemSeen Item = SeenInViewMenu(*this, QStringLiteral("MenuPreview"));
    ASSERT_TRUE(Item.Found);
    EXPECT_TRUE(Item.Checked) << "the preview shows, the item is not ticked";
    EXPECT_EQ(Item.Text, QStringLiteral("Preview On / Off")) << "a ticked item names the preview being on";

    MenuCommand({QStringLiteral("View"), Item.Text});
    // The menu is read again only once the preview is hidden, or it could still show the old
    // state.
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("Img")); })) << "the preview stays";
    Item = SeenInViewMenu(*this, QStringLiteral("MenuPreview"));
    EXPECT_FALSE(Item.Checked) << "the preview is minimised, the item is ticked";
    // This also catches a missing item, whose empty text differs though its Checked is false as
    // expected.
    EXPECT_EQ(Item.Text, QStringLiteral("Preview On / Off"));

    MenuCommand({QStringLiteral("View"), Item.Text});
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("Img")) && ViewShows(PhotoColor(1)); }))
        << "the preview does not come back";
    EXPECT_TRUE(SeenInViewMenu(*this, QStringLiteral("MenuPreview")).Checked);
  });
}

} // namespace
} // namespace journey
