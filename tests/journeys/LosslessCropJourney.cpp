// From the browser into the viewer and the crop board: a region selected by mouse is saved as a
// new JPEG by the lossless crop, and the photo itself stays as it was.

#include "Journey.h"
#include "WindowSteps.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QWidget>

#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using LosslessCrop = TJourney;

QByteArray Contents(const QString &FileName) {
  QFile F(FileName);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TEST_F(LosslessCrop, SelectionSavedByLosslessCropBesideTheUntouchedPhoto) {
  const QString Photos = Folder(QStringLiteral("photos"));
  const QString Photo = Photos + QStringLiteral("a1.jpg"), Cropped = Photos + QStringLiteral("a1_cr.jpg");
  MakeImage(Photo, PhotoColor(1), 640, 480);
  // Taken an hour ago: the crop's date follows the photo's, not the clock.
  {
    QFile F(Photo);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        F.setFileTime(QFileInfo(Photo).lastModified().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  const QByteArray Original = Contents(Photo);
  const QDateTime Taken = QFileInfo(Photo).lastModified();
  // This user opens images in the windowed viewer.
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); })) << "the thumbnail is not drawn";
    DoubleClickItem(QStringLiteral("ListView"), QStringLiteral("a1.jpg"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")) && ViewShows(PhotoColor(1)); }))
        << "the viewer does not show a1.jpg";

    MenuCommand({QStringLiteral("Edit"), QStringLiteral("Crop Board")});
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("CropBoard")); })) << "no crop board";
    // An unedited JPEG is cropped losslessly.
    EXPECT_TRUE(Eventually([&] { return Shown(QStringLiteral("Lossless Crop to File")); }))
        << Text(QStringLiteral("BntSaveAs")).toStdString();
    Shot(QStringLiteral("board"));

    QSize View;
    OnGui([&] {
      if (QWidget *W = Find(QStringLiteral("ImgView1")))
        View = W->size();
    });
    DragOver(*this, QStringLiteral("ImgView1"), QPoint(View.width() * 3 / 10, View.height() * 3 / 10),
             QPoint(View.width() * 6 / 10, View.height() * 6 / 10));
    ASSERT_TRUE(Eventually([&] {
      return Text(QStringLiteral("SWidth")).toInt() > 0 && Text(QStringLiteral("SHeight")).toInt() > 0 &&
             Enabled(QStringLiteral("Lossless Crop to File"));
    })) << "no selection";
    const QSize Selected(Text(QStringLiteral("SWidth")).toInt(), Text(QStringLiteral("SHeight")).toInt());
    EXPECT_LT(Selected.width(), 640);
    EXPECT_LT(Selected.height(), 480);
    Shot(QStringLiteral("selected"));

    Click(QStringLiteral("Lossless Crop to File"));
    // The save dialog proposes the photo's name with "_cr" in its folder.
    ASSERT_TRUE(Eventually([&] { return Title() == QStringLiteral("Lossless Crop to File"); }))
        << Title().toStdString();
    Shot(QStringLiteral("save"));
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return QImageReader(Cropped).size().isValid(); })) << "nothing saved";
    EXPECT_TRUE(Eventually([&] { return Title() != QStringLiteral("Lossless Crop to File"); }));
    Click(QStringLiteral("Close"));
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("CropBoard")); })) << "the board stayed";

    EXPECT_EQ(QImageReader(Cropped).size(), Selected);
    EXPECT_EQ(Contents(Photo), Original) << "the photo changed";
    EXPECT_EQ(QFileInfo(Photo).lastModified(), Taken);
    // The crop carries the photo's date, a few seconds on.
    const qint64 Later = Taken.msecsTo(QFileInfo(Cropped).lastModified());
    EXPECT_GE(Later, 2000);
    EXPECT_LE(Later, 3000);
  });
}

} // namespace
} // namespace journey
