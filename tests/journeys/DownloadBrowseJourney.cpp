// The download window's destination Browse, opened from File > Download Photos: the folder
// picker opens on the folder the Location field shows, written out or from "~", its ancestors
// unfolded; cancelled, the field keeps its text.

#include <QDir>
#include <QTreeWidget>

#include "Journey.h"

namespace journey {
namespace {

using DownloadWindow = TJourney;

TEST_F(DownloadWindow, BrowseOpensOnTheLocationsFolder) {
  const QString Deep = Home + QStringLiteral("/shots/2026");
  ASSERT_TRUE(QDir().mkpath(Deep));
  Run({}, [&] {
    MenuCommand({QStringLiteral("File"), QStringLiteral("Download Photos")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("DownloadMemoryCard")); })) << "no download window";
    for (const QString &Typed : {Deep + u'/', QStringLiteral("~/shots/2026/")}) {
      SCOPED_TRACE(Typed.toStdString());
      Click(QStringLiteral("Location"));
      PressKey(Qt::Key_A, Qt::ControlModifier);
      TypeText(Typed);
      ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("Location")) == Typed; }));
      Click(QStringLiteral("BntBrowser"));
      ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("MyBrowseForFolder")); })) << "no folder picker";
      QStringList Branch; // the selected node's text and its ancestors', each unfolded
      OnGui([&] {
        auto *Tree = qobject_cast<QTreeWidget *>(Find(QStringLiteral("ShellTree")));
        for (QTreeWidgetItem *I = Tree ? Tree->currentItem() : nullptr; I; I = I->parent())
          Branch << (I == Tree->currentItem() || I->isExpanded() ? I->text(0) : QStringLiteral("folded"));
      });
      EXPECT_EQ(Branch, QStringList({QStringLiteral("2026"), QStringLiteral("shots"), QStringLiteral("Home")}));
      Click(QStringLiteral("BntCancel"));
      ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("MyBrowseForFolder")); })) << "the picker stays";
      EXPECT_EQ(Text(QStringLiteral("Location")), Typed); // cancelled: the field keeps its text
    }
  });
}

} // namespace
} // namespace journey
