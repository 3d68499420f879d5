// A batch conversion from the menu: two selected photos converted into a new folder below the
// shown one; Done after the run closes the batch window, and the browser lists the new folder
// and its photos in order.

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "Journey.h"
#include "WindowSteps.h"

namespace journey {
namespace {

using Batch = TJourney;

TEST_F(Batch, DoneAfterARunClosesTheWindowAndTheBrowserListsTheNewFolder) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }, 60000)) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(Eventually([&] { return SelectedItems(QStringLiteral("ListView")).size() == 2; }));

    MenuCommand({QStringLiteral("Tools"), QStringLiteral("Batch Convert Selected Images")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("BntStart")); })) << "no batch window";
    // The window opens asking for an output folder.
    Click(QStringLiteral("OutputFolder"));
    TypeText(QStringLiteral("converted"));
    // A completion list the typing opened is closed first, as a user would.
    Pause(300);
    bool Listing = false;
    OnGui([&Listing] { Listing = QApplication::activePopupWidget() != nullptr; });
    if (Listing)
      PressKey(Qt::Key_Escape);
    Shot(QStringLiteral("batch window"));
    Click(QStringLiteral("BntStart"));
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("Yes")).contains(Photos + QStringLiteral("converted")));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Done")); }, 60000)) << "the run did not end";
    Shot(QStringLiteral("run done"));
    Click(QStringLiteral("Done"));

    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("BntStart")); }))
        << "the batch window stayed open";
    EXPECT_TRUE(QFile::exists(Photos + QStringLiteral("converted/a1.jpg")));
    EXPECT_TRUE(QFile::exists(Photos + QStringLiteral("converted/a2.jpg")));
    const QStringList Expected{QStringLiteral("converted"), PhotoName(1), PhotoName(2)};
    EXPECT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")) == Expected; }))
        << ListedItems(*this, QStringLiteral("ListView")).join(u' ').toStdString();
    EXPECT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("[ 2 / 2 ]")); }))
        << Caption().toStdString();
    Shot(QStringLiteral("browser after the run"));
  });
}

// Options loaded in the advanced options window from a file that is no options file: the
// failure names the file and why, on the line after its head.
TEST_F(Batch, AnOptionsFileThatCannotBeReadSaysWhy) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  const QString Options = Photos + QStringLiteral("opts.ccf");
  {
    QFile F(Options);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("resize 800\nquality 90\n");
  }
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); }, 60000)) << "the thumbnails are not drawn";
    MenuCommand({QStringLiteral("Tools"), QStringLiteral("Open Batch Convert / Rename Dialog")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("BntStart")); })) << "no batch window";
    ClickCheckBox(*this, QStringLiteral("ChkAdvancedOptions"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("BntAdvancedOptions")); }));
    Click(QStringLiteral("BntAdvancedOptions"));
    ASSERT_TRUE(Eventually([&] { return Title() == QStringLiteral("Advanced Options"); })) << Title().toStdString();
    Click(QStringLiteral("LoadFromFile"));
    ASSERT_TRUE(WaitUntil([] {
      auto *D = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      return D && D->isVisible() && D->acceptMode() == QFileDialog::AcceptOpen;
    })) << "no open dialog";
    PressKey(Qt::Key_A, Qt::ControlModifier);
    TypeText(Options);
    PressKey(Qt::Key_Return);
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    const QString Head = QStringLiteral("Cannot read from the file, it may be corrupted.\n\"") + Options + QStringLiteral("\": ");
    EXPECT_TRUE(Said.startsWith(Head)) << Said.toStdString();
    EXPECT_GT(Said.size(), Head.size() + 3) << "no reason: " << Said.toStdString();
    EXPECT_EQ(Title(), QStringLiteral("Advanced Options"));
  });
}

} // namespace
} // namespace journey
