/*
 * Decides by a file lock which process is the first instance and carries requests to it over a
 * local socket. The first process calls TryLock, then Listen, which refuses to run without the
 * lock; each connection then feeds a buffer from which whole frames are cut, passed to OnFrame and
 * answered. A later process calls SendInstanceFrames, which blocks and sends one frame at a time.
 * Both sides share the same encoder and parser.
 */
#include "SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 4;

bool IsKnownKind(uint8_t Kind) {
  return Kind >= static_cast<uint8_t>(TInstanceFrameKind::Activate) &&
         Kind <= static_cast<uint8_t>(TInstanceFrameKind::Answer);
}

// Reads errno, so it has to run before another call can change it.
QString ErrnoText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Only processes of this user may hand anything over.
bool PeerIsThisUser(QLocalSocket *Socket) {
  // The kernel fills in the peer's user id, so it does not rest on anything the peer sends. A
  // failed query counts as a refusal.
  ucred Cred{};
  socklen_t Len = sizeof(Cred);
  const int Fd = static_cast<int>(Socket->socketDescriptor());
  return Fd >= 0 && getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &Cred, &Len) == 0 && Cred.uid == getuid();
}

} // namespace

QByteArray EncodeInstanceFrame(TInstanceFrameKind Kind, const QString &Text) {
  const QByteArray Payload = Text.toUtf8();
  // With 4 length bytes and 1 kind byte, a payload may have up to 65531 bytes, counted in UTF-8
  // and not in characters.
  if (HeaderSize + 1 + Payload.size() > InstanceFrameLimit)
    return {};
  QByteArray Frame(HeaderSize, '\0');
  // The length counts the kind byte but not itself: "abc" gives a length of 4 and a frame of 8
  // bytes.
  qToBigEndian<quint32>(static_cast<quint32>(1 + Payload.size()), Frame.data());
  Frame.append(static_cast<char>(Kind));
  Frame.append(Payload);
  return Frame;
}

// Buffer and Frame change only on Complete; bytes after the frame stay in Buffer, so callers can
// call again for the next one.
TFrameParse TakeInstanceFrame(QByteArray &Buffer, TInstanceFrame &Frame) {
  if (Buffer.size() < HeaderSize)
    return TFrameParse::NeedMore;
  const quint32 Length = qFromBigEndian<quint32>(Buffer.constData());
  // Judged before the payload is in, so an impossible length fails at once instead of waiting for
  // bytes.
  if (Length < 1 || Length > static_cast<quint32>(InstanceFrameLimit - HeaderSize))
    return TFrameParse::Bad;
  if (Buffer.size() < HeaderSize + static_cast<qsizetype>(Length))
    return TFrameParse::NeedMore;
  const uint8_t Kind = static_cast<uint8_t>(Buffer[HeaderSize]);
  if (!IsKnownKind(Kind))
    return TFrameParse::Bad;
  const QByteArray Payload = Buffer.mid(HeaderSize + 1, Length - 1);
  // A zero byte is valid UTF-8 but is refused here, so texts to be sent must not contain one.
  if (Payload.contains('\0'))
    return TFrameParse::Bad;
  // Stateless makes a character cut off at the end an error; otherwise the decoder would hold it
  // back for a next call.
  QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString Text = Decoder(Payload);
  if (Decoder.hasError())
    return TFrameParse::Bad;
  Buffer.remove(0, HeaderSize + Length);
  Frame.Kind = static_cast<TInstanceFrameKind>(Kind);
  Frame.Text = Text;
  return TFrameParse::Complete;
}

QString InstanceFolder(QString *Error) {
  auto Fail = [Error](const QString &Why) {
    if (Error)
      *Error = Why;
    return QString();
  };
  QString Base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (Base.isEmpty() || !QDir::isAbsolutePath(Base) || !QFileInfo(Base).isDir())
    Base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (Base.isEmpty())
    return Fail(QStringLiteral("no runtime folder"));
  const QString Folder = QDir::cleanPath(Base) + QStringLiteral("/tallowick");
  const QByteArray Native = QFile::encodeName(Folder);
  // A folder that already exists is accepted at this point and judged by the checks below.
  if (mkdir(Native.constData(), 0700) != 0 && errno != EEXIST)
    return Fail(Folder + QStringLiteral(": ") + ErrnoText());
  struct stat St {};
  // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR test.
  if (lstat(Native.constData(), &St) != 0)
    return Fail(Folder + QStringLiteral(": ") + ErrnoText());
  if (!S_ISDIR(St.st_mode) || St.st_uid != getuid())
    return Fail(Folder + QStringLiteral(": not a folder of this user"));
  // Any group or other bit triggers the change: 0755 & 077 is 055, so the mode is set to 0700.
  if ((St.st_mode & 077) != 0 && chmod(Native.constData(), 0700) != 0)
    return Fail(Folder + QStringLiteral(": ") + ErrnoText());
  return Folder;
}

