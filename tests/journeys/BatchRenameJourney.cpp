// Batch renaming from F4: a new name that would leave the file's folder ("/", "..") or has
// nothing before its extension fails with its reason, readable whole in the window at its first
// size, in the preview and in the run, and the file stays where it was.

#include <string>

#include <QDir>
#include <QFile>

#include "BrowserSteps.h"
#include "CutCells.h"
#include "Journey.h"
#include "Journey_p.h"
#include "WindowSteps.h"

namespace journey {
namespace {

using BatchRename = TJourney;

// The reasons the rename window shows cut short, one a line.
std::string CutReasons(TJourney &J) {
  QStringList Cut{QStringLiteral("no rename window")};
  J.OnGui([&] {
    if (const QAbstractItemView *V = detail::ListOf(QStringLiteral("BatchRenameDialog")))
      Cut = twtest::CutCells(*V, 4);
  });
  return Cut.join(u'\n').toStdString();
}

// The folder's entries, sorted.
QStringList Entries(const QString &Folder) {
  return QDir(Folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(BatchRename, BadNewNamesFailWithTheirReasonAndMoveNothing) {
  const QString Photos = MakePhotos(QStringLiteral("ren"), 3);
  ASSERT_TRUE(QDir(Photos).mkdir(QStringLiteral("sub")));
  const QStringList Before = Entries(Photos), HomeBefore = Entries(Home);
  const auto OpenRenamePage = [&] {
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_F4);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("ChkReplace")); })) << "no rename page";
    // The page has taken the selection once its input list counts the files.
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("3 Files")); })) << "the input list stays empty";
  };
  // Each bad name with the row the run shows for it.
  struct TCase {
    QString Search, Replace, Row;
  };
  const TCase Cases[] = {
      {QStringLiteral("a1"), QStringLiteral("../up"), QStringLiteral("a1.jpg | ../up.jpg")},
      {QStringLiteral("a2"), QStringLiteral("sub/in"), QStringLiteral("a2.png | sub/in.png")},
      {QStringLiteral("a3"), QString(), QStringLiteral("a3.jpg | .jpg")},
  };
  const auto Expected = [&] {
    QStringList Rows;
    int No = 0;
    for (const TCase &C : Cases) {
      const QString New = C.Row.section(QStringLiteral(" | "), 1);
      Rows << QStringLiteral("%1 | %2 | %3 | Failed: \"%4\" is not a valid file name")
                  .arg(++No)
                  .arg(QDir::cleanPath(Photos), C.Row, New);
    }
    return Rows;
  };
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    OpenRenamePage();
    ClickCheckBox(*this, QStringLiteral("Search and Replace"));
    Shot(QStringLiteral("search and replace chosen"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("SF1")); })) << "no search and replace fields";
    // Each field has the caret before its text is typed, and shows the text before the next.
    const auto TypeInto = [&](const QString &Field, const QString &Typed) {
      Click(Field);
      ASSERT_TRUE(Eventually([&] { return FocusName() == Field; })) << Field.toStdString() << " has no caret";
      TypeText(Typed);
      ASSERT_TRUE(Eventually([&] { return Text(Field) == Typed; })) << Field.toStdString() << " shows "
                                                                     << Text(Field).toStdString();
    };
    for (int I = 0; I < 3; ++I) {
      TypeInto(QStringLiteral("SF%1").arg(I + 1), Cases[I].Search);
      TypeInto(QStringLiteral("RW%1").arg(I + 1), Cases[I].Replace);
    }
    // The preview shows the rows failing.
    Click(QStringLiteral("Renaming Preview"));
    ASSERT_TRUE(Eventually([&] { return ShownRows(*this, QStringLiteral("BatchRenameDialog")).size() == 3; }))
        << "no preview";
    EXPECT_EQ(ShownRows(*this, QStringLiteral("BatchRenameDialog")), Expected());
    EXPECT_EQ(CutReasons(*this), "");
    Click(QStringLiteral("OK"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("BatchRenameDialog")); }));

    Click(QStringLiteral("Rename"));
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Done")); })) << "the run did not end";
    Shot(QStringLiteral("search and replace run"));
    EXPECT_EQ(ShownRows(*this, QStringLiteral("BatchRenameDialog")), Expected());
    EXPECT_EQ(CutReasons(*this), "");
    EXPECT_EQ(Text(QStringLiteral("LabelTotalFailed")), QStringLiteral("3"));
    Click(QStringLiteral("Done"));
    EXPECT_EQ(Entries(Photos), Before);
    EXPECT_EQ(Entries(Photos + QStringLiteral("sub")), QStringList());
    EXPECT_EQ(Entries(Home), HomeBefore);

    // A template that climbs out of the folder.
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ChkReplace")); }));
    OpenRenamePage();
    ClickCheckBox(*this, QStringLiteral("Use Filename Template"));
    ClickToType(*this, QStringLiteral("NameEdit"));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("../tpl#"));
    Click(QStringLiteral("Rename"));
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Done")); })) << "the run did not end";
    const QStringList Rows = ShownRows(*this, QStringLiteral("BatchRenameDialog"));
    ASSERT_EQ(Rows.size(), 3);
    for (int I = 0; I < 3; ++I)
      EXPECT_TRUE(Rows[I].endsWith(QStringLiteral("../tpl%1%2 | Failed: \"../tpl%1%2\" is not a valid file name")
                                       .arg(I + 1)
                                       .arg(I == 1 ? QStringLiteral(".png") : QStringLiteral(".jpg"))))
          << Rows[I].toStdString();
    Click(QStringLiteral("Done"));
    EXPECT_EQ(Entries(Photos), Before);
    EXPECT_EQ(Entries(Home), HomeBefore);
  });
}

// A run that renames: when it ends, the source list behind its window already shows the new
// names.
TEST_F(BatchRename, TheSourceListShowsTheNewNamesWhenTheRunEnds) {
  const QString Photos = MakePhotos(QStringLiteral("ren"), 3);
  const QStringList Renamed{QStringLiteral("N1.jpg"), QStringLiteral("N2.png"), QStringLiteral("N3.jpg")};
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_F4);
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("3 Files")); })) << "the input list stays empty";
    ClickCheckBox(*this, QStringLiteral("Use Filename Template"));
    ClickToType(*this, QStringLiteral("NameEdit"));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("N#"));
    Click(QStringLiteral("Rename"));
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Done")); })) << "the run did not end";
    EXPECT_EQ(Entries(Photos), Renamed);
    EXPECT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ShellList")) == Renamed; }, 5000))
        << ListedItems(*this, QStringLiteral("ShellList")).join(u' ').toStdString();
    Click(QStringLiteral("Done"));
  });
}

} // namespace
} // namespace journey
