// Browser behaviours a new user met: the trash on a fresh profile, a right click on an item not
// yet selected, the slow second click that renames only on the name, the replace question's
// buttons, the containing folder that nothing opens, the list position after a folder appears,
// and the properties window's place kept over a restart.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "BrowserSteps.h"
#include "DesktopRecorder.h"
#include "Journey.h"
#include "Journey_p.h"
#include "app/MainWin.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "settings/AssociationBackend.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

namespace journey {
namespace {

using BrowserMends = TJourney;

const QString List = QStringLiteral("ListView");

// The items of the pop-up menu that is open, by caption; empty when none is.
QStringList PopupItems(TJourney &J) {
  QStringList Items;
  J.OnGui([&Items] {
    if (auto *M = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
      for (const QAction *A : M->actions())
        if (!A->isSeparator())
          Items << detail::Plain(A->text()).section(u'\t', 0, 0);
  });
  return Items;
}

bool RenameAsked(TJourney &J) {
  bool Asked = false;
  J.OnGui([&Asked] {
    QWidget *M = QApplication::activeModalWidget();
    Asked = M && M->windowTitle() == u"Rename";
  });
  return Asked;
}

TEST_F(BrowserMends, TheTrashOfAFreshProfileIsMadeWhenFirstUsed) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  // A fresh profile: no data folder at all.
  ASSERT_TRUE(QDir(Home + QStringLiteral("/.local/share")).removeRecursively());
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(List, PhotoName(2));
    PressKey(Qt::Key_Delete);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("to the trash")));
    EXPECT_TRUE(Eventually([&] { return !QFile::exists(Photos + PhotoName(2)); }));
    // Nothing more is asked: the file lies in the trash, with its note where it came from.
    EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    const QString Trash = Home + QStringLiteral("/.local/share/Trash/");
    EXPECT_TRUE(QFile::exists(Trash + QStringLiteral("files/") + PhotoName(2)));
    EXPECT_TRUE(QFile::exists(Trash + QStringLiteral("info/") + PhotoName(2) + QStringLiteral(".trashinfo")));
    EXPECT_EQ(QFile(Trash).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  });
}

TEST_F(BrowserMends, ARightClickSelectsAndASlowClickRenamesOnlyOnTheName) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    ASSERT_EQ(SelectedItems(List), QStringList{PhotoName(1)});

    // A right click on an item not selected selects it and opens the file menu.
    ClickItem(List, PhotoName(2), Qt::RightButton);
    ASSERT_TRUE(Eventually([&] { return !PopupItems(*this).isEmpty(); })) << "no menu";
    EXPECT_TRUE(PopupItems(*this).contains(QStringLiteral("Rename"))) << PopupItems(*this).join(u'|').toStdString();
    EXPECT_EQ(SelectedItems(List), QStringList{PhotoName(2)});
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // A click on the picture of the selected item, well after it was selected, renames nothing.
    Pause(1000);
    QPoint Name;
    OnGui([&] {
      const QRect Cell = detail::ListOf(List)->visualRect(detail::ItemOf(detail::ListOf(List), PhotoName(2)));
      Name = QPoint(Cell.width() / 2, Cell.height() - 8);
    });
    ASSERT_TRUE(ClickInItem(*this, List, PhotoName(2), QPoint(Name.x(), 30)));
    EXPECT_FALSE(Eventually([&] { return RenameAsked(*this); }, 2000)) << "a click on the picture renames";

    // The same slow click on its name renames it.
    ASSERT_TRUE(ClickItemName(*this, List, PhotoName(2)));
    ASSERT_TRUE(Eventually([&] { return RenameAsked(*this); })) << "a slow click on the name does not rename";
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));

    // A key pressed before the rename comes goes to the list, not into the rename.
    Pause(1000);
    OnGui([&] {
      QAbstractItemView *V = detail::ListOf(List);
      const QRect Cell = V->visualRect(detail::ItemOf(V, PhotoName(2)));
      detail::MouseClick(V->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.topLeft() + Name);
      QTest::keyClick(V, Qt::Key_Delete);
    });
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("No")).contains(QStringLiteral("to the trash")));
    EXPECT_FALSE(Eventually([&] { return RenameAsked(*this); }, 2000)) << "the rename came after the key";
    EXPECT_TRUE(QFile::exists(Photos + PhotoName(2)));
  });
}

TEST_F(BrowserMends, TheReplaceQuestionShowsWholeButtons) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("sub")));
  MakeImage(Photos + QStringLiteral("sub/") + PhotoName(1), Qt::white);
  MakeImage(Photos + QStringLiteral("sub/") + PhotoName(2), Qt::white);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    // Copy to Folder into a folder that holds the same names.
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_C);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    TypeText(Photos + QStringLiteral("sub"));
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }));
    QStringList Cut;
    QStringList Captions;
    OnGui([&] {
      for (QAbstractButton *B : QApplication::activeModalWidget()->findChildren<QAbstractButton *>()) {
        if (!B->isVisible())
          continue;
        const QString Shown = detail::Plain(B->text());
        Captions << Shown;
        // The caption fits inside the button's frame and padding.
        QStyleOptionButton Option;
        Option.initFrom(B);
        Option.text = B->text();
        const QRect Inside = B->style()->subElementRect(QStyle::SE_PushButtonContents, &Option, B);
        if (B->fontMetrics().horizontalAdvance(Shown) > Inside.width() || Shown.contains(u'&'))
          Cut << Shown + QStringLiteral(" (%1 of %2 px)").arg(Inside.width()).arg(B->fontMetrics().horizontalAdvance(Shown));
      }
    });
    EXPECT_TRUE(Captions.contains(QStringLiteral("No to All"))) << Captions.join(u'|').toStdString();
    EXPECT_TRUE(Captions.contains(QStringLiteral("Yes to All"))) << Captions.join(u'|').toStdString();
    EXPECT_TRUE(Cut.isEmpty()) << Cut.join(u'|').toStdString();
    AnswerQuestion(QStringLiteral("No to All"));
    EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  });
}