TSingleInstance::TSingleInstance(const QString &Name, QObject *Parent) : QObject(Parent), FName(Name) {}

TSingleInstance::~TSingleInstance() {
  // The socket goes before the lock. The other way round, a new first instance could already have
  // put its own socket at this path when close() removes it.
  if (FServer)
    FServer->close();
  if (FLockFd >= 0)
    ::close(FLockFd); // frees the lock
}

QString TSingleInstance::LockPath() const {
  return FFolder + u'/' + FName + QStringLiteral(".lock");
}

QString TSingleInstance::SocketPath() const {
  return FFolder + u'/' + FName + QStringLiteral(".sock");
}

TSingleInstance::TLockResult TSingleInstance::TryLock() {
  // An flock belongs to the opened descriptor, so opening the file again would clash with this
  // process's own lock and report lrRunning.
  if (FLockFd >= 0)
    return lrFirst;
  if (FFolder.isEmpty())
    FFolder = InstanceFolder(&FError);
  if (FFolder.isEmpty())
    return lrFailed;
  const QByteArray Native = QFile::encodeName(LockPath());
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding the lock
  // after this process ends.
  const int Fd = ::open(Native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (Fd < 0) {
    FError = LockPath() + QStringLiteral(": ") + ErrnoText();
    return lrFailed;
  }
  if (flock(Fd, LOCK_EX | LOCK_NB) == 0) {
    FLockFd = Fd;
    return lrFirst;
  }
  // Saved because close() may overwrite errno; it is put back below for ErrnoText.
  const int Err = errno;
  ::close(Fd);
  if (Err == EWOULDBLOCK)
    return lrRunning;
  errno = Err;
  FError = LockPath() + QStringLiteral(": ") + ErrnoText();
  return lrFailed;
}

bool TSingleInstance::IsListening() const {
  return FServer && FServer->isListening();
}

void TSingleInstance::StopListening() {
  FServer.reset();
}

bool TSingleInstance::Listen() {
  // Without the lock, removeServer below could delete the socket of a running instance.
  if (FLockFd < 0) {
    FError = QStringLiteral("the instance lock is not held");
    return false;
  }
  if (IsListening())
    return true;
  FServer = std::make_unique<QLocalServer>();
  // Has to be set before listen() to take effect.
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock, any socket file left here belongs to a dead instance.
  QLocalServer::removeServer(SocketPath());
  if (!FServer->listen(SocketPath())) {
    FError = SocketPath() + QStringLiteral(": ") + FServer->errorString();
    FServer.reset();
    return false;
  }
  connect(FServer.get(), &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
  return true;
}

void TSingleInstance::AcceptConnections() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (FServer && FServer->hasPendingConnections())
    if (QLocalSocket *Socket = FServer->nextPendingConnection())
      ServeConnection(Socket);
}

// The socket is a child of the server, and the timer a child of the socket, so StopListening ends
// open connections too.
void TSingleInstance::ServeConnection(QLocalSocket *Socket) {
  connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
  if (!PeerIsThisUser(Socket)) {
    Socket->abort();
    Socket->deleteLater();
    return;
  }
  auto *Stall = new QTimer(Socket);
  Stall->setSingleShot(true);
  connect(Stall, &QTimer::timeout, Socket, [Socket] {
    Socket->abort();
    Socket->deleteLater();
  });
  // Restarted only after an answered frame, so a partial frame does not extend the time.
  Stall->start(FStallMs);
  // Shared with the handler so that a partial frame survives from one readyRead to the next.
  auto Buffer = std::make_shared<QByteArray>();
  connect(Socket, &QLocalSocket::readyRead, this, [this, Socket, Stall, Buffer] {
    QPointer<QLocalSocket> Alive(Socket);
    while (Alive && Socket->state() == QLocalSocket::ConnectedState && Socket->bytesAvailable() > 0) {
      // Never buffer more than one frame's worth: the header is judged as soon as it is in.
      Buffer->append(Socket->read(std::min<qint64>(Socket->bytesAvailable(), InstanceFrameLimit)));
      for (;;) {
        TInstanceFrame Frame;
        const TFrameParse R = TakeInstanceFrame(*Buffer, Frame);
        if (R == TFrameParse::NeedMore)
          break;
        if (R == TFrameParse::Bad || Frame.Kind == TInstanceFrameKind::Answer) {
          Socket->abort();
          Socket->deleteLater();
          return;
        }
        // Without a handler the answer is "0", which the sender takes as a refusal. OnFrame may
        // run an event loop in which the socket goes away, hence the test after it.
        const QString Answer = OnFrame ? OnFrame(Frame) : QStringLiteral("0");
        if (!Alive || Socket->state() != QLocalSocket::ConnectedState)
          return;
        Socket->write(EncodeInstanceFrame(TInstanceFrameKind::Answer, Answer));
        Socket->flush();
        Stall->start(FStallMs);
      }
    }
  });
}

// Stops at the first failure; frames answered before that have already been acted on by the
// receiver.
bool SendInstanceFrames(const QString &SocketPath, const QList<TInstanceFrame> &Frames,
                        const TInstanceTimeouts &Timeouts, QString *Error) {
  auto Fail = [Error](const QString &Why) {
    if (Error)
      *Error = Why;
    return false;
  };
  QLocalSocket Socket;
  QElapsedTimer Clock;
  Clock.start();
  for (;;) {
    Socket.connectToServer(SocketPath);
    // At least 1 ms, because Qt's wait functions take a negative time as no limit. With 5000 ms
    // allowed and 4990 gone, 10 remain.
    const int Left = std::max<int>(1, Timeouts.ConnectMs - static_cast<int>(Clock.elapsed()));
    if (Socket.waitForConnected(Left))
      break;
    const QString Why = Socket.error() == QLocalSocket::ServerNotFoundError ? QStringLiteral("no socket")
                        : Socket.error() == QLocalSocket::ConnectionRefusedError
                            ? QStringLiteral("nobody listens")
                            : Socket.errorString();
    Socket.abort();
    // Tested after the attempt, so even a limit of 0 gives one try.
    if (Clock.elapsed() >= Timeouts.ConnectMs)
      return Fail(QStringLiteral("the running instance cannot be reached at %1 (%2)").arg(SocketPath, Why));
    QThread::msleep(100);
  }
  for (const TInstanceFrame &F : Frames) {
    const QByteArray Bytes = EncodeInstanceFrame(F.Kind, F.Text);
    if (Bytes.isEmpty())
      return Fail(QStringLiteral("the request is longer than %1 bytes").arg(InstanceFrameLimit));
    // One AnswerMs budget covers both sending this frame and waiting for its answer.
    Clock.restart();
    Socket.write(Bytes);
    while (Socket.bytesToWrite() > 0) {
      const int Left = Timeouts.AnswerMs - static_cast<int>(Clock.elapsed());
      if (Left <= 0 || !Socket.waitForBytesWritten(Left))
        return Fail(
            QStringLiteral("the running instance does not take the request (%1)").arg(Socket.errorString()));
    }
    QByteArray Buffer;
    TInstanceFrame Answer;
    for (;;) {
      // The first pass finds an empty buffer, gets NeedMore and goes on to wait.
      const TFrameParse R = TakeInstanceFrame(Buffer, Answer);
      if (R == TFrameParse::Bad)
        return Fail(QStringLiteral("the running instance sent a malformed answer"));
      if (R == TFrameParse::Complete)
        break;
      const int Left = Timeouts.AnswerMs - static_cast<int>(Clock.elapsed());
      if (Left <= 0 || !Socket.waitForReadyRead(Left))
        return Fail(
            QStringLiteral("the running instance did not answer within %1 ms").arg(Timeouts.AnswerMs));
      Buffer.append(Socket.readAll());
    }
    if (Answer.Kind != TInstanceFrameKind::Answer || Answer.Text != u"1")
      return Fail(QStringLiteral("the running instance refused the request"));
  }
  Socket.disconnectFromServer();
  return true;
}

#include "moc_SingleInstance.cpp"
