/*
 * Downloads one URL into memory while the caller waits, and splits and rebuilds web addresses.
 * HttpGet copies the shared limits and extra certificates under a lock, starts the request and
 * runs a local event loop, in which timers and the reply's signals do the work. To stop a transfer
 * they record a reason and abort, and the finished signal then ends the loop. Afterwards a
 * recorded reason stands; without one, the status, the network error and the body length are
 * checked. The body is handed out only when no reason was found.
 */
#include "platform/HttpGet.h"

#include <memory>
#include <mutex>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace {

// Guards both values below. HttpGet works on copies, so a change made during a transfer counts
// from the next one on.
std::mutex GLock;
THttpGetLimits GLimits;
QList<QSslCertificate> GExtraCA;

// "host[:port]": the port after the first ":", Default when it is not a number.
void SplitHostPort(const QString &Text, int Default, QString &Host, int &Port) {
  const int Colon = Text.indexOf(QLatin1Char(':'));
  Port = Default;
  if (Colon < 0) {
    Host = Text;
    return;
  }
  Host = Text.left(Colon);
  bool Ok = false;
  const int P = Text.mid(Colon + 1).toInt(&Ok);
  // "proxy:3128" gives 3128, while "proxy:abc", "proxy:0" and "proxy:70000" all keep Default.
  if (Ok && P > 0 && P < 65536)
    Port = P;
}

// Passes over general errors to find a specific one: an untrusted issuer listed before a host
// mismatch still reports the mismatch.
QString SslReason(const QList<QSslError> &Errors) {
  for (const QSslError &E : Errors) {
    switch (E.error()) {
    case QSslError::HostNameMismatch: return QStringLiteral("certificate not for this host");
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid: return QStringLiteral("certificate expired");
    default: break;
    }
  }
  return QStringLiteral("certificate not trusted");
}

QString ErrorReason(QNetworkReply::NetworkError Error, bool Responded, const QString &Text) {
  switch (Error) {
  case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
  case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
  case QNetworkReply::TimeoutError: return QStringLiteral("timed out");
  case QNetworkReply::RemoteHostClosedError:
    // The same network error means a broken body once a response has come, and a lost connection
    // before that.
    return Responded ? QStringLiteral("cut short") : QStringLiteral("connection closed");
  case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("certificate not trusted");
  case QNetworkReply::TooManyRedirectsError: return QStringLiteral("too many redirects");
  case QNetworkReply::InsecureRedirectError: return QStringLiteral("insecure redirect");
  case QNetworkReply::ProxyConnectionRefusedError: return QStringLiteral("proxy connection refused");
  case QNetworkReply::ProxyNotFoundError: return QStringLiteral("proxy not found");
  case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("proxy authentication failed");
  default: return Text.isEmpty() ? QStringLiteral("network error") : Text;
  }
}

} // namespace

THttpAddressKind SplitHttpAddress(const QString &Address, THttpAddress &Out) {
  Out = THttpAddress();
  int Skip = 0;
  if (Address.left(7).toLower() == QLatin1String("http://")) {
    Skip = 7;
  } else if (Address.left(8).toLower() == QLatin1String("https://")) {
    Skip = 8;
    Out.Https = true;
  } else {
    return THttpAddressKind::NotWeb;
  }
  const QString Rest = Address.mid(Skip);
  const int Slash = Rest.indexOf(QLatin1Char('/'));
  if (Slash < 0)
    return THttpAddressKind::NoPath;
  SplitHostPort(Rest.left(Slash), Out.Https ? 443 : 80, Out.Host, Out.Port);
  Out.Path = Rest.mid(Slash);
  return THttpAddressKind::Ok;
}

