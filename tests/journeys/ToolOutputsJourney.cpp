// What the tool windows write, reached from the browser as a user reaches them: the Multi-Page
// File Builder's TIFF numbers its pages, and the Email window's Copy to Folder lays a transparent
// palette PNG on white.

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "BrowserSteps.h"
#include "Journey.h"
#include "TestUtils.h"
#include "TransparentPalette.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using ToolOutputs = TJourney;

// The "Page Number" of each page of a TIFF as tiffinfo reads it ("0-3", ...).
QStringList TiffPageNumbers(const QString &File) {
  QProcess Info;
  Info.start(QStringLiteral("tiffinfo"), {File});
  if (!Info.waitForFinished(60000))
    return {};
  QStringList Numbers;
  for (const QString &Line : QString::fromUtf8(Info.readAllStandardOutput()).split(u'\n'))
    if (Line.trimmed().startsWith(QLatin1String("Page Number:")))
      Numbers << Line.section(u':', 1).trimmed();
  return Numbers;
}

TEST_F(ToolOutputs, MultiPageBuilderTiffNumbersItsPages) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  const QString Target = Photos + QStringLiteral("out.tif");
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(Eventually([&] { return SelectedItems(QStringLiteral("ListView")).size() == 3; }));
    MenuCommand({QStringLiteral("Create"), QStringLiteral("Multi-Page File Builder")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("MultipageBuilder")); })) << "no builder";
    ChooseInCombo(QStringLiteral("MPOutputFormat"), QStringLiteral("TIFF Format"));
    Click(QStringLiteral("BntCreate"));
    SaveAsTyped(*this, Target);
    EXPECT_EQ(AnswerQuestion(QStringLiteral("OK")), QStringLiteral("File has been created successfully!"));
    EXPECT_EQ(TiffPageNumbers(Target).join(u' ').toStdString(), "0-3 1-3 2-3");
    Click(QStringLiteral("BntClose"));
  });
}

TEST_F(ToolOutputs, EmailCopyLaysATransparentPaletteImageOnWhite) {
  const QString Dir = Folder(QStringLiteral("mail"));
  const QString Out = Folder(QStringLiteral("out"));
  // A clear background and a half-transparent red box, in a palette with a transparency chunk.
  ASSERT_TRUE(twtest::WriteTransparentPalettePng(Dir + QStringLiteral("alpha.png")));
  // Resized, with the border, one file each.
  PresetSettings([](TProgramSettings &S) {
    S.EmailResize = true;
    S.EmailShadowe = true;
    S.EmailUseZip = false;
  });
  Run({Dir}, [&] {
    ASSERT_TRUE(Eventually([&] {
      return ListedItems(*this, QStringLiteral("ListView")).contains(QStringLiteral("alpha.png"));
    })) << "alpha.png is not listed";
    ClickItem(QStringLiteral("ListView"), QStringLiteral("alpha.png"));
    MenuCommand({QStringLiteral("File"), QStringLiteral("Email")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("EmailImagesWindow")); })) << "no Email window";
    Click(QStringLiteral("BntCopyTo"));
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FolderText")); })) << "no folder question";
    ClickToType(*this, QStringLiteral("FolderText"));
    TypeText(Out);
    Click(QStringLiteral("BntOK"));
    ASSERT_TRUE(Eventually([&] { return QDir(Out).entryList(QDir::Files).size() == 1; })) << "nothing copied";
    Click(QStringLiteral("BntClose"));
  });
  const QStringList Made = QDir(Out).entryList(QDir::Files);
  ASSERT_EQ(Made.size(), 1);
  const QImage Copy(Out + Made[0]);
  ASSERT_FALSE(Copy.isNull()) << Made[0].toStdString();
  // Inside the border: left of the box, and the box's middle.
  const QColor Around = Copy.pixelColor(Copy.width() / 4, Copy.height() / 2);
  const QColor Box = Copy.pixelColor(Copy.width() / 2, Copy.height() / 2);
  EXPECT_GE(std::min({Around.red(), Around.green(), Around.blue()}), 245) << Around.name().toStdString();
  EXPECT_GE(Box.red(), 245) << Box.name().toStdString();
  EXPECT_NEAR(Box.green(), 127, 12) << Box.name().toStdString();
  EXPECT_NEAR(Box.blue(), 127, 12) << Box.name().toStdString();
}

} // namespace
} // namespace journey
