// A scanner host that misbehaves as FAKE_SANE_MODE says, for TSaneScanner's tests:
//   silent      reads requests and never answers
//   stuck-scan  answers, then sends one piece of a scan and hangs, deaf to cancels
//   crash-scan  answers, then sends one piece of a scan and exits
// It writes its process id to FAKE_SANE_PIDFILE and appends each option set to FAKE_SANE_LOG.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include "platform/SaneHostChannel.h"

using namespace sanehost;

namespace {

template <typename... T> void Send(TCode Code, const T &...Values) {
  QByteArray Payload;
  QDataStream Out(&Payload, QIODevice::WriteOnly);
  Out << quint8(Code);
  ((Out << Values), ...);
  WriteFrame(RequestFd, Payload);
}

void Append(const char *Env, const QByteArray &Line) {
  if (const char *Path = std::getenv(Env))
    if (FILE *F = std::fopen(Path, "a")) {
      std::fwrite(Line.constData(), 1, size_t(Line.size()), F);
      std::fclose(F);
    }
}

} // namespace

int main() {
  const QByteArray Mode = qgetenv("FAKE_SANE_MODE");
  if (const char *Path = std::getenv("FAKE_SANE_PIDFILE"))
    if (FILE *F = std::fopen(Path, "w")) {
      std::fprintf(F, "%d", int(getpid()));
      std::fclose(F);
    }
  TFrameReader Requests(RequestFd);
  for (;;) {
    QByteArray Frame;
    while (!Requests.Take(Frame))
      if (!Requests.Fill(-1))
        return 0;
    if (Mode == "silent")
      continue;
    QDataStream In(Frame);
    quint8 Code = 0;
    In >> Code;
    QString Option, Text;
    switch (Code) {
    case Devices: Send(Reply, true, QString(), QList<QStringList>{{"fake:0", "Fake", "Stuck", "flatbed scanner"}}); break;
    case Open: Send(Reply, true, QString()); break;
    case SetOption:
      In >> Option >> Text;
      Append("FAKE_SANE_LOG", (Option + '=' + Text + '\n').toUtf8());
      Send(Reply, true, QString());
      break;
    case HasOption: Send(Reply, true); break;
    case Value: Send(Reply, QStringLiteral("1")); break;
    case Scan:
      Send(Progress, qint32(1), qint32(100));
      if (Mode == "crash-scan")
        return 3;
      for (;;)
        pause();
    case Quit: return 0;
    default: Send(Reply, false, QString());
    }
  }
}
