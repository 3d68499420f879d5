// The map placemark export: a one-placemark KML file of the shown image's GPS position, opened
// with the program associated with ".kml".

#include "viewer/InfoPanel.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

#include "app/AppServices.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"

#include "platform/Messager.h"
#include "platform/MyPsAPI.h"
#include "platform/ShellUtils.h"
#include "platform/SingleInstance.h"

namespace {

// Fills a KML template with the image's name, path and position, writes it to a temporary file and
// hands that file to the shell. PlacemarkText builds the text by running Substituted over each
// template line, and BntGEClick does the file work. The file has to outlive the click because
// another program reads it, so its path stays in FTempKmlFiles until DeleteTempKmlFiles removes
// it.
const char *const KmlLines[] = {
    "<?xml version=\"1.0\"?>",
    "<kml xmlns=\"http://earth.google.com/kml/2.0\">",
    "<Placemark>",
    "<name>$sfn$</name>",
    "<description>",
    "<![CDATA[<b>Lat: </b><code>$Latitude$</code>, <b>Lon: </b><code>$Longitude$</code><b></b><br/><br/>"
    "<img src='$src$' width='200'/><br/><br/><b>File:</b><br/><code>$lfn$</code><hr/>]]>",
    "</description>",
    "<LookAt>",
    "<longitude>$Longitude$</longitude><latitude>$Latitude$</latitude>",
    "<heading>0.000000</heading>",
    "<range>300</range>",
    "<tilt>0</tilt>",
    "</LookAt>",
    "<Point>",
    "<coordinates>$Longitude$,$Latitude$,0</coordinates>",
    "</Point>",
    "</Placemark>",
    "</kml>",
};

QString Escaped(const QString &Text) {
  QString R = Text.toHtmlEscaped(); // & < > "
  // toHtmlEscaped leaves the single quote alone. It is replaced afterwards, so the ampersand of
  // the new entity is not escaped a second time.
  return R.replace(u'\'', QStringLiteral("&#39;"));
}

// One pass over the template, so a value that looks like a placeholder stays as it is.
QString Substituted(const QString &Template, const QHash<QString, QString> &Values) {
  QString R;
  qsizetype I = 0;
  while (I < Template.size()) {
    const qsizetype Start = Template.indexOf(u'$', I);
    const qsizetype End = Start < 0 ? -1 : Template.indexOf(u'$', Start + 1);
    // With no further pair of dollar signs, the rest is copied as it is, a lone sign included.
    if (End < 0) {
      R += Template.mid(I);
      break;
    }
    const QString Key = Template.mid(Start + 1, End - Start - 1);
    // An unknown key keeps its text, and the scan resumes at the closing sign, which may open the
    // next placeholder: in "a$b$sfn$" the part "a$b" is copied and "$sfn$" is still replaced.
    if (!Values.contains(Key)) {
      R += Template.mid(I, End - I);
      I = End;
      continue;
    }
    R += Template.mid(I, Start - I) + Values.value(Key);
    I = End + 1;
  }
  return R;
}

} // namespace

QByteArray TInfoPanel::PlacemarkText(const QString &FileName, double Latitude, double Longitude) {
  const QString Name = FileName.mid(FileName.lastIndexOf(u'/') + 1);
  // Percent-encoding also covers quotes and ampersands, so the address goes into the src attribute
  // without Escaped; "/" is exempt to keep the path's structure.
  const QString Url =
      QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(FileName, QByteArrayLiteral("/")));
  // QString::number writes a decimal point whatever the locale, which matters because the
  // coordinates line separates its values with commas.
  const QHash<QString, QString> Values{
      {QStringLiteral("sfn"), Escaped(Name)},
      {QStringLiteral("lfn"), Escaped(FileName)},
      {QStringLiteral("src"), Url},
      {QStringLiteral("Latitude"), QString::number(Latitude, 'f', 7)},
      {QStringLiteral("Longitude"), QString::number(Longitude, 'f', 7)},
  };
  QString Text;
  for (const char *Line : KmlLines)
    Text += Substituted(QString::fromLatin1(Line), Values) + u'\n';
  return Text.toUtf8();
}

void TInfoPanel::BntGEClick() {
  try {
    if (FGEPanel->isHidden())
      return;
    const QByteArray Text = PlacemarkText(R.App().Viewer().GetCurrentFile(), FGpsLatitude, FGpsLongitude);
    // A private folder and an exclusive create: the name cannot be guessed or taken over.
    const QString Folder = InstanceFolder();
    if (Folder.isEmpty())
      return;
    QTemporaryFile File(Folder + QStringLiteral("/TWPX_XXXXXX.kml"));
    // File is destroyed when this method returns, while the opened program may still have to read
    // the KML.
    File.setAutoRemove(false);
    if (!File.open())
      return;
    const QString Kml = File.fileName();
    // A write may stop at the buffer, so a full disk can show up as late as the flush; both must
    // succeed.
    const bool Written = File.write(Text) == Text.size() && File.flush();
    File.close();
    if (!Written) {
      QFile::remove(Kml);
      return;
    }
    FTempKmlFiles << Kml;
    if (HasAssociatedProgram(Kml)) {
      // Looked up before the open, so Running stands for a window that was already there and not
      // for one the open brings up.
      const TWindowHandle Running = FindProgramWindow(QStringLiteral("googleearth"));
      ShellOpenFile(Kml);
      if (Running)
        ActivateProgramWindow(Running);
    } else {
      QFile::remove(Kml);
      FTempKmlFiles.removeAll(Kml);
      R.W().Messager->MessageDlg(R.App().Msg2(54), mtInformation, mbOKOnly);
    }
  } catch (...) {
  }
}

void TInfoPanel::DeleteTempKmlFiles() {
  for (const QString &F : std::as_const(FTempKmlFiles))
    QFile::remove(F);
  FTempKmlFiles.clear();
}
