// HttpGet: the address splitter, TLS against a loopback server with a test certificate, and the
// redirect rules that depend on the scheme.

#include <QFile>
#include <QSslCertificate>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "platform/HttpGet.h"

using namespace twtest;

namespace {

// The scheme is matched in any case, while the host keeps its spelling. A port that is empty, not
// a number or too large falls back to the scheme's default: 99999 is above 65535 and gives 80 for
// http, and web gives 443 for https. An address without a slash after the host is NoPath, even
// with a port, and a scheme that is not at the very start makes it NotWeb.
TEST(HttpAddress, Splits) {
  struct Case {
    const char *Address;
    THttpAddressKind Kind;
    bool Https;
    const char *Host;
    int Port;
    const char *Path;
  } Cases[] = {
      {"http://host/a.png", THttpAddressKind::Ok, false, "host", 80, "/a.png"},
      {"HTTP://Host:8080/x/y.jpg", THttpAddressKind::Ok, false, "Host", 8080, "/x/y.jpg"},
      {"http://host:/x", THttpAddressKind::Ok, false, "host", 80, "/x"},
      {"http://host:web/x", THttpAddressKind::Ok, false, "host", 80, "/x"},
      {"http://host:99999/x", THttpAddressKind::Ok, false, "host", 80, "/x"},
      {"https://host/x", THttpAddressKind::Ok, true, "host", 443, "/x"},
      {"hTTpS://host:web/x", THttpAddressKind::Ok, true, "host", 443, "/x"},
      {"https://host:8443/p?q=1", THttpAddressKind::Ok, true, "host", 8443, "/p?q=1"},
      {"http://host", THttpAddressKind::NoPath, false, "", 80, ""},
      {"https://host:8443", THttpAddressKind::NoPath, true, "", 80, ""},
      {"ftp://host/x", THttpAddressKind::NotWeb, false, "", 80, ""},
      {"http:/host/x", THttpAddressKind::NotWeb, false, "", 80, ""},
      {"/home/user/http://x.jpg", THttpAddressKind::NotWeb, false, "", 80, ""},
      {"", THttpAddressKind::NotWeb, false, "", 80, ""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Address);
    THttpAddress A;
    ASSERT_EQ(SplitHttpAddress(QString::fromUtf8(C.Address), A), C.Kind);
    // The remaining fields are compared for Ok rows alone; in the others they are fillers.
    if (C.Kind != THttpAddressKind::Ok)
      continue;
    EXPECT_EQ(A.Https, C.Https);
    EXPECT_EQ(A.Host, QString::fromUtf8(C.Host));
    EXPECT_EQ(A.Port, C.Port);
    EXPECT_EQ(A.Path, QString::fromUtf8(C.Path));
  }
}

TEST(HttpAddress, Urls) {
  THttpAddress A;
  // The space in the path gets encoded, the query and the port 81 are kept, and the fragment is
  // dropped, since it is not part of a request.
  ASSERT_EQ(SplitHttpAddress("http://example.org:81/a b/c.png?s=1&t=2#part", A), THttpAddressKind::Ok);
  const QUrl U = HttpAddressUrl(A);
  EXPECT_EQ(U.toString(QUrl::FullyEncoded), QStringLiteral("http://example.org:81/a%20b/c.png?s=1&t=2"));
  // A host part that is no host gives no URL, so nothing is requested.
  for (const char *Bad : {"http:///x", "http://a b/x", "http://:8080/x"}) {
    SCOPED_TRACE(Bad);
    // The splitter merely cuts the text apart and accepts these; it is HttpAddressUrl that rejects
    // the host.
    ASSERT_EQ(SplitHttpAddress(QString::fromUtf8(Bad), A), THttpAddressKind::Ok);
    EXPECT_FALSE(HttpAddressUrl(A).isValid());
    THttpGetRequest R;
    R.Url = HttpAddressUrl(A);
    const THttpGetResult Got = HttpGet(R);
    EXPECT_FALSE(Got.Ok);
    // Not Responded tells a request that got no answer from one that a server turned down.
    EXPECT_FALSE(Got.Responded);
    EXPECT_EQ(Got.Reason, QStringLiteral("not a web address"));
  }
}

// Shares the test certificate and a short Get among the TLS tests. The extra CA outlives a single
// test, so TearDown empties it; otherwise a test that expects an untrusted certificate could find
// it already trusted.
class HttpGetTls : public ::testing::Test {
protected:
  void TearDown() override { SetHttpGetExtraCA({}); }
  static QSslCertificate TestCA() {
    QFile F(TestDataPath("loopback-tls-cert.pem"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return QSslCertificate(F.readAll());
  }
  static THttpGetResult Get(const QString &Url) {
    THttpGetRequest R;
    R.Url = QUrl(Url);
    return HttpGet(R);
  }
};

TEST_F(HttpGetTls, LoadsOnlyWhenTheCertificateIsTrusted) {
  TLoopbackHttpServer Server(true);
  Server.Handler = [](const THttpTestRequest &) { return THttpTestReply{HttpResponse("200 OK", "body")}; };
  THttpGetResult Got = Get(Server.Url("/x", "https"));
  EXPECT_FALSE(Got.Ok);
  EXPECT_FALSE(Got.Responded);
  EXPECT_EQ(Got.Reason, QStringLiteral("certificate not trusted"));
  EXPECT_TRUE(Got.Body.isEmpty());
  // The refusal comes during the handshake, before any request is sent, so the server must not
  // have seen the path.
  EXPECT_TRUE(Server.Requests.isEmpty());

  // The server and the address stay the same and just the trust changes, so the first failure can
  // have come from nothing but the certificate.
  SetHttpGetExtraCA({TestCA()});
  Got = Get(Server.Url("/x", "https"));
  EXPECT_TRUE(Got.Ok) << Got.Reason.toStdString();
  EXPECT_EQ(Got.Body, QByteArray("body"));
  // The certificate names 127.0.0.1 only.
  Got = Get(QStringLiteral("https://localhost:%1/x").arg(Server.Port()));
  // Trusting the issuer is not enough: the same server reached under another name must still be
  // refused.
  EXPECT_FALSE(Got.Ok);
  EXPECT_EQ(Got.Reason, QStringLiteral("certificate not for this host"));
}

TEST_F(HttpGetTls, NeverRedirectsFromHttpsToHttp) {
  SetHttpGetExtraCA({TestCA()});
  TLoopbackHttpServer Plain;
  Plain.Handler = [](const THttpTestRequest &) { return THttpTestReply{HttpResponse("200 OK", "plain")}; };
  TLoopbackHttpServer Secure(true);
  // The target decides where the redirect leads: /up stays on https, and any other path, such as
  // the /down requested below, goes to the plain server.
  Secure.Handler = [&](const THttpTestRequest &R) {
    const QString To = R.Target == "/up" ? Secure.Url("/x", "https") : Plain.Url("/x");
    return THttpTestReply{HttpResponse("302 Found", "", "Location: " + To.toUtf8() + "\r\n")};
  };
  THttpGetResult Got = Get(Secure.Url("/down", "https"));
  EXPECT_FALSE(Got.Ok);
  EXPECT_EQ(Got.Reason, QStringLiteral("insecure redirect"));
  // The redirect has to be refused before the plain server is contacted, not after its answer has
  // come in.
  EXPECT_TRUE(Plain.Requests.isEmpty());
  // http to https is fine.
  Plain.Handler = [&](const THttpTestRequest &) {
    return THttpTestReply{HttpResponse("301 Moved", "", "Location: " + Secure.Url("/up", "https").toUtf8() + "\r\n")};
  };
  // Secure now answers with a body instead of redirecting, which ends the chain that starts at the
  // plain server.
  Secure.Handler = [](const THttpTestRequest &) { return THttpTestReply{HttpResponse("200 OK", "secure")}; };
  Got = Get(Plain.Url("/x"));
  EXPECT_TRUE(Got.Ok) << Got.Reason.toStdString();
  EXPECT_EQ(Got.Body, QByteArray("secure"));
}

TEST(HttpGet, ProgressAndHeaders) {
  TLoopbackHttpServer Server;
  const QByteArray Body(5000, 'x');
  Server.Handler = [&](const THttpTestRequest &R) {
    // Both replies carry the same 5000 bytes, but the chunked one does not announce its length.
    return THttpTestReply{R.Target == "/chunked" ? HttpChunked(Body) : HttpResponse("200 OK", Body)};
  };
  for (const char *Path : {"/length", "/chunked"}) {
    SCOPED_TRACE(Path);
    THttpGetRequest R;
    R.Url = QUrl(Server.Url(QString::fromUtf8(Path)));
    int64_t LastReceived = 0, LastTotal = 0;
    // Starting from 0, each report must be higher than the last, so neither an empty first report
    // nor a repeated count is allowed.
    R.OnProgress = [&](int64_t Received, int64_t Total) {
      EXPECT_GT(Received, LastReceived);
      LastReceived = Received;
      LastTotal = Total;
    };
    const THttpGetResult Got = HttpGet(R);
    ASSERT_TRUE(Got.Ok) << Got.Reason.toStdString();
    EXPECT_EQ(Got.Body, Body);
    EXPECT_EQ(LastReceived, 5000);
    // Without an announced length the total is reported as -1, so a progress display has to cope
    // with that value.
    EXPECT_EQ(LastTotal, QByteArray(Path) == "/length" ? 5000 : -1);
  }
  // The loop's last request, /chunked. The reference stays good because no further request is
  // added to the list.
  const THttpTestRequest &Seen = Server.Requests.last();
  EXPECT_EQ(Seen.Method, QByteArray("GET"));
  // Asking for identity tells the server not to compress the body, so the bytes received are those
  // of the file itself.
  EXPECT_EQ(Seen.Header("accept-encoding"), QByteArray("identity"));
  EXPECT_EQ(Seen.Header("user-agent"), QByteArray("Mozilla/4.*"));
}

} // namespace
