// Settings changed in the Settings window act at OK and again after a restart: colour
// management shows a photo with a colour profile converted, the drag behaviour decides whether
// a file dropped on a folder of the tree is copied or moved, and the EXIF orientation turns the
// shown photo or not.

#include <QColorSpace>
#include <QFile>
#include <QImage>

#include "BrowserSteps.h"
#include "Journey.h"
#include "WindowSteps.h"
#include "app/MainWin.h"

namespace journey {
namespace {

using Settings = TJourney;

// Mid grey in linear light, with its profile: drawn as stored without colour management, and
// as sRGB's 188 with it.
const QColor Unmanaged(128, 128, 128), Managed(188, 188, 188);
const QString Profiled = QStringLiteral("linear.jpg");

void MakeProfiledPhoto(const QString &FileName) {
  QImage I(320, 240, QImage::Format_RGB32);
  I.fill(Unmanaged);
  I.setColorSpace(QColorSpace(QColorSpace::SRgbLinear));
  ASSERT_TRUE(I.save(FileName, "JPEG", 95));
  QFile F(FileName);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  ASSERT_TRUE(F.readAll().contains("ICC_PROFILE")) << "the photo carries no profile";
}

void OpenSettingsWindow(TJourney &J) {
  J.MenuCommand({QStringLiteral("Settings"), QStringLiteral("Settings")});
  ASSERT_TRUE(J.Eventually([&] { return J.Shown(QStringLiteral("BntReset")); })) << "no Settings window";
}

void CloseSettingsWithOK(TJourney &J) {
  J.Click(QStringLiteral("OK"));
  ASSERT_TRUE(J.Eventually([&] { return !J.Shown(QStringLiteral("BntReset")); })) << "Settings stayed open";
}

TEST_F(Settings, ColourManagementAndDragBehaviourActAtOKAndAfterARestart) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 3);
  const QString Album = Folder(QStringLiteral("photos/album"));
  MakeProfiledPhoto(Photos + Profiled);
  const auto Shows = [this](const QColor &C) { return ColorShare(Grab(QStringLiteral("Img")), C, 12) > 0.2; };
  const auto OpenSettings = [this] { OpenSettingsWindow(*this); };
  const auto ChooseDragBehaviour = [this](const QString &Choice) {
    ASSERT_TRUE(ClickTab(*this, QStringLiteral("Viewer")));
    ChooseInCombo(QStringLiteral("DragBehavior"), Choice);
  };
  const auto CloseWithOK = [this] { CloseSettingsWithOK(*this); };
  const auto ShowAlbumInTree = [this] {
    ASSERT_TRUE(Eventually([&] { return TreeSelection(*this) == QStringLiteral("photos"); }));
    OpenTreeNode(*this, QStringLiteral("photos"));
    ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("album")); }))
        << "no album in the tree";
  };

  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), Profiled);
    ASSERT_TRUE(Eventually([&] { return Shows(Unmanaged); })) << "colour management acts on a fresh profile";

    OpenSettings();
    ASSERT_TRUE(ClickTab(*this, QStringLiteral("CMS")));
    ClickCheckBox(*this, QStringLiteral("Enable Color Management System (CMS), i.e. Color Space aware"));
    ChooseDragBehaviour(QStringLiteral("Always Copy Files"));
    Shot(QStringLiteral("settings"));
    CloseWithOK();
    EXPECT_TRUE(Eventually([&] { return Shows(Managed); })) << "colour management did not act at OK";
    Shot(QStringLiteral("managed"));

    ShowAlbumInTree();
    ASSERT_TRUE(DragItemToTreeNode(*this, QStringLiteral("ListView"), PhotoName(1), QStringLiteral("album")));
    EXPECT_TRUE(Eventually([&] { return QFile::exists(Album + PhotoName(1)); })) << "nothing dropped";
    Pause(300);
    EXPECT_TRUE(QFile::exists(Photos + PhotoName(1))) << "Always Copy Files moved the file";

    MenuCommand({QStringLiteral("File"), QStringLiteral("Exit")});
    ASSERT_TRUE(WaitUntil([] { return !MainWin || !MainWin->isVisible(); })) << "the program did not end";
  });

  // The next start keeps both.
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); })) << "the thumbnails are not drawn";
    ClickItem(QStringLiteral("ListView"), Profiled);
    EXPECT_TRUE(Eventually([&] { return Shows(Managed); })) << "colour management is off after the restart";

    ShowAlbumInTree();
    ASSERT_TRUE(DragItemToTreeNode(*this, QStringLiteral("ListView"), PhotoName(2), QStringLiteral("album")));
    EXPECT_TRUE(Eventually([&] { return QFile::exists(Album + PhotoName(2)); })) << "nothing dropped";
    Pause(300);
    EXPECT_TRUE(QFile::exists(Photos + PhotoName(2))) << "Always Copy Files moved the file after the restart";

    // Back to the default: a drop on the same disk moves, and the list lets the file go.
    OpenSettings();
    ChooseDragBehaviour(QStringLiteral("Move Files If on Same Disk"));
    CloseWithOK();
    ASSERT_TRUE(DragItemToTreeNode(*this, QStringLiteral("ListView"), PhotoName(3), QStringLiteral("album")));
    EXPECT_TRUE(Eventually([&] {
      return QFile::exists(Album + PhotoName(3)) && !QFile::exists(Photos + PhotoName(3));
    })) << "the drop did not move the file";
    EXPECT_TRUE(Eventually([&] {
      return !ListedItems(*this, QStringLiteral("ListView")).contains(PhotoName(3));
    })) << "the list still shows the moved file";
  });
}

// A JPEG whose EXIF block says "turn a quarter clockwise to show" (orientation 6).
void MakeTurnedPhoto(const QString &FileName, const QColor &Color) {
  TJourney::MakeImage(FileName, Color, 320, 240);
  QFile F(FileName);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  QByteArray Jpeg = F.readAll();
  F.close();
  // APP1: "Exif", a little-endian TIFF header and one IFD holding Orientation (0x0112) = 6.
  const uchar Exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
                        0x01, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00};
  Jpeg.insert(2, reinterpret_cast<const char *>(Exif), sizeof(Exif));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(F.write(Jpeg), Jpeg.size());
}

TEST_F(Settings, AutoRotateTurnsTheShownPhotoAtOK) {
  const QString Photos = Folder(QStringLiteral("turned"));
  MakeTurnedPhoto(Photos + QStringLiteral("turned.jpg"), PhotoColor(1));
  Run({Photos}, [&] {
    // The only photo is selected at start and shown turned upright, higher than wide.
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)) && !ShownWide(PhotoColor(1)); }))
        << "the photo is not shown turned by its EXIF orientation";
    OpenSettingsWindow(*this);
    ASSERT_TRUE(ClickTab(*this, QStringLiteral("Viewer")));
    ClickCheckBox(*this, QStringLiteral("Auto-Rotate by EXIF orientation tag"));
    CloseSettingsWithOK(*this);
    EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)) && ShownWide(PhotoColor(1)); }))
        << "OK did not show the photo as stored";
  });
}

} // namespace
} // namespace journey
