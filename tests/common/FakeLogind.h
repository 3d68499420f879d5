#pragma once
// logind's Inhibit for a private bus: hands out a pipe's write end and watches its read end, so
// a test sees whether a copy of the descriptor is still held. Register it at
// "/org/freedesktop/login1" with ExportAllSlots.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

namespace twtest {

class TFakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
  ~TFakeLogind() override {
    if (ReadEnd >= 0)
      ::close(ReadEnd);
  }
  QStringList Args; // of the last call
  int Calls = 0;
  int ReadEnd = -1;
  // True while a copy of the last descriptor handed out is open.
  bool Inhibited() const {
    pollfd P{ReadEnd, POLLIN, 0};
    return ReadEnd >= 0 && ::poll(&P, 1, 0) == 0;
  }

public slots:
  QDBusUnixFileDescriptor Inhibit(const QString &What, const QString &Who, const QString &Why,
                                  const QString &Mode) {
    ++Calls;
    Args = QStringList{What, Who, Why, Mode};
    if (ReadEnd >= 0)
      ::close(ReadEnd);
    int P[2];
    if (::pipe2(P, O_CLOEXEC) != 0)
      return {};
    ReadEnd = P[0];
    QDBusUnixFileDescriptor D(P[1]);
    ::close(P[1]);
    return D;
  }
};

} // namespace twtest