TEST_F(BrowserMends, OpenContainingFolderSaysWhenNothingOpensIt) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  twtest::TRecordedDesktop Desk;
  Desk->FileManager = false;
  Desk->Opens = false;
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(List, PhotoName(2), Qt::RightButton);
    PopupCommand({QStringLiteral("Open Containing Folder")});
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("OK")).contains(QStringLiteral("No file manager")));
  });
}

// The desktop's opener starts but opens nothing (no file manager installed): said, from the
// list and from the tree. On an X server the opener's end comes after it started: the suite
// runs this journey there too (OpenContainingFolder.OnXServer).
TEST_F(BrowserMends, OpenContainingFolderSaysWhenTheOpenerFails) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("album")));
  const QString Bin = Folder(QStringLiteral("bin"));
  {
    QFile Opener(Bin + QStringLiteral("xdg-open"));
    ASSERT_TRUE(Opener.open(QIODevice::WriteOnly));
    Opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    Opener.close();
    ASSERT_TRUE(Opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  struct TPath {
    QByteArray Old = qgetenv("PATH");
    ~TPath() { qputenv("PATH", Old); }
  } Path;
  qputenv("PATH", QFile::encodeName(Bin) + ':' + Path.Old);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(List, PhotoName(2), Qt::RightButton);
    PopupCommand({QStringLiteral("Open Containing Folder")});
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("No file manager could open the folder \"%1\".").arg(Photos.chopped(1)));
    OpenTreeNode(*this, QStringLiteral("photos"));
    ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("album")); }));
    ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("album"), false, Qt::RightButton));
    PopupCommand({QStringLiteral("Open Containing Folder")});
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")),
              QStringLiteral("No file manager could open the folder \"%1album\".").arg(Photos));
  });
}

// The last photo of a folder deleted: only a sub-folder is left and the viewer empties; the
// information's Location still names the folder.
TEST_F(BrowserMends, TheLocationStaysWhenTheLastPhotoGoes) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("album")));
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); }));
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_I);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ImagePropertiesWindow")); }));
    ASSERT_TRUE(Eventually([&] {
      return Text(QStringLiteral("Info_FileName")).startsWith(PhotoName(1)) &&
             Text(QStringLiteral("Info_FolderName")) == Photos;
    })) << Text(QStringLiteral("Info_FileName")).toStdString() << " in "
        << Text(QStringLiteral("Info_FolderName")).toStdString();
    ClickItem(List, PhotoName(1));
    PressKey(Qt::Key_Delete);
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(QStringLiteral("to the trash")));
    ASSERT_TRUE(Eventually([&] { return !QFile::exists(Photos + PhotoName(1)); }));
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("Info_FileName")).isEmpty(); }))
        << Text(QStringLiteral("Info_FileName")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("Info_FolderName")), Photos);
  });
}

TEST_F(BrowserMends, TheListPositionFollowsAFolderThatAppears) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
    ClickItem(List, PhotoName(2));
    const QString Place = QStringLiteral("[ 2 / 3 ]");
    ASSERT_TRUE(Eventually([&] { return Caption().endsWith(Place); })) << Caption().toStdString();
    // Another program makes a folder: the monitor lists it, the photo keeps its place.
    ASSERT_TRUE(QDir().mkpath(Photos + QStringLiteral("made outside")));
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("FolderNumberPanel")) == QStringLiteral("1 Folder"); }));
    EXPECT_TRUE(Eventually([&] { return Caption().endsWith(Place); })) << Caption().toStdString();
    // New Folder in the list.
    Click(QStringLiteral("NewFolderButton"));
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    TypeText(QStringLiteral("made here"));
    AnswerQuestion(QStringLiteral("OK"));
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("FolderNumberPanel")) == QStringLiteral("2 Folders"); }));
    EXPECT_TRUE(Eventually([&] { return Caption().endsWith(Place); })) << Caption().toStdString();
  });
}

TEST_F(BrowserMends, ThePropertiesWindowKeepsItsPlace) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); }));
    PressKey(Qt::Key_I);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ImagePropertiesWindow")); }));
    MenuCommand({QStringLiteral("File"), QStringLiteral("Exit")});
    ASSERT_TRUE(WaitUntil([] { return !MainWin || !MainWin->isVisible(); }));
  });
  const QString Config = SelectSettingsFolder(ExeFolder(), GetOSClass(), GetAppDataFolder());
  const TLoadedSettings L =
      LoadSettingsFile({Config, ExeFolder(), DataFolder()}, QLocale::system(), AssociationBackend());
  EXPECT_NE(L.Settings->ProWX, -18298);
  EXPECT_NE(L.Settings->ProWY, -18298);
}

} // namespace
} // namespace journey