QUrl HttpAddressUrl(const THttpAddress &Address) {
  QUrl U;
  U.setScheme(Address.Https ? QStringLiteral("https") : QStringLiteral("http"));
  U.setHost(Address.Host, QUrl::StrictMode);
  if (Address.Port != (Address.Https ? 443 : 80))
    U.setPort(Address.Port);
  // The "#" part goes before the "?" is looked for, or "/a#b?c" would yield a query "c".
  QString Path = Address.Path.section(QLatin1Char('#'), 0, 0);
  const int Query = Path.indexOf(QLatin1Char('?'));
  if (Query >= 0) {
    U.setQuery(Path.mid(Query + 1), QUrl::TolerantMode);
    Path.truncate(Query);
  }
  U.setPath(Path, QUrl::TolerantMode);
  // setHost in strict mode leaves the host empty when the text is no valid host name, which is why
  // U.host() is tested as well.
  if (Address.Host.isEmpty() || U.host().isEmpty() || !U.isValid())
    return QUrl();
  return U;
}

void SetHttpGetLimits(const THttpGetLimits &Limits) {
  std::lock_guard<std::mutex> G(GLock);
  GLimits = Limits;
}

THttpGetLimits HttpGetLimits() {
  std::lock_guard<std::mutex> G(GLock);
  return GLimits;
}

void SetHttpGetExtraCA(const QList<QSslCertificate> &Certificates) {
  std::lock_guard<std::mutex> G(GLock);
  GExtraCA = Certificates;
}

