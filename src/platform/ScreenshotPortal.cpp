/*
 * Has the desktop portal take a screenshot over D-Bus and loads the file it names. The portal
 * answers in two steps: the method's reply gives the path of a request object, and the picture's
 * address follows in a Response signal on that path. Take therefore subscribes, sends the call,
 * waits in an event loop of its own until Response has stored the answer or the time is up, and
 * then reads the image. FPath, FAnswered, FCode and FResults pass the answer between the two and
 * hold one request at a time.
 */
#include "ScreenshotPortal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Starting the portal by activation can take a moment; a hung one must not stall the command.
constexpr int PortalTimeoutMs = 5000;

// The errors of a bus without the portal or a portal without the interface.
bool IsNoSuchService(const QString &Error) {
  static const QStringList Missing{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                   QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface")};
  return Missing.contains(Error);
}

} // namespace

TScreenshotPortal::TScreenshotPortal(const QDBusConnection &Bus) : FBus(Bus) {}

// Foretells the request's path from the connection's own name: ":1.42" with token "t7" gives
// ".../request/1_42/t7". Dots must go, as an object path does not allow them.
QString TScreenshotPortal::RequestPath(const QString &UniqueName, const QString &Token) {
  QString Sender = UniqueName.startsWith(u':') ? UniqueName.mid(1) : UniqueName;
  Sender.replace(u'.', u'_');
  return QStringLiteral("/org/freedesktop/portal/desktop/request/") + Sender + u'/' + Token;
}

QString TScreenshotPortal::LocalFileOfUri(const QString &Uri) {
  const QUrl U(Uri, QUrl::StrictMode);
  if (!U.isValid() || U.scheme() != u"file")
    return {};
  // file://host/... names another machine's file.
  if (!U.host().isEmpty() && U.host().compare(u"localhost", Qt::CaseInsensitive) != 0)
    return {};
  const QString Path = U.path(QUrl::FullyDecoded);
  // Tested after decoding, since %00 becomes a zero character only then, and that would cut the
  // name short in the system's file calls.
  if (!Path.startsWith(u'/') || Path.contains(QChar(0)))
    return {};
  return Path;
}

QString TScreenshotPortal::StatusText(TStatus Status) {
  switch (Status) {
  case psFailed: return QStringLiteral("The desktop could not take the screenshot.");
  case psTimedOut: return QStringLiteral("The desktop's screenshot service did not answer.");
  case psNoPortal: return QStringLiteral("The desktop offers no screenshot service.");
  case psBadResult: return QStringLiteral("The screenshot the desktop made could not be read.");
  // psOk and psCancelled have no text: neither is an error to show.
  default: return {};
  }
}

bool TScreenshotPortal::Available() {
  if (FAvailable < 0) {
    // No is noted before asking, so a missing bus or a failed call is remembered too and later
    // calls do not wait again.
    FAvailable = 0;
    if (FBus.isConnected()) {
      QDBusMessage Get = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
      // Any proper reply shows that the interface is there; the version itself is not looked at.
      Get << ScreenshotInterface << QStringLiteral("version");
      const QDBusMessage Reply = FBus.call(Get, QDBus::Block, PortalTimeoutMs);
      FAvailable = Reply.type() == QDBusMessage::ReplyMessage ? 1 : 0;
    }
  }
  return FAvailable == 1;
}

bool TScreenshotPortal::Subscribe(const QString &Path, bool On) {
  // Only the portal's own signals on this request's path count.
  if (On)
    return FBus.connect(PortalService, Path, RequestInterface, QStringLiteral("Response"), this,
                        SLOT(Response(uint, QVariantMap, QDBusMessage)));
  // Takes the same arguments as the connect above, or the subscription would stay. Qt matches the
  // SLOT text at run time, so it has to follow the parameters of Response.
  return FBus.disconnect(PortalService, Path, RequestInterface, QStringLiteral("Response"), this,
                         SLOT(Response(uint, QVariantMap, QDBusMessage)));
}

