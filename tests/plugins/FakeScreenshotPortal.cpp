// A desktop portal with the screenshot interface, for the capture tests, on the session bus of
// DBUS_SESSION_BUS_ADDRESS. Usage: tw_fake_portal DIR. Each Screenshot call reads its answer
// from DIR/mode and logs the call (and a request's Close) to DIR/calls; "ready" on standard
// output once the name is owned. Answers:
//   ok      response 0, uri of DIR/shot.png (64 x 40: left half red, right half blue, (0, 0) green)
//   cancel  response 1        fail     response 2          silent   no response
//   http    a http:// uri     remote   file://elsewhere/…  garbage  a file that is no picture
//   spoof   the ok answer, but sent by another bus connection than the portal's
//   ownpath the ok answer on a request path of the portal's choosing (as older portals do)

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QVariantMap>

namespace {

QString Dir;

void Log(const QString &Line) {
  QFile F(Dir + QStringLiteral("/calls"));
  if (F.open(QIODevice::Append))
    F.write((Line + u'\n').toUtf8());
}

QString Mode() {
  QFile F(Dir + QStringLiteral("/mode"));
  return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()).trimmed() : QStringLiteral("ok");
}

QString WriteShot() {
  QImage I(64, 40, QImage::Format_RGB32);
  I.fill(Qt::red);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 32; X < 64; ++X)
      I.setPixel(X, Y, qRgb(0, 0, 255));
  I.setPixel(0, 0, qRgb(0, 255, 0));
  const QString Name = Dir + QStringLiteral("/shot.png");
  I.save(Name, "PNG");
  return Name;
}

class TRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
  explicit TRequest(QString Path, QObject *Parent) : QObject(Parent), FPath(std::move(Path)) {}

public slots:
  void Close() { Log(QStringLiteral("close ") + FPath); }

private:
  QString FPath;
};

class TFakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
  Q_PROPERTY(uint version READ version)

public:
  uint version() const { return 2; }

public slots:
  QDBusObjectPath Screenshot(const QString &Parent, const QVariantMap &Options, const QDBusMessage &Call) {
    QString Sender = Call.service().mid(1);
    Sender.replace(u'.', u'_');
    const QString Token = Options.value(QStringLiteral("handle_token")).toString();
    const QString M = Mode();
    const QString Path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + Sender + u'/' +
                         (M == u"ownpath" ? QStringLiteral("fake%1").arg(++FSerial) : Token);
    Log(QStringLiteral("screenshot parent=%1 token=%2 interactive=%3")
            .arg(Parent, Token, Options.value(QStringLiteral("interactive")).toBool() ? u"true" : u"false"));
    QDBusConnection Bus = QDBusConnection::sessionBus();
    Bus.registerObject(Path, new TRequest(Path, this), QDBusConnection::ExportAllSlots);
    // An older portal's caller subscribes after the reply: give it time.
    QTimer::singleShot(M == u"ownpath" ? 300 : 50, this, [Path, M] { Answer(Path, M); });
    return QDBusObjectPath(Path);
  }

private:
  int FSerial = 0;
  static void Answer(const QString &Path, const QString &M) {
    if (M == u"silent")
      return;
    uint Code = 0;
    QVariantMap Results;
    if (M == u"cancel")
      Code = 1;
    else if (M == u"fail")
      Code = 2;
    else if (M == u"http")
      Results[QStringLiteral("uri")] = QStringLiteral("http://127.0.0.1/shot.png");
    else if (M == u"remote")
      Results[QStringLiteral("uri")] = QStringLiteral("file://elsewhere") + WriteShot();
    else if (M == u"garbage") {
      QFile F(Dir + QStringLiteral("/garbage.png"));
      if (F.open(QIODevice::WriteOnly))
        F.write("not a picture at all");
      Results[QStringLiteral("uri")] = QStringLiteral("file://") + F.fileName();
    } else
      Results[QStringLiteral("uri")] = QStringLiteral("file://") + WriteShot();
    QDBusMessage Signal = QDBusMessage::createSignal(Path, QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Response"));
    Signal << Code << Results;
    if (M == u"spoof")
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("spoof")).send(Signal);
    else
      QDBusConnection::sessionBus().send(Signal);
  }
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication App(argc, argv);
  if (argc < 2)
    return 2;
  Dir = QString::fromLocal8Bit(argv[1]);
  QDBusConnection Bus = QDBusConnection::sessionBus();
  TFakePortal Portal;
  if (!Bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &Portal,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
      !Bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  return App.exec();
}

#include "FakeScreenshotPortal.moc"