THttpGetResult HttpGet(const THttpGetRequest &Request) {
  THttpGetResult Out;
  const QString Scheme = Request.Url.scheme();
  if (!Request.Url.isValid() || Request.Url.host().isEmpty() ||
      (Scheme != QLatin1String("http") && Scheme != QLatin1String("https"))) {
    Out.Reason = QStringLiteral("not a web address");
    return Out;
  }
  // HttpGetLimits takes GLock itself, and the mutex is not recursive, so this call must stay
  // outside the locked block below.
  const THttpGetLimits Limits = HttpGetLimits();
  QList<QSslCertificate> ExtraCA;
  {
    std::lock_guard<std::mutex> G(GLock);
    ExtraCA = GExtraCA;
  }

  QNetworkAccessManager Manager;
  if (Request.Proxy.isEmpty()) {
    Manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  } else {
    QString Host;
    int Port = 80;
    SplitHostPort(Request.Proxy, 80, Host, Port);
    Manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, Host, static_cast<quint16>(Port), Request.ProxyUser,
                                   Request.ProxyPassword));
  }
  QNetworkRequest Q(Request.Url);
  Q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  Q.setMaximumRedirectsAllowed(5);
  Q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  Q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  Q.setRawHeader("Accept-Encoding", "identity");
  Q.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/4.*"));
  if (!ExtraCA.isEmpty()) {
    QSslConfiguration C = QSslConfiguration::defaultConfiguration();
    // setCaCertificates replaces the list, so the system's certificates have to be added again.
    C.setCaCertificates(QSslConfiguration::systemCaCertificates() + ExtraCA);
    Q.setSslConfiguration(C);
  }

  // Declared after Manager so that it is destroyed first: the manager owns its replies and would
  // delete this one a second time.
  std::unique_ptr<QNetworkReply> Reply(Manager.get(Q));
  // Bounds what Qt holds unread, so the size check in readyRead acts before much more data piles
  // up.
  Reply->setReadBufferSize(64 * 1024);
  QEventLoop Loop;
  QString Reason;
  int64_t Announced = -1;
  QByteArray Body;
  // Keeps the first reason, so errors that follow from the abort cannot replace it. abort also
  // makes the reply emit finished, which ends the loop.
  auto Fail = [&](const QString &Why) {
    if (Reason.isEmpty())
      Reason = Why;
    Reply->abort();
  };
  // Idle restarts with each sign of progress, but Total never does, so a server that sends a few
  // bytes at a time is still cut off.
  QTimer Idle, Total, Poll;
  Idle.setSingleShot(true);
  Total.setSingleShot(true);
  QObject::connect(&Idle, &QTimer::timeout, [&] { Fail(QStringLiteral("timed out")); });
  QObject::connect(&Total, &QTimer::timeout, [&] { Fail(QStringLiteral("timed out")); });
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    if (Request.Aborted && Request.Aborted())
      Fail(QStringLiteral("aborted"));
  });
  // Only notes the reason. As nothing here calls ignoreSslErrors, Qt ends the connection itself,
  // and its later error code would no longer tell an expired certificate from one for another
  // host.
  QObject::connect(Reply.get(), &QNetworkReply::sslErrors, [&](const QList<QSslError> &Errors) {
    if (Reason.isEmpty())
      Reason = SslReason(Errors);
  });
  QObject::connect(Reply.get(), &QNetworkReply::redirected, [&] { Idle.start(Limits.IdleMs); });
  QObject::connect(Reply.get(), &QNetworkReply::metaDataChanged, [&] {
    Idle.start(Limits.IdleMs);
    const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Status >= 300 && Status < 400)
      return; // a redirect's own length says nothing about the image
    bool Ok = false;
    const qint64 Length = Reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&Ok);
    // -1 stands for no usable length; it passes the size test here and switches off the "cut
    // short" test at the end.
    Announced = Ok && Length >= 0 ? Length : -1;
    if (Announced > Limits.MaxBytes)
      Fail(QStringLiteral("too large"));
  });
  QObject::connect(Reply.get(), &QNetworkReply::readyRead, [&] {
    Idle.start(Limits.IdleMs);
    const QByteArray Piece = Reply->readAll();
    // Tested before appending, so Body never grows past MaxBytes; a body of exactly that size is
    // accepted.
    if (Body.size() + int64_t(Piece.size()) > Limits.MaxBytes) {
      Fail(QStringLiteral("too large"));
      return;
    }
    Body += Piece;
    if (Request.OnProgress)
      Request.OnProgress(Body.size(), Announced);
  });
  QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
  Idle.start(Limits.IdleMs);
  Total.start(Limits.TotalMs);
  // Request.Aborted runs on the calling thread, about every 20 ms, so it should return quickly.
  Poll.start(20);
  // If the reply has already finished, its quit came before exec and had no effect, and the loop
  // would wait for a signal that never comes again.
  if (!Reply->isFinished())
    Loop.exec();
  Poll.stop();
  Idle.stop();
  Total.stop();
  // Picks up data left unread when the loop ended, under the same cap but without a call to
  // OnProgress.
  if (Reason.isEmpty() && Reply->bytesAvailable() > 0) {
    const QByteArray Piece = Reply->readAll();
    if (Body.size() + int64_t(Piece.size()) > Limits.MaxBytes)
      Reason = QStringLiteral("too large");
    else
      Body += Piece;
  }

  const QVariant StatusValue = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a response the attribute is invalid, so Responded is false and Status is 0.
  Out.Responded = StatusValue.isValid();
  Out.Status = StatusValue.toInt();
  const QNetworkReply::NetworkError Error = Reply->error();
  if (Reason.isEmpty()) {
    // The order matters. Redirect errors come first because their status may be a plain 3xx. The
    // status goes before the general network error because Qt reports a 404 as an error too, and
    // "HTTP 404" says more. The length is compared last: 1000 bytes announced and 900 received is
    // "cut short" even when Qt saw no error.
    if (Error == QNetworkReply::TooManyRedirectsError || Error == QNetworkReply::InsecureRedirectError)
      Reason = ErrorReason(Error, Out.Responded, Reply->errorString());
    else if (Out.Responded && Out.Status >= 300 && Out.Status < 400 &&
             Reply->hasRawHeader("Location"))
      Reason = QStringLiteral("insecure redirect"); // the policy refused to follow it
    else if (Out.Responded && (Out.Status < 200 || Out.Status > 299))
      Reason = QStringLiteral("HTTP %1").arg(Out.Status);
    else if (Error != QNetworkReply::NoError)
      Reason = ErrorReason(Error, Out.Responded, Reply->errorString());
    else if (Announced >= 0 && Body.size() != Announced)
      Reason = QStringLiteral("cut short");
  }
  // Responded and Status are already filled in, so a caller can still read them after a failure,
  // while Body stays empty.
  if (!Reason.isEmpty()) {
    Out.Reason = Reason;
    return Out;
  }
  Out.Ok = true;
  Out.Body = std::move(Body);
  return Out;
}
