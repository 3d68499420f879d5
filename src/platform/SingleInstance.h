#pragma once
// One running instance per user. The first start holds an flock on a lock file in a private
// (0700) folder of the runtime directory and serves a local socket beside it; a later start
// finds the lock taken and hands its request over through that socket. The kernel frees the lock
// when its holder dies, so a crashed instance never blocks the next start.
//
// Wire format, both ways: a frame is a 4-byte big-endian length L, then L bytes: one kind byte
// and the UTF-8 payload. A frame is at most InstanceFrameLimit bytes, length field included.
// The receiver answers each frame with an Answer frame. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

enum class TInstanceFrameKind : uint8_t { Activate = 1, CopyData = 2, Answer = 3 };

constexpr int InstanceFrameLimit = 64 * 1024;

struct TInstanceFrame {
  TInstanceFrameKind Kind = TInstanceFrameKind::Answer;
  QString Text;
};

// The frame's bytes; empty when it would pass the limit.
QByteArray EncodeInstanceFrame(TInstanceFrameKind Kind, const QString &Text);

enum class TFrameParse { NeedMore, Complete, Bad };
// Takes one frame from the front of Buffer when it is complete. Bad: a length outside 1..limit,
// an unknown kind or a payload that is not UTF-8; the connection is to be dropped.
TFrameParse TakeInstanceFrame(QByteArray &Buffer, TInstanceFrame &Frame);

// The private folder ($XDG_RUNTIME_DIR, else Qt's runtime location, + "/tallowick"), created
// 0700 when missing; an existing one must be a real folder owned by this user (its mode is
// tightened to 0700). Empty, with Error set, when no such folder can be had.
QString InstanceFolder(QString *Error = nullptr);

struct TInstanceTimeouts {
  int ConnectMs = 5000; // retrying the connection while the instance starts up
  int AnswerMs = 5000;  // waiting for each answer
};

class TSingleInstance : public QObject {
  Q_OBJECT

public:
  enum TLockResult { lrFirst, lrRunning, lrFailed };

  // Name: the lock's and the socket's base name.
  explicit TSingleInstance(const QString &Name = QStringLiteral("Tallowick_Viewer"),
                           QObject *Parent = nullptr);
  ~TSingleInstance() override;

  // lrFirst: this process holds the lock until it ends. lrRunning: another process holds it.
  // lrFailed: no private folder or lock file (ErrorString says why).
  TLockResult TryLock();
  // Serves the socket (first instance only; a stale socket file is replaced). False with
  // ErrorString on failure.
  bool Listen();
  bool IsListening() const;
  // Closes the socket (before the application object goes).
  void StopListening();

  // Called for every well-formed Activate or CopyData frame; the result is sent back as the
  // Answer frame.
  std::function<QString(const TInstanceFrame &Frame)> OnFrame;

  // A connection that does not complete its next frame within this time is dropped.
  void SetStallTimeout(int Ms) { FStallMs = Ms; }

  QString LockPath() const;
  QString SocketPath() const;
  const QString &ErrorString() const { return FError; }

private:
  void AcceptConnections();
  void ServeConnection(QLocalSocket *Socket);

  QString FName;
  QString FFolder;
  QString FError;
  int FLockFd = -1;
  int FStallMs = 2000;
  std::unique_ptr<QLocalServer> FServer;
};

// Second start: connects to the running instance's socket (retrying while it starts up) and
// sends the frames in order, each waiting for its answer. True when every answer was "1";
// otherwise false with Error set.
bool SendInstanceFrames(const QString &SocketPath, const QList<TInstanceFrame> &Frames,
                        const TInstanceTimeouts &Timeouts, QString *Error);
