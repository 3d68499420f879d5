#pragma once
// TScreenshotPortal: the whole desktop from the desktop portal (org.freedesktop.portal.Screenshot
// on the session bus), the only way to other programs' pixels in a Wayland session. Take asks
// without the portal's own area selection, waits for the request's Response from the portal
// (subscribed before the call, the request path predicted from a handle token) and reads the
// local file:// picture it names. The portal's file is left where it is. GUI thread: Take runs
// an event loop (user input excluded) while it waits.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class TScreenshotPortal : public QObject {
  Q_OBJECT

public:
  enum TStatus { psOk, psCancelled, psFailed, psTimedOut, psNoPortal, psBadResult };

  // Bus: where the portal is asked (tests give a private one).
  explicit TScreenshotPortal(const QDBusConnection &Bus = QDBusConnection::sessionBus());

  // True when a portal with the screenshot interface answers on the bus (it is started when
  // the bus can activate it). The answer is kept for the object's life.
  bool Available();
  // The desktop's picture in Image (null unless psOk); waits for the portal at most TimeoutMs.
  TStatus Take(QImage &Image, int TimeoutMs = 60000);
  // The request path the portal uses for a handle token of a caller (its unique bus name).
  static QString RequestPath(const QString &UniqueName, const QString &Token);
  // The local file a result URI names; empty for anything but a local file:// URI.
  static QString LocalFileOfUri(const QString &Uri);
  // A user-facing text for a failed Take; empty for psOk and psCancelled.
  static QString StatusText(TStatus Status);

signals:
  void Answered();

private slots:
  void Response(uint Code, const QVariantMap &Results, const QDBusMessage &Signal);

private:
  bool Subscribe(const QString &Path, bool On);
  QDBusConnection FBus;
  QString FPath; // of the request waited for
  int FAvailable = -1; // not asked yet
  bool FAnswered = false;
  uint FCode = 2;
  QVariantMap FResults;
};
