#pragma once
// A scripted HTTP server on 127.0.0.1 for the web tests (plain or, with a certificate and key,
// TLS). It runs on the test's thread: the client's local event loop serves it. Each request is
// recorded and answered with the raw bytes the Handler returns; the connection then closes,
// unless the reply asks to stall (its bytes sent, then nothing more).

#include <functional>
#include <memory>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace twtest {

struct THttpTestRequest {
  QByteArray Method, Target;
  QList<QPair<QByteArray, QByteArray>> Headers; // names lower-cased
  QByteArray Header(const QByteArray &Name) const {
    for (const auto &H : Headers)
      if (H.first == Name)
        return H.second;
    return QByteArray();
  }
};

struct THttpTestReply {
  QByteArray Bytes;
  bool Stall = false;
};

// "HTTP/1.1 <Status>" with a Content-Length (unless Length is -2: none) and the body.
inline QByteArray HttpResponse(const QByteArray &Status, const QByteArray &Body, const QByteArray &Extra = {},
                               qint64 Length = -1) {
  QByteArray R = "HTTP/1.1 " + Status + "\r\n" + Extra;
  if (Length != -2)
    R += "Content-Length: " + QByteArray::number(Length == -1 ? Body.size() : Length) + "\r\n";
  return R + "Connection: close\r\n\r\n" + Body;
}

// A body in chunks, no Content-Length.
inline QByteArray HttpChunked(const QByteArray &Body, int Piece = 1000) {
  QByteArray R = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (int P = 0; P < Body.size(); P += Piece) {
    const QByteArray Part = Body.mid(P, Piece);
    R += QByteArray::number(Part.size(), 16) + "\r\n" + Part + "\r\n";
  }
  return R + "0\r\n\r\n";
}

inline QString TestDataPath(const QString &Name) { return qEnvironmentVariable("TW_TEST_DATA_DIR") + "/" + Name; }

class TLoopbackHttpServer {
public:
  std::function<THttpTestReply(const THttpTestRequest &)> Handler;
  QList<THttpTestRequest> Requests;

  explicit TLoopbackHttpServer(bool Tls = false) {
    if (Tls) {
      auto *S = new QSslServer;
      QSslConfiguration C = QSslConfiguration::defaultConfiguration();
      QFile Cert(TestDataPath("loopback-tls-cert.pem")), Key(TestDataPath("loopback-tls-key.pem"));
      Cert.open(QIODevice::ReadOnly);
      Key.open(QIODevice::ReadOnly);
      C.setLocalCertificate(QSslCertificate(Cert.readAll()));
      C.setPrivateKey(QSslKey(Key.readAll(), QSsl::Rsa));
      S->setSslConfiguration(C);
      FServer.reset(S);
    } else {
      FServer = std::make_unique<QTcpServer>();
    }
    QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, [this] {
      while (QTcpSocket *Socket = FServer->nextPendingConnection())
        Serve(Socket);
    });
    FServer->listen(QHostAddress::LocalHost, 0);
  }

  quint16 Port() const { return FServer->serverPort(); }
  QString Url(const QString &Path, const char *Scheme = "http") const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(Scheme)).arg(Port()).arg(Path);
  }

private:
  void Serve(QTcpSocket *Socket) {
    auto Buffer = std::make_shared<QByteArray>();
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket, Buffer] {
      *Buffer += Socket->readAll();
      const int End = Buffer->indexOf("\r\n\r\n");
      if (End < 0)
        return;
      THttpTestRequest R;
      const QList<QByteArray> Lines = Buffer->left(End).split('\n');
      Buffer->clear();
      const QList<QByteArray> First = Lines.value(0).trimmed().split(' ');
      R.Method = First.value(0);
      R.Target = First.value(1);
      for (int I = 1; I < Lines.size(); ++I) {
        const int Colon = Lines[I].indexOf(':');
        if (Colon > 0)
          R.Headers.append({Lines[I].left(Colon).trimmed().toLower(), Lines[I].mid(Colon + 1).trimmed()});
      }
      Requests.append(R);
      const THttpTestReply Reply = Handler ? Handler(R) : THttpTestReply{HttpResponse("404 Not Found", "")};
      Socket->write(Reply.Bytes);
      if (!Reply.Stall)
        Socket->disconnectFromHost();
    });
  }

  std::unique_ptr<QTcpServer> FServer;
};

} // namespace twtest
