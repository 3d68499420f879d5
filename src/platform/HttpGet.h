#pragma once
// One blocking HTTP or HTTPS GET into memory. HttpGet waits in a local event loop on the calling
// thread (the GUI thread or a QThread-based worker), so it may be called from either.
// No proxy unless one is given (the environment's proxy never applies); TLS errors are never
// ignored; at most 5 redirects, none to a less safe scheme; "Accept-Encoding: identity", so
// lengths and the size cap count real bytes. Only a complete 2xx body counts as success. Limits
// (THttpGetLimits): a size cap (a larger announced length is refused before reading), a time
// without data and a time in all. Nothing is written to disk.

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class QSslCertificate;

// An address split as the engine splits it: "http://" or "https://" (any case), the host part up
// to the first "/", a port after a ":" in it (a number, else the scheme's default: 80 or 443),
// and the path: the rest, starting with the "/".
struct THttpAddress {
  bool Https = false;
  QString Host;
  int Port = 80;
  QString Path;
};

enum class THttpAddressKind {
  NotWeb, // not "http://" or "https://"
  NoPath, // no "/" after the host part
  Ok
};

THttpAddressKind SplitHttpAddress(const QString &Address, THttpAddress &Out);
// The address as a URL (the path's "?" starts the query, a "#" part is dropped); invalid when the
// host is empty or not a host name.
QUrl HttpAddressUrl(const THttpAddress &Address);

struct THttpGetRequest {
  QUrl Url;
  // "host[:port]" of an HTTP proxy (port 80 when missing or not a number); empty: direct.
  QString Proxy;
  // The proxy's credentials.
  QString ProxyUser, ProxyPassword;
  // After each piece of the body: bytes so far and the announced length (-1 when none).
  std::function<void(int64_t Received, int64_t Total)> OnProgress;
  // Polled while waiting; true stops the transfer ("aborted").
  std::function<bool()> Aborted;
};

struct THttpGetResult {
  bool Ok = false;
  // An HTTP response came back (failures before one: no connection, TLS, a bad address).
  bool Responded = false;
  int Status = 0;
  QByteArray Body; // empty unless Ok
  // Why it failed: "HTTP 404", "too large", "timed out", "certificate not trusted", "cut short",
  // "connection refused", "host not found", "too many redirects", "insecure redirect", ...
  QString Reason;
};

THttpGetResult HttpGet(const THttpGetRequest &Request);

struct THttpGetLimits {
  int64_t MaxBytes = int64_t(256) << 20;
  int IdleMs = 30 * 1000;
  int TotalMs = 5 * 60 * 1000;
};

// Test hooks: the limits in force (process-wide) and certificates trusted beside the system's.
void SetHttpGetLimits(const THttpGetLimits &Limits);
THttpGetLimits HttpGetLimits();
void SetHttpGetExtraCA(const QList<QSslCertificate> &Certificates);