void TScreenshotPortal::Response(uint Code, const QVariantMap &Results, const QDBusMessage &Signal) {
  // A late answer to an earlier request may still be queued.
  if (FAnswered || Signal.path() != FPath)
    return;
  // Take checks this flag besides waiting for the signal, so an answer that comes before its loop
  // runs is not lost.
  FAnswered = true;
  FCode = Code;
  FResults = Results;
  emit Answered();
}

TScreenshotPortal::TStatus TScreenshotPortal::Take(QImage &Image, int TimeoutMs) {
  Image = QImage();
  // Asking first also starts a portal the bus activates, so that its name has an owner to
  // take signals from.
  if (!FBus.isConnected() || FBus.baseService().isEmpty() || !Available())
    return psNoPortal;
  FAnswered = false;
  // Neither 0 nor 1, so a code left from an earlier request cannot pass for success or a cancel.
  FCode = 2;
  FResults.clear();
  // A random token gives the request a path of its own, by which Response tells late answers
  // apart.
  const QString Token = QStringLiteral("tallowick%1").arg(QRandomGenerator::global()->generate());
  // A reference, so the assignments to Path below also change what Response compares with.
  QString &Path = FPath;
  Path = RequestPath(FBus.baseService(), Token);
  // Done before the call, because the portal may answer at once and a signal without a subscriber
  // is gone.
  if (!Subscribe(Path, true))
    return psFailed;

  QDBusMessage Call = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface,
                                                     QStringLiteral("Screenshot"));
  const QVariantMap Options{{QStringLiteral("handle_token"), Token},
                            {QStringLiteral("modal"), true},
                            {QStringLiteral("interactive"), false}};
  Call << QString() << Options;
  // This reply only confirms the request, so it has its own timeout; TimeoutMs covers the wait for
  // the picture.
  const QDBusMessage Reply = FBus.call(Call, QDBus::Block, PortalTimeoutMs);
  if (Reply.type() != QDBusMessage::ReplyMessage || Reply.arguments().isEmpty()) {
    Subscribe(Path, false);
    return IsNoSuchService(Reply.errorName()) ? psNoPortal : psFailed;
  }
  // Older portals choose the path themselves.
  const QString Given = Reply.arguments().first().value<QDBusObjectPath>().path();
  if (!Given.isEmpty() && Given != Path) {
    // The subscription moves to the path the portal gave, as Response would drop signals from
    // there while FPath held the foretold one.
    Subscribe(Path, false);
    Path = Given;
    if (!Subscribe(Path, true))
      return psFailed;
  }

  if (!FAnswered) {
    QEventLoop Loop;
    QTimer Timer;
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, &Loop, &QEventLoop::quit);
    connect(this, &TScreenshotPortal::Answered, &Loop, &QEventLoop::quit);
    Timer.start(TimeoutMs);
    // User input is held back during the wait, so that no click or key starts a second Take over
    // the same fields.
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // Dropped on a timeout as well, before the request is closed.
  Subscribe(Path, false);
  if (!FAnswered) {
    // Takes down whatever the portal may still show for the request.
    FBus.send(QDBusMessage::createMethodCall(PortalService, Path, RequestInterface, QStringLiteral("Close")));
    return psTimedOut;
  }
  if (FCode == 1)
    return psCancelled;
  if (FCode != 0)
    return psFailed;
  const QString File = LocalFileOfUri(FResults.value(QStringLiteral("uri")).toString());
  // The portal's word is not enough: the file must exist here and be a regular one, or the result
  // is psBadResult.
  if (File.isEmpty() || !QFileInfo(File).isFile())
    return psBadResult;
  QImageReader Reader(File);
  // The pixels are taken as stored, without any rotation the file asks for.
  Reader.setAutoTransform(false);
  Image = Reader.read();
  return Image.isNull() ? psBadResult : psOk;
}

#include "moc_ScreenshotPortal.cpp"
