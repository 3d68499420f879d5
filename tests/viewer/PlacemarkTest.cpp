// The map placemark export: the KML text, its escaping, and the files the button writes, opens
// and deletes.

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>
#include <QXmlStreamReader>

#include "../formats/ExifFixture.h"
#include "ViewerFixture.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/SingleInstance.h"
#include "viewer/InfoPanel.h"

using namespace viewertest;

namespace {

// Checks the map button's path from a photo's GPS position to a KML file handed to the desktop.
// Two plain tests call PlacemarkText directly, one against a fixed text and one by parsing the
// result back. The fixture tests click the button with this fake desktop installed, which notes
// each URL instead of launching a program and can pretend that no program handles the type.
// Prepare must run before a click, since it installs the fake and shows a photo with a position.
class TKmlDesktop : public TDesktopBackend {
public:
  // Opened is borrowed: the list belongs to the fixture and has to outlive this backend.
  TKmlDesktop(bool Associated, QList<QUrl> *Opened) : FAssociated(Associated), FOpened(Opened) {}
  bool OpenUrl(const QUrl &Url, const std::function<void()> & = {}) override {
    *FOpened << Url;
    return true;
  }
  // The asked type is ignored; an empty name is how "nothing associated" is reported.
  QString DefaultApplication(const QString &) override {
    return FAssociated ? QStringLiteral("maps.desktop") : QString();
  }

private:
  bool FAssociated;
  QList<QUrl> *FOpened;
};

class PlacemarkTest : public TViewerTest {
protected:
  // The fake goes first, while the list it points to still exists.
  void TearDown() override {
    SetDesktopBackend(nullptr);
    TViewerTest::TearDown();
  }
  // The button of a shown GPS photo, the desktop associating ".kml" or not.
  void Prepare(bool Associated) {
    Start();
    SetDesktopBackend(std::make_unique<TKmlDesktop>(Associated, &Opened));
    exiffix::TExifFields Fields;
    Fields.FullGps = true;
    const QString Photo = Dir.file("dsc 01.jpg");
    QFile F(Photo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(exiffix::JpegWithExif(Fields));
    // Closing flushes the JPEG to disk before the viewer reads it.
    F.close();
    Show(Photo);
    Fr->Rooms().Info().FillExifGrid();
    ASSERT_FALSE(Fr->Rooms().Info().GEPanel()->isHidden()) << "a GPS photo shows the map button";
  }
  QList<QUrl> Opened;
};

TEST(Placemark, GoldenText) {
  // Longitude comes before latitude in the coordinates, and both carry seven decimals, so -35.5
  // becomes -35.5000000. The space in the name turns into %20 only inside the image URL.
  const QByteArray Expected =
      "<?xml version=\"1.0\"?>\n"
      "<kml xmlns=\"http://earth.google.com/kml/2.0\">\n"
      "<Placemark>\n"
      "<name>dsc 01.jpg</name>\n"
      "<description>\n"
      "<![CDATA[<b>Lat: </b><code>-35.5000000</code>, <b>Lon: </b><code>149.1250000</code><b></b><br/><br/>"
      "<img src='file:///photos/trip/dsc%2001.jpg' width='200'/><br/><br/><b>File:</b><br/>"
      "<code>/photos/trip/dsc 01.jpg</code><hr/>]]>\n"
      "</description>\n"
      "<LookAt>\n"
      "<longitude>149.1250000</longitude><latitude>-35.5000000</latitude>\n"
      "<heading>0.000000</heading>\n"
      "<range>300</range>\n"
      "<tilt>0</tilt>\n"
      "</LookAt>\n"
      "<Point>\n"
      "<coordinates>149.1250000,-35.5000000,0</coordinates>\n"
      "</Point>\n"
      "</Placemark>\n"
      "</kml>\n";
  EXPECT_EQ(TInfoPanel::PlacemarkText(QStringLiteral("/photos/trip/dsc 01.jpg"), -35.5, 149.125), Expected);
}

// Names with markup, quotes, a CDATA end and placeholder look-alikes stay names.
TEST(Placemark, HostileNamesStillParse) {
  // A raw "]]>" would end the CDATA section early, and $Latitude$ would be replaced if the name
  // were put in before the placeholders were filled.
  const QString File = QStringLiteral("/tmp/a&b/x'y]]>z<$Latitude$>é.jpg");
  const QByteArray Text = TInfoPanel::PlacemarkText(File, 1.25, -2.5);
  QXmlStreamReader R(Text);
  QString Name, Description;
  while (!R.atEnd()) {
    if (R.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (R.name() == u"name")
      Name = R.readElementText();
    else if (R.name() == u"description")
      Description = R.readElementText();
  }
  // The loop also stops at a parse error, so only this check tells a complete document from a
  // broken one.
  ASSERT_FALSE(R.hasError()) << R.errorString().toStdString();
  EXPECT_EQ(Name, QStringLiteral("x'y]]>z<$Latitude$>é.jpg"));
  // The description is HTML: the path shows escaped, the image is a percent-encoded URL.
  EXPECT_TRUE(Description.contains(QStringLiteral("<code>/tmp/a&amp;b/x&#39;y]]&gt;z&lt;$Latitude$&gt;é.jpg</code>")))
      << Description.toStdString();
  // The quote has to be %27 here, because a plain one would close the single-quoted src attribute.
  EXPECT_TRUE(Description.contains(QStringLiteral("src='file:///tmp/a%26b/x%27y%5D%5D%3Ez%3C%24Latitude%24%3E%C3%A9.jpg'")))
      << Description.toStdString();
  EXPECT_EQ(QUrl(QStringLiteral("file:///tmp/a%26b/x%27y%5D%5D%3Ez%3C%24Latitude%24%3E%C3%A9.jpg")).toLocalFile(), File);
}

TEST_F(PlacemarkTest, ExportsOpensAndDeletesOnClose) {
  Prepare(true);
  Fr->Rooms().Info().BntGEClick();
  Fr->Rooms().Info().BntGEClick();
  ASSERT_EQ(Fr->Rooms().Info().TempKmlFiles().size(), 2);
  ASSERT_EQ(Opened.size(), 2);
  const QString First = Fr->Rooms().Info().TempKmlFiles()[0], Second = Fr->Rooms().Info().TempKmlFiles()[1];
  // A second click on the same photo must not reuse the first file's name.
  EXPECT_NE(First, Second);
  for (const QString &F : {First, Second}) {
    EXPECT_EQ(QFileInfo(F).path(), InstanceFolder());
    EXPECT_TRUE(QFileInfo(F).fileName().startsWith(QLatin1String("TWPX_")));
    EXPECT_TRUE(F.endsWith(QLatin1String(".kml")));
    struct stat St {};
    ASSERT_EQ(stat(QFile::encodeName(F).constData(), &St), 0);
    // The mask 077 keeps the group and other bits: mode 0600 gives 0, while 0644 would give 044.
    EXPECT_EQ(St.st_mode & 077, 0u) << "other users can read " << F.toStdString();
  }
  EXPECT_EQ(Opened[0], QUrl::fromLocalFile(First));
  QFile K(First);
  ASSERT_TRUE(K.open(QIODevice::ReadOnly));
  EXPECT_EQ(K.readAll(), TInfoPanel::PlacemarkText(Fr->GetCurrentFile(), Fr->Rooms().Info().GpsLatitude(), Fr->Rooms().Info().GpsLongitude()));
  // First and Second are copies, so the paths can still be tested after the list is emptied here.
  Fr->ReleaseResources();
  EXPECT_FALSE(QFile::exists(First));
  EXPECT_FALSE(QFile::exists(Second));
  EXPECT_TRUE(Fr->Rooms().Info().TempKmlFiles().isEmpty());
}

TEST_F(PlacemarkTest, NoMapProgramDeletesTheFileAndSays) {
  Prepare(false);
  QStringList Said;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Said << Text;
    return int(mrOk);
  });
  Fr->Rooms().Info().BntGEClick();
  EXPECT_EQ(Said, QStringList{QStringLiteral("Google Earth is NOT found.")});
  EXPECT_TRUE(Fr->Rooms().Info().TempKmlFiles().isEmpty());
  EXPECT_TRUE(Opened.isEmpty());
  // An empty list alone would not prove the deletion, so the folder itself is searched.
  EXPECT_TRUE(QDir(InstanceFolder()).entryList({QStringLiteral("TWPX_*")}).isEmpty());

  // Without a GPS position the button is hidden and nothing happens.
  Said.clear();
  MakeImage(Dir.file("plain.png"), 20, 20);
  Show(Dir.file("plain.png"));
  Fr->Rooms().Info().FillExifGrid();
  ASSERT_TRUE(Fr->Rooms().Info().GEPanel()->isHidden());
  // The handler is called directly, past the hidden button. The desktop still has no map program,
  // so an attempted export would show up as a message in Said.
  Fr->Rooms().Info().BntGEClick();
  EXPECT_TRUE(Said.isEmpty());
}

} // namespace
